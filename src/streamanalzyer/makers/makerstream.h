// The scheme that the recorders of many makers share: a sync code, a header, and a payload of MPEG-4 Part 2
// or H.264 video, or of audio. A format supplies its codes and reads its header.
#pragma once

#include <optional>
#include <tuple>

#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

struct MakerFormat {
    int32_t streamType = TZ_STREAM_UNKNOWN;

    // So many bytes are awaited before a header is read. A short frame may end among them.
    size_t headerWindow = 0;

    // How its start and end codes begin.
    Prefixes prefixes;

    // Whether a frame is bad unless an end code follows it.
    bool needsEndCode = true;

    // Whether the record of a bad header carries the stream type.
    bool labelsBadHeaders = true;
};

// What a header says of its frame. The default is a bad header.
struct MakerHeader {
    size_t headerSize = sizeof(uint32_t);
    uint64_t frameSize = 0;  // with the header
    size_t lookAhead = 0;    // bytes behind the frame that it waits for

    int32_t frameType = TZ_FRAME_VIDEO;
    int32_t subType = TZ_SUBTYPE_I;  // unless the payload tells
    int32_t codec = TZ_ENCODE_NONE;  // none: as the payload looks
    int32_t timeStamp = 0;
    std::optional<int32_t> number;  // none: video frames are counted
};

class CMakerStream : public CStreamParseBase {
public:
    int32_t GetStreamType() const final { return m_format.streamType; }

protected:
    explicit CMakerStream(const MakerFormat& format) : m_format(format) {}

    // `header` holds the format's window, from the sync code on.
    virtual MakerHeader ReadHeader(CByteReader header) const = 0;

    // For a format whose headers state no length: sets the frame's size. False waits for more input.
    virtual bool FindFrameSize(const CLogicData& /*data*/, size_t /*start*/, MakerHeader& /*header*/)
    {
        return true;
    }

    // Adds what the format knows better than the payload. Pictures other than I pictures then inherit from
    // the last of those.
    virtual void CompleteVideo(CByteReader /*header*/, TZ_FRAME_INFO& /*frame*/) {}

    virtual void CompleteAudio(TZ_FRAME_INFO& /*frame*/) {}

    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    // H.264 where the header has the tag "H264" at `offset`.
    static int32_t TaggedCodec(CByteReader header, size_t offset)
    {
        return header.At(offset).U32BE() == FourCC("H264") ? TZ_VIDEO_H264_ALT : TZ_ENCODE_NONE;
    }

    // A SetFrameLength for the formats whose bad frames state a body length too.
    static void SetSkippedLengths(TZ_FRAME_INFO& frame, size_t length, size_t headerSize)
    {
        frame.frameDataLen = static_cast<int32_t>(length);
        frame.frameBodyLen = static_cast<int32_t>(length - std::min(length, headerSize));
    }

    CFrameHelper& FrameHelper() { return m_frameHelper; }

private:
    Prefixes CodePrefixes() const final { return m_format.prefixes; }

    void Describe(const MakerHeader& header, CByteReader window, TZ_FRAME_INFO& frame);
    void ReadPayload(int32_t codec, TZ_FRAME_INFO& frame);

    const MakerFormat m_format;
    CFrameHelper m_frameHelper;

    // Chosen by the first frame that tells its codec, and never revised.
    std::unique_ptr<CESParser> m_parser;

    // Width, height and rate of the last frame whose headers the parser could read them from.
    std::tuple<int32_t, int32_t, int32_t> m_layer;
};

}  // namespace Korvane::Tessaro
