// Whole streams are detected in the table of promises; these are the thresholds and the near misses.
#include <gtest/gtest.h>

#include "support/decoder.h"
#include "support/host.h"
#include "support/writers/hikprivate.h"
#include "support/writers/mpeg2.h"
#include "support/writers/raw.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kWindow = 4096;
constexpr uint8_t kPaddingId = 0xBE;
constexpr size_t kTsPacketSize = 188;

Bytes Window(Bytes bytes)
{
    bytes.resize(std::max(bytes.size(), kWindow), 0xEE);
    return bytes;
}

int32_t Detect(const Bytes& bytes)
{
    StreamHost host;
    host.Feed(Window(bytes));
    return host.StreamType();
}

Bytes StartCodes(std::string_view ids)
{
    ByteWriter stream;
    for (const uint8_t id : FromHex(ids)) {
        stream.Add({0, 0, 1, id}).Fill(24, 0xEE);
    }
    return stream.Take();
}

Bytes MediaHeader(uint16_t system, uint16_t video)
{
    return ByteWriter().Text("IMKH").At(8).U16LE(system).U16LE(video).Take();
}

TEST(Detector, CountsWeakSignaturesAcrossCalls)
{
    const struct {
        Bytes signature;
        int sightings;
        int32_t streamType;
    } kCases[] = {
        {FromHex("00 00 01 F2"), 6, TZ_STREAM_KVOLD},
        {FromText("KVPT"), 6, TZ_STREAM_KVOLD},
        {FromHex("00 00 01 F0 0E 02 00 00  00 00 01 F0"), 12, TZ_STREAM_KVOLD},
        {FromText("mdat"), 2, TZ_STREAM_MP4},
        {FromHex("57 13 00 00"), 6, TZ_STREAM_H3C},
        {FromHex("00 00 01 C7"), 6, TZ_STREAM_HENGYI},
        {FromHex("55 AA AA 55"), 6, TZ_STREAM_DALI},
        {FromText("lvf "), 2, TZ_STREAM_LVFF},
        {FromText("pu80"), 3, TZ_STREAM_PU8000},
        {FromText("STAR"), 3, TZ_STREAM_STAR},
        {FromText("FGGF"), 2, TZ_STREAM_STAR},
        {FromText("JVS9"), 6, TZ_STREAM_ZWSJ},
        {FromHex("90 00 09 02"), 5, TZ_STREAM_DVR},
        {FromHex("00 00 01 BA"), 31, TZ_STREAM_PS},
        {FromHex("00 00 01 B6"), 3, TZ_STREAM_MPEG4},
    };
    for (const auto& [signature, sightings, streamType] : kCases) {
        StreamHost host;
        for (int i = 0; i < sightings; ++i) {
            EXPECT_EQ(host.StreamType(), TZ_STREAM_UNKNOWN) << streamType << " after " << i;
            host.Feed(Window(signature));
        }
        EXPECT_EQ(host.StreamType(), streamType);
    }
}

