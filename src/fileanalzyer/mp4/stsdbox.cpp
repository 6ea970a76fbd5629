#include "fileanalzyer/mp4/stsdbox.h"

#include <bit>

#include "hestra/logging.h"
#include "streamanalzyer/adts.h"
#include "streamanalzyer/decoderconfig.h"
#include "streamanalzyer/mpegaudio.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kEntryOffset = 16;
constexpr size_t kPictureSizeOffset = 32;
constexpr size_t kVideoEntrySize = 86;
constexpr size_t kChannelsOffset = 24;
constexpr size_t kSampleRateOffset = 32;
constexpr size_t kAudioEntrySize = 36;
constexpr size_t kSoundVersionOffset = 16;
constexpr uint16_t kSoundVersion2 = 2;
constexpr size_t kVersion2RateOffset = 40;
constexpr size_t kVersion2ChannelsOffset = 48;
constexpr size_t kVersion2BitsOffset = 56;
// The channel layouts of QuickTime sound count channels in 16 bits, and a sample of one channel of
// uncompressed sound is at most a 64-bit float.
constexpr uint32_t kMaxVersion2Channels = UINT16_MAX;
constexpr uint32_t kMaxVersion2Bits = 64;
constexpr size_t kMinAvccSize = 15;
constexpr size_t kMinHvccSize = 30;
constexpr uint8_t kJpegObjectType = 0x6C;
// The six profiles of MPEG-2 video (ISO/IEC 13818-2) and MPEG-1 video in an mp4v entry, which otherwise holds
// MPEG-4 Part 2.
constexpr uint8_t kMpegVideoObjectTypes[] = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x6A};
// MPEG-2 audio (ISO/IEC 13818-3) and MPEG-1 audio in an mp4a entry, which otherwise holds AAC.
constexpr uint8_t kMpegAudioObjectTypes[] = {0x69, 0x6B};

struct CodecFormats {
    int32_t encodeType;
    std::string_view formats;  // four characters each, and a space between two
};

using namespace std::string_view_literals;

constexpr CodecFormats kAudioFormats[] = {
    {TZ_AUDIO_AAC, "mp4a"},   {TZ_AUDIO_AC3, "ac-3 sac3"}, {TZ_AUDIO_IMA_ADPCM, "ima4"},
    {TZ_AUDIO_AMR, "samr"},   {TZ_AUDIO_MP2, ".mp2"},      {TZ_AUDIO_MP3, ".mp3 ms\x00\x55"sv},
    {TZ_AUDIO_G711A, "alaw"},
};

constexpr CodecFormats kVideoFormats[] = {
    {TZ_VIDEO_JPEG, "jpeg mjpa dmb1 mjpb"},
    {TZ_VIDEO_MPEG4, "mp4v DIVX XVID 3IV2"},
    {TZ_VIDEO_H263, "h263 s263 H263"},
    {TZ_VIDEO_H265, "hev1 hvc1"},
    {TZ_VIDEO_H264, "avc1 avc3 ai5p ai5q ai52 ai53 ai55 ai56 ai1p ai1q ai12 ai13 ai15 ai16 AVin aivx rv64"},
    {TZ_VIDEO_MPEG2, "m2v1 hdv1 hdv2 hdv3 hdv4 hdv5 hdv6 hdv7 hdv8 hdv9 hdva mx5n mx5p mx4n mx4p mx3n mx3p"},
    {TZ_VIDEO_MPEG2, "xd51 xd54 xd55 xd59 xd5a xd5b xd5c xd5d xd5e xd5f xdhd xdh2 AVmp mp2v"},
    {TZ_VIDEO_MPEG2, "xdv1 xdv2 xdv3 xdv4 xdv5 xdv6 xdv7 xdv8 xdv9 xdva xdvb xdvc xdvd xdve xdvf"},
    {TZ_VIDEO_JPEG2000, "mjp2"},
    {TZ_VIDEO_MSMPEG4_V3, "3IVD"},
};

int32_t LookupFourCC(std::span<const CodecFormats> table, uint32_t format)
{
    for (const CodecFormats& row : table) {
        for (CByteReader formats(AsBytes(row.formats)); !formats.AtEnd(); formats.Skip(1)) {
            if (formats.U32BE() == format) {
                return row.encodeType;
            }
        }
    }
    return TZ_ENCODE_NONE;
}

