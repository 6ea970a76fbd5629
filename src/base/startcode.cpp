#include "base/startcode.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where the processor has them, 32 bytes are compared at once; the choice is made when the library runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define TESSARO_AVX2_SEARCH 1
#include <immintrin.h>
#endif

namespace Korvane::Tessaro {
namespace {

// Byte `index` of a prefix, as a lane of a vector compare holds it.
constexpr char ByteOf(uint32_t prefix, size_t index)
{
    return static_cast<char>(prefix >> (8 * (kPrefixSize - 1 - index)));
}

#if defined(__SSE2__)

// Every byte of a raw stream passes through here, so 32 positions are tested in one step.
constexpr size_t kStep = 32;

__m128i Matches(const uint8_t* bytes, uint32_t prefix)
{
    const auto equals = [&](size_t index) {
        const __m128i found = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
        return _mm_cmpeq_epi8(found, _mm_set1_epi8(ByteOf(prefix, index)));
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

// Takes every place at which a prefix stands.
struct AnyPlace {
    bool operator()(size_t /*at*/) const { return true; }
};

// The first of the places in `hits`, bit i standing for position + i, that `accept` takes; or kNotFound.
template <typename Accept>
size_t FirstAccepted(uint32_t hits, size_t position, Accept accept)
{
    for (; hits != 0; hits &= hits - 1) {
        if (const size_t at = position + static_cast<size_t>(std::countr_zero(hits)); accept(at)) {
            return at;
        }
    }
    return kNotFound;
}

// A fixed `Count` lets the compiler keep the prefixes in registers. `accept` may pass over some of the places
// at which a prefix stands; it is asked within the step that found them, which stays cheap where they are
// many.
template <size_t Count, typename Accept = AnyPlace>
size_t Search(ByteSpan bytes, size_t from, std::span<const uint32_t, Count> prefixes, Accept accept = {})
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
        if (const size_t at = FirstAccepted(hits, position, accept); at != kNotFound) {
            return at;
        }
    }
#endif
    for (; position < end; ++position) {
        const uint32_t found = uint32_t{LoadU16BE(&bytes[position])} << 8 | bytes[position + 2];
        if (std::ranges::find(prefixes, found) != prefixes.end() && accept(position)) {
            return position;
        }
    }
    return kNotFound;
}

#if defined(TESSARO_AVX2_SEARCH)

constexpr size_t kWideStep = 32;

[[gnu::target("avx2")]] __m256i WideEquals(const uint8_t* bytes, size_t index, uint32_t prefix)
{
    const __m256i found = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + index));
    return _mm256_cmpeq_epi8(found, _mm256_set1_epi8(ByteOf(prefix, index)));
}

// Bit i is set when one of the prefixes stands at bytes + i.
template <size_t Count>
[[gnu::target("avx2")]] uint32_t WideMatch(const uint8_t* bytes, std::span<const uint32_t, Count> prefixes)
{
    __m256i found = _mm256_setzero_si256();
    for (const uint32_t prefix : prefixes) {
        const __m256i head = _mm256_and_si256(WideEquals(bytes, 0, prefix), WideEquals(bytes, 1, prefix));
        found = _mm256_or_si256(found, _mm256_and_si256(head, WideEquals(bytes, 2, prefix)));
    }
    return static_cast<uint32_t>(_mm256_movemask_epi8(found));
}

// Search with a step of 32 places. Its last step ends with the bytes, and tests again some places that the
// others found empty, since short searches are many: a parser looks for the end of a frame in every block.
template <size_t Count, typename Accept = AnyPlace>
[[gnu::target("avx2")]] size_t WideSearch(ByteSpan bytes, size_t from,
                                          std::span<const uint32_t, Count> prefixes, Accept accept = {})
{
    const size_t end = bytes.size() - std::min(bytes.size(), kPrefixSize - 1);
    if (end < kWideStep || from > end - kWideStep) {
        return Search(bytes, from, prefixes, accept);
    }
    size_t position = from;
    for (; end - position >= kWideStep; position += kWideStep) {
        if (const uint32_t hits = WideMatch(&bytes[position], prefixes); hits != 0) {
            if (const size_t at = FirstAccepted(hits, position, accept); at != kNotFound) {
                return at;
            }
        }
    }
    const size_t last = end - kWideStep;
    return FirstAccepted(WideMatch(&bytes[last], prefixes), last, accept);
}

bool HasWideSearch()
{
    static const bool kHas = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return kHas;
}

template <size_t Count, typename Accept = AnyPlace>
size_t FastSearch(ByteSpan bytes, size_t from, std::span<const uint32_t, Count> prefixes, Accept accept = {})
{
    return HasWideSearch() ? WideSearch(bytes, from, prefixes, accept)
                           : Search(bytes, from, prefixes, accept);
}

#else

template <size_t Count, typename Accept = AnyPlace>
size_t FastSearch(ByteSpan bytes, size_t from, std::span<const uint32_t, Count> prefixes, Accept accept = {})
{
    return Search(bytes, from, prefixes, accept);
}

#endif

}  // namespace

size_t FindPrefix(ByteSpan bytes, size_t from, Prefixes prefixes)
{
    switch (prefixes.size()) {
        case 1: return FastSearch(bytes, from, prefixes.first<1>());
        case 2: return FastSearch(bytes, from, prefixes.first<2>());
        case 3: return FastSearch(bytes, from, prefixes.first<3>());
        default: return Search(bytes, from, prefixes);
    }
}

size_t FindStartCode(ByteSpan bytes, size_t from)
{
    return FindPrefix(bytes, from, kStartCodePrefixes);
}

size_t FindWord(ByteSpan bytes, size_t from, uint32_t word)
{
    const std::array<uint32_t, 1> words = {word};
    return FindAnyWord(bytes, from, words);
}

size_t FindAnyWord(ByteSpan bytes, size_t from, Words words)
{
    const std::array<uint32_t, 1> prefix = {PrefixOf(words.front())};
    return FastSearch(bytes, from, std::span(prefix), [&](size_t at) {
        return bytes.size() - at > kPrefixSize &&
               std::ranges::find(words, LoadU32BE(&bytes[at])) != words.end();
    });
}

}  // namespace Korvane::Tessaro
