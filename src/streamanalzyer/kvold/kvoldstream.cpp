#include "streamanalzyer/kvold/kvoldstream.h"

#include "streamanalzyer/kvold/hbstream.h"
#include "streamanalzyer/kvold/kvptstream.h"
#include "streamanalzyer/kvold/newstream.h"

namespace Korvane::Tessaro {

size_t CKVOldStream::CutFrames(CLogicData& data)
{
    const size_t needed = m_subParser ? 0 : CKVOldParser::CutFrames(data);
    if (!m_subParser) {
        return needed;
    }
    NoteResult(m_subParser->ParseData(data, *this));
    return 0;  // all that the sub-parser has kept
}

bool CKVOldStream::IsStartCode(uint32_t word) const
{
    return word == kPureAudioCode || word == kAuxiliaryCode || word == kKVPTCode || word == kHBChunkCode ||
           CNewStream::IsVideoCode(word);
}

bool CKVOldStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (CurrentCode() == kPureAudioCode) {
        return ParseAudio(data, start, frame);
    }
    if (CurrentCode() == kAuxiliaryCode) {
        return ParseAuxFrame(data, start, frame);
    }
    if (!DetectSubFormat(data, start)) {
        return false;
    }
    if (m_subParser) {
        m_subParser->TakeOver(*this, data.OffsetOf(start));
        return false;
    }
    frame.frameDataLen = kCodeSize;
    return true;
}

// The search goes on right behind the code of a bad frame.
bool CKVOldStream::FindFrameEnd(CLogicData& /*data*/, size_t /*start*/, TZ_FRAME_INFO& frame)
{
    SetFrameLength(frame, kCodeSize);
    return true;
}

// A video code that tells nothing leaves a record without a type, and is passed over.
void CKVOldStream::OnFrameParsed(TZ_FRAME_INFO& frame)
{
    if (frame.frameType != TZ_FRAME_NONE) {
        Emit(frame);
    }
}

// The short form is labelled New until a KVPT picture is in sight.
bool CKVOldStream::ParseAudio(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (m_audioHeaderSize == 0 && !DetectAudioHeader(data, start)) {
        return false;
    }
    if (m_audioHeaderSize == kLongAudioHeaderSize) {
        return ParseAudioFrame(data, start, kLongAudioHeaderSize, TZ_STREAM_HB, frame);
    }
    const bool leadsKVPT =
        data.WordAt(start + kShortAudioHeaderSize + PureAudioLength(data, start)) == kKVPTCode;
    return ParseAudioFrame(data, start, kShortAudioHeaderSize, leadsKVPT ? TZ_STREAM_AUDIO : TZ_STREAM_NEW,
                           frame);
}

// The form is the first after which another frame begins, if there is one. False waits for more input.
bool CKVOldStream::DetectAudioHeader(CLogicData& data, size_t start)
{
    const size_t length = PureAudioLength(data, start);
    if (!data.AwaitLookAhead(start, kLongAudioHeaderSize + length + kCodeSize)) {
        return false;
    }
    if (!LacksEndCode(data, start + kShortAudioHeaderSize + length)) {
        m_audioHeaderSize = kShortAudioHeaderSize;
    } else if (!LacksEndCode(data, start + kLongAudioHeaderSize + length)) {
        m_audioHeaderSize = kLongAudioHeaderSize;
    }
    return true;
}

// Creates the sub-parser if the video code at `start` tells the format. False waits for more input.
bool CKVOldStream::DetectSubFormat(const CLogicData& data, size_t start)
{
    if (CurrentCode() == kKVPTCode) {
        m_subParser = std::make_unique<CKVPTStream>();
        return true;
    }
    if (CurrentCode() == kHBChunkCode) {
        m_subParser = std::make_unique<CHBStream>();
        return true;
    }
    for (const CNewStream::Mode mode : CNewStream::kModes) {
        const std::optional<bool> fits = CNewStream::FitsMode(data, start, mode);
        if (!fits) {
            return false;
        }
        if (*fits) {
            m_subParser = std::make_unique<CNewStream>(mode);
            break;
        }
    }
    return true;
}

}  // namespace Korvane::Tessaro
