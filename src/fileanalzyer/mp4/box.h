// The boxes of MP4, QuickTime and 3GP files (ISO/IEC 14496-12). All numbers are big-endian.
//
//     0 size, which counts the whole box    4 type    8 in most boxes a version byte and three of flags
//
// A box is passed around as the bytes from its first one to the end of its parent.
#pragma once

#include "base/bytereader.h"
#include "base/startcode.h"

namespace Korvane::Tessaro::Mp4 {

inline constexpr size_t kBoxTypeOffset = 4;
inline constexpr size_t kBoxHeaderSize = 8;
inline constexpr size_t kFullBoxHeaderSize = 12;

enum TrackKind : int32_t { kNoTrack = -1, kVideoTrack, kAudioTrack, kHintTrack };

inline uint32_t SizeOf(ByteSpan box)
{
    return CByteReader(box).U32BE();
}

inline uint32_t TypeOf(ByteSpan box)
{
    return CByteReader(box).At(kBoxTypeOffset).U32BE();
}

// The box alone, cut at the end of its parent.
inline ByteSpan ExtentOf(ByteSpan box)
{
    return Slice(box, 0, SizeOf(box));
}

inline ByteSpan After(ByteSpan box)
{
    return Slice(box, SizeOf(box));
}

// A byte search, not a walk: it sees through wrappers and damaged sizes, and takes the first place where the
// type occurs, even inside another box's data. Empty when there is none.
inline ByteSpan FindBox(uint32_t type, ByteSpan bytes)
{
    const size_t at = FindWord(bytes, 0, type);
    return at == kNotFound || at < kBoxTypeOffset ? ByteSpan() : bytes.subspan(at - kBoxTypeOffset);
}

// How mvhd and mdhd begin. In version 1 all but the timescale are 64 bits wide.
//
//     12 creation time, modification time, timescale, duration
struct TimeHeader {
    uint64_t creationTime = 0;
    uint32_t timescale = 0;
    uint64_t duration = 0;
};

inline TimeHeader ReadTimeHeader(CByteReader& box)
{
    const size_t width = box.At(kBoxHeaderSize).U8() == 1 ? sizeof(uint64_t) : sizeof(uint32_t);
    return {box.At(kFullBoxHeaderSize).BigEndian(width), box.Skip(width).U32BE(), box.BigEndian(width)};
}

}  // namespace Korvane::Tessaro::Mp4
