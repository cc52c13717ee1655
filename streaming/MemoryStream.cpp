// Reading, writing and copying a memory stream.

#include "streaming/MemoryStream.h"

#include <algorithm>
#include <cstring>

void TMemoryStream::setPosition(std::int64_t position)
{
    // Like a file, a stream may be positioned past its end; a write there fills the gap with 0.
    m_position = std::max<std::int64_t>(position, 0);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0 || m_position >= Size())
        return 0;
    // The check above leaves at least one byte here: with 10 bytes and the position at 8, a
    // request for 5 copies 2.
    const std::int64_t n = std::min(count, Size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // The new bytes are zero: 2 bytes written at position 5 of a 3-byte stream make it 7 long,
    // with bytes 3 and 4 zero.
    if (m_position + count > Size())
        m_bytes.resize(static_cast<std::size_t>(m_position + count));
    std::memcpy(m_bytes.data() + m_position, buffer, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

void TMemoryStream::LoadFromStream(const TMemoryStream& source)
{
    if (&source != this)
        m_bytes = source.m_bytes;
    m_position = 0;
}

void TMemoryStream::SaveToStream(TMemoryStream& target) const
{
    // Writing into itself could move the vector while Write still copies from its old place.
    if (&target == this)
        return;
    target.Write(m_bytes.data(), Size());
}