TEST(Detector, TellsSignaturesFromNearMisses)
{
    const Bytes pack = FromHex("00 00 01 BA 44 00 04 00 04 01 01 89 C3 F8");
    // Units that alone would pass for raw H.264.
    const Bytes h264 = StartCodes("67 68 65 41 41 41 41");
    const std::pair<Bytes, int32_t> kCases[] = {
        {FromText("RIFF....WAVE"), TZ_STREAM_WAV},
        {FromText("RIFF....WEBP"), TZ_STREAM_UNKNOWN},
        {FromText("FLV."), TZ_STREAM_FLV},
        {FromText(".FLV."), TZ_STREAM_UNKNOWN},
        {FromText("KVAV and no header behind it"), TZ_STREAM_UNKNOWN},
        {FromText("MDVRX"), TZ_STREAM_MDVRX},
        {FromText("MDVR9"), TZ_STREAM_H264},
        {Join({Filler(kWindow), FromText("DALI26")}), TZ_STREAM_UNKNOWN},
        {FromHex("00 0D 53 54 E0 FF FF FF"), TZ_STREAM_UNKNOWN},
        {MediaHeader(2, 0), TZ_STREAM_HIK_PS},
        {MediaHeader(0, 256), TZ_STREAM_H264},
        {MediaHeader(3, 256), TZ_STREAM_UNKNOWN},
        {Join({HikGroupHeader(1, 0x1001), HikBlock(0x1001, Filler(80))}), TZ_STREAM_HIK_PRIVATE},
        {Join({HikGroupHeader(1, 0x1001), HikBlock(0x1003, Filler(80))}), TZ_STREAM_UNKNOWN},
        {Join({pack, FromHex("00 00 01 BC 00 20"), FromText("KVES")}), TZ_STREAM_KVPS},
        {Join({pack, FromHex("00 00 01 BC 00 20 40 0E"), FromText("HK")}), TZ_STREAM_HIK_PS},
        {Join({pack, FromHex("00 00 01 BC 00 08"), FromText("KVES")}), TZ_STREAM_PS},
        {Join({pack, FromHex("00 00 01 E0 00 20 80 00 00  00 00 01 B3")}), TZ_STREAM_VOB},
        {Join({pack, FromHex("00 00 01 E0 00 03 80 00 00  00 00 01 B3")}), TZ_STREAM_UNKNOWN},
        {Join({pack, Pes(kVideoId, H264Clip().front().bytes)}), TZ_STREAM_PS},
        {Join({pack, Pes(kVideoId, h264)}), TZ_STREAM_UNKNOWN},  // no profile, no parameter set
        {Join({pack, Pes(kVideoId, FromHex("00 00 01 27 12 70 10 02 00 40 26 70"))}), TZ_STREAM_UNKNOWN},
        {Join({pack, Pes(kVideoId, FromHex("00 00 00 01 09 F0  00 00 01 41 9A"))}), TZ_STREAM_PS},
        {Join({pack, Pes(kVideoId, FromHex("00 00 01 07 9A  00 00 01 08 9A"))}), TZ_STREAM_UNKNOWN},
        // The size of an AVI chunk leads to the next. Chunks of "00dc" alone are also the frames of Lvff,
        // which hold a time stamp and a rate in front of the coded data.
        {Join({RiffChunk("00dc", h264), RiffChunk("01wb", Filler(9))}), TZ_STREAM_AVI},
        {Join({RiffChunk("01wb", Filler(9)), RiffChunk("00dc", h264)}), TZ_STREAM_AVI},
        {Join({RiffChunk("00dc", h264), RiffChunk("00dc", Filler(9))}), TZ_STREAM_AVI},
        {Join({RiffChunk("00dc", Join({Filler(8), h264})), RiffChunk("00dc", Filler(9))}), TZ_STREAM_UNKNOWN},
        {Join({FromText("00dc"), FromHex("01 00 00 00"), h264, RiffChunk("01wb", Filler(9))}),
         TZ_STREAM_H264},
        {StartCodes("67 68 65 41 41 41 41"), TZ_STREAM_H264},
        {StartCodes("67 06 68 65 41 41 41 41 41"), TZ_STREAM_UNKNOWN},
        {StartCodes("40 42 44"), TZ_STREAM_H265},
        {StartCodes("40 42 4E 44"), TZ_STREAM_UNKNOWN},
        {StartCodes("B3 B8 00 B5 B3 B8 00 B5 B3 B8 00 B5 00 01"), TZ_STREAM_MPEG2},
        // MPEG-1 pictures joined after their sequence header: each is followed by its first slice, and 07 08
        // are slices, not parameter sets.
        {StartCodes("00 01 02 03 04 05 06 07 08 09  00 01 02 03 04 05 06 07 08 09"), TZ_STREAM_UNKNOWN},
        {StartCodes("5C 60 48 44 44 44 44"), TZ_STREAM_SVAC},
        {StartCodes("DC E0 C8 C4 C4 C4 C4"), TZ_STREAM_UNKNOWN},
        // The numbered slices of MPEG-2 pictures run through 07 08 and 40 41 42 as well.
        {StartCodes("B3 B5 B8 00 B5 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"
                    "   00 B5 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12  00 40 41 42 43 44 45"),
         TZ_STREAM_UNKNOWN},
    };
    for (const auto& [bytes, streamType] : kCases) {
        EXPECT_EQ(Detect(bytes), streamType) << testing::PrintToString(bytes);
    }
}

TEST(Detector, WaitsForItsWindowAndFindsASignatureSplitBetweenTwo)
{
    const Bytes bytes = Join({Filler(kWindow - 2), Window(FromText("MDVRX"))});
    StreamHost split;
    split.Feed(bytes, kWindow);
    EXPECT_EQ(split.StreamType(), TZ_STREAM_MDVRX);

    StreamHost host;
    host.Feed(std::span(bytes).last(kWindow).first(kWindow - 1));
    EXPECT_EQ(host.StreamType(), TZ_STREAM_UNKNOWN);
    host.Feed(Filler(1));
    EXPECT_EQ(host.StreamType(), TZ_STREAM_MDVRX);
}

