#include "streamanalzyer/kvav/aesinstructions.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace Korvane::Tessaro {
namespace {

constexpr size_t kBlockSize = 16;
constexpr size_t kMaxRounds = 14;

// Blocks are independent, so several go through the rounds side by side and hide the latency of each round.
constexpr size_t kLanes = 8;

bool HasInstructions()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
    }();
    return has;
}

template <bool kInverse, size_t kCount>
[[gnu::target("aes,sse2")]] inline void TransformLanes(uint8_t* blocks, const __m128i* keys, size_t rounds)
{
    __m128i state[kCount];  // C arrays: the vector type's attributes do not survive as a template argument
    for (size_t i = 0; i < kCount; ++i) {
        const auto* block = reinterpret_cast<const __m128i*>(blocks + kBlockSize * i);
        state[i] = _mm_xor_si128(_mm_loadu_si128(block), keys[0]);
    }
    for (size_t round = 1; round < rounds; ++round) {
        for (__m128i& lane : state) {
            lane = kInverse ? _mm_aesdec_si128(lane, keys[round]) : _mm_aesenc_si128(lane, keys[round]);
        }
    }
    for (size_t i = 0; i < kCount; ++i) {
        const __m128i last = kInverse ? _mm_aesdeclast_si128(state[i], keys[rounds])
                                      : _mm_aesenclast_si128(state[i], keys[rounds]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blocks + kBlockSize * i), last);
    }
}

// The stack is realigned on entry for the vectors, since a 32-bit caller may give less than 16 bytes.
template <bool kInverse>
[[gnu::target("aes,sse2"), gnu::force_align_arg_pointer]] void TransformBlocks(MutableByteSpan bytes,
                                                                               const uint32_t* keys,
                                                                               size_t rounds)
{
    __m128i schedule[kMaxRounds + 1];
    for (size_t round = 0; round <= rounds; ++round) {
        schedule[round] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 4 * round));
    }
    uint8_t* block = bytes.data();
    size_t count = bytes.size() / kBlockSize;
    for (; count >= kLanes; count -= kLanes, block += kLanes * kBlockSize) {
        TransformLanes<kInverse, kLanes>(block, schedule, rounds);
    }
    for (; count > 0; --count, block += kBlockSize) {
        TransformLanes<kInverse, 1>(block, schedule, rounds);
    }
}

}  // namespace

// x86 is little-endian, so a schedule's words lie in memory as the key bytes of the standard.
bool EncryptWithInstructions(MutableByteSpan bytes, const uint32_t* keys, size_t rounds)
{
    if (!HasInstructions() || rounds > kMaxRounds) {
        return false;
    }
    TransformBlocks<false>(bytes, keys, rounds);
    return true;
}

bool DecryptWithInstructions(MutableByteSpan bytes, const uint32_t* keys, size_t rounds)
{
    if (!HasInstructions() || rounds > kMaxRounds) {
        return false;
    }
    TransformBlocks<true>(bytes, keys, rounds);
    return true;
}

}  // namespace Korvane::Tessaro

#else

namespace Korvane::Tessaro {

bool EncryptWithInstructions(MutableByteSpan, const uint32_t*, size_t)
{
    return false;
}

bool DecryptWithInstructions(MutableByteSpan, const uint32_t*, size_t)
{
    return false;
}

}  // namespace Korvane::Tessaro

#endif
