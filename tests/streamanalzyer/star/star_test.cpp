/*
 * Checks how Star blocks, built in memory by the writers, are cut into frames and described. Small
 * hand-made blocks go through ParseStream, which returns bad frames as well. Samples in a TempFile
 * go through a FileHost, which keeps every frame with its position, and Reread then fetches one
 * frame by that position and must match what the pass gave. Several tests nest another format in
 * the Star entries and check that its details win.
 */
#include "support/writers/star.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/hikprivate.h"
#include "support/writers/hikps.h"
#include "support/writers/liyuan.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

constexpr uint16_t kI = StarEntry::kI;
constexpr uint16_t kP = StarEntry::kP;
const Bytes kFrame = Filler(60);

Frames Parse(std::initializer_list<Bytes> blocks)
{
    return ParseStream(TZ_STREAM_STAR, Join(blocks), 3);
}

TEST(Star, DescribesFramesByTheirEntries)
{
    const Frames frames = Parse({StarBlock({{"h264", 11, 0, kFrame},
                                            {"H264", kP, 20, {}},
                                            {"H264", StarEntry::kAudio, 900, kFrame},
                                            {"M4s2", 10, 40, kFrame},
                                            {"HKH4", kP, 60, kFrame}},
                                           1000),
                                 StarBlock({{"ABCD", kI, 5, kFrame}}, 2000)});
    // The empty picture and the sound entry together give one record, the second, with frame type
    // 2 and no time, rate or number.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Ints{0, 0, 0, 0, TZ_STATUS_BAD_FRAME, 0}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameType), (Ints{1, 2, 1, 1, 0, 1}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Ints{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::encodeType), (Ints{TZ_VIDEO_H264, 0, TZ_VIDEO_MPEG4, 0, 0, 0}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::streamType), (Ints{146, 146, 146, 0, 0, 146}));
    // A picture's time is the block's time plus the entry's: 1000 + 0, 1000 + 40 and 1000 + 60,
    // then 2000 + 5 in the second block.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::timeStamp), (Ints{1000, 0, 1040, 1060, 0, 2005}));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameRate), (Ints{50, 0, 50, 50, 0, 50}));
    // Numbering runs on from one block to the next and passes over the records that are not good
    // pictures.
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSeq), (Ints{1, 0, 2, 3, 0, 4}));
}

TEST(Star, DoesNotWaitForWhatCannotBeTrue)
{
    const Bytes good = StarBlock({{.frame = kFrame}, {.frame = kFrame}});
    Bytes negativeCount = good;
    // The count is stored little-endian, so 0x80 in its highest byte makes it negative.
    negativeCount[17] = 0x80;
    Bytes hugeSecondFrame = good;
    // 0x7F in the highest byte of the second size claims about two billion bytes. A parser that
    // waited for them would never reach the good block behind.
    hugeSecondFrame[43] = 0x7F;
    EXPECT_EQ(Column(Parse({negativeCount, hugeSecondFrame, good}), &TZ_FRAME_INFO::valid),
              (Ints{0, TZ_STATUS_BAD_FRAME, 0, 0}));
}

TEST(Star, ANestedFrameIsDescribedByItsOwnFormatAndKeepsItsStoredBytes)
{
    const struct {
        StarNesting nesting;
        int32_t streamType;
        int32_t encodeType;
    } kCases[] = {{StarNesting::kHikPs, TZ_STREAM_HIK_PS, TZ_VIDEO_H264},
                  {StarNesting::kHikPrivate, TZ_STREAM_HIK_PRIVATE, TZ_VIDEO_HIK_PRIVATE},
                  {StarNesting::kKvav, TZ_STREAM_KVAV, TZ_VIDEO_H264},
                  {StarNesting::kLiyuan, TZ_STREAM_LIYUAN, TZ_VIDEO_H264}};
    for (const auto& [nesting, streamType, encodeType] : kCases) {
        const Bytes bytes = WriteStar(H264Clip(), nesting).bytes;
        const TempFile file(bytes);
        const FileHost host(file.Path());
        const Frame& frame = host.frames.at(1);
        const TZ_FRAME_INFO& info = frame.info;
        EXPECT_EQ((Ints{info.streamType, info.encodeType, info.frameSeq, info.frameRate, info.deinterlace}),
                  (Ints{streamType, encodeType, 2, 25, 2}));
        // The data must be the stored bytes from this frame's offset up to the next one's, so the
        // test needs a third picture to mark the end.
        EXPECT_EQ(frame.data, Bytes(bytes.begin() + static_cast<ptrdiff_t>(host.positions[1].frameOffset),
                                    bytes.begin() + static_cast<ptrdiff_t>(host.positions[2].frameOffset)));
        EXPECT_EQ(host.Reread(1), frame);
    }
}

