#pragma once

#include <bit>

#include "base/bytes.h"

namespace Korvane::Tessaro {

// Reads untrusted bytes bit by bit, most significant bit first. Bits past the end read as 0, and having
// consumed one is remembered.
class CBitReader {
public:
    constexpr explicit CBitReader(ByteSpan bytes) : m_bytes(bytes) {}

    // The next `count` bits, at most 32, without consuming them.
    constexpr uint32_t PeekBits(unsigned count) const
    {
        constexpr unsigned kWindowBytes = 5;
        const uint64_t first = m_position / 8;
        uint64_t window = 0;
        for (uint64_t i = first; i < first + kWindowBytes; ++i) {
            window = window << 8 | (i < m_bytes.size() ? m_bytes[static_cast<size_t>(i)] : 0);
        }
        window >>= kWindowBytes * 8 - m_position % 8 - count;
        return static_cast<uint32_t>(window & ((uint64_t{1} << count) - 1));
    }

    constexpr uint32_t ReadBits(unsigned count)
    {
        const uint32_t value = PeekBits(count);
        SkipBits(count);
        return value;
    }

    constexpr bool ReadBit() { return ReadBits(1) != 0; }
    constexpr void SkipBits(uint64_t count) { m_position += count; }
    constexpr void ByteAlign() { m_position = (m_position + 7) / 8 * 8; }

    // An unsigned Exp-Golomb code (ITU-T H.264, 9.1). One too long for 32 bits gives 0 and fails the reader.
    constexpr uint32_t ReadUE()
    {
        const auto zeros = static_cast<unsigned>(std::countl_zero(PeekBits(32)));
        if (zeros == 32) {
            m_position = std::max(m_position, BitCount() + 1);
            return 0;
        }
        SkipBits(zeros);
        return ReadBits(zeros + 1) - 1;
    }

    // A signed Exp-Golomb code (ITU-T H.264, 9.1.1).
    constexpr int32_t ReadSE()
    {
        const uint32_t code = ReadUE();
        const auto half = static_cast<int32_t>(code / 2);
        return code % 2 == 1 ? half + 1 : -half;
    }

    constexpr uint64_t GetBitPos() const { return m_position; }
    constexpr size_t GetLength() const { return m_bytes.size(); }
    constexpr bool AtEnd() const { return m_position >= BitCount(); }
    constexpr bool Ok() const { return m_position <= BitCount(); }

private:
    constexpr uint64_t BitCount() const { return uint64_t{m_bytes.size()} * 8; }

    ByteSpan m_bytes;
    uint64_t m_position = 0;
};

// The number of significant bits; 0 has one.
constexpr unsigned BitLength(uint32_t value)
{
    return static_cast<unsigned>(std::bit_width(value | 1));
}

}  // namespace Korvane::Tessaro
