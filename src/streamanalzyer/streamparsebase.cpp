/*
 * Cuts a buffered stream into frames by searching for start codes and letting the derived format
 * describe what stands at each. CutFrames drives the loop, and DescribeFrame has a bad frame
 * measured before it is reported, by default up to the next end code. Good frames go out at once,
 * while bad ones gather in m_damage until a good frame, a wait for input or the end of the call
 * closes the run. What must outlive a call is kept as a stream offset, since a position in the
 * buffer holds only within one.
 */
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {
namespace {

template <typename Predicate>
size_t FindCode(const CLogicData& data, size_t from, Prefixes prefixes, Predicate accept)
{
    return prefixes.empty() ? data.ScanWords(from, accept) : data.FindWord(from, prefixes, accept);
}

}  // namespace

size_t CStreamParseBase::CutFrames(CLogicData& data)
{
    // Each tested word is stored, so when the search stops on an accepted one, CurrentCode gives
    // that code.
    const auto isStartCode = [this](uint32_t word) { return IsStartCode(m_startCode = word); };
    const auto report = ReportDamage();
    size_t position = data.PositionOf(m_examinedOffset);
    m_damage.Clear();
    for (size_t start = 0; (start = FindCode(data, position, CodePrefixes(), isStartCode)) != kNotFound;) {
        TZ_FRAME_INFO frame{};
        if (!DescribeFrame(data, start, frame)) {
            m_damage.Close(data, report);
            return start;
        }
        // A length of 0 or less still moves on by one byte, or the same code would be found for
        // ever.
        position = start + static_cast<size_t>(std::max(frame.frameDataLen, 1));
        if (CDamageRun::IsDamage(frame)) {
            m_damage.Add(data, start, frame, report);
            continue;
        }
        m_damage.Close(data, report);
        const size_t headerSize = OffsetInFrame(frame, frame.frameBody);
        data.SetFrameOffsets(start, start + (headerSize == kNotFound ? 0 : headerSize), position);
        OnFrameParsed(frame);
    }
    m_damage.Close(data, report);
    // The last word stays buffered, since its end may begin a code.
    m_examinedOffset = data.OffsetOf(data.SearchedUpTo(position));
    return data.Size() - std::min(data.Size(), kCodeSize);
}

void CStreamParseBase::EmitAhead(CLogicData& data, const TZ_FRAME_INFO& record)
{
    m_damage.Close(data, ReportDamage());
    Emit(record);
}

bool CStreamParseBase::DescribeFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    if (data.OffsetOf(start) == m_badFrameOffset) {
        frame = m_badFrame;
    } else if (!ParseFrameHeader(data, start, frame)) {
        return false;
    } else if (frame.valid == TZ_STATUS_OK) {
        CheckFrame(data, start, frame);
    }
    if (frame.valid != TZ_STATUS_BAD_FRAME) {
        return true;
    }
    if (!FindFrameEnd(data, start, frame)) {
        m_badFrame = frame;
        m_badFrameOffset = data.OffsetOf(start);
        // The pointers lead into a buffer that may have changed by the time this frame is asked
        // for again.
        ClearPointers(m_badFrame);
        return false;
    }
    frame.frameData = data.GetData(start, static_cast<size_t>(frame.frameDataLen)).data();
    frame.frameBody = frame.frameData;
    frame.frameBodyLen = std::min(frame.frameBodyLen, frame.frameDataLen);
    return true;
}

size_t CStreamParseBase::FindEndCode(const CLogicData& data, size_t start)
{
    return m_endSearch.Find(data, start + kCodeSize, [&](size_t from) {
        return FindCode(data, from, CodePrefixes(), [this](uint32_t word) { return IsEndCode(word); });
    });
}

bool CStreamParseBase::LacksEndCode(const CLogicData& data, size_t end) const
{
    // A word that is not there yet proves nothing, so the answer is then false.
    const auto word = data.WordAt(end);
    return word && !IsEndCode(*word) && !data.PassesEndOfFile(end, kCodeSize);
}

bool CStreamParseBase::FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    const size_t end = FindEndCode(data, start);
    if (end == kNotFound) {
        return false;
    }
    // Clamped because frameDataLen is a signed 32-bit field.
    SetFrameLength(frame, std::min<size_t>(end - start, INT32_MAX));
    return true;
}

void CStreamParseBase::SetFrameLength(TZ_FRAME_INFO& frame, size_t length) const
{
    frame.frameDataLen = static_cast<int32_t>(length);
}

}  // namespace Korvane::Tessaro
