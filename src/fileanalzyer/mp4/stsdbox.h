// A track's sample description (ISO/IEC 14496-12, 8.5.2). Only the first entry, at offset 16, is read:
//
//     video entry  4 format    32 width, height (16 bits each)                           86 further boxes
//     audio entry  4 format    24 channels, sample size (16 bits each)    32 rate (16.16)    36 further boxes
//     QuickTime's version 2 (16 version)    40 rate (a double)    48 channels    56 bits (32 bits each)
//
// One of the further boxes holds the codec's configuration: esds, avcC or hvcC.
#pragma once

#include <vector>

#include "base/frameinfo.h"
#include "fileanalzyer/mp4/box.h"

namespace Korvane::Tessaro {

class CStsdBox {
public:
    CStsdBox(ByteSpan box, Mp4::TrackKind trackKind);

    int32_t GetEncodeType() const { return m_encodeType; }

    // MPEG audio in an mp4a entry names no layer; the frames of the first sample tell it, and until they have
    // the codec is layer II.
    bool NeedsFirstSample() const { return m_needsFirstSample; }
    void TakeFirstSample(ByteSpan sample);

    // Sets the codec and the picture size or the audio format.
    void Describe(TZ_FRAME_INFO& frame) const;

    // H.264 and H.265 parameter sets behind start codes, the MPEG-4 headers, or the AudioSpecificConfig of
    // AAC. Empty for other codecs.
    ByteSpan GetCodecHeader() const { return m_codecHeader; }

private:
    void ParseVideoEntry(CByteReader entry);
    void ParseAudioEntry(CByteReader entry);
    void GetAvccInfo(ByteSpan box);
    void GetHvccInfo(ByteSpan box);
    void AppendUnits(std::span<const ByteSpan> units);

    int32_t m_encodeType = TZ_ENCODE_NONE;
    bool m_needsFirstSample = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_sampleRate = 0;
    int32_t m_bitsPerSample = 0;
    int32_t m_channels = 0;
    std::vector<uint8_t> m_codecHeader;
};

}  // namespace Korvane::Tessaro
