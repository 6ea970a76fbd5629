// The Dali stream, big-endian. A file header, "DALI264" or "DALIMP4", selects the framing of what follows it;
// without one that is H.264's. A block of another kind than video is reported as a bad frame.
//
//     H.264 framing                       MPEG-4 framing
//      0  55 AA AA 55                      0  55 AA AA 55
//     13  u8 kind: 1 is video             13  u8 kind: 0 and 1 are video
//     16  u32 seconds since 1970          14  u16 length of the payload
//     20  u32 length of the payload       16  payload
//     24  payload
#pragma once

#include "base/datetime.h"
#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CDaliStream final : public CMakerStream {
public:
    static constexpr uint32_t kSync = 0x55AAAA55;
    static constexpr uint32_t kFileHeaderCode = FourCC("DALI");
    static constexpr size_t kFileHeaderSize = 7;

    CDaliStream();

    // The codec whose framing a file header selects; nothing for other bytes.
    static std::optional<int32_t> FramingOf(ByteSpan fileHeader);

private:
    bool IsStartCode(uint32_t word) const override { return word == kSync || word == kFileHeaderCode; }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    MakerHeader ReadHeader(CByteReader header) const override;
    void CompleteVideo(CByteReader header, TZ_FRAME_INFO& frame) override;
    void SetFrameLength(TZ_FRAME_INFO& frame, size_t length) const override;
    void OnFrameParsed(TZ_FRAME_INFO& frame) override;

    bool IsMpeg4Framing() const { return m_framing == TZ_VIDEO_MPEG4; }

    int32_t m_framing = TZ_VIDEO_H264_ALT;

    // The conversion to local time takes a lock of the whole process, so it is done once a second.
    int64_t m_seconds = -1;
    DATE_TIME_INFO m_date;
};

}  // namespace Korvane::Tessaro
