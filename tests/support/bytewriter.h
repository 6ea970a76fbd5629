// Building test input field by field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace Korvane::Tessaro::Test {

using Bytes = std::vector<uint8_t>;

// One field of many records, or the numbers listed beside a test file.
using Numbers = std::vector<int32_t>;

class ByteWriter {
public:
    ByteWriter& U8(uint64_t value) { return BigEndian(value, 1); }
    ByteWriter& U16BE(uint64_t value) { return BigEndian(value, 2); }
    ByteWriter& U24BE(uint64_t value) { return BigEndian(value, 3); }
    ByteWriter& U32BE(uint64_t value) { return BigEndian(value, 4); }
    ByteWriter& U64BE(uint64_t value) { return BigEndian(value, 8); }
    ByteWriter& U16LE(uint64_t value) { return LittleEndian(value, 2); }
    ByteWriter& U24LE(uint64_t value) { return LittleEndian(value, 3); }
    ByteWriter& U32LE(uint64_t value) { return LittleEndian(value, 4); }
    ByteWriter& U64LE(uint64_t value) { return LittleEndian(value, 8); }
    ByteWriter& BigEndian(uint64_t value, size_t size);
    ByteWriter& LittleEndian(uint64_t value, size_t size);

    ByteWriter& Add(std::span<const uint8_t> bytes);
    ByteWriter& Add(std::initializer_list<uint8_t> bytes)
    {
        return Add(std::span(bytes.begin(), bytes.end()));
    }
    ByteWriter& Text(std::string_view text);
    ByteWriter& Fill(size_t count, uint8_t value = 0);

    // Zeros up to `offset`, for headers that are laid out by offsets.
    ByteWriter& At(size_t offset) { return Fill(offset - Size()); }

    size_t Size() const { return m_bytes.size(); }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Most significant bit first.
class BitWriter {
public:
    BitWriter& Bits(uint64_t value, unsigned count);
    BitWriter& Bit(bool value) { return Bits(value, 1); }
    BitWriter& UE(uint32_t value);
    BitWriter& SE(int32_t value);

    // The last byte is filled up with zeros.
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
    size_t m_bitCount = 0;
};

Bytes Join(std::initializer_list<Bytes> parts);
Bytes FromText(std::string_view text);

// "00 00 01 B3"; spaces are ignored.
Bytes FromHex(std::string_view hex);

// Reproducible bytes that differ by seed. Noise takes every value; Filler only 0xC0 to 0xDF, of which no
// format makes a start code or a magic.
Bytes Noise(size_t size, uint32_t seed = 1);
Bytes Filler(size_t size, uint32_t seed = 1);

}  // namespace Korvane::Tessaro::Test
