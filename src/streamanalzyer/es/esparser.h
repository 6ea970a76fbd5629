// Elementary-stream parsers read from a video frame's coded bytes what its container does not state.
#pragma once

#include <memory>

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// `data` is one frame with its start codes. No parser keeps a pointer into it.
class CESParser {
public:
    static constexpr int kParsed = 0;
    static constexpr int kNotParsed = -1;

    virtual ~CESParser() = default;

    // Writes sub-type, size, rate and, for H.264 and MPEG-2, picture structure, as far as the stream has told
    // them. Answers kParsed or a negative number.
    virtual int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) = 0;

    // TZ_SUBTYPE_I, _P, _B or _NONE.
    virtual int32_t GetFrameType(ByteSpan data) const = 0;

    virtual int32_t GetEncodeType() const = 0;

    // Whether the bytes hold the start of a coded picture. True where a parser cannot tell.
    virtual bool IsFrameStart(ByteSpan /*data*/) const { return true; }

    // Whether they begin an access unit, which closes the frame before them. True where a parser cannot tell.
    virtual bool IsNewFrame(ByteSpan /*data*/) const { return true; }

    // The record of a frame about which its container says nothing, without its bytes.
    TZ_FRAME_INFO DescribeVideo(ByteSpan data);
};

// Tells whether a frame that is being assembled holds a picture yet, without searching a byte twice.
class CPictureWatch {
public:
    // `frame` is all of it so far.
    bool HoldsPicture(const CESParser& parser, ByteSpan frame);

    // Forgets what was found: only a picture from `position` on will count.
    void Restart(size_t position = 0)
    {
        m_searched = position;
        m_found = false;
    }

private:
    size_t m_searched = 0;
    bool m_found = false;
};

constexpr int32_t RateOrDefault(int32_t frameRate)
{
    return frameRate != 0 ? frameRate : kDefaultFrameRate;
}

// Null for a codec without a parser. Both labels of H.264 give the one parser.
std::unique_ptr<CESParser> CreateESParser(int32_t encodeType);

enum class ESCodec { kNone = -1, kMpeg4, kH264, kH265, kMpeg2 };

// The codec by the first start code that is telling.
ESCodec DetectESCodec(ByteSpan data);

// For containers that do not name their codec, which carry MPEG-4 or H.264: null for anything else.
std::unique_ptr<CESParser> CreateDetectedESParser(ByteSpan data);

}  // namespace Korvane::Tessaro
