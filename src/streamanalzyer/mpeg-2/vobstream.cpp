#include "streamanalzyer/mpeg-2/vobstream.h"

#include "streamanalzyer/mpeg-2/streammap.h"

namespace Korvane::Tessaro {
namespace {

// The last of the marks at or before the offset.
auto MarkAt(auto& marks, int64_t offset)
{
    return std::partition_point(marks.begin() + 1, marks.end(),
                                [offset](const auto& mark) { return mark.offset <= offset; }) -
           1;
}

}  // namespace

void CVOBStream::OnInputDropped(DropReason reason)
{
    if (reason == DropReason::kFailed) {
        m_innerData.DropAll();
        m_audioLabel.Interrupt();
    }
}

void CVOBStream::ParsePack(ByteSpan pack)
{
    for (CPackWalker walker(pack); const auto code = walker.Next();) {
        if (code != kFirstVideoStreamCode && code != kFirstAudioStreamCode) {
            continue;
        }
        const auto pes = walker.ReadPes();
        if (pes && code == kFirstVideoStreamCode) {
            ParseVideoPes(*pes);
        } else if (pes) {
            EmitAudioPes(pack, *pes);
        }
        if (!pes || pes->payload.empty()) {
            break;
        }
    }
}

void CVOBStream::EmitAudioPes(ByteSpan pack, const PesPacket& pes)
{
    TZ_FRAME_INFO frame{};
    SetDefaultAudioFormat(frame, m_audioLabel.Label(TZ_AUDIO_MP2, pes.payload));
    SetData(frame, pack);
    SetBody(frame, pes.payload);
    frame.streamType = TZ_STREAM_VOB;
    frame.timeStamp = PtsToMilliseconds(GetPesPts(pes.header).value_or(0));
    frame.frameSeq = static_cast<int32_t>(m_audioSeq++);
    Emit(frame);
}

// The inner buffer takes all payloads of a call as further blocks, so its frames last as long as ours.
void CVOBStream::ParseVideoPes(const PesPacket& pes)
{
    if (const auto pts = GetPesPts(pes.header)) {
        MarkPts(*pts);
    }
    m_innerData.AddData(pes.payload);
    NoteResult(m_mpeg2Stream.ParseData(m_innerData, *this));
}

// A picture that is still to be reported begins at the first byte that the inner parser has kept, or among
// the last few, which it has not looked at. No other mark is needed any more.
void CVOBStream::MarkPts(uint32_t pts)
{
    const int64_t end = m_innerData.OffsetOf(m_innerData.Size());
    const int64_t unexamined = end - int64_t{CRawMPEG2Stream::kLookAhead};
    m_ptsMarks.erase(m_ptsMarks.begin(), MarkAt(m_ptsMarks, m_innerData.OffsetOf(0)));
    if (const auto recent = MarkAt(m_ptsMarks, unexamined); recent != m_ptsMarks.begin()) {
        m_ptsMarks.erase(m_ptsMarks.begin() + 1, recent);
    }
    if (m_ptsMarks.back().offset == end) {
        m_ptsMarks.pop_back();
    }
    m_ptsMarks.push_back({end, pts});
}

void CVOBStream::OnFrame(const TZ_FRAME_INFO& picture)
{
    TZ_FRAME_INFO frame = picture;
    frame.streamType = TZ_STREAM_VOB;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    frame.timeStamp = PtsToMilliseconds(MarkAt(m_ptsMarks, m_innerData.GetFrameOffsets().frame)->pts);
    Emit(frame);
}

}  // namespace Korvane::Tessaro
