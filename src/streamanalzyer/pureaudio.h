// The audio frame that the older KV formats, and raw MPEG-4 from the same cameras, put between pictures:
//
//     0  00 00 01 F0
//     4  u8 codec
//     5  u8 rate index
//     6  u16 length of the payload, little-endian
//     8  payload; in the long form, at 16
#pragma once

#include "base/logicdata.h"
#include "streamanalzyer/audioformat.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kPureAudioCode = StartCode(0xF0);
inline constexpr size_t kShortAudioHeaderSize = 8;
inline constexpr size_t kLongAudioHeaderSize = 16;

// The payload length of the frame at `start`; 0 while the field has not arrived.
inline uint32_t PureAudioLength(CLogicData& data, size_t start)
{
    return data.Reader(start, kShortAudioHeaderSize).At(6).U16LE();
}

inline void DescribePureAudio(CLogicData& data, size_t start, int32_t streamType, TZ_FRAME_INFO& frame)
{
    frame.frameType = TZ_FRAME_AUDIO;
    frame.streamType = streamType;
    frame.channels = 1;
    SetKVAudioFormat(frame, data.ByteAt(start + 4), data.ByteAt(start + 5));
}

}  // namespace Korvane::Tessaro
