// What every format promises. A new format adds a row to support/formats.cpp, not a test here.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/files.h"
#include "support/formats.h"
#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kPacketSize = 1400;

// Holds the good frames to the sample, pictures and audio apart, so the order between the two
// kinds is not checked here.
void ExpectFramesOf(const Sample& sample, const Frames& frames)
{
    const Frames video = GoodFrames(frames, TZ_FRAME_VIDEO);
    // Has to be fatal, as the loop uses one index for both lists.
    ASSERT_EQ(video.size(), sample.video.size());
    for (size_t i = 0; i < video.size(); ++i) {
        const Picture& picture = sample.video[i];
        const TZ_FRAME_INFO& info = video[i].info;
        // A sample may leave the bytes of a picture empty. Then just its type and size are
        // compared.
        EXPECT_TRUE(picture.bytes.empty() || video[i].body == picture.bytes) << "picture " << i << video[i];
        EXPECT_EQ(std::tie(info.frameSubType, info.width, info.height),
                  std::tie(picture.subType, picture.width, picture.height))
            << "picture " << i;
    }
    const Frames audio = GoodFrames(frames, TZ_FRAME_AUDIO);
    ASSERT_EQ(audio.size(), sample.audio.size());
    for (size_t i = 0; i < audio.size(); ++i) {
        EXPECT_TRUE(sample.audio[i].empty() || audio[i].body == sample.audio[i]) << "audio " << i << audio[i];
    }
}

// A few bytes overwritten, often with the extremes that length fields fear, and mostly near the start.
Bytes Mutate(Bytes bytes, uint32_t seed)
{
    // The standard fixes the sequence of this generator, so a seed named in a failure gives the
    // same damage again on every platform. The order of the calls to random() is part of that.
    std::minstd_rand random(seed);
    for (int i = 0; i < 12; ++i) {
        // Even rounds hit any place, odd ones the first 1500 bytes, six rounds each. The bytes
        // must not be empty, or this divides by zero.
        const size_t place = random() % (i % 2 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 1500));
        const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, static_cast<uint8_t>(random())};
        // Cut off at the end of the bytes: with 1000 bytes, place 998 and a wish for 4, two are
        // overwritten.
        const size_t count = std::min<size_t>(1 + random() % 4, bytes.size() - place);
        std::fill_n(&bytes[place], count, values[random() % std::size(values)]);
    }
    return bytes;
}

// Reads frame n a second time by its index and compares it with what the pass delivered. A frame
// without a body is still reread, but nothing is asked of the result.
void ExpectRereadEqualsPass(const FileHost& host, size_t n)
{
    const Frame& indexed = host.frames[n];
    const auto again = host.Reread(n);
    if (!indexed.body.empty()) {
        ASSERT_TRUE(again) << indexed;
        EXPECT_TRUE(again->body == indexed.body) << indexed << *again;
        EXPECT_EQ(again->info.frameSubType, indexed.info.frameSubType) << indexed;
    }
}

class Promises : public testing::TestWithParam<Format> {
protected:
    const int32_t m_type = GetParam().streamType;
    const Sample m_sample = GetParam().make();
};

// Two empty classes, because the suites at the end give each its own list of formats: those for
// streams and those for files.
class StreamPromises : public Promises {};
class FilePromises : public Promises {};

TEST_P(StreamPromises, IsDetectedAndGivesBackWhatWasPutIn)
{
    for (const size_t blockSize : {kWhole, kPacketSize, size_t{1}}) {
        SCOPED_TRACE(blockSize);
        StreamHost host;
        Frames frames = host.Feed(m_sample.bytes, blockSize);
        EXPECT_EQ(host.Failure(), TZ_SUCCESS);
        // Asked before the flush, so the type has to be found from the data alone, even when it
        // comes byte by byte.
        ASSERT_EQ(host.StreamType(), m_type);
        std::ranges::move(host.Flush(), std::back_inserter(frames));
        ExpectFramesOf(m_sample, frames);
    }
}

TEST_P(StreamPromises, TheCutDoesNotMatter)
{
    // The parse in one piece is the measure here, not the sample, so whatever the comparison of
    // two frames covers must be the same for each cut.
    const Frames whole = ParseStream(m_type, m_sample.bytes);
    for (const size_t blockSize : {1, 2, 3, 7, 188, 189, 1400, 4097}) {
        const Frames cut = ParseStream(m_type, m_sample.bytes, blockSize);
        ASSERT_EQ(cut.size(), whole.size()) << "blocks of " << blockSize;
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(cut[i], whole[i]) << "blocks of " << blockSize << ", frame " << i;
        }
    }
}

