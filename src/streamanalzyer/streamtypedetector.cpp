#include "streamanalzyer/streamtypedetector.h"

#include "base/codetable.h"
#include "base/startcode.h"
#include "streamanalzyer/es/mpeg2esparser.h"
#include "streamanalzyer/es/mpeg4esparser.h"
#include "streamanalzyer/hik/hikprivatestream.h"
#include "streamanalzyer/hik/hikpsstream.h"
#include "streamanalzyer/kvav/kvavheader.h"
#include "streamanalzyer/kvold/newstream.h"
#include "streamanalzyer/liyuan/liyuanstream.h"
#include "streamanalzyer/makers/dalistream.h"
#include "streamanalzyer/makers/dvrstream.h"
#include "streamanalzyer/makers/h3cstream.h"
#include "streamanalzyer/makers/hengyistream.h"
#include "streamanalzyer/makers/langchistream.h"
#include "streamanalzyer/makers/pu8000stream.h"
#include "streamanalzyer/makers/sanlistream.h"
#include "streamanalzyer/makers/tdwystream.h"
#include "streamanalzyer/makers/zwsjstream.h"
#include "streamanalzyer/mpeg-2/pes.h"
#include "streamanalzyer/mpeg-2/tsstream.h"
#include "streamanalzyer/rm/rmheader.h"
#include "streamanalzyer/star/starstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kEbmlId = 0x1A45DFA3;

using Guid = std::array<uint8_t, 16>;
constexpr Guid kAsfFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

constexpr int32_t If(bool decided, int32_t streamType)
{
    return decided ? streamType : TZ_STREAM_UNKNOWN;
}

// The bytes from a candidate's position on. A test whose bytes are not all there does not pass.
class CCandidate {
public:
    CCandidate(CLogicData& data, size_t position) : m_data(data), m_position(position) {}

    bool Has(uint64_t offset, size_t length) const
    {
        return m_data.IsValidRange(m_position + offset, length);
    }
    ByteSpan Bytes(size_t offset, size_t length) const
    {
        return m_data.GetData(uint64_t{m_position} + offset, length);
    }
    uint8_t Byte(size_t offset) const { return m_data.ByteAt(m_position + offset); }
    std::optional<uint32_t> Word(uint64_t offset) const { return m_data.WordAt(m_position + offset); }

    // A little-endian length field. One that is not there leads far beyond the data.
    uint64_t Length(size_t offset) const { return Swap32(Word(offset).value_or(UINT32_MAX)); }

    bool BeginsWith(ByteSpan bytes) const { return StartsWith(Bytes(0, bytes.size()), bytes); }
    bool BeginsWith(std::string_view text) const { return BeginsWith(AsBytes(text)); }

private:
    CLogicData& m_data;
    size_t m_position;
};

int32_t ProbeRiff(const CCandidate& at)
{
    constexpr CodePair kForms[] = {{FourCC("AVI "), TZ_STREAM_AVI}, {FourCC("WAVE"), TZ_STREAM_WAV}};
    return MapCode(kForms, at.Word(8).value_or(0));
}

// A video header of the NEW format, in any of its modes, has a start code right behind it.
bool ProbeNewStream(const CLogicData& data, size_t position)
{
    return std::ranges::any_of(CNewStream::kModes, [&](CNewStream::Mode mode) {
        return CNewStream::FitsMode(data, position, mode).value_or(false);
    });
}

// Another audio frame follows, after a header of 8 or of 16 bytes.
bool ProbeKVOldAudio(const CCandidate& at)
{
    const size_t length = CByteReader(at.Bytes(6, 2)).U16LE();
    const auto follows = [&](size_t next) { return at.Has(next, 8) && at.Word(next) == kPureAudioCode; };
    return follows(length + kShortAudioHeaderSize) || follows(length + kLongAudioHeaderSize);
}

bool ProbeLiyuan(const CCandidate& at)
{
    return at.Word(at.Length(4) + kLiyuanHeaderSize) == kLiyuanTrailerMagic &&
           at.Byte(11) == kLiyuanVideoKind;
}

