#include "streamanalzyer/streamtypedetector.h"

#include <algorithm>

#include "base/codetable.h"
#include "base/startcode.h"
#include "streamanalzyer/avi/avichunk.h"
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
#include "streamanalzyer/mpeg-2/psvideoframeassembler.h"
#include "streamanalzyer/mpeg-2/tsstream.h"
#include "streamanalzyer/riff.h"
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
// directly. H.264 has none of these, and shows itself by the unit that begins a payload, as the program
// stream tells it.
int32_t StreamTypeOfVideoPacket(ByteSpan packet)
{
    bool isMpeg2 = false;
    uint8_t previous = UINT8_MAX;
    for (ByteSpan unit = NextUnit(packet.subspan(kPrefixSize)); !unit.empty(); unit = NextUnit(unit)) {
        switch (unit[0]) {
            case Mpeg4::kSequence:
            case Mpeg4::kVop: return TZ_STREAM_PS;
            case Mpeg2::kSequence:
            case Mpeg2::kExtension:
            case Mpeg2::kGroup: isMpeg2 = true; break;
            case Mpeg2::kFirstSlice: isMpeg2 |= previous == Mpeg2::kPicture; break;
            default: break;
        }
        previous = unit[0];
    }
    if (isMpeg2) {
        return TZ_STREAM_VOB;
    }
    const auto header = ReadPackPesHeader(packet);
    const bool isH264 = header && CodecOfPayload(GetPesPayload(*header, packet)) == ESCodec::kH264;
    return If(isH264, TZ_STREAM_PS);
}

// The coded data of MPEG-4 and H.264 begins with a start code, that of Motion JPEG with an image. Four bytes
// tell.
constexpr size_t kCodedDataStart = 4;

bool BeginsWithCodedData(ByteSpan start)
{
    const size_t at = FindStartCode(start);
    return at == 0 || (at == 1 && start[0] == 0) || Avi::IsJpegImage(start);
}

// What the chain makes of a word. Each key is one test of the chain.
enum class Key : uint8_t {
    kRiff,
    kKvav,
    kHb,
    kKvpt,
    kKVOldAudio,
    kPackStart,
    kProgramStreamPacket,
    kAsf,
    kMp4,
    kMkv,
    kHikFile,
    kLiyuan,
    kH3c,
    kHengYi,
    kHuangHe,
    kDaliFile,
    kDali,
    kLvff,
    kPu8000File,
    kPu8000OrHikGroup,
    kStar,
    kStarBlock,
    kMdvr,
    kSanli,
    kLangChi,
    kIfv,
    kMediaHeader,
    kDvr,
    kTdwy,
    kAviChunk,
    kOtherStartCode,
    kZwsj,
    kFlv,
    kTs,
    kRealMedia,
};

// How much of a word a row of the chain compares.
enum class Form : uint8_t {
    kWord,
    kPrefix,     // the first three bytes, with any fourth
    kFirstByte,  // the first byte, with any three
    kChunkId,    // two decimal digits, then the word's last two bytes
};

struct Signature {
    uint32_t word;
    Key key;
    Form form = Form::kWord;

    constexpr bool Matches(uint32_t other) const
    {
        switch (form) {
            case Form::kWord: return other == word;
            case Form::kPrefix: return PrefixOf(other) == PrefixOf(word);
            case Form::kFirstByte: return other >> 24 == word >> 24;
            case Form::kChunkId:
                return Avi::HasDigitAt(other, 0) && Avi::HasDigitAt(other, 1) &&
                       Avi::KindOf(other) == Avi::KindOf(word);
        }
        return false;
    }
};

