#include <gtest/gtest.h>

#include "support/host.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

TEST(Wav, CutsTheSamplesByTheirFormatAndKeepsNothingElse)
{
    const struct {
        WaveFields format;
        size_t dataSize;
        Values lengths;
        Values codecBitsChannels;
    } cases[] = {
        {{1, 2, 2, 8}, 10000, {4096, 4096, 1808}, {TZ_AUDIO_PCM16, 8, 2}},
        {{17, 1, 256, 4}, 600, {256, 256, 88}, {TZ_AUDIO_IMA_ADPCM, 16, 1}},
        {{17, 1, 0, 4}, 4097, {4096, 1}, {TZ_AUDIO_IMA_ADPCM, 16, 1}},
        {{0xFFFE, 6, 18, 24}, 18, {18}, {TZ_ENCODE_NONE, 16, 6}},
        {{}, 0, {}},
    };
    const Bytes other = RiffChunk("bext", Noise(20001));
    for (const auto& [format, dataSize, lengths, description] : cases) {
        const Bytes samples = Noise(dataSize);
        const Bytes chunks =
            Join({other, RiffChunk("fmt ", format.Write()), RiffChunk("data", samples), other});
        StreamHost host(TZ_STREAM_WAV);
        const Frames frames = host.Feed(RiffList("RIFF", "WAVE", chunks), 1000);
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameBodyLen), lengths);
        EXPECT_TRUE(JoinBodies(frames) == samples);
        EXPECT_LT(host.PeakRemainSize(), 4096u);
        for (const Frame& frame : frames) {
            EXPECT_EQ((Values{frame.info.encodeType, frame.info.bitsPerSample, frame.info.channels}),
                      description);
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
