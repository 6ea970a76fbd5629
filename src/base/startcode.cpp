#include "base/startcode.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Korvane::Tessaro {
namespace {

#if defined(__SSE2__)

// Every byte of a raw stream passes through here, so 32 positions are tested in one step.
constexpr size_t kStep = 32;

__m128i Matches(const uint8_t* bytes, uint32_t prefix)
{
    const auto equals = [&](size_t index) {
        const auto wanted = static_cast<char>(prefix >> (8 * (kPrefixSize - 1 - index)));
        const __m128i found = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
        return _mm_cmpeq_epi8(found, _mm_set1_epi8(wanted));
    };
    return _mm_and_si128(_mm_and_si128(equals(0), equals(1)), equals(2));
}

// Bit i is set when the prefix stands at bytes + i.
uint32_t MatchStep(const uint8_t* bytes, uint32_t prefix)
{
    const auto low = static_cast<uint32_t>(_mm_movemask_epi8(Matches(bytes, prefix)));
    const auto high = static_cast<uint32_t>(_mm_movemask_epi8(Matches(bytes + kStep / 2, prefix)));
    return high << (kStep / 2) | low;
}

#endif

// A fixed `Count` lets the compiler keep the prefixes in registers.
template <size_t Count>
size_t Search(ByteSpan bytes, size_t from, std::span<const uint32_t, Count> prefixes)
{
    if (bytes.size() < kPrefixSize) {
        return kNotFound;
    }
    const size_t end = bytes.size() - kPrefixSize + 1;
    size_t position = std::min(from, end);
#if defined(__SSE2__)
    for (; end - position >= kStep; position += kStep) {
        uint32_t hits = 0;
        for (const uint32_t prefix : prefixes) {
            hits |= MatchStep(&bytes[position], prefix);
        }
        if (hits != 0) {
            return position + static_cast<size_t>(std::countr_zero(hits));
        }
    }
#endif
    for (; position < end; ++position) {
        const uint32_t found = uint32_t{LoadU16BE(&bytes[position])} << 8 | bytes[position + 2];
        if (std::ranges::find(prefixes, found) != prefixes.end()) {
            return position;
        }
    }
    return kNotFound;
}

}  // namespace

size_t FindPrefix(ByteSpan bytes, size_t from, Prefixes prefixes)
{
    switch (prefixes.size()) {
        case 1: return Search(bytes, from, prefixes.first<1>());
        case 2: return Search(bytes, from, prefixes.first<2>());
        case 3: return Search(bytes, from, prefixes.first<3>());
        default: return Search(bytes, from, prefixes);
    }
}

size_t FindStartCode(ByteSpan bytes, size_t from)
{
    return FindPrefix(bytes, from, kStartCodePrefixes);
}

size_t FindWord(ByteSpan bytes, size_t from, uint32_t word)
{
    const std::array<uint32_t, 1> prefix = {PrefixOf(word)};
    for (size_t at = from; (at = FindPrefix(bytes, at, prefix)) != kNotFound; ++at) {
        if (bytes.size() - at > kPrefixSize && LoadU32BE(&bytes[at]) == word) {
            return at;
        }
    }
    return kNotFound;
}

}  // namespace Korvane::Tessaro