// A word is taken by the row of that word, or else by the first form that matches it. The scan's filter is
// made from these rows, so a word reaches its test only through its row.
constexpr Signature kSignatures[] = {
    {FourCC("RIFF"), Key::kRiff},
    {kKVAVHeaderMagic, Key::kKvav},
    {kKVAVTrailerMagic, Key::kKvav},
    {CKVOldParser::kHBChunkCode, Key::kHb},
    {CKVOldParser::kKVPTCode, Key::kKvpt},
    {kPureAudioCode, Key::kKVOldAudio},
    {kPackStartCode, Key::kPackStart},
    {kProgramStreamMapCode, Key::kProgramStreamPacket},
    {kFirstVideoStreamCode, Key::kProgramStreamPacket},
    {LoadU32BE(kAsfFileProperties.data()), Key::kAsf},
    {FourCC("ftyp"), Key::kMp4},
    {FourCC("moov"), Key::kMp4},
    {FourCC("mdat"), Key::kMp4},
    {kEbmlId, Key::kMkv},
    {FourCC("4HKH"), Key::kHikFile},
    {kLiyuanHeaderMagic, Key::kLiyuan},
    {CH3cStream::kSync, Key::kH3c},
    {CHengYiStream::kSync, Key::kHengYi},
    {FourCC("HHDV"), Key::kHuangHe},
    {CDaliStream::kFileHeaderCode, Key::kDaliFile},
    {CDaliStream::kSync, Key::kDali},
    {FourCC("LVFF"), Key::kLvff},
    {FourCC("lvf "), Key::kLvff},
    {FourCC("pu80"), Key::kPu8000File},
    {CPu8000Stream::kSync, Key::kPu8000OrHikGroup},
    {FourCC("STAR"), Key::kStar},
    {kStarBlockMagic, Key::kStarBlock},
    {FourCC("MDVR"), Key::kMdvr},
    {CSanliStream::kSync, Key::kSanli},
    {FourCC("LAUN"), Key::kLangChi},
    {LoadU32BE(kIfvFileObject.data()), Key::kIfv},
    {kHikMediaHeaderMagic, Key::kMediaHeader},
    {CDvrStream::kSync, Key::kDvr},
    {CDvrStream::kOtherSync, Key::kDvr},
    {CTdwyStream::kVideoSync, Key::kTdwy},
    {FourCC("00dc"), Key::kAviChunk, Form::kChunkId},
    {FourCC("00db"), Key::kAviChunk, Form::kChunkId},
    {FourCC("00wb"), Key::kAviChunk, Form::kChunkId},
    {FourCC("00pc"), Key::kAviChunk, Form::kChunkId},
    {kStartCodePrefix << 8, Key::kOtherStartCode, Form::kPrefix},
    {FourCC("JVS "), Key::kZwsj, Form::kPrefix},
    {FourCC("FLV "), Key::kFlv, Form::kPrefix},
    {uint32_t{kTsSyncByte} << 24, Key::kTs, Form::kFirstByte},
    {Rm::kFile, Key::kRealMedia},
    {Rm::kProperties, Key::kRealMedia},
    {Rm::kStream, Key::kRealMedia},
    {Rm::kContent, Key::kRealMedia},
    {Rm::kData, Key::kRealMedia},
    {Rm::kIndex, Key::kRealMedia},
};

// The rows of whole words in the order of their words, so that a word is looked up rather than compared with
// each; then the other rows, in their order.
constexpr bool IsWholeWord(const Signature& row)
{
    return row.form == Form::kWord;
}

constexpr auto kWholeWords = [] {
    std::array<Signature, std::ranges::count_if(kSignatures, IsWholeWord)> rows{};
    std::ranges::copy_if(kSignatures, rows.begin(), IsWholeWord);
    std::ranges::sort(rows, {}, &Signature::word);
    return rows;
}();

constexpr auto kWordForms = [] {
    std::array<Signature, std::size(kSignatures) - kWholeWords.size()> rows{};
    std::ranges::remove_copy_if(kSignatures, rows.begin(), IsWholeWord);
    return rows;
}();

std::optional<Key> FindSignature(uint32_t word)
{
    if (const auto row = std::ranges::lower_bound(kWholeWords, word, {}, &Signature::word);
        row != kWholeWords.end() && row->word == word) {
        return row->key;
    }
    const auto form =
        std::ranges::find_if(kWordForms, [word](const Signature& row) { return row.Matches(word); });
    return form == kWordForms.end() ? std::nullopt : std::optional(form->key);
}

// The pairs of bytes with which a word of the chain may begin. Almost no place in coded video begins one, so
// a scan asks this at every place and the chain only where it answers yes.
class CPairFilter {
public:
    constexpr explicit CPairFilter(std::span<const Signature> signatures)
    {
        for (const Signature& row : signatures) {
            const uint32_t first = row.word >> 24;
            const uint32_t second = Bits(row.word, 16, 8);
            switch (row.form) {
                case Form::kWord:
                case Form::kPrefix: Add(first, second); break;
                case Form::kFirstByte:
                    for (uint32_t any = 0; any <= UINT8_MAX; ++any) {
                        Add(first, any);
                    }
                    break;
                case Form::kChunkId:
                    for (uint32_t tens = '0'; tens <= '9'; ++tens) {
                        for (uint32_t units = '0'; units <= '9'; ++units) {
                            Add(tens, units);
                        }
                    }
                    break;
            }
        }
    }

    // The pair as a little-endian read of its two bytes gives it.
    constexpr bool MayBegin(uint32_t pair) const { return (m_pairs[pair / 64] >> pair % 64 & 1) != 0; }

