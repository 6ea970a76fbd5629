/*
 * Feeds hand-built Liyuan frames through ParseStream and compares the records that come out with
 * the bytes that went in. LiyuanFrame wraps raw units and LiyuanPicture wraps clip pictures; the
 * tests then spoil lengths or trailers in the result and join it with good frames. The good
 * neighbours show whether damage stays inside its own frame, and repeating a stream with other
 * block sizes shows that the cuts do not depend on how the input arrives.
 */
#include "support/writers/liyuan.h"

#include <gtest/gtest.h>

#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

TEST(Liyuan, JoinsTheUnitsThatItsLengthWordsDescribe)
{
    // A stated length counts the four-byte start code, so 06 covers 00000001 68 CE. The parameter
    // set with FF stated still gives 4 + 1 + 11 = 16 bytes, and the 0C 0D behind it is passed
    // over.
    const struct {
        const char* what;
        const char* units;
        const char* body;
    } kCases[] = {
        {"a sequence parameter set has 16 bytes, whatever is stated",
         "FF000000 00000001 67 0102030405060708090A0B 0C0D 0600EEEE 00000001 68 CE",
         "00000001 67 0102030405060708090A0B 00000001 68 CE"},
        {"a later slice", "0700EEEE 00000001 65 81 AA  EE0600EE 00000001 65 80 BB CC",
         "00000001 65 81 AA 00000001 65 80 BB"},
        {"other units", "06000000 00000001 06 05  06000000 00000001 41 9A", "00000001 41 9A"},
        {"a length of 0", "00000000 00000001 68 CE  06000000 00000001 41 9A", "00000001 41 9A"},
        {"a length that takes in the trailer", "06000000 00000001 68 CE  07000000 00000001 41 9A",
         "00000001 68 CE"},
    };
    for (const auto& [what, units, body] : kCases) {
        const Bytes stored = LiyuanFrame(FromHex(units));
        const Frame frame = ParseStream(TZ_STREAM_LIYUAN, stored).at(0);
        EXPECT_EQ(frame.body, FromHex(body)) << what;
        EXPECT_EQ(frame.data, stored) << what;
        EXPECT_EQ(frame.info.valid, TZ_STATUS_OK) << what;
    }
}

TEST(Liyuan, AFrameWithoutAUnitIsBadAndTakesNoNumber)
{
    Clip clip = H264Clip();
    const Bytes key = LiyuanPicture(clip[0]);
    const Bytes delta = LiyuanPicture(clip[1]);
    // None of these gives a unit: a length of 0, a length one byte past the end (7 for 6 bytes),
    // and a length of 4, which covers a start code and no header byte.
    for (const char* units : {"00000000 00000001 41 9A", "07000000 00000001 41 9A", "04000000 00000001"}) {
        const Bytes empty = LiyuanFrame(FromHex(units));
        for (const size_t blockSize : {kWhole, size_t{1}}) {
            const Frames frames = ParseStream(TZ_STREAM_LIYUAN, Join({key, empty, delta}), blockSize);
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Ints{0, TZ_STATUS_BAD_FRAME, 0})) << units;
            EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{1, 0, 2})) << units;
            EXPECT_EQ(frames.at(1).info.frameSubType, TZ_SUBTYPE_NONE) << units;
            EXPECT_EQ(frames.at(1).data, empty) << units;
            EXPECT_TRUE(frames.at(1).body.empty()) << units;
            // The delta frame still has the key frame's size, so the bad frame between them resets
            // nothing.
            EXPECT_EQ(frames.at(2).info.width, clip[1].width) << units;
        }
    }
}

// A frame whose trailer is not where its length puts it, and a header whose length is impossible, reach to
// the next header, however near or far: the frames behind come out, and the bytes passed over are covered.
TEST(Liyuan, ReportsOtherKindsUntypedAndEndsABadFrameAtTheNextHeader)
{
    Clip clip = H264Clip();
    const Bytes key = LiyuanPicture(clip[0]);
    const Bytes delta = LiyuanPicture(clip[1]);
    const Bytes other = LiyuanFrame(FromHex("00000000 0102"), 0x41);
    Bytes wrongTrailer = delta;
    std::ranges::copy(FromText("xxxx"), wrongTrailer.end() - 4);
    Bytes overlong = delta;
    overlong[4] = static_cast<uint8_t>(overlong[4] + 100);
    Bytes wrapping = delta;
    // Read little-endian this is 0xFFFFFFF0, so adding 16 or more to it overflows 32 bits.
    std::ranges::copy(FromHex("F0FFFFFF"), &wrapping[4]);
    const Bytes lost = Filler(50);
    const Bytes stream = Join({key, other, wrongTrailer, lost, delta, overlong, delta, wrapping, delta, key});

    for (const size_t blockSize : {kWhole, size_t{1}, size_t{7}, size_t{188}, size_t{1400}, size_t{65536}}) {
        SCOPED_TRACE(blockSize);
        const Frames frames = ParseStream(TZ_STREAM_LIYUAN, stream, blockSize);
        ASSERT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Ints{0, 0, 2, 0, 2, 0, 2, 0, 0}));
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameType), (Ints{1, 0, 1, 1, 1, 1, 0, 1, 1}));
        // A frame whose type is known takes a number even when it is bad (2 and 4); the other kind
        // and the impossible length have type 0 and number 0.
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{1, 0, 2, 3, 4, 5, 0, 6, 7}));
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::encodeType), (Ints{4, 0, 4, 4, 4, 4, 0, 4, 4}));
        EXPECT_EQ(frames[1].body, FromHex("0102"));
        EXPECT_EQ(frames[2].data, Join({wrongTrailer, lost}));
        EXPECT_EQ(frames[4].data, overlong);
        EXPECT_EQ(frames[6].data, wrapping);
        for (const size_t good : {3, 5, 7}) {
            EXPECT_EQ(frames[good].data, delta);
        }
        for (const size_t bad : {2, 4, 6}) {
            EXPECT_TRUE(frames[bad].body.empty());
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
