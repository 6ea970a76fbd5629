#pragma once

#include "fileanalzyer/indexpass.h"
#include "streamanalzyer/istreamanalzyer.h"

namespace Korvane::Tessaro {

// Indexes a file that is a live stream written to disk, by running the format's stream parser over it.
class CFileParseBase : public CIndexPass, private IFrameCallBack {
public:
    Result ParseFile(const FilePtr& file, IIndexCallBack& sink) final;
    Result ParseFileSegment(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length) final;

    // Reads the frameDataLen bytes at the frame's offset.
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

protected:
    // Used by the pass alone.
    virtual IStreamAnalzyer& Parser() = 0;

    // A frame that lies whole in the file. By default it goes to the sink.
    virtual void IndexFrame(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
    {
        m_sink->OnIndex(position, frame);
    }

private:
    void OnFrame(const TZ_FRAME_INFO& frame) final;
    void Parse(ByteSpan block);

    CLogicData m_parseData;
    IIndexCallBack* m_sink = nullptr;
    int64_t m_segmentStart = 0;
    int64_t m_bytesRead = 0;
    Result m_result = TZ_SUCCESS;
};

// The analyzer of a format that needs nothing but its stream parser, and the base of those that need more.
template <typename Stream>
class CStreamFile : public CFileParseBase {
protected:
    Stream& Parser() final { return m_parser; }

private:
    Stream m_parser;
};

}  // namespace Korvane::Tessaro
