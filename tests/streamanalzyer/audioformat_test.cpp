// One WAVEFORMATEX is described alike by every format that stores one: by the codec of its tag, and by the
// rate, channels and bits that it states, whatever the codec.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/asf.h"
#include "support/writers/mkv.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;  // codec, rate, channels, bits

Values Describe(const TZ_FRAME_INFO& info)
{
    return {info.encodeType, info.samplesPerSec, info.channels, info.bitsPerSample};
}

// The empty JUNK chunk closes the sound: the last chunk of a live stream is held back until
// something follows it.
Values FromAvi(const WaveFields& format)
{
    const Bytes stream =
        Join({AviHeaderList("H264", format), RiffChunk("01wb", Filler(33)), RiffChunk("JUNK", {})});
    return Describe(ParseStream(TZ_STREAM_AVI, stream).at(0).info);
}

Values FromWav(const WaveFields& format)
{
    const Bytes file =
        RiffList("RIFF", "WAVE", Join({RiffChunk("fmt ", format.Write()), RiffChunk("data", Filler(33))}));
    return Describe(ParseStream(TZ_STREAM_WAV, file).at(0).info);
}

Values FromAsf(const WaveFields& format)
{
    // The two zero bytes are the cbSize that ends a WAVEFORMATEX: no codec data follows.
    const AsfFields fields = {.video = false, .audioFormat = Join({format.Write(), Bytes(2)})};
    const TempFile file(WriteAsfObjects({{.stream = kAsfAudioStream, .bytes = Filler(33)}}, fields));
    return Describe(FileHost(file.Path(), {.streamType = TZ_STREAM_ASF}).frames.at(0).info);
}

// Matroska states rate, channels and bits in the track's Audio element.
Values FromMatroska(const WaveFields& format)
{
    // 462C4400 is 11025 as a big-endian float, the rate that the cases expect of every format.
    const Bytes audio = MkvElement(kMkvAudio, Join({MkvElement(kMkvSamplingFrequency, FromHex("462C4400")),
                                                    MkvUnsigned(kMkvChannels, format.channels),
                                                    MkvUnsigned(kMkvBitDepth, format.bits)}));
    // The block below names track 1, as this entry does. A_MS/ACM says that the codec data is a
    // WAVEFORMATEX, so the codec has to come from its tag.
    const Bytes tracks = MkvTracks({{1, "A_MS/ACM", Join({format.Write(), Bytes(2)}), audio}});
    const TempFile file(MkvFile(
        {tracks, MkvElement(kMkvCluster, MkvElement(kMkvSimpleBlock, MkvBlockData(1, {Filler(33)})))}));
    return Describe(FileHost(file.Path(), {.streamType = TZ_STREAM_MKV}).frames.at(0).info);
}

TEST(WaveFormat, DescribesSoundAlikeInAviWavAsfAndMatroska)
{
    // The first number of a format is its tag, which alone chooses the codec: 24-bit PCM is still
    // TZ_AUDIO_PCM16, with 24 as its bits. A tag that gives TZ_ENCODE_NONE still has its rate,
    // channels and bits reported, such as 6 channels and 24 bits for the extensible one.
    const struct {
        const char* what;
        WaveFields format;
        int32_t codec;
    } cases[] = {
        {"PCM", {1, 2, 4, 16}, TZ_AUDIO_PCM16},
        {"24-bit PCM", {1, 1, 3, 24}, TZ_AUDIO_PCM16},
        {"A-law", {6, 1, 1, 8}, TZ_AUDIO_G711A},
        {"mu-law", {7, 1, 1, 8}, TZ_AUDIO_G711U_WAVE},
        {"ADPCM", {2, 1, 1024, 4}, TZ_AUDIO_ADPCM},
        {"IMA ADPCM", {17, 2, 1024, 4}, TZ_AUDIO_IMA_ADPCM},
        {"MP3, of no sample size", {85, 2, 1, 0}, TZ_AUDIO_MP3},
        {"AAC as FFmpeg tags it", {255, 1, 768, 16}, TZ_ENCODE_NONE},
        {"float", {3, 2, 8, 32}, TZ_ENCODE_NONE},
        {"extensible", {0xFFFE, 6, 18, 24}, TZ_ENCODE_NONE},
    };
    for (const auto& [what, format, codec] : cases) {
        // No case states a rate, so 11025 has to be what WaveFields holds by default.
        const Values expected = {codec, 11025, format.channels, format.bits};
        EXPECT_EQ(FromAvi(format), expected) << what;
        EXPECT_EQ(FromWav(format), expected) << what;
        EXPECT_EQ(FromAsf(format), expected) << what;
        EXPECT_EQ(FromMatroska(format), expected) << what;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
