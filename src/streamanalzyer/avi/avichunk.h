// The ids of the chunks in an AVI's movie data. A chunk of a stream is named by two digits, the stream's
// number, and its kind:
//
//     "00dc"  compressed video    "00db"  uncompressed video    "01wb"  audio    "00pc"  a palette change
//
// Index chunks ("ix00", "idx1"), lists ("LIST", "RIFF") and "JUNK" stand between them.
#pragma once

#include "base/bytes.h"

namespace Korvane::Tessaro::Avi {

inline constexpr uint32_t kRiff = FourCC("RIFF");
inline constexpr uint32_t kList = FourCC("LIST");
inline constexpr uint32_t kJunk = FourCC("JUNK");
inline constexpr uint32_t kLegacyIndex = FourCC("idx1");

// The last two characters, which name the kind of a stream's chunk.
constexpr uint32_t KindOf(uint32_t id)
{
    return Bits(id, 0, 16);
}

inline constexpr uint32_t kRawVideo = KindOf(FourCC("00db"));
inline constexpr uint32_t kCodedVideo = KindOf(FourCC("00dc"));
inline constexpr uint32_t kAudio = KindOf(FourCC("00wb"));
inline constexpr uint32_t kPaletteChange = KindOf(FourCC("00pc"));

constexpr bool HasDigitAt(uint32_t id, unsigned index)
{
    return Bits(id, 24 - 8 * index, 8) - '0' < 10;
}

constexpr bool EndsLikeFrameId(uint32_t id)
{
    return HasDigitAt(id, 1) &&
           (KindOf(id) == kCodedVideo || KindOf(id) == kAudio || KindOf(id) == kRawVideo);
}

// A chunk of video or audio.
constexpr bool IsFrameId(uint32_t id)
{
    return HasDigitAt(id, 0) && EndsLikeFrameId(id);
}

// Any chunk of a stream's data.
constexpr bool IsStreamChunkId(uint32_t id)
{
    return IsFrameId(id) || (HasDigitAt(id, 0) && HasDigitAt(id, 1) && KindOf(id) == kPaletteChange);
}

constexpr bool IsIndexId(uint32_t id)
{
    return id == kLegacyIndex || (id >> 16 == FourCC("ix00") >> 16 && HasDigitAt(id, 2) && HasDigitAt(id, 3));
}

constexpr bool IsListId(uint32_t id)
{
    return id == kRiff || id == kList;
}

// Whatever may follow a chunk in the movie data.
constexpr bool IsMovieChunkId(uint32_t id)
{
    return IsStreamChunkId(id) || IsIndexId(id) || IsListId(id) || id == kJunk;
}

// A frame of Motion JPEG is an image, which begins with the marker of its start and then another marker.
constexpr bool IsJpegImage(ByteSpan payload)
{
    constexpr uint8_t kMarker = 0xFF;
    constexpr uint8_t kStartOfImage = 0xD8;
    return payload.size() >= 3 && payload[0] == kMarker && payload[1] == kStartOfImage &&
           payload[2] == kMarker;
}

}  // namespace Korvane::Tessaro::Avi
