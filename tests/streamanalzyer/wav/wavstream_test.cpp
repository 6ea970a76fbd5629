/*
 * Checks that a WAV parser cuts the data chunk into frames, skips the other chunks and finds the
 * end of the samples. Streams are fed through a StreamHost or ParseStream and files through a
 * FileHost, and the joined frame bodies must equal the noise that was written. A file's end closes
 * the samples, whereas a stream's remainder is held back.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

TEST(Wav, CutsTheSamplesByTheirFormatAndKeepsNothingElse)
{
    // The cases show how the frame length is chosen. ADPCM with a block size of 256 cuts 600 bytes
    // into 256, 256 and 88; with a block size of 0 the length falls back to 4096, so 4097 bytes
    // give 4096 and 1.
    const struct {
        WaveFields format;
        size_t dataSize;
        Values lengths;
        Values codecBitsChannels;
    } cases[] = {
        {{1, 2, 2, 8}, 10000, {4096, 4096, 1808}, {TZ_AUDIO_PCM16, 8, 2}},
        {{17, 1, 256, 4}, 600, {256, 256, 88}, {TZ_AUDIO_IMA_ADPCM, 4, 1}},
        {{17, 1, 0, 4}, 4097, {4096, 1}, {TZ_AUDIO_IMA_ADPCM, 4, 1}},
        {{0xFFFE, 6, 18, 24}, 18, {18}, {TZ_ENCODE_NONE, 24, 6}},
        {{}, 0, {}},
    };
    // The odd size makes the chunk need a padding byte under the RIFF rules, and a parser that
    // missed it would lose the next chunk.
    const Bytes other = RiffChunk("bext", Noise(20001));
    for (const auto& [format, dataSize, lengths, description] : cases) {
        const Bytes samples = Noise(dataSize);
        const Bytes chunks =
            Join({other, RiffChunk("fmt ", format.Write()), RiffChunk("data", samples), other});
        StreamHost host(TZ_STREAM_WAV);
        const Frames frames = host.Feed(RiffList("RIFF", "WAVE", chunks), 1000);
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameBodyLen), lengths);
        EXPECT_TRUE(JoinBodies(frames) == samples);
        // The chunks around the samples are 20001 bytes long, so this limit holds only if they are
        // skipped without being collected.
        EXPECT_LT(host.PeakRemainSize(), 4096u);
        for (const Frame& frame : frames) {
            EXPECT_EQ((Values{frame.info.encodeType, frame.info.bitsPerSample, frame.info.channels}),
                      description);
        }
    }
}

// A recorder that writes to a pipe, or stops before it can set the size, leaves a size that is too large.
TEST(Wav, AFileEndsItsSamplesWhereverItEnds)
{
    const Bytes samples = Noise(10000);
    const Bytes format = RiffChunk("fmt ", WaveFields{}.Write());
    // One size is the largest possible, the other exceeds the 10000 bytes present by just one.
    for (const uint32_t size : {0xFFFFFFFFu, 10001u}) {
        const Bytes bytes = Join({FromText("RIFF"), Bytes(4, 0xFF), FromText("WAVE"), format,
                                  ByteWriter().Text("data").U32LE(size).Add(samples).Take()});
        const TempFile file(bytes);
        const FileHost host(file.Path(), {.streamType = TZ_STREAM_WAV});
        EXPECT_EQ(Column(host.frames, &TZ_FRAME_INFO::frameBodyLen), (Values{4096, 4096, 1808})) << size;
        EXPECT_TRUE(JoinBodies(host.frames) == samples);
        EXPECT_EQ(host.Reread(2), host.frames[2]);
        // The stream gives the two full frames of 4096 bytes and keeps the last 1808, since more
        // could still arrive.
        EXPECT_EQ(ParseStream(TZ_STREAM_WAV, bytes).size(), 2u) << "a live stream may go on";
    }
}

// A stream that ends its samples, or that the host clears, lets the next one begin.
TEST(Wav, TakesUpTheStreamThatFollows)
{
    const Bytes first = WriteWav(Noise(5000, 1)).bytes;
    const Bytes second = WriteWav(Noise(9000, 2)).bytes;
    EXPECT_TRUE(JoinBodies(ParseStream(TZ_STREAM_WAV, Join({first, second}), 1400)) ==
                Join({Noise(5000, 1), Noise(9000, 2)}));

    StreamHost host(TZ_STREAM_WAV);
    // The feed stops before all 5000 sample bytes are in, so the parser is left in the middle of a
    // data chunk.
    host.Feed(std::span(first).first(3000));
    TZ_ClearBuffer(host.Handle());
    Frames frames = host.Feed(second, 1400);
    std::ranges::move(host.Flush(), std::back_inserter(frames));
    EXPECT_TRUE(JoinBodies(frames) == Noise(9000, 2));
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