bool ProbeTs(const CCandidate& at)
{
    constexpr size_t kFurtherPackets = 10;
    for (size_t packet = 1; packet <= kFurtherPackets; ++packet) {
        if (at.Byte(packet * kTsPacketSize) != kTsSyncByte) {
            return false;
        }
    }
    return true;
}

bool ProbePu8000(const CCandidate& at)
{
    constexpr size_t kHeaderSize = CPu8000Stream::kHeaderSize;
    const auto isHeader = [&](uint64_t offset) {
        return at.Has(offset, kHeaderSize) && at.Word(offset) == CPu8000Stream::kSync &&
               at.Word(offset + 4) == CPu8000Stream::kSync;
    };
    return isHeader(0) && isHeader(at.Length(16) + kHeaderSize);
}

bool ProbeHikGroup(const CCandidate& at)
{
    HikPictureSize size;
    return CHikPrivateStream::CheckGroupHeader(at.Bytes(0, kHikGroupHeaderSize), size, nullptr) &&
           CHikPrivateStream::CheckBlockHeader(at.Bytes(kHikGroupHeaderSize, kHikBlockHeaderSize), size);
}

// The 40-byte "IMKH" header names a system format, or none and a video format.
int32_t ProbeMediaHeader(const CCandidate& at)
{
    constexpr CodePair kSystemFormats[] = {
        {1, TZ_STREAM_HIK_PRIVATE}, {2, TZ_STREAM_HIK_PS}, {5, TZ_STREAM_MP4}, {6, TZ_STREAM_ASF}};
    constexpr CodePair kVideoFormats[] = {{3, TZ_STREAM_MPEG4}, {256, TZ_STREAM_H264}};
    CByteReader header(at.Bytes(0, kHikMediaHeaderSize));
    const uint16_t system = header.At(8).U16LE();
    return system != 0 ? MapCode(kSystemFormats, system) : MapCode(kVideoFormats, header.U16LE());
}

bool ProbeTdwy(const CCandidate& at)
{
    return CTdwyStream::IsSync(at.Word(at.Length(20) + CTdwyStream::kHeaderSize).value_or(0));
}

bool ProbeSanli(const CCandidate& at)
{
    return at.Word(at.Length(4) + CSanliStream::kHeaderSize) == CSanliStream::kSync;
}

bool ProbeDali(const CCandidate& at)
{
    return CDaliStream::FramingOf(at.Bytes(0, CDaliStream::kFileHeaderSize)).has_value();
}

bool ProbeLangChi(const CCandidate& at)
{
    return at.Has(0, CLangChiStream::kExtensionSize) && at.BeginsWith(CLangChiStream::kExtensionMagic);
}

bool ProbeRealMedia(const CCandidate& at)
{
    const uint32_t size = at.Word(4).value_or(0);
    return at.Has(0, Rm::kChunkHeaderSize) && at.Has(size, Rm::kChunkHeaderSize) &&
           Rm::IsChunkId(*at.Word(size));
}

// Signatures of fewer than four bytes, and RealMedia's many.
int32_t ProbeOtherWord(const CCandidate& at, uint32_t word, bool atWindowStart)
{
    if (atWindowStart && PrefixOf(word) == PrefixOf(FourCC("FLV "))) {
        return TZ_STREAM_FLV;
    }
    if (word >> 24 == kTsSyncByte) {
        return If(ProbeTs(at), TZ_STREAM_TS);
    }
    return If(Rm::IsChunkId(word) && ProbeRealMedia(at), TZ_STREAM_RM);
}

// The private descriptors in a program stream map tell the variants apart.
int32_t ClassifyProgramStreamMap(ByteSpan map)
{
    constexpr uint32_t kHikMask = 0x4000FFFF;
    constexpr uint32_t kHikDescriptor = 0x4000484B;
    uint32_t word = UINT32_MAX;
    for (const uint8_t byte : map) {
        word = word << 8 | byte;
        if (word == FourCC("KVES")) {
            return TZ_STREAM_KVPS;
        }
        if ((word & kHikMask) == kHikDescriptor) {
            return TZ_STREAM_HIK_PS;
        }
    }
    return TZ_STREAM_PS;
}

