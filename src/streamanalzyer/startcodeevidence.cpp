#include "streamanalzyer/startcodeevidence.h"

#include "base/frameinfo.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kMpeg4Vop = 0xB6;
constexpr uint64_t kVopsNeeded = 3;

constexpr uint8_t kMpeg2Picture = 0x00;
constexpr uint8_t kMpeg2FirstSlice = 0x01;
constexpr uint8_t kMpeg2Sequence = 0xB3;
constexpr uint8_t kMpeg2Extension = 0xB5;
constexpr uint8_t kMpeg2Group = 0xB8;
constexpr uint64_t kSuccessionsNeeded = 10;

// No NAL-unit header has its first bit set: H.264, H.265 and SVAC all keep it clear. The sequence headers and
// extensions of MPEG video and every systems code (packs, PES packets) have it, and they are what tells those
// streams apart, whose numbered slices and packed NAL units would pass the tests of the NAL-unit codecs.
constexpr uint8_t kForbiddenNalBit = 0x80;

// A picture of MPEG video followed by its first slice, also where no extension stands between them (MPEG-1),
// would be a NAL unit of a type that H.264 leaves unspecified and SVAC reserves, which no encoder writes. A
// header byte of 0 alone proves nothing: empty start codes in a row give it too.
bool IsPictureThenFirstSlice(uint8_t previous, uint8_t id)
{
    return previous == kMpeg2Picture && id == kMpeg2FirstSlice;
}

// Packs and PES packets (ISO/IEC 13818-1) from the pack start code to the last video stream id. Where they
// are, the video is inside a container.
constexpr uint8_t kFirstSystemsCode = 0xBA;
constexpr uint8_t kLastSystemsCode = 0xEF;

constexpr uint32_t kNalSlice = 1;
constexpr uint32_t kSvacLastSlice = 4;
constexpr uint32_t kH264IdrSlice = 5;
constexpr uint32_t kNalSps = 7;
constexpr uint32_t kNalPps = 8;
constexpr uint64_t kNalUnitsNeeded = 6;

constexpr uint32_t kH265Vps = 32;
constexpr uint32_t kH265Pps = 34;
constexpr uint32_t kAllH265Sets = 0b111;

bool IsMpeg2Succession(uint8_t previous, uint8_t id)
{
    switch (previous) {
        case kMpeg2Sequence: return id == kMpeg2Extension || id == kMpeg2Group;
        case kMpeg2Group: return id == kMpeg2Extension || id == kMpeg2Picture;
        case kMpeg2Picture: return id == kMpeg2Extension || id == kMpeg2FirstSlice;
        default: return false;
    }
}

}  // namespace

void CStartCodeEvidence::Add(uint8_t id)
{
    m_vopCount += id == kMpeg4Vop;
    m_mpeg2Successions += IsMpeg2Succession(m_previousId, id);
    m_notNalStream |= (id & kForbiddenNalBit) != 0;
    m_notH264OrSvac |= IsPictureThenFirstSlice(m_previousId, id);
    m_inContainer |= id >= kFirstSystemsCode && id <= kLastSystemsCode;
    m_previousId = id;

    const uint32_t h264Type = Bits(id, 0, 5);
    m_h264.Add(h264Type, h264Type == kNalSlice || h264Type == kH264IdrSlice);
    const uint32_t svacType = Bits(id, 2, 4);
    m_svac.Add(svacType, svacType >= kNalSlice && svacType <= kSvacLastSlice);
    AddH265(Bits(id, 1, 6));
}

int32_t CStartCodeEvidence::DetectElementaryStream() const
{
    if (m_inContainer) {
        return TZ_STREAM_UNKNOWN;
    }
    if (m_vopCount >= kVopsNeeded) {
        return TZ_STREAM_MPEG4;
    }
    if (m_mpeg2Successions >= kSuccessionsNeeded) {
        return TZ_STREAM_MPEG2;
    }
    if (m_notNalStream) {
        return TZ_STREAM_UNKNOWN;
    }
    if (m_h264.IsEnough() && !m_notH264OrSvac) {
        return TZ_STREAM_H264;
    }
    if (m_isH265) {
        return TZ_STREAM_H265;
    }
    return m_svac.IsEnough() && !m_notH264OrSvac ? TZ_STREAM_SVAC : TZ_STREAM_UNKNOWN;
}

void CStartCodeEvidence::NalEvidence::Add(uint32_t type, bool isSlice)
{
    const bool isPair = previousType == kNalSps && type == kNalPps;
    parameterSetsSeen |= isPair;
    count += isPair || isSlice;
    previousType = type;
}

bool CStartCodeEvidence::NalEvidence::IsEnough() const
{
    return parameterSetsSeen && count >= kNalUnitsNeeded;
}

void CStartCodeEvidence::AddH265(uint32_t type)
{
    const bool isParameterSet = type >= kH265Vps && type <= kH265Pps;
    m_h265SetsInARow = isParameterSet ? m_h265SetsInARow | 1u << (type - kH265Vps) : 0;
    m_isH265 |= m_h265SetsInARow == kAllH265Sets;
}

}  // namespace Korvane::Tessaro
