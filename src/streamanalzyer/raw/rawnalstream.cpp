#include "streamanalzyer/raw/rawnalstream.h"

#include "streamanalzyer/raw/rawframe.h"

namespace Korvane::Tessaro {

size_t CRawNalStream::CutFrames(CLogicData& data)
{
    const auto findStartCode = [&data](size_t from) { return data.FindStartCode(from); };
    const auto hasUnit = [&] { return m_unit.start >= data.OffsetOf(0); };  // not when its bytes were dropped
    size_t prefix = 0;
    m_damage.Clear();
    while ((prefix = m_search.Find(data, data.PositionOf(m_unit.lastNalHeader), findStartCode)) !=
           kNotFound) {
        const size_t nal = NalStart(data, prefix);
        if (hasUnit()) {
            JudgeLastNal(data, nal);
        } else {
            m_unit = {.start = data.OffsetOf(nal)};
        }
        m_unit.lastNal = data.OffsetOf(nal);
        m_unit.lastNalHeader = data.OffsetOf(prefix + kPrefixSize);
    }
    m_damage.Close(data, EmitDamage());
    return hasUnit() ? data.PositionOf(m_unit.start) : data.SearchedUpTo(0);
}

void CRawNalStream::ReportDamage(CLogicData& data, int64_t start, size_t end)
{
    const size_t position = data.PositionOf(start);
    TZ_FRAME_INFO frame{};
    frame.valid = TZ_STATUS_BAD_FRAME;
    SetData(frame, data.GetData(position, end - position));
    frame.frameBody = frame.frameData;
    m_damage.Add(data, position, frame, EmitDamage());
}

void CRawNalStream::JudgeLastNal(CLogicData& data, size_t end)
{
    CNalESParser& parser = ESParser();
    const size_t header = data.PositionOf(m_unit.lastNalHeader);
    const NalKind kind = parser.KindOf(data.ByteAt(header));
    if (kind == NalKind::kSlice) {
        const ES_SLICE_INFO slice = parser.ParseSliceHeader(data.GetData(header, end - header));
        if (!slice.readable) {
            // Too short to be a slice: damage, and no part of the picture before it.
            EndUnit(data, TZ_STATUS_OK);
        } else if (slice.firstMb == 0) {
            BeginPicture(data, slice);
            return;
        }
        if (m_unit.structure == TZ_PICTURE_UNKNOWN) {
            // Or the rest of a picture whose start was lost, as when the stream is taken up in its middle or
            // bytes were dropped: damage too, and the next unit begins behind it.
            ReportDamage(data, m_unit.start, end);
            m_unit.start = data.OffsetOf(end);
        }
        return;
    }
    EndUnit(data, TZ_STATUS_OK);
    if (kind == NalKind::kSequenceHeader) {
        m_sequence = parser.ParseSPS(data.GetData(header, end - header));
    }
}

void CRawNalStream::BeginPicture(CLogicData& data, const ES_SLICE_INFO& slice)
{
    if (m_unit.structure == TZ_PICTURE_TOP_FIELD && slice.pictureStructure != TZ_PICTURE_TOP_FIELD) {
        m_unit.structure = TZ_PICTURE_FRAME;
        return;
    }
    EndUnit(data, m_unit.structure == TZ_PICTURE_FRAME ? TZ_STATUS_OK : TZ_STATUS_INCOMPLETE);
    m_unit.structure = slice.pictureStructure;
    m_unit.subType = slice.frameType;
}

// If the unit has a picture, reports it and begins the next with the NAL unit being judged.
void CRawNalStream::EndUnit(CLogicData& data, int32_t status)
{
    if (m_unit.structure == TZ_PICTURE_UNKNOWN) {
        return;
    }
    m_damage.Close(data, EmitDamage());
    const size_t start = data.PositionOf(m_unit.start);
    const size_t end = data.PositionOf(m_unit.lastNal);
    TZ_FRAME_INFO frame{};
    DescribeRawFrame(frame, data.GetData(start, end - start), GetStreamType(), ESParser().GetEncodeType());
    frame.valid = status;
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    frame.frameSubType = m_unit.subType;
    frame.width = m_sequence.width;
    frame.height = m_sequence.height;
    frame.frameRate = m_sequence.frameRate;
    data.SetFrameOffsets(start, start, end);
    Emit(frame);
    m_unit.start = m_unit.lastNal;
    m_unit.structure = TZ_PICTURE_UNKNOWN;
}

}  // namespace Korvane::Tessaro
