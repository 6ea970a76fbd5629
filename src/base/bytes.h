// Views of bytes, and numbers in either byte order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Korvane::Tessaro {

using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

// What a search answers when it finds nothing.
inline constexpr size_t kNotFound = SIZE_MAX;

inline constexpr size_t kKiB = 1024;
inline constexpr size_t kMiB = 1024 * kKiB;

// The Load functions check nothing. Input is read through CByteReader; they are for code that has bounded a
// whole run of bytes at once.
constexpr uint16_t LoadU16BE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

constexpr uint16_t LoadU16LE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[1] << 8 | p[0]);
}

constexpr uint32_t LoadU32BE(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

constexpr uint32_t LoadU32LE(const uint8_t* p)
{
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

constexpr uint32_t Swap32(uint32_t value)
{
    return value << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
}

// The `count` bits of `value` whose lowest is bit `low`.
constexpr uint32_t Bits(uint32_t value, unsigned low, unsigned count)
{
    return static_cast<uint32_t>(value >> low & ((uint64_t{1} << count) - 1));
}

// Four characters as they compare with a big-endian read of the stream.
constexpr uint32_t FourCC(const char (&text)[5])
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        code = code << 8 | static_cast<uint8_t>(text[i]);
    }
    return code;
}

// A four-character code with its ASCII letters in upper case.
constexpr uint32_t ToUpperCase(uint32_t code)
{
    for (unsigned low = 0; low < 32; low += 8) {
        const uint32_t letter = Bits(code, low, 8);
        if (letter >= 'a' && letter <= 'z') {
            code -= uint32_t{'a' - 'A'} << low;
        }
    }
    return code;
}

// As much as there is of the `count` bytes at `offset`.
constexpr ByteSpan Slice(ByteSpan bytes, size_t offset, size_t count = SIZE_MAX)
{
    offset = std::min(offset, bytes.size());
    return bytes.subspan(offset, std::min(count, bytes.size() - offset));
}

inline ByteSpan AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

constexpr bool StartsWith(ByteSpan bytes, ByteSpan prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

inline bool StartsWith(ByteSpan bytes, std::string_view prefix)
{
    return StartsWith(bytes, AsBytes(prefix));
}

}  // namespace Korvane::Tessaro