// Seven bits from each of up to four bytes (ISO/IEC 14496-1, 8.3.3).
uint32_t ReadDescriptorLength(CByteReader& reader)
{
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = reader.U8();
        length = length << 7 | Bits(byte, 0, 7);
        if (Bits(byte, 7, 1) == 0) {
            break;
        }
    }
    return length;
}

struct EsdsInfo {
    uint8_t objectType = 0;
    ByteSpan decoderInfo;
};

// Three descriptors, each inside the one before (ISO/IEC 14496-1, 7.2.6).
EsdsInfo GetEsdsInfo(ByteSpan box)
{
    enum Tag : uint8_t { kStream = 3, kDecoderConfig = 4, kDecoderInfo = 5 };
    constexpr uint32_t kMinStreamLength = 20;
    constexpr uint32_t kMinConfigLength = 15;  // with a decoder's info

    CByteReader reader(box);
    if (reader.At(Mp4::kFullBoxHeaderSize).U8() == kStream) {
        if (ReadDescriptorLength(reader) < kMinStreamLength) {
            return {};
        }
        reader.Skip(1);  // one byte of flags more than the old form has
    }
    if (reader.Skip(2).U8() != kDecoderConfig) {  // behind the stream's ID
        return {};
    }
    const uint32_t length = ReadDescriptorLength(reader);
    EsdsInfo info = {.objectType = reader.U8()};
    reader.Skip(1 + 3 + 4 + 4);  // stream type, buffer size, two bit rates
    if (length >= kMinConfigLength && reader.U8() == kDecoderInfo) {
        info.decoderInfo = reader.Bytes(ReadDescriptorLength(reader));
    }
    return info;
}

// False for a box that is absent or too short to look at.
bool CheckConfigBox(const char* name, ByteSpan box, size_t minSize)
{
    if (!box.empty() && box.size() < minSize) {
        TZ_LOG_ERROR("Get%sInfo Param Error %p, %d \n", name, static_cast<const void*>(box.data()),
                     static_cast<int>(box.size()));
    }
    return box.size() >= minSize;
}

void LogLostUnit(const char* name, const LostUnit& unit)
{
    TZ_LOG_ERROR("%s Lost Nal Data, nalLength = %d, actualLength = %d \n", name,
                 static_cast<int>(unit.length), static_cast<int>(unit.bytesLeft));
}

}  // namespace

CStsdBox::CStsdBox(ByteSpan box, Mp4::TrackKind trackKind)
{
    const CByteReader entry(Slice(box, kEntryOffset));
    if (trackKind == Mp4::kVideoTrack) {
        ParseVideoEntry(entry);
    } else if (trackKind == Mp4::kAudioTrack) {
        ParseAudioEntry(entry);
    }
}

void CStsdBox::ParseVideoEntry(CByteReader entry)
{
    m_encodeType = LookupFourCC(kVideoFormats, Mp4::TypeOf(entry.Rest()));
    m_width = entry.At(kPictureSizeOffset).U16BE();
    m_height = entry.U16BE();

    const ByteSpan boxes = entry.At(kVideoEntrySize).Rest();
    if (m_encodeType == TZ_VIDEO_H264) {
        GetAvccInfo(Mp4::FindBox(FourCC("avcC"), boxes));
    } else if (m_encodeType == TZ_VIDEO_H265) {
        GetHvccInfo(Mp4::FindBox(FourCC("hvcC"), boxes));
    } else if (m_encodeType == TZ_VIDEO_MPEG4) {
        const EsdsInfo esds = GetEsdsInfo(boxes);
        m_codecHeader.assign(esds.decoderInfo.begin(), esds.decoderInfo.end());
        if (esds.objectType == kJpegObjectType) {
            m_encodeType = TZ_VIDEO_JPEG;
        } else if (std::ranges::find(kMpegVideoObjectTypes, esds.objectType) !=
                   std::end(kMpegVideoObjectTypes)) {
            m_encodeType = TZ_VIDEO_MPEG2;
        }
    }
}

