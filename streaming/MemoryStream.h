// A block of bytes read and written like a file (TMemoryStream), as stored components use it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A growable block of bytes with a position, read and written like a file. Memory() is the first
// byte of the whole content and stays where it is until the content is changed.
class TMemoryStream {
public:
    const void* Memory() const { return m_bytes.data(); }
    void* Memory() { return m_bytes.data(); }
    std::int64_t Size() const { return static_cast<std::int64_t>(m_bytes.size()); }
    std::int64_t Position() const { return m_position; }
    void setPosition(std::int64_t position);

    // Read up to `count` bytes from the position on; returns how many were read.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Write `count` bytes at the position, growing the content as needed; returns `count`.
    std::int64_t Write(const void* buffer, std::int64_t count);

    // The whole content of `source`, byte 0 to its size, replaces this stream's content; the
    // position becomes 0. `source`'s position plays no part.
    void LoadFromStream(const TMemoryStream& source);
    // Writes the whole content, byte 0 to the size, at `target`'s position.
    void SaveToStream(TMemoryStream& target) const;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_position = 0;
};
