#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Reading test files and building small RIFF WAVE images by hand.
namespace wavefiles {

inline std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

inline std::string le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
}

inline std::string le16(std::uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

// A chunk with its header and, for an odd size, its pad byte.
inline std::string chunk(const std::string& id, const std::string& body)
{
    std::string c = id + le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2 == 1)
        c += '\0';
    return c;
}

inline std::string fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
    std::uint16_t blockAlign, std::uint16_t bits)
{
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign)
        + le16(bits);
}

inline std::string pcm16Mono(std::uint32_t rate = 22050)
{
    return fmtBody(1, 1, rate, 2, 16);
}

inline std::string riff(const std::string& chunks)
{
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// Bytes that end right where an unreadable page begins, so that reading even one byte past them
// crashes the test instead of passing unseen.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes)
        : page(std::size_t(::sysconf(_SC_PAGESIZE)))
    {
        const std::size_t pages = (bytes.size() + page - 1) / page + 1;
        length = pages * page;
        void* p
            = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base = static_cast<std::uint8_t*>(p);
        std::uint8_t* guard = base + length - page;
        ::mprotect(guard, page, PROT_NONE);
        start = guard - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
        size = bytes.size();
    }
    ~GuardedBytes()
    {
        if (base)
            ::munmap(base, length);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const void* data() const { return start; }

    std::size_t size = 0;

private:
    std::size_t page;
    std::size_t length = 0;
    std::uint8_t* base = nullptr;
    std::uint8_t* start = nullptr;
};

} // namespace wavefiles