// MPEG-4 Part 2 has its own sequence and picture starts, which MPEG-2 video never uses; MPEG-1 and MPEG-2
// have a sequence header, an extension, a group of pictures, or a picture whose first slice follows it
// directly. H.264 and H.265 have none of these.
enum class PacketVideo { kNeither, kMpeg2, kMpeg4 };

PacketVideo VideoOfPacket(ByteSpan packet)
{
    PacketVideo video = PacketVideo::kNeither;
    uint8_t previous = UINT8_MAX;
    for (ByteSpan unit = NextUnit(packet.subspan(kPrefixSize)); !unit.empty(); unit = NextUnit(unit)) {
        switch (unit[0]) {
            case Mpeg4::kSequence:
            case Mpeg4::kVop: return PacketVideo::kMpeg4;
            case Mpeg2::kSequence:
            case Mpeg2::kExtension:
            case Mpeg2::kGroup: video = PacketVideo::kMpeg2; break;
            case Mpeg2::kFirstSlice: video = previous == Mpeg2::kPicture ? PacketVideo::kMpeg2 : video; break;
            default: break;
        }
        previous = unit[0];
    }
    return video;
}

}  // namespace

int32_t CStreamTypeDetector::Detect(CLogicData& data)
{
    if (data.Size() < kMinProbeSize && !data.PassesEndOfFile(0, kMinProbeSize)) {
        data.Consume(0);
        return TZ_STREAM_UNKNOWN;
    }
    for (size_t position = 0; const auto word = data.WordAt(position); ++position) {
        if (const int32_t streamType = ProbeWord(data, *word, position); streamType != TZ_STREAM_UNKNOWN) {
            data.DropAll();
            return streamType;
        }
        if (m_awaitsPacket) {
            m_awaitsPacket = false;
            data.Consume(position);
            return TZ_STREAM_UNKNOWN;
        }
    }
    data.Consume(data.SearchedUpTo(0));
    return m_startCodes.DetectElementaryStream();
}

int32_t CStreamTypeDetector::ProbeWord(CLogicData& data, uint32_t word, size_t position)
{
    const int32_t streamType = ProbeSignature(data, word, position);
    if (streamType == TZ_STREAM_UNKNOWN && !m_awaitsPacket && HasStartCodePrefix(word)) {
        m_startCodes.Add(static_cast<uint8_t>(word));
    }
    return streamType;
}

