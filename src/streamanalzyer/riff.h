// What AVI and WAV have in common. Numbers are little-endian.
//
//     chunk         id, u32 size, that many bytes, a pad byte when the size is odd
//     RIFF, LIST    chunks that hold a four-character type and further chunks
//     WAVEFORMAT    u16 tag, u16 channels, u32 rate, u32 bytes a second, u16 block size, u16 bits a sample
//     BITMAPINFO    u32 size, s32 width, s32 height, u16 planes, u16 bits a pixel, FourCC compression,
//                   five u32 that no reader here needs
#pragma once

#include "base/bytereader.h"

namespace Korvane::Tessaro {

struct RiffChunkHeader {
    static constexpr size_t kSize = 8;

    explicit RiffChunkHeader(CByteReader reader) : id(reader.U32BE()), size(reader.U32LE()) {}

    // From this chunk's id to the next one's.
    uint64_t Stride() const { return kSize + uint64_t{size} + size % 2; }

    uint32_t id;
    uint32_t size;
};

struct WaveFormat {
    static constexpr size_t kSize = 16;

    WaveFormat() = default;
    explicit WaveFormat(CByteReader reader)
        : tag(reader.U16LE()),
          channels(reader.U16LE()),
          samplesPerSec(reader.S32LE()),
          blockSize(reader.Skip(4).U16LE()),
          bitsPerSample(reader.U16LE())
    {
    }

    uint16_t tag = 0;
    uint16_t channels = 0;
    int32_t samplesPerSec = 0;
    uint16_t blockSize = 0;
    uint16_t bitsPerSample = 0;
};

struct BitmapInfo {
    static constexpr size_t kSize = 40;

    explicit BitmapInfo(CByteReader reader)
        : width(reader.At(4).S32LE()), height(reader.S32LE()), compression(reader.At(16).U32BE())
    {
    }

    int32_t width = 0;
    int32_t height = 0;
    uint32_t compression = 0;  // big-endian, as FourCC() gives it
};

}  // namespace Korvane::Tessaro
