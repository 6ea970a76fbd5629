#include "streamanalzyer/kvav/crcinstructions.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Korvane::Tessaro {
namespace {

constexpr uint64_t kPolynomial = 0x104C11DB7;  // IEEE 802.3, with its x^32 term

// x^n mod P, bit-reflected and shifted by one, as a carry-less product of reflected halves takes it. To move
// a block d bits on, its first half is multiplied by that of n = d + 32 and its second by that of n = d - 32.
constexpr uint64_t FoldFactor(unsigned n)
{
    uint64_t remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder <<= 1;
        if ((remainder >> 32) & 1) {
            remainder ^= kPolynomial;
        }
    }
    uint64_t reflected = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        reflected |= ((remainder >> bit) & 1) << (31 - bit);
    }
    return reflected << 1;
}

constexpr unsigned kBlockBits = 8 * kCrcFoldBlock;
constexpr size_t kLanes = kCrcFoldMinimum / kCrcFoldBlock;

bool HasInstructions()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    }();
    return has;
}

// What the two halves of a block are multiplied by to move it `kDistance` bits on.
template <unsigned kDistance>
[[gnu::target("pclmul,sse2")]] inline __m128i Factors()
{
    constexpr uint64_t kLow = FoldFactor(kDistance + 32);
    constexpr uint64_t kHigh = FoldFactor(kDistance - 32);
    return _mm_set_epi64x(static_cast<int64_t>(kHigh), static_cast<int64_t>(kLow));
}

// The block moved on by the distance that `factors` stand for, and added to `next`.
[[gnu::target("pclmul,sse2")]] inline __m128i Fold(__m128i block, __m128i factors, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(block, factors, 0x00);
    const __m128i high = _mm_clmulepi64_si128(block, factors, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

[[gnu::target("pclmul,sse2")]] inline __m128i Load(const uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The stack is realigned on entry for the vectors, since a 32-bit caller may give less than 16 bytes.
[[gnu::target("pclmul,sse2"), gnu::force_align_arg_pointer]] CrcFoldBlock Fold(uint32_t crc, ByteSpan bytes)
{
    const __m128i acrossLanes = Factors<kLanes * kBlockBits>();
    const __m128i toNext = Factors<kBlockBits>();

    const uint8_t* next = bytes.data();
    const uint8_t* const end = next + bytes.size() / kCrcFoldBlock * kCrcFoldBlock;
    __m128i lanes[kLanes];  // C arrays: the vector type's attributes do not survive as a template argument
    for (size_t i = 0; i < kLanes; ++i, next += kCrcFoldBlock) {
        lanes[i] = Load(next);
    }
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int32_t>(crc)));
    for (; end - next >= static_cast<ptrdiff_t>(kCrcFoldMinimum); next += kCrcFoldMinimum) {
        for (size_t i = 0; i < kLanes; ++i) {
            lanes[i] = Fold(lanes[i], acrossLanes, Load(next + kCrcFoldBlock * i));
        }
    }
    __m128i folded = lanes[0];
    for (size_t i = 1; i < kLanes; ++i) {
        folded = Fold(folded, toNext, lanes[i]);
    }
    for (; next != end; next += kCrcFoldBlock) {
        folded = Fold(folded, toNext, Load(next));
    }
    CrcFoldBlock block;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block.data()), folded);
    return block;
}

}  // namespace

std::optional<CrcFoldBlock> FoldCrc32Blocks(uint32_t crc, ByteSpan bytes)
{
    if (bytes.size() < kCrcFoldMinimum || !HasInstructions()) {
        return std::nullopt;
    }
    return Fold(crc, bytes);
}

}  // namespace Korvane::Tessaro

#else

namespace Korvane::Tessaro {

std::optional<CrcFoldBlock> FoldCrc32Blocks(uint32_t, ByteSpan)
{
    return std::nullopt;
}

}  // namespace Korvane::Tessaro

#endif
