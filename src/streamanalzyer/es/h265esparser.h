#pragma once

#include "plover/h265syntax.h"
#include "plover/plover.h"
#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

constexpr bool IsHevcVclType(uint8_t nalType)
{
    return H265::IsSlice(nalType);
}

// Whether the NAL unit, given from its header on, is the slice segment that begins a picture.
constexpr bool IsHevcFirstSlice(ByteSpan nal)
{
    return nal.size() > H265::kNalHeaderSize && IsHevcVclType(H265::TypeOf(nal[0])) &&
           Bits(nal[H265::kNalHeaderSize], 7, 1) == 1;
}

class CH265ESParser final : public CESParser {
public:
    // Reads no further than the first slice header.
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;

    // That of the frame parsed last.
    int32_t GetFrameType(ByteSpan /*data*/) const override { return m_lastFrameType; }

    int32_t GetEncodeType() const override { return TZ_VIDEO_H265; }

    // For a frame that carries the next picture's parameter sets: `tail` is what follows its last slice.
    void KeepParameterSets(ByteSpan tail);

private:
    int Analyze(ByteSpan data, H265_ANALYSIS_OUTPUT& output);

    std::unique_ptr<CPlover, decltype(&PloverClose)> m_handle{PloverOpen(), PloverClose};
    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
    int32_t m_lastFrameType = TZ_SUBTYPE_NONE;
};

}  // namespace Korvane::Tessaro