    // The first place in the bytes at which a pair may begin a word; at most the place of their last byte.
    size_t FirstPlace(ByteSpan bytes) const
    {
        const size_t places = bytes.size() - std::min<size_t>(bytes.size(), 1);
        for (size_t at = 0; at < places; ++at) {
            if (MayBegin(LoadU16LE(&bytes[at]))) {
                return at;
            }
        }
        return places;
    }

private:
    constexpr void Add(uint32_t first, uint32_t second)
    {
        const uint32_t pair = second << 8 | first;
        m_pairs[pair / 64] |= uint64_t{1} << pair % 64;
    }

    std::array<uint64_t, (UINT16_MAX + 1) / 64> m_pairs{};
};

constexpr CPairFilter kPairFilter(kSignatures);

// The first place, `from` or later, at which a whole word stands that the chain may take; or kNotFound.
size_t FindCandidate(const CLogicData& data, size_t from)
{
    const size_t end = data.Size() - std::min(data.Size(), sizeof(uint32_t) - 1);
    while (from < end) {
        // Up to the seam of the kept bytes and the block, and then the pair astride it.
        const ByteSpan run = Slice(data.RunAt(from), 0, end - from + 1);
        const size_t at = from + kPairFilter.FirstPlace(run);
        if (at >= end || kPairFilter.MayBegin(uint32_t{data.ByteAt(at + 1)} << 8 | data.ByteAt(at))) {
            return at < end ? at : kNotFound;
        }
        from = at + 1;
    }
    return kNotFound;
}

}  // namespace

