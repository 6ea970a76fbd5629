// Raw H.264 (ITU-T H.264, Annex B) and raw SVAC. A frame is an access unit:
//
//     [delimiter, parameter sets, SEI] slices of a frame | slices of a top field, slices of a bottom field
//
// It ends before the next NAL unit that is no slice, or before the first slice of another picture. A NAL unit
// is judged when the start code behind it has arrived. Slices that begin no picture and join none are damage.
#pragma once

#include "streamanalzyer/damagerun.h"
#include "streamanalzyer/es/h264esparser.h"
#include "streamanalzyer/es/svacesparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

class CRawNalStream : public CStreamCutter {
protected:
    virtual CNalESParser& ESParser() = 0;

private:
    // The access unit being gathered. Its places are stream offsets.
    struct PendingUnit {
        int64_t start = -1;
        int64_t lastNal = 0;                     // not judged yet
        int64_t lastNalHeader = 0;               // behind its start code
        int32_t structure = TZ_PICTURE_UNKNOWN;  // of its pictures together; unknown while it has none
        int32_t subType = TZ_SUBTYPE_NONE;
    };

    size_t CutFrames(CLogicData& data) final;
    void JudgeLastNal(CLogicData& data, size_t end);
    void BeginPicture(CLogicData& data, const ES_SLICE_INFO& slice);
    void EndUnit(CLogicData& data, int32_t status);
    void ReportDamage(CLogicData& data, int64_t start, size_t end);
    auto EmitDamage()
    {
        return [this](TZ_FRAME_INFO& damage) { Emit(damage); };
    }

    PendingUnit m_unit;
    CSearchCursor m_search;
    ES_SPS_INFO m_sequence;
    CFrameHelper m_frameHelper;
    CDamageRun m_damage;  // within a call
};

template <typename Parser, int32_t StreamType>
class CRawNalStreamOf final : public CRawNalStream {
public:
    int32_t GetStreamType() const override { return StreamType; }

private:
    CNalESParser& ESParser() override { return m_parser; }

    Parser m_parser;
};

using CRawH264Stream = CRawNalStreamOf<CH264ESParser, TZ_STREAM_H264>;
using CRawSvacStream = CRawNalStreamOf<CSvacESParser, TZ_STREAM_SVAC>;

}  // namespace Korvane::Tessaro