void CStsdBox::ParseAudioEntry(CByteReader entry)
{
    m_encodeType = LookupFourCC(kAudioFormats, Mp4::TypeOf(entry.Rest()));
    m_channels = entry.At(kChannelsOffset).U16BE();
    m_bitsPerSample = entry.U16BE();
    m_sampleRate = entry.At(kSampleRateOffset).U16BE();
    if (entry.At(kSoundVersionOffset).U16BE() == kSoundVersion2) {
        // QuickTime's later entry keeps fixed values in the fields above and states the rate as a double.
        const double rate = std::bit_cast<double>(entry.At(kVersion2RateOffset).U64BE());
        m_sampleRate = rate >= 0 && rate <= INT32_MAX ? static_cast<int32_t>(rate) : 0;
        // A count beyond what the format can state counts as none.
        const uint32_t channels = entry.At(kVersion2ChannelsOffset).U32BE();
        m_channels = channels <= kMaxVersion2Channels ? static_cast<int32_t>(channels) : 0;
        // Compressed sound has 0 there, and keeps the 16 above as older entries have it; so does a size that
        // no sample has.
        if (const uint32_t bits = entry.At(kVersion2BitsOffset).U32BE();
            bits != 0 && bits <= kMaxVersion2Bits) {
            m_bitsPerSample = static_cast<int32_t>(bits);
        }
    }

    if (m_encodeType != TZ_AUDIO_AAC) {
        return;
    }
    // QuickTime has longer entries and wraps the box in another: the search finds it all the same.
    const EsdsInfo esds = GetEsdsInfo(Mp4::FindBox(FourCC("esds"), entry.At(kAudioEntrySize).Rest()));
    if (std::ranges::find(kMpegAudioObjectTypes, esds.objectType) != std::end(kMpegAudioObjectTypes)) {
        m_encodeType = TZ_AUDIO_MP2;
        m_needsFirstSample = true;
    } else if (const auto config = ReadAacConfig(esds.decoderInfo)) {
        m_codecHeader.assign(esds.decoderInfo.begin(), esds.decoderInfo.end());
        m_channels = config->channelConfig;
        // The entry's 16-bit whole hertz cannot hold 88.2 and 96 kHz; writers put 0, 1 or the low bits there.
        if (const auto rate = AacSampleRate(config->frequencyIndex); rate && *rate > UINT16_MAX) {
            m_sampleRate = *rate;
        }
    }
}

void CStsdBox::TakeFirstSample(ByteSpan sample)
{
    if (m_needsFirstSample) {
        m_encodeType = CMpegAudioLabel().Label(m_encodeType, sample);
        m_needsFirstSample = false;
    }
}

void CStsdBox::GetAvccInfo(ByteSpan box)
{
    if (!CheckConfigBox("Avcc", box, kMinAvccSize)) {
        return;
    }
    const AvcConfig config = ReadAvcConfig(box.subspan(Mp4::kBoxHeaderSize));
    AppendUnits(config.sps);
    AppendUnits(config.pps);
    if (config.lost) {
        LogLostUnit("Avcc", *config.lost);
    } else {
        TZ_LOG_DEBUG("Avcc Parse Success! SPSNum = %d, PPSNum = %d, CodecLen = %d \n",
                     static_cast<int>(config.sps.size()), static_cast<int>(config.pps.size()),
                     static_cast<int>(m_codecHeader.size()));
    }
}

void CStsdBox::GetHvccInfo(ByteSpan box)
{
    if (!CheckConfigBox("Hvcc", box, kMinHvccSize)) {
        return;
    }
    const HevcConfig config = ReadHevcConfig(box.subspan(Mp4::kBoxHeaderSize));
    AppendUnits(config.units);
    if (config.lost) {
        LogLostUnit("Hvcc", *config.lost);
    } else {
        TZ_LOG_DEBUG("Hvcc Parse Success! nalNum = %d, CodecLen = %d \n",
                     static_cast<int>(config.units.size()), static_cast<int>(m_codecHeader.size()));
    }
}

void CStsdBox::AppendUnits(std::span<const ByteSpan> units)
{
    for (const ByteSpan unit : units) {
        AppendWithStartCode(m_codecHeader, unit);
    }
}

void CStsdBox::Describe(TZ_FRAME_INFO& frame) const
{
    frame.encodeType = m_encodeType;
    frame.width = m_width;
    frame.height = m_height;
    frame.samplesPerSec = m_sampleRate;
    frame.bitsPerSample = m_bitsPerSample;
    frame.channels = m_channels;
}

}  // namespace Korvane::Tessaro