int32_t CStreamTypeDetector::Detect(CLogicData& data)
{
    if (data.Size() < kMinProbeSize && !data.PassesEndOfFile(0, kMinProbeSize)) {
        data.Consume(0);
        return TZ_STREAM_UNKNOWN;
    }
    for (size_t position = 0; (position = FindCandidate(data, position)) != kNotFound; ++position) {
        if (const int32_t streamType = ProbeWord(data, *data.WordAt(position), position);
            streamType != TZ_STREAM_UNKNOWN) {
            data.DropAll();
            return streamType;
        }
        if (m_awaitsUnit) {
            m_awaitsUnit = false;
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
    if (streamType == TZ_STREAM_UNKNOWN && !m_awaitsUnit && HasStartCodePrefix(word)) {
        m_startCodes.Add(static_cast<uint8_t>(word));
    }
    return streamType;
}

int32_t CStreamTypeDetector::ProbeSignature(CLogicData& data, uint32_t word, size_t position)
{
    const auto key = FindSignature(word);
    if (!key) {
        return TZ_STREAM_UNKNOWN;
    }
    const CCandidate at(data, position);
    const bool atWindowStart = position == 0;
    switch (*key) {
        case Key::kRiff: return ProbeRiff(at);
        case Key::kKvav: return If(IsValidKVAVHeader(at.Bytes(0, kKVAVHeaderSize)), TZ_STREAM_KVAV);
        case Key::kHb: return If(Seen(kHb, 6), TZ_STREAM_KVOLD);
        case Key::kKvpt: return If(Seen(kKvpt, 6), TZ_STREAM_KVOLD);
        case Key::kKVOldAudio: return If(ProbeKVOldAudio(at) && Seen(kKVOldAudio, 12), TZ_STREAM_KVOLD);
        case Key::kPackStart: return ProbePackStart();
        case Key::kProgramStreamPacket: return ProbeProgramStreamPacket(data, word, position);
        case Key::kAsf: return If(at.BeginsWith(kAsfFileProperties), TZ_STREAM_ASF);
        case Key::kMp4: return If(Seen(kMp4, 2), TZ_STREAM_MP4);
        case Key::kMkv: return If(atWindowStart, TZ_STREAM_MKV);
        case Key::kHikFile: return If(atWindowStart, TZ_STREAM_HIK_PRIVATE);
        case Key::kLiyuan: return If(ProbeLiyuan(at), TZ_STREAM_LIYUAN);
        case Key::kH3c: return If(Seen(kH3c, 6), TZ_STREAM_H3C);
        case Key::kHengYi: return If(Seen(kHengYi, 6), TZ_STREAM_HENGYI);
        case Key::kHuangHe: return If(atWindowStart, TZ_STREAM_HUANGHE);
        case Key::kDaliFile: return If(ProbeDali(at), TZ_STREAM_DALI);
        case Key::kDali: return If(Seen(kDali, 6), TZ_STREAM_DALI);
        case Key::kLvff: return If(Seen(kLvff, 2), TZ_STREAM_LVFF);
        case Key::kPu8000File: return If(Seen(kPu8000, 3), TZ_STREAM_PU8000);
        case Key::kPu8000OrHikGroup:  // a Hik group begins alike
            return ProbePu8000(at) ? TZ_STREAM_PU8000 : If(ProbeHikGroup(at), TZ_STREAM_HIK_PRIVATE);
        case Key::kStar: return If(Seen(kStar, 3), TZ_STREAM_STAR);
        case Key::kStarBlock: return If(Seen(kStar, 2), TZ_STREAM_STAR);
        case Key::kMdvr: return at.Byte(4) == 'X' ? TZ_STREAM_MDVRX : If(at.Has(4, 1), TZ_STREAM_H264);
        case Key::kSanli: return If(ProbeSanli(at), TZ_STREAM_SANLI);
        case Key::kLangChi: return If(ProbeLangChi(at), TZ_STREAM_LANGCHI);
        case Key::kIfv: return If(at.BeginsWith(kIfvFileObject), TZ_STREAM_IFV);
        case Key::kMediaHeader: return ProbeMediaHeader(at);
        case Key::kDvr: return If(Seen(kDvr, 5), TZ_STREAM_DVR);
        case Key::kTdwy: return If(ProbeTdwy(at), TZ_STREAM_TDWY);
        case Key::kAviChunk: return ProbeAviChunk(data, word, position);
        case Key::kOtherStartCode:
            return If(CNewStream::IsVideoCode(word) && ProbeNewStream(data, position), TZ_STREAM_KVOLD);
        case Key::kZwsj: return If(Seen(kZwsj, 6), TZ_STREAM_ZWSJ);
        case Key::kFlv: return If(atWindowStart, TZ_STREAM_FLV);
        case Key::kTs: return If(ProbeTs(at), TZ_STREAM_TS);
        case Key::kRealMedia: return If(ProbeRealMedia(at), TZ_STREAM_RM);
    }
    return TZ_STREAM_UNKNOWN;
}

bool CStreamTypeDetector::IsWhole(const CLogicData& data, size_t position, size_t size)
{
    if (data.IsValidRange(position, size)) {
        return true;
    }
    m_awaitsUnit = !data.PassesEndOfFile(position, size);
    return false;
}

// In a program stream, the first map or the first packet of MPEG-2, MPEG-4 or H.264 video decides; failing
// these, enough packs. Each pack and packet is judged once, at its place in the stream, and only when it is
// whole, so that the answer does not depend on how the stream was cut into blocks.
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
    if (!IsWhole(data, position, size)) {
        return TZ_STREAM_UNKNOWN;
    }
    const ByteSpan packet = data.GetData(position, size);
    return code == kProgramStreamMapCode ? ClassifyProgramStreamMap(packet.first(length))
                                         : StreamTypeOfVideoPacket(packet);
}

// A chunk of an AVI's movie data whose size leads to the id of the next chunk, right behind it or behind a
// pad byte: the stream was joined after its header list. Lvff's frames are such chunks of "00dc" as well, but
// hold a time stamp and a rate in front of the coded data; where that may be so, the chunk only shows that
// the stream is no raw video.
int32_t CStreamTypeDetector::ProbeAviChunk(CLogicData& data, uint32_t id, size_t position)
{
    if (!IsWhole(data, position, RiffChunkHeader::kSize)) {
        return TZ_STREAM_UNKNOWN;
    }
    const uint32_t size = Swap32(*data.WordAt(position + sizeof(id)));
    if (size > kMaxUnrecognised) {
        return TZ_STREAM_UNKNOWN;  // could not be awaited
    }
    const size_t next = position + RiffChunkHeader::kSize + size;
    if (!IsWhole(data, position, next + 1 + sizeof(id) - position)) {
        return TZ_STREAM_UNKNOWN;
    }
    constexpr uint32_t kLvffSync = FourCC("00dc");
    const bool beginsWithCodedData = BeginsWithCodedData(
        data.GetData(position + RiffChunkHeader::kSize, std::min<size_t>(size, kCodedDataStart)));
    for (const uint32_t following : {*data.WordAt(next), *data.WordAt(next + 1)}) {
        if (Avi::IsMovieChunkId(following)) {
            if (id != kLvffSync || following != kLvffSync || beginsWithCodedData) {
                return TZ_STREAM_AVI;
            }
            m_startCodes.RuleOutRawStreams();
        }
    }
    return TZ_STREAM_UNKNOWN;
}

}  // namespace Korvane::Tessaro