TEST(Detector, TakesInterlacedMpeg2VideoForNothingElse)
{
    // In small blocks, pictures of 36 slices would pass for H.264 long before MPEG-2 shows ten successions.
    const Bytes stream = WriteRawMpeg2(LoadClips({"es/interlaced.m2v", "es/interlaced.m2v"})).bytes;
    StreamHost host;
    host.Feed(stream, kWindow);
    EXPECT_EQ(host.StreamType(), TZ_STREAM_MPEG2);
}

TEST(Detector, NamesMpegVideoJoinedInAGroupOfPicturesAtAnyBlockSize)
{
    // Joined after two pictures, a live stream shows no sequence header for a few windows; MPEG-1 has no
    // extensions either. Its numbered slices run through 07 08, which would pass for H.264 parameter sets.
    for (const char* name : {"es/gops.m1v", "es/gops.m2v"}) {
        SCOPED_TRACE(name);
        const Clip clip = LoadClip(name);
        const Sample sample = WriteRawMpeg2(Clip(clip.begin() + 2, clip.end()));
        Frames first;
        for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            StreamHost host;
            const Frames frames = GoodFrames(host.Feed(sample.bytes, blockSize), TZ_FRAME_VIDEO);
            EXPECT_EQ(host.StreamType(), TZ_STREAM_MPEG2) << blockSize;
            EXPECT_EQ(frames.size(), sample.video.size()) << blockSize;
            first = first.empty() ? frames : first;
            EXPECT_TRUE(frames == first) << blockSize;
        }
        if (CanDecode()) {
            EXPECT_EQ(DecodePictures(JoinBodies(first), "mpegvideo"),
                      DecodePictures(JoinPictures(sample.video), "mpegvideo"));
        }
    }
}

TEST(Detector, LeavesATransportStreamOfTimedPacketsUnread)
{
    // Each packet behind a four-byte arrival time, as Blu-ray and camcorders record it. It is not read, and
    // nothing of it may pass for a raw video stream: its PES headers would be cut into the frames.
    for (const char* name : {"mpeg-2/h264.ts", "mpeg-2/mpeg2.ts", "mpeg-2/mpeg4.ts"}) {
        const Bytes packets = ReadData(name);
        ByteWriter timed;
        for (size_t at = 0; at + kTsPacketSize <= packets.size(); at += kTsPacketSize) {
            timed.U32BE(static_cast<uint32_t>(at * 3)).Add(std::span(packets).subspan(at, kTsPacketSize));
        }
        const Bytes stream = timed.Take();
        for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            StreamHost host;
            EXPECT_TRUE(host.Feed(stream, blockSize).empty()) << name << " in blocks of " << blockSize;
            EXPECT_EQ(host.StreamType(), TZ_STREAM_UNKNOWN) << name << " in blocks of " << blockSize;
        }
    }
}

TEST(Detector, NamesAProgramStreamByItsFirstVideoPacketAtAnyBlockSize)
{
    // A video packet is judged whole, wherever the blocks cut it: a VCD's packs are larger than a window.
    const std::pair<const char*, int32_t> kCases[] = {
        {"mpeg-2/vcd.mpg", TZ_STREAM_VOB},
        {"mpeg-2/dvd.vob", TZ_STREAM_VOB},
        {"mpeg-2/mpeg1.mpg", TZ_STREAM_VOB},
        {"mpeg-2/mpeg4.vob", TZ_STREAM_PS},  // its group of VOP has the code of an MPEG-2 sequence header
    };
    for (const auto& [name, streamType] : kCases) {
        const Bytes stream = ReadData(name);
        for (const size_t blockSize : {size_t{1}, size_t{188}, size_t{1400}, size_t{65536}}) {
            StreamHost host;
            host.Feed(stream, blockSize);
            EXPECT_EQ(host.StreamType(), streamType) << name << " in blocks of " << blockSize;
        }
    }
}

TEST(Detector, TakesAProgramStreamOfH264WithoutAMapForNoRawStream)
{
    // Under E2, as FFmpeg writes it, the video does not name the stream. In packs of about one call each, the
    // slices would pass for raw H.264 long before 31 packs are counted.
    constexpr uint8_t kOtherVideoId = 0xE2;
    ByteWriter stream;
    for (const Picture& picture : LoadClips({"clips/plain.h264", "clips/plain.h264", "clips/plain.h264"})) {
        stream.Add(Pack({Pes(kOtherVideoId, picture.bytes), SystemPacket(kPaddingId, Filler(3000))}));
    }
    StreamHost host;
    host.Feed(stream.Take(), kWindow);
    EXPECT_EQ(host.StreamType(), TZ_STREAM_PS);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
