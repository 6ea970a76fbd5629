#include "streamanalzyer/flv/flvstream.h"

#include "base/codetable.h"
#include "streamanalzyer/decoderconfig.h"

namespace Korvane::Tessaro {
namespace {

using Kind = FlvPacket::Kind;

constexpr size_t kTrailerSize = sizeof(uint32_t);

// Rounded down to what the format calls them: 5.5, 11, 22 and 44 kHz.
constexpr int32_t kSoundRates[] = {5500, 11000, 22000, 44000};
// Speex in FLV is sampled at 16 kHz, whatever the rate bits say; writers leave them at 0 or set 11 kHz.
constexpr int32_t kSpeexRate = 16000;

constexpr CodePair kAudioCodecs[] = {
    {Flv::kPcm, TZ_AUDIO_PCM16},  {Flv::kAdpcm, TZ_AUDIO_ADPCM}, {Flv::kLittleEndianPcm, TZ_AUDIO_PCM16},
    {Flv::kALaw, TZ_AUDIO_G711A}, {Flv::kMuLaw, TZ_AUDIO_G711U}, {Flv::kAac, TZ_AUDIO_AAC},
};

constexpr CodePair kVideoCodecs[] = {
    {Flv::kAvc, TZ_VIDEO_H264}, {Flv::kSorenson, TZ_VIDEO_SORENSON}, {Flv::kMpeg4, TZ_VIDEO_MPEG4}};

}  // namespace

size_t CFlvStream::CutFrames(CLogicData& data)
{
    m_allowance = kMaxFrameSize + data.Size();
    size_t position = 0;
    while (data.Await(position, FlvTagHeader::kSize)) {
        const auto header = IsFlvTagType(data.ByteAt(position))
                                ? ReadFlvTagHeader(data.GetData(position, FlvTagHeader::kSize))
                                : std::nullopt;
        if (!header) {
            ++position;
            continue;
        }
        const size_t length = FlvTagHeader::kSize + header->dataSize + kTrailerSize;
        if (!data.Await(position, length)) {
            break;
        }
        if (header->type != Flv::kScriptTag) {
            data.SetFrameOffsets(position, position, position + length);
            ParseTag(data, position, *header);
        }
        position += length;
    }
    return position;
}

void CFlvStream::ParseTag(CLogicData& data, size_t start, const FlvTagHeader& header)
{
    const FlvPacket packet(header.type, data.GetData(start + FlvTagHeader::kSize, header.dataSize));
    if (packet.kind == Kind::kAacConfig) {
        m_config.aac = ReadAacConfig(packet.payload).value_or(m_config.aac);
        return;
    }
    const size_t added = ParameterSetsFor(packet, m_config).size();
    if (added > m_allowance) {
        NoteResult(TZ_ERR_BUFFER_OVERFLOW);
        return;
    }
    m_allowance -= added;

    const size_t tagSize = FlvTagHeader::kSize + header.dataSize;
    TZ_FRAME_INFO frame{};
    frame.streamType = TZ_STREAM_FLV;
    frame.timeStamp = static_cast<int32_t>(header.timeStamp);
    frame.valid = data.WordAt(start + tagSize) == tagSize ? TZ_STATUS_OK : TZ_STATUS_BAD_FRAME;
    SetBytes(frame, BuildFlvFrame(packet, m_config, FrameCopies()));
    if (header.type == Flv::kVideoTag) {
        ParseVideoTag(packet, frame);
    } else {
        ParseAudioTag(packet, frame);
    }
    Emit(frame);
}

void CFlvStream::ParseVideoTag(const FlvPacket& packet, TZ_FRAME_INFO& frame)
{
    frame.frameType = TZ_FRAME_VIDEO;
    // A record of no bytes (a sequence header, the end of a sequence, another codec, units that do not fit
    // their tag) holds no picture, and has no picture type that a filter or a seek could take for one.
    frame.frameSubType = frame.frameBodyLen == 0 ? TZ_SUBTYPE_NONE
                         : packet.isInterFrame   ? TZ_SUBTYPE_P
                                                 : TZ_SUBTYPE_I;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    if (packet.kind == Kind::kAvcConfig) {
        ParseAvcConfig(packet.payload);
    } else if (packet.kind != Kind::kNothing) {
        const int32_t codec = MapCode(kVideoCodecs, packet.codec);
        frame.encodeType = codec;
        if (frame.frameBody) {
            EsParser(codec).ParseFrameInfo(BodyOf(frame), frame);
            m_frameHelper.FillFrameInfo(frame);
        }
        // AVC alone goes without its encode type until there was a key frame.
        if (packet.kind == Kind::kPlainFrame) {
            frame.encodeType = codec;
        }
        frame.frameSeq = m_frameHelper.NextVideoSeq();
    }
}

void CFlvStream::ParseAudioTag(const FlvPacket& packet, TZ_FRAME_INFO& frame)
{
    frame.frameType = TZ_FRAME_AUDIO;
    frame.samplesPerSec = packet.codec == Flv::kSpeex ? kSpeexRate : kSoundRates[Bits(packet.flags, 2, 2)];
    frame.bitsPerSample = Bits(packet.flags, 1, 1) == 1 ? 16 : 8;
    frame.channels = Bits(packet.flags, 0, 1) == 1 ? 2 : 1;
    const bool isPcm8 = packet.codec == Flv::kLittleEndianPcm && frame.bitsPerSample == 8;
    frame.encodeType = isPcm8 ? TZ_AUDIO_PCM8 : MapCode(kAudioCodecs, packet.codec);
    // The tag's header says 44 kHz stereo for every AAC stream; the configuration, which the ADTS header
    // repeats, says what it is. A configuration of 0 leaves the channels to the decoder.
    if (packet.kind == Kind::kAacFrame) {
        frame.samplesPerSec = AacSampleRate(m_config.aac.frequencyIndex).value_or(frame.samplesPerSec);
        frame.channels = m_config.aac.channelConfig != 0 ? m_config.aac.channelConfig : frame.channels;
    }
    if (packet.kind != Kind::kNothing) {
        frame.frameSeq = m_frameHelper.NextAudioSeq();
    }
}

// The first set of each kind replaces the kept ones, unless one of the two is cut off.
void CFlvStream::ParseAvcConfig(ByteSpan record)
{
    const AvcConfig config = ReadAvcConfig(record);
    if (config.lost && config.pps.empty()) {
        return;
    }
    std::vector<uint8_t> sets;
    for (const std::vector<ByteSpan>* units : {&config.sps, &config.pps}) {
        if (!units->empty()) {
            AppendWithStartCode(sets, units->front());
        }
    }
    if (!m_config.parameterSets || *m_config.parameterSets != sets) {
        m_config.parameterSets = std::make_shared<const std::vector<uint8_t>>(std::move(sets));
    }
}

CESParser& CFlvStream::EsParser(int32_t encodeType)
{
    if (!m_esParser || m_esParser->GetEncodeType() != encodeType) {
        m_esParser = CreateESParser(encodeType);
    }
    return *m_esParser;
}

}  // namespace Korvane::Tessaro
