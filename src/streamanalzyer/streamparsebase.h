#pragma once

#include "streamanalzyer/damagerun.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

// The parse loop of formats whose frames begin with a four-byte code:
//
//     find a start code -> ParseFrameHeader -> CheckFrame -> (FindFrameEnd) -> OnFrameParsed -> go on behind
//     it
//
// A frame that either step marks TZ_STATUS_BAD_FRAME is measured by FindFrameEnd and reported like any other;
// bad records of one status and kind, one behind the other in a call, are reported together as one.
// Codes are big-endian words.
class CStreamParseBase : public CStreamCutter {
public:
    // Ends the passing over of a frame that reached beyond the buffer.
    void OnInputDropped(DropReason /*reason*/) override { m_examinedOffset = 0; }

protected:
    static constexpr size_t kCodeSize = sizeof(uint32_t);

    size_t CutFrames(CLogicData& data) override;

    virtual bool IsStartCode(uint32_t word) const = 0;

    // Whether the word may follow a frame.
    virtual bool IsEndCode(uint32_t word) const { return IsStartCode(word); }

    // How the start and end codes begin. A format that passes over long stretches names them, for speed.
    virtual Prefixes CodePrefixes() const { return {}; }

    // Describes the frame at `start` in the zeroed record, frameDataLen being the bytes it occupies. False
    // waits for more input; the step is then asked again, so it changes no state before it is sure.
    virtual bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) = 0;

    // May find fault with a frame whose header was good.
    virtual void CheckFrame(CLogicData& /*data*/, size_t /*start*/, TZ_FRAME_INFO& /*frame*/) {}

    // Gives a bad frame its length; false waits for more input. By default it reaches to the next end code.
    virtual bool FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);

    // Stores the length that the default FindFrameEnd measured.
    virtual void SetFrameLength(TZ_FRAME_INFO& frame, size_t length) const;

    virtual void OnFrameParsed(TZ_FRAME_INFO& frame) { Emit(frame); }

    // The code at the start of the frame being parsed.
    uint32_t CurrentCode() const { return m_startCode; }

    // The first end code behind the code at `start`, or kNotFound. No byte is searched twice.
    size_t FindEndCode(const CLogicData& data, size_t start);

    // Whether the word at `end`, behind a frame, is there and is no end code. A file's end is as good as one.
    bool LacksEndCode(const CLogicData& data, size_t end) const;

    // For a step that reports a record of its own ahead of the frame being parsed: the damage before that
    // frame, which waits to be joined, goes first.
    void EmitAhead(CLogicData& data, const TZ_FRAME_INFO& record);

    // For a parser that takes a stream over from another: no frame begins before this stream offset.
    void BeginAt(int64_t offset) { m_examinedOffset = offset; }

    // For ParseFrameHeader to return on a header that cannot be believed.
    static bool RejectHeader(TZ_FRAME_INFO& frame, size_t length = kCodeSize)
    {
        frame.valid = TZ_STATUS_BAD_FRAME;
        frame.frameDataLen = static_cast<int32_t>(length);
        return true;
    }

private:
    bool DescribeFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    auto ReportDamage()
    {
        return [this](TZ_FRAME_INFO& damage) { OnFrameParsed(damage); };
    }

    uint32_t m_startCode = 0;
    int64_t m_examinedOffset = 0;  // no frame begins before this

    // A bad frame that waits for its end, kept so that its header is not parsed again.
    TZ_FRAME_INFO m_badFrame{};
    int64_t m_badFrameOffset = -1;
    CSearchCursor m_endSearch;
    CDamageRun m_damage;  // within a call
};

}  // namespace Korvane::Tessaro
