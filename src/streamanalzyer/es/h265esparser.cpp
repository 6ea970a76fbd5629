/*
 * Passes H.265 frames to the Plover analyzer and turns its output into the frame record. One
 * handle serves all calls, and the last size and type are kept between frames.
 */
#include "streamanalzyer/es/h265esparser.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr CodePair kFrameTypes[] = {
    {kPloverI, TZ_SUBTYPE_I}, {kPloverP, TZ_SUBTYPE_P}, {kPloverB, TZ_SUBTYPE_B}};

}  // namespace

int CH265ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    H265_ANALYSIS_OUTPUT output = {};
    const int result = Analyze(data, output);
    frame.frameRate = RateOrDefault(output.frameRate);
    // A size of 0 in the output means none was given, so the last one is used: after a 1920 wide
    // frame, an output of 0 still yields 1920.
    frame.width = m_lastWidth = output.width != 0 ? output.width : m_lastWidth;
    frame.height = m_lastHeight = output.height != 0 ? output.height : m_lastHeight;
    frame.frameSubType = m_lastFrameType = MapCode(kFrameTypes, output.pictureType, TZ_SUBTYPE_NONE);
    return result;
}

void CH265ESParser::KeepParameterSets(ByteSpan tail)
{
    // The output is dropped, so the remembered size and type stay those of the frame itself.
    H265_ANALYSIS_OUTPUT unused = {};
    Analyze(tail, unused);
}

int CH265ESParser::Analyze(ByteSpan data, H265_ANALYSIS_OUTPUT& output)
{
    const H265_ANALYSIS_INPUT input = {static_cast<uint32_t>(data.size()), data.data()};
    return PloverOneFrame(m_handle.get(), &input, &output);
}

}  // namespace Korvane::Tessaro
