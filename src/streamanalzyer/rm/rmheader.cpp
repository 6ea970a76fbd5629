/*
 * Reads the description of one RealMedia stream out of an "MDPR" chunk. RmStreams::Read finds the
 * MIME type, which selects the video or the audio reader; the codec header is sliced out first, so
 * the readers' offsets count from its own start. Codec names become codes through the tables.
 */
#include "streamanalzyer/rm/rmheader.h"

#include "base/bytereader.h"
#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

// The chunk header, the u16 stream and seven u32 come first: 10 + 2 + 28 = 40.
constexpr size_t kStreamNameOffset = 40;
constexpr uint32_t kAudioMagic = FourCC(".ra\xFD");

constexpr CodePair kVideoCodecs[] = {
    {FourCC("RV10"), TZ_VIDEO_RV10}, {FourCC("RV13"), TZ_VIDEO_RV10}, {FourCC("RV20"), TZ_VIDEO_RV20},
    {FourCC("RVTR"), TZ_VIDEO_RV20}, {FourCC("RV30"), TZ_VIDEO_RV30}, {FourCC("RVT2"), TZ_VIDEO_RV30},
    {FourCC("RV40"), TZ_VIDEO_RV40},
};

constexpr CodePair kAudioCodecs[] = {
    {FourCC("dnet"), TZ_AUDIO_AC3}, {FourCC("raac"), TZ_AUDIO_AAC}, {FourCC("racp"), TZ_AUDIO_AAC}};

// Offsets in a RealAudio header. The channels follow the sample size, and the codec data its length.
struct AudioLayout {
    size_t rate;
    size_t sampleSize;
    size_t codec;
    size_t codecDataLength;
};

constexpr AudioLayout kVersion4 = {48, 52, 62, 69};
constexpr AudioLayout kVersion5 = {54, 58, 66, 74};

RmVideoStream ReadVideoHeader(CByteReader header)
{
    // At() sets the place for the reads behind it, so width comes from 12 and height from 14.
    // Braces keep this order.
    return {MapCode(kVideoCodecs, header.At(8).U32BE()), header.S16BE(), header.S16BE(),
            header.At(22).S16BE()};
}

RmAudioStream ReadAudioFields(CByteReader header, const AudioLayout& layout)
{
    const ByteSpan codecData = header.Bytes(header.At(layout.codecDataLength).U32BE());
    // The fields must stay in this order, since channels is read where the sample size ended: at
    // 54 in version 4, at 60 in version 5.
    return {.codec = MapCode(kAudioCodecs, header.At(layout.codec).U32BE()),
            .samplesPerSec = header.At(layout.rate).U16BE(),
            .bitsPerSample = header.At(layout.sampleSize).U16BE(),
            .channels = header.U16BE(),
            .codecData = {codecData.begin(), codecData.end()}};
}

void ReadAudioHeader(CByteReader header, RmAudioStream& audio)
{
    if (header.U32BE() != kAudioMagic) {
        return;
    }
    switch (header.U16BE()) {
        // Version 3 has fixed values here, and its codec stays TZ_ENCODE_NONE.
        case 3: audio = {.samplesPerSec = 8000, .bitsPerSample = 16, .channels = 1}; break;
        case 4: audio = ReadAudioFields(header, kVersion4); break;
        case 5: audio = ReadAudioFields(header, kVersion5); break;
        default: break;
    }
}

}  // namespace

void RmStreams::Read(ByteSpan chunk)
{
    CByteReader reader(chunk);
    // Behind a name of 5 bytes, the MIME type's length stands at 40 + 1 + 5 = 46.
    reader.Skip(reader.At(kStreamNameOffset).U8());
    const ByteSpan mimeType = reader.Bytes(reader.U8());
    const uint32_t headerSize = reader.U32BE();
    const CByteReader header(Slice(reader.Rest(), 0, headerSize));
    if (std::ranges::equal(mimeType, AsBytes("video/x-pn-realvideo"))) {
        video = ReadVideoHeader(header);
    } else if (std::ranges::equal(mimeType, AsBytes("audio/x-pn-realaudio"))) {
        ReadAudioHeader(header, audio);
    }
}

}  // namespace Korvane::Tessaro
