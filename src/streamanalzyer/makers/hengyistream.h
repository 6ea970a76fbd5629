// The HengYi stream, little-endian: an optional file header, then frames.
//
//     file header, 19 bytes          frame
//      0  00 00 01 C6                 0  00 00 01 C7
//     10  u16 frame rate              4  u8 kind: 1 and 2 are video, 8 is audio; any other is a bad frame
//     12  u16 audio rate             14  u32 length of the frame from byte 18 on
//                                    22  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CHengYiStream final : public CMakerStream {
public:
    static constexpr uint32_t kSync = StartCode(0xC7);

    CHengYiStream();

private:
    size_t CutFrames(CLogicData& data) override;
    bool IsStartCode(uint32_t word) const override { return word == kSync; }
    MakerHeader ReadHeader(CByteReader header) const override;
    void CompleteVideo(CByteReader header, TZ_FRAME_INFO& frame) override;
    void CompleteAudio(TZ_FRAME_INFO& frame) override;

    bool ReadFileHeader(CLogicData& data, size_t start);

    // Only the first code of a stream can begin its file header.
    bool m_pastFirstCode = false;
    int32_t m_frameRate = 0;
    int32_t m_samplesPerSec = 0;
};

}  // namespace Korvane::Tessaro
