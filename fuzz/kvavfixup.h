// A mutator that keeps KVAV frames worth parsing: after libFuzzer's own mutation, every frame that fits in
// the input has its header sum, its trailer and its body checksum written again, so that the fuzzer gets past
// them into the frame. One mutation in four is left as it is, so that broken sums are still tried.
//
// A frame: "KVAV", kind, sub byte, 2 reserved, u32 sequence, u32 length L, u32 date, u16 time stamp, u8
// extension length E, u8 sum of the 23 bytes before it, E bytes of tags, the body, "kvav", u32 L; all
// little-endian. The body checksum tag is 0x88, u32 value, two bytes, u8 method (0 word sum, 1 XOR, 2
// CRC-32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "streamanalzyer/kvav/checksum.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace Korvane::Tessaro::Fuzz {

inline void PutU32LE(uint8_t* at, uint32_t value)
{
    for (int n = 0; n < 4; ++n) {
        at[n] = static_cast<uint8_t>(value >> (8 * n));
    }
}

inline uint32_t GetU32LE(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

inline uint32_t BodySum(uint8_t method, ByteSpan body)
{
    switch (method) {
        case 0: return SumWords32LE(body);
        case 1: return Xor8(body);
        case 2: return Crc32(body);
        default: return 0;
    }
}

inline void FixKvavFrames(uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 24;
    constexpr size_t kTrailer = 8;
    constexpr uint8_t kBodyChecksumTag = 0x88;
    constexpr size_t kTagLength = 8;
    for (size_t at = 0; at + kHeader <= size; ++at) {
        uint8_t* frame = data + at;
        if (std::memcmp(frame, "KVAV", 4) != 0) {
            continue;
        }
        const uint32_t length = GetU32LE(frame + 12);
        const size_t bodyBegin = kHeader + frame[22];
        if (length >= bodyBegin + kTrailer && length <= size - at) {
            // Tags are four or eight bytes, so that a checksum tag begins at a multiple of four.
            const ByteSpan body(frame + bodyBegin, length - bodyBegin - kTrailer);
            for (size_t tag = kHeader; tag + kTagLength <= bodyBegin; tag += 4) {
                if (frame[tag] == kBodyChecksumTag) {
                    PutU32LE(frame + tag + 1, BodySum(frame[tag + 7], body));
                }
            }
            std::memcpy(frame + length - kTrailer, "kvav", 4);
            PutU32LE(frame + length - 4, length);
        }
        frame[kHeader - 1] = Sum8({frame, kHeader - 1});
    }
}

inline size_t MutateKeepingKvavFrames(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 != 0) {
        FixKvavFrames(data, size);
    }
    return size;
}

}  // namespace Korvane::Tessaro::Fuzz