// The frame of a Liyuan picture in which no unit fits holds no picture, nested or not.
TEST(Star, ANestedLiyuanFrameWithoutAUnitIsBad)
{
    Clip clip = H264Clip();
    // Both unit sizes are little-endian and neither suits the 6 bytes behind it: the first is 0,
    // the second 0x100, or 256.
    for (const char* units : {"00000000 00000001 41 9A", "00010000 00000001 41 9A"}) {
        const Bytes empty = LiyuanFrame(FromHex(units));
        const Bytes bytes = StarBlock({{"SVH4", kI, 0, LiyuanPicture(clip[0])},
                                       {"SVH4", kP, 40, empty},
                                       {"SVH4", kP, 80, LiyuanPicture(clip[1])}});
        const Frames frames = Parse({bytes});
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Ints{0, TZ_STATUS_BAD_FRAME, 0})) << units;
        EXPECT_EQ(frames.at(1).info.frameSubType, TZ_SUBTYPE_NONE) << units;
        EXPECT_EQ(frames.at(1).data, empty) << units;
        EXPECT_TRUE(frames.at(1).body.empty()) << units;

        const TempFile file(bytes);
        // The pass over the file leaves the bad frame out, so two pictures remain where
        // ParseStream returned three records.
        const FileHost host(file.Path(), {.streamType = TZ_STREAM_STAR});
        EXPECT_EQ(Column(host.frames, &TZ_FRAME_INFO::frameSubType), (Ints{TZ_SUBTYPE_I, TZ_SUBTYPE_P}))
            << units;
    }
}

TEST(Star, ARereadNeedsNoOtherFrame)
{
    const auto packet = [](uint32_t seed) { return HikPsPacket{}.Write(Filler(40, seed)); };
    const Bytes bPacket = HikPsPacket{.priority = false}.Write(Filler(40, 5));
    // The packet announces 0x0100, or 256, bytes after its length field, but only five follow, so
    // it must add nothing to the body.
    const Bytes cutOff = FromHex("000001E0 0100 8800 00 AABB");
    const Bytes map = HikPsMapFields{.bFrames = 1}.Write();
    const Bytes block = HikBlock(0x1004, Filler(70));
    Bytes sizelessGroup = HikGroupHeader(1, 0);
    sizelessGroup[12] = 1;

    const TempFile file(StarBlock({
        {"HKH4", kP, 0, Join({HikPsPack(), packet(1)})},
        {"HKH4", kI, 0, Join({HikPsPack(), packet(2), map, packet(3), cutOff})},
        {"HKH4", kP, 0, Join({HikPsPack(), packet(4)})},
        {"HKH4", kP, 0, Join({HikPsPack(), bPacket})},
        {"HKH4", kP, 0, Join({HikPsPack(), bPacket})},
        {"HKH4", kP, 0, Join({sizelessGroup, block})},
        {"HKH4", kP, 0, Join({HikGroupHeader(1, 144 << 16 | 176), block})},
        {"HKH4", kP, 0, Join({sizelessGroup, block})},
        {"SVH4", kP, 0, FromHex("00000001 41 9A  06000000 00000001 41 9B")},
    }));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_STAR});
    const std::vector<Bytes> bodies = {Filler(40, 3),
                                       Filler(40, 4),
                                       Filler(40, 5),
                                       Join({sizelessGroup, block}),
                                       block,
                                       block,
                                       FromHex("00000001 41 9B")};
    ASSERT_EQ(host.frames.size(), bodies.size());
    // The order jumps back and forth and visits frame 1 twice, so a reread that leaned on the one
    // before it would show. Frames 3 and 5 are stored alike but must each return their own body.
    for (const size_t n : {2, 5, 1, 0, 1, 4, 3, 6}) {
        EXPECT_EQ(host.frames[n].body, bodies[n]) << n;
        EXPECT_EQ(host.Reread(n), host.frames[n]) << n;
    }
}

// Has its teeth under the thread sanitizer.
TEST(Star, RereadsOnAnotherThreadShareNothingWithThePass)
{
    for (const StarNesting nesting : {StarNesting::kHikPs, StarNesting::kLiyuan}) {
        const Sample sample = WriteStar(H264Clip(), nesting);
        const TempFile file(sample.bytes);
        std::thread reader;
        // The position is taken by value, so the thread does not touch the list that the running
        // pass still fills. A failed ASSERT leaves only this lambda, which therefore has to return
        // void.
        const auto reread = [&](int32_t handle, FRAME_POS_INFO position) {
            for (int i = 0; i < 100; ++i) {
                TZ_FRAME_INFO frame{};
                ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &frame), TZ_SUCCESS);
                ASSERT_EQ(Frame(frame).body, sample.video[1].bytes);
            }
        };
        const FileHost host(file.Path(), {.onFrame = [&](FileHost& running, size_t n) {
                                if (n == 1) {
                                    reader = std::thread(reread, running.Handle(), running.positions[n]);
                                }
                                return 0;
                            }});
        // The thread uses the handle of host, so it is joined while host is in scope. Destroying
        // it unjoined would end the program, and join() throws if no second frame came to start
        // it.
        reader.join();
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
