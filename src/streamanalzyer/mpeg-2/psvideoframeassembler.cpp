#include "streamanalzyer/mpeg-2/psvideoframeassembler.h"

#include <algorithm>
#include <array>
#include <utility>

#include "avocet/h264syntax.h"
#include "base/startcode.h"
#include "streamanalzyer/es/mpeg4esparser.h"

namespace Korvane::Tessaro {
namespace {

// The profile_idc values of ISO/IEC 14496-10 (Annex A and the scalable, multiview and depth annexes).
constexpr uint8_t kH264Profiles[] = {44,  66,  77,  83,  86,  88,  100, 110, 118,
                                     122, 128, 134, 135, 138, 139, 144, 244};

// A sequence parameter set is sent with a nal_ref_idc above 0. Its header byte is also one of MPEG-2's
// numbered slices (0x27, 0x47 and 0x67 in a tall picture), so the set must also name a profile, keep the
// reserved bits of its constraint flags 0, and parse.
bool IsSequenceParameterSet(ByteSpan nal)
{
    constexpr uint8_t kForbiddenBit = 0x80;
    constexpr unsigned kReservedBits = 2;
    const ByteSpan head = Slice(nal, 0, 3);
    return head.size() == 3 && H264::TypeOf(head[0]) == H264::kSps && head[0] != H264::kSps &&
           head[0] < kForbiddenBit && std::ranges::count(kH264Profiles, head[1]) != 0 &&
           Bits(head[2], 0, kReservedBits) == 0 && H264::ReadSps(nal).has_value();
}

}  // namespace

// The codec of a payload, told by its own start of a sequence or picture and never by a slice: the numbered
// slices of MPEG-2 video pass for H.264 NAL units. H.264 must begin the payload with a parameter set, a
// delimiter, or SEI before a parameter set; the sequence and VOP starts of MPEG-4 are used by no other codec
// and count anywhere, since muxers fill packets without regard to pictures.
ESCodec CodecOfPayload(ByteSpan payload)
{
    const size_t at = FindStartCode(payload);
    const ByteSpan unit = at <= 1 ? Slice(payload, at + kPrefixSize) : ByteSpan();
    bool mayBeH264 = unit.size() >= 2 && (at == 0 || payload[0] == 0);
    if (mayBeH264) {
        // A delimiter holds one byte, whose rbsp stop bit follows the picture type.
        constexpr uint8_t kDelimiterTail = 0x10;
        const bool isDelimiter = unit[0] == H264::kDelimiter && Bits(unit[1], 0, 5) == kDelimiterTail;
        if (IsSequenceParameterSet(unit) || isDelimiter) {
            return ESCodec::kH264;
        }
        mayBeH264 = unit[0] == H264::kSei;
    }
    for (ByteSpan next = NextUnit(payload); !next.empty(); next = NextUnit(next)) {
        if (next[0] == Mpeg4::kSequence || next[0] == Mpeg4::kVop) {
            return ESCodec::kMpeg4;
        }
        if (mayBeH264 && IsSequenceParameterSet(next)) {
            return ESCodec::kH264;
        }
    }
    return ESCodec::kNone;
}

namespace {

constexpr std::array<uint8_t, kPrefixSize> kPrefixArray = {0, 0, 1};
constexpr ByteSpan kPrefixBytes(kPrefixArray);

// The MPEG-4 units with which a picture may begin.
bool IsPictureStart(uint8_t id)
{
    return id == Mpeg4::kSequence || id == Mpeg4::kGroup || id == Mpeg4::kVop;
}

std::unique_ptr<CESParser> CreateParserOfPayload(ByteSpan payload)
{
    switch (CodecOfPayload(payload)) {
        case ESCodec::kMpeg4: return CreateESParser(TZ_VIDEO_MPEG4);
        case ESCodec::kH264: return CreateESParser(TZ_VIDEO_H264);
        default: return nullptr;
    }
}

}  // namespace

Result CPSVideoFrameAssembler::Input(ByteSpan payload, std::optional<int32_t> timeStamp)
{
    if (!HasParser(payload) || m_esParser->GetEncodeType() != TZ_VIDEO_MPEG4) {
        EnterPacket(timeStamp);
        return m_esParser ? InputPiece(payload, BeginsFrame(payload)) : TZ_SUCCESS;
    }
    // Muxers fill packets without regard to pictures, so MPEG-4 is cut where a picture begins: at a sequence,
    // group or VOP start, once the picture before holds its VOP.
    Result result = CutStraddlingPictureStart(payload);
    EnterPacket(timeStamp);
    size_t begin = 0;
    bool beginsFrame = false;
    for (size_t at = 0; (at = FindStartCode(payload, at)) != kNotFound; at += kPrefixSize) {
        const uint8_t id = Slice(payload, at + kPrefixSize, 1).empty() ? 0 : payload[at + kPrefixSize];
        if (!IsPictureStart(id)) {
            continue;
        }
        if (m_holdsVop) {
            result = at > begin ? InputPiece(payload.subspan(begin, at - begin), beginsFrame) : result;
            begin = at;
            beginsFrame = true;
        }
        m_holdsVop = id == Mpeg4::kVop;
    }
    const Result last = InputPiece(payload.subspan(begin), beginsFrame);
    return result != TZ_SUCCESS ? result : last;
}

void CPSVideoFrameAssembler::EnterPacket(std::optional<int32_t> timeStamp)
{
    if (m_packetTime && !m_hasOwnTime && !m_pending.IsEmpty()) {
        m_timeStamp = *m_packetTime;
        m_hasOwnTime = true;
    }
    m_packetTime = timeStamp;
    m_lastTime = timeStamp.value_or(m_lastTime);
}

// A picture start whose first bytes end the pending ones begins its picture there, in the packet before.
Result CPSVideoFrameAssembler::CutStraddlingPictureStart(ByteSpan payload)
{
    const size_t tail = StraddlingPictureStart(payload);
    if (tail == 0 || !std::exchange(m_holdsVop, payload[kPrefixSize - tail] == Mpeg4::kVop)) {
        return TZ_SUCCESS;
    }
    m_pending.Truncate(m_pending.GetSize() - tail);
    return InputPiece(kPrefixBytes.first(tail), true);
}

// How many bytes of the start code of a picture end the pending bytes, the rest of it beginning the payload.
size_t CPSVideoFrameAssembler::StraddlingPictureStart(ByteSpan payload) const
{
    const ByteSpan pending = m_pending.View();
    for (size_t tail = 1; tail <= std::min(kPrefixSize, pending.size()); ++tail) {
        const size_t rest = kPrefixSize - tail;
        if (payload.size() > rest && std::ranges::equal(pending.last(tail), kPrefixBytes.first(tail)) &&
            std::ranges::equal(payload.first(rest), kPrefixBytes.last(rest)) &&
            IsPictureStart(payload[rest])) {
            return tail;
        }
    }
    return 0;
}

Result CPSVideoFrameAssembler::InputPiece(ByteSpan payload, bool beginsFrame)
{
    if (m_skipping && !beginsFrame) {
        return TZ_SUCCESS;
    }
    m_skipping = false;
    if (!m_pending.IsEmpty() && m_watch.HoldsPicture(*m_esParser, m_pending.View()) && beginsFrame) {
        EndPicture();
    }
    if (payload.size() > kMaxFrameSize - m_pending.GetSize()) {
        DropFrame();
        return TZ_ERR_BUFFER_OVERFLOW;
    }
    if (m_pending.IsEmpty()) {
        m_timeStamp = m_packetTime.value_or(m_lastTime);
        m_hasOwnTime = std::exchange(m_packetTime, std::nullopt).has_value();
        m_hasFirstField = false;
        m_watch.Restart();
    }
    m_pending.Append(payload);
    return TZ_SUCCESS;
}

void CPSVideoFrameAssembler::Flush()
{
    EnterPacket(std::nullopt);
    if (!m_pending.IsEmpty()) {
        HandOut(DescribePending());
    }
}

void CPSVideoFrameAssembler::DropFrame()
{
    m_pending.Truncate(0);
    m_skipping = true;
}

bool CPSVideoFrameAssembler::HasParser(ByteSpan payload)
{
    if (!m_esParser && m_codec == TZ_ENCODE_NONE) {
        m_esParser = CreateParserOfPayload(payload);
        // MPEG-4 found amid a picture waits for the next one to begin.
        m_skipping = m_holdsVop = m_esParser && m_esParser->GetEncodeType() == TZ_VIDEO_MPEG4;
    } else if (!m_esParser && m_codec == TZ_VIDEO_SVAC) {
        m_esParser = CreateESParser(m_codec);
    }
    return m_esParser != nullptr;
}

bool CPSVideoFrameAssembler::BeginsFrame(ByteSpan payload) const
{
    return m_esParser->IsNewFrame(payload);
}

// A first field waits for one more picture, whatever that turns out to be.
void CPSVideoFrameAssembler::EndPicture()
{
    const TZ_FRAME_INFO frame = DescribePending();
    const bool isField =
        frame.pictureStructure == TZ_PICTURE_TOP_FIELD || frame.pictureStructure == TZ_PICTURE_BOTTOM_FIELD;
    if (isField && !m_hasFirstField) {
        m_hasFirstField = true;
        m_watch.Restart(m_pending.GetSize());
    } else {
        HandOut(frame);
    }
}

TZ_FRAME_INFO CPSVideoFrameAssembler::DescribePending()
{
    TZ_FRAME_INFO frame = m_esParser->DescribeVideo(m_pending.View());
    frame.timeStamp = m_timeStamp;
    return frame;
}

void CPSVideoFrameAssembler::HandOut(TZ_FRAME_INFO frame)
{
    SetBytes(frame, m_pending.Take());
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    m_frameHelper.ApplyKeyFrameInfo(frame);
    m_sink.OnFrame(frame);
}

}  // namespace Korvane::Tessaro
