#pragma once

#include "base/bytes.h"

namespace Korvane::Tessaro {

// Reads fields from untrusted bytes. A read past the end yields 0 (or no bytes), exhausts the reader and is
// remembered, so a parser reads a whole header and then asks Ok() once.
class CByteReader {
public:
    constexpr CByteReader() = default;
    constexpr explicit CByteReader(ByteSpan bytes) : m_bytes(bytes) {}

    constexpr uint8_t U8() { return static_cast<uint8_t>(BigEndian(1)); }
    constexpr uint16_t U16BE() { return Take(2) ? LoadU16BE(Taken(2)) : 0; }
    constexpr uint16_t U16LE() { return Take(2) ? LoadU16LE(Taken(2)) : 0; }
    constexpr uint32_t U24BE() { return static_cast<uint32_t>(BigEndian(3)); }
    constexpr uint32_t U24LE() { return Swap32(U24BE()) >> 8; }
    constexpr uint32_t U32BE() { return Take(4) ? LoadU32BE(Taken(4)) : 0; }
    constexpr uint32_t U32LE() { return Take(4) ? LoadU32LE(Taken(4)) : 0; }
    constexpr uint64_t U64BE() { return BigEndian(8); }
    constexpr uint64_t U64LE()
    {
        return Take(8) ? uint64_t{LoadU32LE(Taken(4))} << 32 | LoadU32LE(Taken(8)) : 0;
    }
    constexpr int16_t S16BE() { return static_cast<int16_t>(U16BE()); }
    constexpr int16_t S16LE() { return static_cast<int16_t>(U16LE()); }
    constexpr int32_t S32BE() { return static_cast<int32_t>(U32BE()); }
    constexpr int32_t S32LE() { return static_cast<int32_t>(U32LE()); }

    // An unsigned number of `count` bytes, at most eight.
    constexpr uint64_t BigEndian(size_t count)
    {
        uint64_t value = 0;
        for (const uint8_t byte : Bytes(count)) {
            value = value << 8 | byte;
        }
        return value;
    }

    // Counts are 64 bits wide, so that a sum of length fields cannot wrap on its way here.
    constexpr ByteSpan Bytes(uint64_t count)
    {
        const size_t start = m_position;
        return Take(count) ? m_bytes.subspan(start, m_position - start) : ByteSpan();
    }

    // A reader over the next `count` bytes; it starts out failed when they are not there.
    constexpr CByteReader Sub(uint64_t count)
    {
        CByteReader sub(Bytes(count));
        sub.m_ok = m_ok;
        return sub;
    }

    constexpr CByteReader& Skip(uint64_t count)
    {
        Take(count);
        return *this;
    }

    // Moves to `offset` from the start, for headers that are laid out by offsets: reader.At(16).U32LE().
    constexpr CByteReader& At(uint64_t offset)
    {
        m_position = 0;
        return Skip(offset);
    }

    constexpr ByteSpan Rest() const { return m_bytes.subspan(m_position); }
    constexpr size_t Position() const { return m_position; }
    constexpr size_t Remaining() const { return m_bytes.size() - m_position; }
    constexpr bool AtEnd() const { return Remaining() == 0; }
    constexpr bool Ok() const { return m_ok; }

private:
    constexpr bool Take(uint64_t count)
    {
        if (count > Remaining()) {
            m_position = m_bytes.size();
            m_ok = false;
            return false;
        }
        m_position += static_cast<size_t>(count);
        return true;
    }

    constexpr const uint8_t* Taken(size_t count) const { return m_bytes.data() + m_position - count; }

    ByteSpan m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

}  // namespace Korvane::Tessaro
