#include "streamanalzyer/kvold/kvoldparser.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kClosingCode = 0xFFFFFFFF;
constexpr uint32_t kPrefixes[] = {kStartCodePrefix, PrefixOf(CKVOldParser::kKVPTCode),
                                  PrefixOf(kClosingCode)};

// By kind. The other kinds have none: their payload is the whole frame.
constexpr CodePair kAuxHeaderSizes[] = {{1, 12}, {2, 12}, {4, 17}, {5, 16}, {6, 17}, {7, 12}};
constexpr size_t kMaxAuxHeaderSize = 17;

}  // namespace

Prefixes CKVOldParser::CodePrefixes() const
{
    return kPrefixes;
}

bool CKVOldParser::IsEndCode(uint32_t word) const
{
    return IsStartCode(word) || word == kClosingCode;
}

// TakeFrame has measured the bad frames that have bytes.
bool CKVOldParser::FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    return frame.frameData || CStreamParseBase::FindFrameEnd(data, start, frame);
}

bool CKVOldParser::TakeFrame(CLogicData& data, size_t start, size_t headerSize, uint32_t bodySize,
                             TZ_FRAME_INFO& frame)
{
    if (bodySize > kMaxFrameSize - headerSize || data.PassesEndOfFile(start, headerSize + bodySize)) {
        return RejectHeader(frame);
    }
    size_t size = headerSize + bodySize;
    if (!data.Await(start, size + kCodeSize)) {
        return false;
    }
    if (LacksEndCode(data, start + size)) {
        // A bad frame keeps its length, unless that would swallow the frames behind one that was cut short.
        const size_t next = m_startSearch.Find(data, start + kCodeSize, [&](size_t from) {
            return data.FindWord(from, kPrefixes, [this](uint32_t word) { return IsStartCode(word); });
        });
        size = std::min(size, next - start);
        frame.valid = TZ_STATUS_BAD_FRAME;
    }
    SetBytes(frame, data.GetData(start, size), headerSize);
    return true;
}

bool CKVOldParser::ParseAudioFrame(CLogicData& data, size_t start, size_t headerSize, int32_t streamType,
                                   TZ_FRAME_INFO& frame)
{
    if (!TakeFrame(data, start, headerSize, PureAudioLength(data, start), frame)) {
        return false;
    }
    DescribePureAudio(data, start, streamType, frame);
    frame.frameSeq = m_frameHelper.NextAudioSeq();
    return true;
}

bool CKVOldParser::ParseAuxFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t end = data.AwaitLookAhead(start, kMaxAuxHeaderSize) ? FindEndCode(data, start) : kNotFound;
    if (end == kNotFound) {
        return false;
    }
    frame.frameType = TZ_FRAME_DATA;
    frame.streamType = TZ_STREAM_NEW;
    frame.frameSeq = m_frameHelper.NextDataSeq();
    const auto headerSize = static_cast<size_t>(MapCode(kAuxHeaderSizes, data.ByteAt(start + kCodeSize)));
    if (end - start < headerSize || end - start > kMaxFrameSize) {
        return RejectHeader(frame);
    }
    SetBytes(frame, data.GetData(start, end - start), headerSize);
    return true;
}

}  // namespace Korvane::Tessaro