// The host copies every byte that a record claims, so this has its teeth under the address sanitizer.
TEST_P(StreamPromises, NoByteIsTrusted)
{
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        StreamHost host(m_type);
        // Even seeds pass the bytes in one piece, odd ones in blocks of seven times the seed: 21
        // bytes for seed 3, 693 for seed 99.
        host.Feed(Mutate(m_sample.bytes, seed), seed % 2 == 0 ? kWhole : seed * 7);
        // Damaged data is no failure of the stream; the parser has to carry on through it.
        ASSERT_EQ(host.Failure(), TZ_SUCCESS) << "seed " << seed;
        host.Flush();
    }
}

TEST_P(StreamPromises, KeepsLittleMoreThanAFrame)
{
    StreamHost host(m_type);
    size_t largest = 0;
    for (const Frame& frame : host.Feed(m_sample.bytes, 100)) {
        largest = std::max(largest, frame.data.size());
    }
    // A header may be longer than the frames of a tiny sample.
    EXPECT_LE(host.PeakRemainSize(), std::max(2 * largest + 4096, m_sample.bytes.size() / 3));
}

TEST_P(StreamPromises, DamageStaysLocal)
{
    const auto lastBody = [this](const Bytes& bytes) {
        const Frames frames = GoodFrames(ParseStream(m_type, bytes, kPacketSize),
                                         m_sample.video.empty() ? TZ_FRAME_AUDIO : TZ_FRAME_VIDEO);
        return frames.empty() ? Bytes() : frames.back().body;
    };
    // Long enough to take a few frames with their headers.
    const Bytes junk = Filler(m_sample.bytes.size() / 8);
    Bytes damaged = m_sample.bytes;
    // Overwrites and does not insert, so all later bytes keep their places. In a sample of 80000
    // bytes, 10000 are lost from 32000 on, and the last 38000 stay whole for the parser to recover
    // in.
    std::ranges::copy(junk, damaged.begin() + std::ssize(damaged) * 2 / 5);
    EXPECT_TRUE(lastBody(damaged) == lastBody(m_sample.bytes));
}

TEST_P(FilePromises, IsDetectedAndIndexesWhatWasPutIn)
{
    const TempFile file(m_sample.bytes);
    const FileHost host(file.Path());
    ASSERT_NE(host.Handle(), 0);
    EXPECT_EQ(host.result, TZ_SUCCESS);
    ExpectFramesOf(m_sample, host.frames);
    EXPECT_TRUE(std::ranges::is_sorted(host.progress));
    EXPECT_EQ(host.progress.back(), 100);
}

TEST_P(FilePromises, ARereadEqualsThePass)
{
    const TempFile file(m_sample.bytes);
    // Rereads while the pass is still running: at frame 10 it takes frames 5 and 10. That must not
    // disturb the pass's own place in the file.
    const FileHost host(file.Path(), {.streamType = m_type, .onFrame = [](FileHost& running, size_t n) {
                                          ExpectRereadEqualsPass(running, n / 2);
                                          ExpectRereadEqualsPass(running, n);
                                          return 0;
                                      }});
    ASSERT_FALSE(host.frames.empty());
    // Goes backwards, so that no reread profits from the one before it. The decrement in the
    // condition gives 2, 1, 0 for three frames and ends without the unsigned n wrapping inside the
    // loop.
    for (size_t n = host.frames.size(); n-- > 0;) {
        ExpectRereadEqualsPass(host, n);
    }
}

TEST_P(FilePromises, ARereadOfBytesThatAreGoneFails)
{
    const TempFile file(m_sample.bytes);
    const FileHost host(file.Path(), {.streamType = m_type});
    // The index is complete by now, so each position is still known while its bytes are gone.
    file.Resize(0);
    for (size_t n = 0; n < host.frames.size(); ++n) {
        int32_t result = TZ_SUCCESS;
        if (!host.frames[n].body.empty()) {
            EXPECT_FALSE(host.Reread(n, &result)) << host.frames[n];
            EXPECT_EQ(result, TZ_ERR_FILE_READ) << host.frames[n];
        }
    }
}

TEST_P(FilePromises, NoByteIsTrusted)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const TempFile file(Mutate(m_sample.bytes, seed));
        const FileHost host(file.Path(), {.streamType = m_type});
        ASSERT_NE(host.Handle(), 0);
        // A damaged length must not turn into a huge allocation. Other results are allowed, as the
        // damage may leave nothing to parse.
        EXPECT_NE(host.result, TZ_ERR_OUT_OF_MEMORY);
        for (size_t n = 0; n < host.frames.size(); ++n) {
            host.Reread(n);
        }
    }
}

// Runs each test once per format. The tests are named after the printed format, so that text must
// be unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, StreamPromises, testing::ValuesIn(FormatsOn(TZ_PARSE_STREAM)),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, FilePromises, testing::ValuesIn(FormatsOn(TZ_PARSE_FILE)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
