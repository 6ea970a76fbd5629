/*
 * Collects bytes for test input: whole numbers in either byte order, single bits, and the
 * variable-length codes of video headers. The writers return themselves so that calls can be
 * chained, and Take() moves the result out at the end.
 */
#include "support/bytewriter.h"

#include <bit>
#include <random>
#include <string>

namespace Korvane::Tessaro::Test {

ByteWriter& ByteWriter::BigEndian(uint64_t value, size_t size)
{
    // The highest of the size bytes goes first: 0x0102 in 2 bytes gives 01 02. Bits above the size
    // are dropped.
    while (size-- > 0) {
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * size)));
    }
    return *this;
}

ByteWriter& ByteWriter::LittleEndian(uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return *this;
}

ByteWriter& ByteWriter::Add(std::span<const uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.data(), bytes.data() + bytes.size());
    return *this;
}

ByteWriter& ByteWriter::Text(std::string_view text)
{
    return Add(FromText(text));
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value)
{
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

BitWriter& BitWriter::Bits(uint64_t value, unsigned count)
{
    for (; count-- > 0; ++m_bitCount) {
        // This adds a zero byte only when the last one is full, at every eighth bit.
        m_bytes.resize(m_bitCount / 8 + 1);
        m_bytes.back() |= static_cast<uint8_t>((value >> count & 1) << (7 - m_bitCount % 8));
    }
    return *this;
}

BitWriter& BitWriter::UE(uint32_t value)
{
    // The sum is taken in 64 bits, so the largest value does not wrap to 0. For 3 the code is 100
    // in binary, 3 bits wide, and two zeros go before it: 00100.
    const uint64_t code = uint64_t{value} + 1;
    const auto width = static_cast<unsigned>(std::bit_width(code));
    return Bits(0, width - 1).Bits(code, width);
}

BitWriter& BitWriter::SE(int32_t value)
{
    // Signed values alternate: 1, -1, 2, -2 become 1, 2, 3, 4.
    return UE(static_cast<uint32_t>(value > 0 ? 2 * int64_t{value} - 1 : -2 * int64_t{value}));
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    ByteWriter joined;
    for (const Bytes& part : parts) {
        joined.Add(part);
    }
    return joined.Take();
}

Bytes FromText(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes FromHex(std::string_view hex)
{
    std::string digits(hex);
    std::erase(digits, ' ');
    Bytes bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

Bytes Noise(size_t size, uint32_t seed)
{
    std::minstd_rand random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) {
        // The standard fixes the sequence of minstd_rand, so a seed gives the same bytes on every
        // platform.
        byte = static_cast<uint8_t>(random() >> 8);
    }
    return bytes;
}

Bytes Filler(size_t size, uint32_t seed)
{
    Bytes bytes = Noise(size, seed);
    for (uint8_t& byte : bytes) {
        byte = 0xC0 | (byte & 0x1F);
    }
    return bytes;
}

}  // namespace Korvane::Tessaro::Test