int32_t CStreamTypeDetector::ProbeSignature(CLogicData& data, uint32_t word, size_t position)
{
    const CCandidate at(data, position);
    const bool atWindowStart = position == 0;
    switch (word) {
        case FourCC("RIFF"): return ProbeRiff(at);
        case kKVAVHeaderMagic:
        case kKVAVTrailerMagic: return If(IsValidKVAVHeader(at.Bytes(0, kKVAVHeaderSize)), TZ_STREAM_KVAV);
        case CKVOldParser::kHBChunkCode: return If(Seen(kHb, 6), TZ_STREAM_KVOLD);
        case CKVOldParser::kKVPTCode: return If(Seen(kKvpt, 6), TZ_STREAM_KVOLD);
        case kPureAudioCode: return If(ProbeKVOldAudio(at) && Seen(kKVOldAudio, 12), TZ_STREAM_KVOLD);
        case kPackStartCode: return ProbePackStart();
        case kProgramStreamMapCode:
        case kFirstVideoStreamCode: return ProbeProgramStreamPacket(data, word, position);
        case LoadU32BE(kAsfFileProperties.data()):
            return If(at.BeginsWith(kAsfFileProperties), TZ_STREAM_ASF);
        case FourCC("ftyp"):
        case FourCC("moov"):
        case FourCC("mdat"): return If(Seen(kMp4, 2), TZ_STREAM_MP4);
        case kEbmlId: return If(atWindowStart, TZ_STREAM_MKV);
        case FourCC("4HKH"): return If(atWindowStart, TZ_STREAM_HIK_PRIVATE);
        case kLiyuanHeaderMagic: return If(ProbeLiyuan(at), TZ_STREAM_LIYUAN);
        case CH3cStream::kSync: return If(Seen(kH3c, 6), TZ_STREAM_H3C);
        case CHengYiStream::kSync: return If(Seen(kHengYi, 6), TZ_STREAM_HENGYI);
        case FourCC("HHDV"): return If(atWindowStart, TZ_STREAM_HUANGHE);
        case CDaliStream::kFileHeaderCode: return If(ProbeDali(at), TZ_STREAM_DALI);
        case CDaliStream::kSync: return If(Seen(kDali, 6), TZ_STREAM_DALI);
        case FourCC("LVFF"):
        case FourCC("lvf "): return If(Seen(kLvff, 2), TZ_STREAM_LVFF);
        case FourCC("pu80"): return If(Seen(kPu8000, 3), TZ_STREAM_PU8000);
        case CPu8000Stream::kSync:  // a Hik group begins alike
            return ProbePu8000(at) ? TZ_STREAM_PU8000 : If(ProbeHikGroup(at), TZ_STREAM_HIK_PRIVATE);
        case FourCC("STAR"): return If(Seen(kStar, 3), TZ_STREAM_STAR);
        case kStarBlockMagic: return If(Seen(kStar, 2), TZ_STREAM_STAR);
        case FourCC("MDVR"): return at.Byte(4) == 'X' ? TZ_STREAM_MDVRX : If(at.Has(4, 1), TZ_STREAM_H264);
        case CSanliStream::kSync: return If(ProbeSanli(at), TZ_STREAM_SANLI);
        case FourCC("LAUN"): return If(ProbeLangChi(at), TZ_STREAM_LANGCHI);
        case LoadU32BE(kIfvFileObject.data()): return If(at.BeginsWith(kIfvFileObject), TZ_STREAM_IFV);
        case kHikMediaHeaderMagic: return ProbeMediaHeader(at);
        case CDvrStream::kSync:
        case CDvrStream::kOtherSync: return If(Seen(kDvr, 5), TZ_STREAM_DVR);
        case CTdwyStream::kVideoSync: return If(ProbeTdwy(at), TZ_STREAM_TDWY);
        default: break;
    }
    if (CNewStream::IsVideoCode(word)) {
        return If(ProbeNewStream(data, position), TZ_STREAM_KVOLD);
    }
    if (CZwsjStream::IsSync(word)) {
        return If(Seen(kZwsj, 6), TZ_STREAM_ZWSJ);
    }
    return ProbeOtherWord(at, word, atWindowStart);
}

// In a program stream, the first map or the first packet of MPEG-2 or MPEG-4 video decides; failing both,
// enough packs. Each pack and packet is judged once, at its place in the stream, and only when it is whole,
// so that the answer does not depend on how the stream was cut into blocks.
int32_t CStreamTypeDetector::ProbePackStart()
{
    constexpr uint32_t kPacksNeeded = 31;
    m_inProgramStream = true;
    return If(Seen(kPacks, kPacksNeeded), TZ_STREAM_PS);
}

int32_t CStreamTypeDetector::ProbeProgramStreamPacket(CLogicData& data, uint32_t code, size_t position)
{
    if (!m_inProgramStream) {
        return TZ_STREAM_UNKNOWN;
    }
    const size_t length = Bits(data.WordAt(position + 2).value_or(0), 0, 16);
    // A map is judged by the bytes that its length counts from its start code.
    const size_t size =
        code == kProgramStreamMapCode ? std::max(length, kPacketPrefixSize) : kPacketPrefixSize + length;
    if (!data.IsValidRange(position, size)) {
        m_awaitsPacket = !data.PassesEndOfFile(position, size);
        return TZ_STREAM_UNKNOWN;
    }
    const ByteSpan packet = data.GetData(position, size);
    if (code == kProgramStreamMapCode) {
        return ClassifyProgramStreamMap(packet.first(length));
    }
    switch (VideoOfPacket(packet)) {
        case PacketVideo::kMpeg4: return TZ_STREAM_PS;
        case PacketVideo::kMpeg2: return TZ_STREAM_VOB;
        default: return TZ_STREAM_UNKNOWN;
    }
}

}  // namespace Korvane::Tessaro
