// The search for the codes that begin a frame or a part of one.
#pragma once

#include <array>

#include "base/bytes.h"

namespace Korvane::Tessaro {

// Codes are searched for by their first three bytes, given as a big-endian number.
inline constexpr size_t kPrefixSize = 3;
using Prefixes = std::span<const uint32_t>;

// 00 00 01 begins every start code of the MPEG and ITU-T standards.
inline constexpr uint32_t kStartCodePrefix = 0x000001;
inline constexpr std::array<uint32_t, 1> kStartCodePrefixes = {kStartCodePrefix};

// 00 00 01 `id`, as a big-endian word.
constexpr uint32_t StartCode(uint8_t id)
{
    return kStartCodePrefix << 8 | id;
}

constexpr uint32_t PrefixOf(uint32_t word)
{
    return word >> 8;
}

constexpr bool HasStartCodePrefix(uint32_t word)
{
    return PrefixOf(word) == kStartCodePrefix;
}

// The first position, `from` or later, at which one of the prefixes stands whole; or kNotFound.
size_t FindPrefix(ByteSpan bytes, size_t from, Prefixes prefixes);

// The position of the next 00 00 01, or kNotFound. The byte after it may lie beyond the end.
size_t FindStartCode(ByteSpan bytes, size_t from = 0);

// All that follows the first 00 00 01; empty when there is none. Walks the units of an elementary stream
// without looking for the end of one that is not left:
//
//     for (ByteSpan unit = NextUnit(data); !unit.empty(); unit = NextUnit(unit))
inline ByteSpan NextUnit(ByteSpan bytes)
{
    const size_t at = FindStartCode(bytes);
    return at == kNotFound ? ByteSpan() : bytes.subspan(at + kPrefixSize);
}

// The position of the next four bytes that read as the big-endian `word`, or kNotFound.
size_t FindWord(ByteSpan bytes, size_t from, uint32_t word);

// Big-endian words that begin with the same three bytes, such as the start codes of a few units.
using Words = std::span<const uint32_t>;

// The position of the next four bytes that read as one of the words, or kNotFound. Fast however many other
// codes with the same prefix stand between.
size_t FindAnyWord(ByteSpan bytes, size_t from, Words words);

}  // namespace Korvane::Tessaro
