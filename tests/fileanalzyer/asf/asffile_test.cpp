#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"
#include "support/writers/asf.h"

namespace Korvane::Tessaro::Test {
namespace {

// The preroll that FFmpeg writes, which the time stamps keep.
constexpr int32_t kFfmpegPreroll = 3100;

struct Indexed : IndexedBytes {
    explicit Indexed(const Bytes& bytes) : IndexedBytes(bytes, {.streamType = TZ_STREAM_ASF}) {}
};

struct RealAudio {
    int32_t encodeType;
    int32_t bitsPerSample;
    std::string decoder;  // FFmpeg's options for the bare frames
};

// Video of 96 x 64 at 25 pictures a second: FFmpeg's, with G.711 beside H.264 and MS-MPEG4, and WMV2 and
// MP3 from GStreamer as it streams, which counts no packets. `reader` is the FFmpeg demuxer that reads the
// file whole.
struct RealFile {
    const char* name;
    int32_t encodeType;
    std::string_view fourCC;
    int32_t preroll = kFfmpegPreroll;
    std::optional<RealAudio> audio;
    std::string reader;
};

const RealAudio kMuLaw = {TZ_AUDIO_G711U_WAVE, 8, "mulaw -ar 8000"};

const RealFile kRealFiles[] = {
    {"h264.asf", TZ_VIDEO_H264, "H264", kFfmpegPreroll, kMuLaw},
    // A still scene and then a moving one: a small key frame amid large ones.
    {"still.asf", TZ_VIDEO_H264, "H264"},
    {"mpeg4.asf", TZ_VIDEO_MPEG4, "M4S2"},
    {"msmpeg4.asf", TZ_VIDEO_MSMPEG4_V3, "MP43", kFfmpegPreroll, kMuLaw},
    // The header gives MP3 no sample size.
    {"streamed.asf", TZ_VIDEO_WMV2, "WMV2", 5000, RealAudio{TZ_AUDIO_MP3, 0, "mp3"}, "asf_o"}};

// The times of the file and its presentation times, which may pass 2^31 ms, as the record's 32 bits hold
// them.
int32_t TimeStampOf(int64_t time, int32_t preroll)
{
    return static_cast<int32_t>(static_cast<uint32_t>(time + preroll));
}

std::vector<int64_t> ReadTimes(const std::string& path)
{
    std::ifstream listing(path);
    return std::vector<int64_t>(std::istream_iterator<int64_t>(listing), {});
}

// What a key frame is given in front: the codec data of the header, which FFmpeg's H.264 and MPEG-4 key
// frames lack.
int32_t PrefixOf(const RealFile& real, const Frame& picture)
{
    const bool prefixed = (real.encodeType == TZ_VIDEO_H264 || real.encodeType == TZ_VIDEO_MPEG4) &&
                          picture.info.frameSubType == TZ_SUBTYPE_I;
    return prefixed ? static_cast<int32_t>(picture.codecExtra.size()) : 0;
}

TEST(AsfFile, IndexesWhatFfprobeSeesInRealFiles)
{
    for (const RealFile& real : kRealFiles) {
        const std::string name = std::string("asf/") + real.name;
        SCOPED_TRACE(name);
        const Indexed file(ReadData(name));
        EXPECT_EQ(file.host.result, TZ_SUCCESS);
        EXPECT_EQ(FileHost(DataPath(name)).frames, file.host.frames) << "as the detector finds it";

        const Clip pictures = LoadClip(name);
        const std::vector<int64_t> times = ReadTimes(DataPath(name) + ".times");
        const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
        ASSERT_EQ(video.size(), pictures.size());
        ASSERT_EQ(times.size(), pictures.size());
        for (size_t i = 0; i < video.size(); ++i) {
            const TZ_FRAME_INFO& info = video[i].info;
            EXPECT_EQ(Numbers({info.encodeType, info.frameSubType, info.width, info.height, info.frameRate,
                               info.streamType, info.frameSeq, info.frameBodyLen, info.timeStamp}),
                      Numbers({real.encodeType, pictures[i].subType, pictures[i].width, pictures[i].height,
                               25, TZ_STREAM_ASF, static_cast<int32_t>(i) + 1,
                               static_cast<int32_t>(pictures[i].bytes.size()) + PrefixOf(real, video[i]),
                               TimeStampOf(times[i], real.preroll)}))
                << "picture " << i;
        }
        const Frames audio = GoodFrames(file.host.frames, TZ_FRAME_AUDIO);
        EXPECT_EQ(audio.empty(), !real.audio);
        for (const Frame& sound : audio) {
            EXPECT_EQ(std::tie(sound.info.encodeType, sound.info.samplesPerSec, sound.info.channels,
                               sound.info.bitsPerSample),
                      std::tuple(real.audio->encodeType, 8000, 1, real.audio->bitsPerSample))
                << sound;
        }
        if (!real.audio) {
            continue;
        }
        // Each payload is a record of its own, with the time of the media object that it is part of.
        const std::vector<int64_t> sounds = ReadTimes(DataPath(name) + ".sounds");
        auto record = audio.begin();
        for (size_t n = 0; n + 1 < sounds.size(); n += 2) {
            int64_t bytes = 0;
            for (; record != audio.end() && bytes < sounds[n + 1]; ++record) {
                EXPECT_EQ(record->info.timeStamp, TimeStampOf(sounds[n], real.preroll)) << "packet " << n / 2;
                bytes += record->info.frameBodyLen;
            }
            EXPECT_EQ(bytes, sounds[n + 1]) << "packet " << n / 2;
        }
        EXPECT_EQ(record, audio.end());
    }
}

// FFmpeg's H.264 has its parameter sets in the header alone, which every key frame is given. It has no
// demuxer for bare MS-MPEG4 or WMV2, so those pictures go back into a file of ours, with the codec data.
std::vector<std::string> DecodeVideo(const Frames& video, const RealFile& real)
{
    if (real.encodeType == TZ_VIDEO_H264) {
        return DecodePictures(JoinBodies(video), "h264");
    }
    if (real.encodeType == TZ_VIDEO_MPEG4) {
        return DecodePictures(JoinBodies(video), "m4v");
    }
    std::vector<AsfPayload> objects;
    for (const Frame& frame : video) {
        objects.push_back({.keyFrame = frame.info.frameSubType == TZ_SUBTYPE_I,
                           .object = static_cast<uint32_t>(objects.size()),
                           .time = static_cast<uint32_t>(frame.info.timeStamp),
                           .bytes = frame.body});
    }
    const AsfFields fields = {.codec = real.fourCC,
                              .width = 96,
                              .height = 64,
                              .codecPrivate = video.front().codecExtra,
                              .audio = false};
    return DecodePictures(WriteAsfObjects(objects, fields), "asf");
}

TEST(AsfFile, FramesDecodeAsTheFileDoes)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    for (const RealFile& real : kRealFiles) {
        SCOPED_TRACE(real.name);
        const Bytes bytes = ReadData(std::string("asf/") + real.name);
        const Indexed file(bytes);
        const Frames frames = file.host.RereadAll();
        const Frames video = GoodFrames(frames, TZ_FRAME_VIDEO);
        const std::vector<std::string> pictures = DecodePictures(bytes, real.reader);
        EXPECT_EQ(DecodeVideo(video, real), pictures);
        // A decoder may begin at any key frame.
        for (size_t first = 1; first < video.size(); ++first) {
            if (video[first].info.frameSubType == TZ_SUBTYPE_I && real.encodeType == TZ_VIDEO_H264) {
                const Frames rest(video.begin() + static_cast<ptrdiff_t>(first), video.end());
                EXPECT_EQ(DecodeVideo(rest, real),
                          std::vector(pictures.begin() + static_cast<ptrdiff_t>(first), pictures.end()))
                    << "from picture " << first;
            }
        }
        if (real.audio) {
            EXPECT_TRUE(DecodeSamples(JoinBodies(GoodFrames(frames, TZ_FRAME_AUDIO)), real.audio->decoder) ==
                        DecodeSamples(bytes, real.reader));
        }
        // The re-read adds the codec data of the header.
        EXPECT_EQ(video.front().codecExtra.empty(), real.encodeType == TZ_VIDEO_MSMPEG4_V3);
        EXPECT_EQ(file.host.frames.back().codecExtra, video.back().codecExtra);
    }
}

// Each stream numbers its media objects from 0, so those of the first audio stream, which the file does not
// take for its audio, meet the pictures' numbers.
TEST(AsfFile, KeepsTheMediaObjectsOfEachStreamApart)
{
    const std::string name = "asf/two-audio.asf";
    const Indexed file(ReadData(name));
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
    const Clip pictures = LoadClip(name);
    const Numbers times = ReadNumbers(DataPath(name) + ".times");
    const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
    ASSERT_EQ(video.size(), pictures.size());
    for (size_t i = 0; i < video.size(); ++i) {
        const TZ_FRAME_INFO& info = video[i].info;
        EXPECT_EQ(Numbers({info.frameSubType, info.frameBodyLen, info.frameRate, info.timeStamp}),
                  Numbers({pictures[i].subType, static_cast<int32_t>(pictures[i].bytes.size()), 25,
                           times[i] + kFfmpegPreroll}))
            << "picture " << i;
    }
    if (CanDecode()) {
        EXPECT_EQ(DecodeVideo(GoodFrames(file.host.RereadAll(), TZ_FRAME_VIDEO),
                              {.name = "two-audio.asf", .encodeType = TZ_VIDEO_MSMPEG4_V2, .fourCC = "MP42"}),
                  DecodePictures(ReadData(name)));
    }

    // Packets and bytes of each audio stream, as FFmpeg counts them.
    const Numbers audio = ReadNumbers(DataPath(name) + ".audio");
    ASSERT_EQ(audio.size(), 4u);
    EXPECT_EQ(std::ranges::count(file.Field(&TZ_FRAME_INFO::frameType), TZ_FRAME_NONE), audio[0]);
    const Frames sound = GoodFrames(file.host.frames, TZ_FRAME_AUDIO);
    EXPECT_EQ(static_cast<int32_t>(JoinBodies(sound).size()), audio[3]);
    EXPECT_EQ(sound.front().info.encodeType, TZ_AUDIO_ADPCM);
}

Bytes VideoFile(const std::vector<Bytes>& packets, AsfFields fields = {},
                std::optional<uint64_t> count = std::nullopt)
{
    fields.audio = false;
    return Join({AsfHeaderObject(fields), AsfDataObject(packets, count)});
}

// The Data Object as a writer that streams leaves it: no count of packets, and a size of `size`.
Bytes StreamedVideoFile(const std::vector<Bytes>& packets, uint64_t size, AsfFields fields = {})
{
    Bytes data = AsfDataObject(packets, 0);
    for (size_t i = 0; i < sizeof(size); ++i) {
        data[16 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    fields.audio = false;
    return Join({AsfHeaderObject(fields), data});
}

std::vector<int64_t> Offsets(const FileHost& host)
{
    std::vector<int64_t> offsets;
    for (const FRAME_POS_INFO& position : host.positions) {
        offsets.push_back(position.frameOffset);
    }
    return offsets;
}

// A packet of 3200 bytes whose payloads have a one-byte object number and replicated data length and a
// four-byte offset, with no error correction unless `errorCorrection` is given.
ByteWriter HandMadePacket(uint8_t lengthTypes, Bytes errorCorrection = {})
{
    return std::move(ByteWriter().Add(errorCorrection).U8(lengthTypes).U8(0x5D));
}

ByteWriter& PayloadHead(ByteWriter& packet, uint8_t object, uint8_t replicatedLength = 8)
{
    packet.U8(0x81).U8(object).U32LE(0).U8(replicatedLength);
    return replicatedLength == 8 ? packet.U32LE(0).U32LE(40 * object) : packet.Fill(replicatedLength);
}

constexpr uint32_t kHandMadeSize = 3200;

TEST(AsfFile, ReadsEachLayoutOfAPacket)
{
    // One payload to the end of the packet, less the padding.
    ByteWriter single = HandMadePacket(0x08);
    single.U8(100).U32LE(0).U16LE(0);
    PayloadHead(single, 0).Fill(3076, 0xC1).Fill(100);
    ByteWriter corrected = HandMadePacket(0x08, FromHex("82 0000"));
    corrected.U8(100).U32LE(0).U16LE(0);
    PayloadHead(corrected, 0).Fill(3073, 0xC1).Fill(100);
    ByteWriter compressed = HandMadePacket(0x00);
    compressed.U32LE(0).U16LE(0);
    PayloadHead(compressed, 0, 1).Fill(kHandMadeSize - compressed.Size());

    // Several payloads, each with a two-byte length.
    const auto multiple = [](uint8_t secondReplicatedLength, uint16_t secondLength) {
        ByteWriter packet = HandMadePacket(0x01);
        packet.U32LE(0).U16LE(0).U8(0x82);
        PayloadHead(packet, 0).U16LE(10).Fill(10, 0xC1);
        PayloadHead(packet, 1, secondReplicatedLength).U16LE(secondLength).Fill(10, 0xC2);
        return packet.Fill(kHandMadeSize - packet.Size()).Take();
    };
    // The widths that the others leave out: a two-byte packet length, four-byte sequence and padding
    // length, two-byte object numbers and replicated data lengths, one-byte offsets and payload lengths.
    ByteWriter wide;
    wide.U8(0x5F).U8(0x66).U16LE(kHandMadeSize).U32LE(9).U32LE(0).U32LE(0).U16LE(0).U8(0x42);
    for (const uint8_t length : {uint8_t{10}, uint8_t{20}}) {
        wide.U8(0x81).U16LE(length).U8(0).U16LE(8).U32LE(length).U32LE(0).U8(length).Fill(length, 0xC1);
    }
    wide.Fill(kHandMadeSize - wide.Size());
    const size_t headSize = 1 + 1 + 4 + 1 + 8;
    const struct {
        const char* what;
        Bytes packet;
        Numbers lengths;
        int64_t firstOffset;
    } cases[] = {
        {"one payload", single.Take(), {3076}, 2 + 1 + 6 + headSize},
        {"error correction", corrected.Take(), {3073}, 3 + 2 + 1 + 6 + headSize},
        {"a compressed payload", compressed.Take(), {}, 0},
        {"two payloads", multiple(8, 10), {10, 10}, 2 + 6 + 1 + headSize + 2},
        {"a compressed second payload", multiple(1, 10), {10}, 2 + 6 + 1 + headSize + 2},
        {"a second payload beyond the packet", multiple(8, 4000), {10}, 2 + 6 + 1 + headSize + 2},
        {"every other width", wide.Take(), {10, 20}, 2 + 2 + 4 + 4 + 6 + 1 + (1 + 2 + 1 + 2 + 8) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.packet.size(), kHandMadeSize);
        // A packet behind it is read where it begins.
        const Bytes next = AsfPacket({{.object = 7, .bytes = Filler(20)}}, kHandMadeSize);
        const Bytes bytes = VideoFile({c.packet, next}, {.packetSize = kHandMadeSize});
        const Indexed file(bytes);
        EXPECT_EQ(file.host.result, TZ_SUCCESS);
        Numbers lengths = c.lengths;
        lengths.push_back(20);
        EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameDataLen), lengths);
        const int64_t packets = static_cast<int64_t>(bytes.size() - 2 * kHandMadeSize);
        if (!c.lengths.empty()) {
            EXPECT_EQ(Offsets(file.host).front(), packets + c.firstOffset);
        }
        EXPECT_EQ(file.host.frames.back().body, Filler(20));
        EXPECT_EQ(file.host.RereadAll(), file.host.frames);
    }
}

TEST(AsfFile, JoinsPayloadsByMediaObjectAndTimesThem)
{
    const std::vector<AsfPayload> payloads = {
        {.keyFrame = true, .object = 5, .time = 3000, .bytes = Filler(10, 1)},
        {.object = 5, .offset = 10, .time = 3000, .bytes = Filler(10, 2)},
        // Another stream's object of the same number, which is no part of the picture.
        {.stream = 3, .object = 5, .time = 2990, .bytes = Filler(10, 12)},
        {.stream = 3, .object = 5, .offset = 10, .time = 2990, .bytes = Filler(10, 13)},
        {.stream = kAsfAudioStream, .object = 5, .time = 3000, .bytes = Filler(30, 3)},
        {.object = 261, .offset = 20, .time = 3000, .bytes = Filler(10, 4)},  // the same in its low byte
        {.object = 6, .time = 3040, .bytes = Filler(10, 5)},
        {.stream = kAsfAudioStream, .object = 6, .time = 3040, .bytes = Filler(30, 6)},
        {.stream = kAsfAudioStream, .object = 6, .offset = 30, .time = 3040, .bytes = Filler(30, 7)},
        {.keyFrame = true, .object = 7, .time = 3080, .bytes = Filler(10, 8)},
        {.object = 8, .time = 3113, .bytes = Filler(10, 9)},
        {.object = 9, .time = 3100, .bytes = Filler(10, 10)},
        {.stream = 3, .object = 10, .time = 3200, .bytes = Filler(10, 11)},
    };
    const Indexed file(Join({AsfHeaderObject({}), AsfDataObject({AsfPacket(payloads, 1000)})}));
    const Frames& frames = file.host.frames;
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
    // A picture is reported when the next one begins, the payloads of other streams at once.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameType), Numbers({0, 2, 1, 2, 2, 1, 1, 1, 0, 1}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSeq), Numbers({0, 1, 1, 2, 3, 2, 3, 4, 0, 5}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::timeStamp),
              Numbers({2990, 3000, 3000, 3040, 3040, 3040, 3080, 3113, 3200, 3100}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSubType), Numbers({0, 0, 0, 0, 0, 1, 0, 1, 0, 1}));
    // From the step to the next picture: 40 ms, 40, 33, backwards; the last keeps the one before.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameRate), Numbers({-1, 0, 25, 0, 0, 25, 30, 0, 0, 0}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::streamType), Numbers({0, 0, 9, 0, 0, 9, 9, 9, 0, 9}));
    EXPECT_EQ(frames[2].body, Join({Filler(10, 1), Filler(10, 2), Filler(10, 4)}));
    EXPECT_EQ(frames[4].body, Filler(30, 7));
    EXPECT_TRUE(frames[0].data.empty());
    EXPECT_TRUE(frames[8].data.empty());
    EXPECT_EQ(file.host.RereadAll(), frames);
}

Frames IndexPictures(std::string_view codec, const std::vector<std::pair<bool, Bytes>>& pictures,
                     const Bytes& codecPrivate = {})
{
    std::vector<AsfPayload> objects;
    for (const auto& [keyFrame, bytes] : pictures) {
        objects.push_back(
            {.keyFrame = keyFrame, .object = static_cast<uint32_t>(objects.size()), .bytes = bytes});
    }
    const Indexed file(
        WriteAsfObjects(objects, {.codec = codec, .codecPrivate = codecPrivate, .audio = false}));
    EXPECT_EQ(file.host.RereadAll(), file.host.frames);
    return file.host.frames;
}

TEST(AsfFile, PutsTheParameterSetsOfASmallKeyFrameBeforeLaterPictures)
{
    const Bytes parameterSets =
        Join({FromHex("00000001 67"), Filler(20), FromHex("00000001 68"), Filler(10)});
    const Bytes idr = Join({FromHex("00000001 65"), Filler(120)});
    const Bytes shortCode = Join({FromHex("000001 01"), Filler(30)});
    const Bytes longCode = Join({FromHex("00000001 41"), Filler(30)});
    const Bytes smallIdr = Join({FromHex("00000001 65"), Filler(50)});
    const Frames frames = IndexPictures("h264", {{true, idr},
                                                 {true, parameterSets},
                                                 {true, idr},
                                                 {false, shortCode},
                                                 {false, longCode},
                                                 {true, smallIdr}});
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0].body, idr);
    EXPECT_EQ(frames[1].body, parameterSets);
    EXPECT_EQ(frames[2].body, Join({parameterSets, idr}));
    EXPECT_EQ(frames[2].info.frameDataLen, static_cast<int32_t>(parameterSets.size() + idr.size()));
    Bytes marked = shortCode;
    marked[3] = 0x61;
    EXPECT_EQ(frames[3].body, marked);
    EXPECT_EQ(frames[4].body, longCode);
    EXPECT_EQ(frames[5].body, smallIdr);
}

// The parameter sets of the header go before every key frame that has no SPS of its own, however small.
TEST(AsfFile, PutsTheParameterSetsOfTheHeaderBeforeKeyFramesThatLackThem)
{
    const Bytes parameterSets =
        Join({FromHex("00000001 67"), Filler(20), FromHex("00000001 68"), Filler(10)});
    const Bytes idr = Join({FromHex("00000001 65"), Filler(120)});
    const Bytes smallIdr = Join({FromHex("00000001 65"), Filler(30)});
    const Bytes own = Join({FromHex("00000001 09 10"), parameterSets, idr});
    const Bytes shortCode = Join({FromHex("000001 01"), Filler(30)});
    const std::vector<std::pair<bool, Bytes>> pictures = {
        {true, idr}, {false, shortCode}, {true, smallIdr}, {false, shortCode}, {true, own}, {true, idr}};
    const Frames frames = IndexPictures("H264", pictures, parameterSets);
    ASSERT_EQ(frames.size(), pictures.size());
    const std::vector<Bytes> expected = {
        Join({parameterSets, idr}), shortCode, Join({parameterSets, smallIdr}), shortCode, own,
        Join({parameterSets, idr})};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].body, expected[i]) << i;
        EXPECT_EQ(frames[i].info.frameDataLen, static_cast<int32_t>(expected[i].size())) << i;
    }

    // Codec data of another layout is no prefix.
    const Bytes record = FromHex("01 64000A FFE1 0005 6764000AAC 01 0002 68EB");
    EXPECT_EQ(IndexPictures("H264", {{true, idr}}, record).at(0).body, idr);
}

TEST(AsfFile, PutsTheCodecDataBeforeMpeg4KeyFramesThatLackIt)
{
    const Bytes headers = FromHex("000001B0 01 000001B5 09 00000100 00000120 0086");
    const Bytes plain = Join({FromHex("000001B6 10"), Filler(30)});
    const Bytes own = Join({headers, plain});
    const Frames frames = IndexPictures("mp4s", {{true, plain}, {false, plain}, {true, own}}, headers);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].body, own);
    EXPECT_EQ(frames[1].body, plain);
    EXPECT_EQ(frames[2].body, own);
    EXPECT_EQ(frames[2].codecExtra, headers);
    EXPECT_EQ(frames[0].info.encodeType, TZ_VIDEO_MPEG4);
}

TEST(AsfFile, IndexesWhatIsThereAndSaysWhatIsNot)
{
    std::vector<AsfPayload> objects;
    for (uint32_t n = 0; n < 6; ++n) {
        objects.push_back({.keyFrame = n == 0, .object = n, .time = 40 * n, .bytes = Filler(600, n)});
    }
    const std::vector<Bytes> packets = AsfPackets(objects, 1000);
    const Bytes header = AsfHeaderObject({.audio = false});
    const Bytes whole = VideoFile(packets);
    // A packet for each object.
    ASSERT_EQ(packets.size(), objects.size());
    const Bytes cutInFifthPacket(whole.begin(), whole.end() - 1500);
    const Bytes streamed = StreamedVideoFile(packets, 50);
    const Bytes cutBehindFifthPacket(whole.begin(), whole.end() - 1000);
    Bytes sizeBeyondTheFile = whole;
    sizeBeyondTheFile[16] = 0xFF;
    // A mebibyte a packet, each filled by a payload of the same object, and a small object behind.
    constexpr uint32_t kLargePacket = 1 << 20;
    std::vector<Bytes> largePackets(
        TZ_MAX_FRAME_SIZE / kLargePacket + 1,
        AsfPacket({{.bytes = Bytes(kLargePacket - 13 - 18)}}, kLargePacket, false));
    largePackets.push_back(AsfPacket({{.object = 1, .bytes = Filler(10)}}, kLargePacket));
    // The Simple Index Object that FFmpeg writes behind the packets also when it streams, of no entries.
    const Bytes simpleIndex = ByteWriter()
                                  .Add(FromHex("90 08 00 33 B1 E5 CF 11 89 F4 00 A0 C9 03 49 CB"))
                                  .U64LE(56)
                                  .Fill(16 + 8 + 4 + 4)
                                  .Take();
    const struct {
        const char* what;
        Bytes bytes;
        size_t frames;
        int32_t result;
    } cases[] = {
        {"all", whole, 6, TZ_SUCCESS},
        {"no Data Object", Join({header, Filler(3000)}), 0, TZ_ERR_FILE_FORMAT},
        {"a Header Object larger than the file", sizeBeyondTheFile, 0, TZ_ERR_FILE_FORMAT},
        {"no packet size", VideoFile(packets, {.packetSize = 0}), 0, TZ_ERR_FILE_FORMAT},
        // Two flag bytes, send time, duration and a stream number are the least that a packet holds.
        {"a packet size below any packet's", VideoFile(packets, {.packetSize = 8}), 0, TZ_ERR_FILE_FORMAT},
        {"no count, packets to the end of the file", streamed, 6, TZ_SUCCESS},
        {"no count or size", StreamedVideoFile(packets, 0), 6, TZ_SUCCESS},
        {"no count, a size below its header's", StreamedVideoFile(packets, 1), 6, TZ_SUCCESS},
        {"no count, an index behind the packets", Join({streamed, simpleIndex}), 6, TZ_SUCCESS},
        {"no count, a size with no room for a packet", StreamedVideoFile(packets, 50 + 999), 0,
         TZ_ERR_FILE_FORMAT},
        {"no count, a size with room for one packet", StreamedVideoFile(packets, 50 + 1000), 1, TZ_SUCCESS},
        {"no count, packets to the end of the object",
         Join({VideoFile(packets, {}, 0), AsfPacket({{.object = 9}}, 1000)}), 6, TZ_SUCCESS},
        {"no count and no packets", StreamedVideoFile({}, 50), 0, TZ_SUCCESS},
        {"no count, a cut in the fifth packet", Bytes(streamed.begin(), streamed.end() - 1500), 4,
         TZ_ERR_FILE_READ},
        {"no count, no packet size", StreamedVideoFile(packets, 50, {.packetSize = 0}), 0,
         TZ_ERR_FILE_FORMAT},
        {"fewer packets than it says", VideoFile(packets, {}, packets.size() + 1), 6, TZ_ERR_FILE_READ},
        {"a cut in the fifth packet", cutInFifthPacket, 4, TZ_ERR_FILE_READ},
        {"a cut behind the fifth packet", cutBehindFifthPacket, 5, TZ_ERR_FILE_READ},
        {"an object above the frame limit", VideoFile(largePackets, {.packetSize = kLargePacket}), 1,
         TZ_ERR_BUFFER_OVERFLOW},
    };
    for (const auto& c : cases) {
        const Indexed file(c.bytes);
        EXPECT_EQ(file.host.frames.size(), c.frames) << c.what;
        EXPECT_EQ(file.host.result, c.result) << c.what;
        EXPECT_EQ(file.host.progress.back(), 100) << c.what;
    }

    const TempFile file(whole);
    EXPECT_TRUE(FileHost(file.Path(), {.slice = std::pair(0, whole.size())}).frames.empty());
}

TEST(AsfFile, HandsNestedFramesToTheirFormat)
{
    const struct {
        Nesting nesting;
        int32_t streamType;
        int32_t encodeType;
    } cases[] = {{Nesting::kHikPs, TZ_STREAM_HIK_PS, TZ_VIDEO_H264},
                 {Nesting::kHikPrivate, TZ_STREAM_ASF, TZ_VIDEO_HIK_PRIVATE},
                 {Nesting::kLiyuan, TZ_STREAM_ASF, TZ_VIDEO_H264}};
    for (const auto& c : cases) {
        const Sample sample = WriteAsf(H264Clip(), c.nesting);
        const Indexed file(sample.bytes);
        const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
        ASSERT_EQ(video.size(), sample.video.size());
        for (size_t i = 0; i < video.size(); ++i) {
            EXPECT_EQ(std::tie(video[i].info.streamType, video[i].info.encodeType),
                      std::tie(c.streamType, c.encodeType))
                << i;
        }
    }

    // An object that is neither kind of Hik frame leaves the decision to the next.
    Clip clip = H264Clip();
    std::vector<AsfPayload> objects = {{.keyFrame = true, .bytes = Filler(20)}};
    for (uint32_t n = 0; n < 3; ++n) {
        objects.push_back(
            {.keyFrame = n == 0, .object = n + 1, .bytes = NestPicture(clip[n], n, Nesting::kHikPs)});
    }
    const Indexed file(WriteAsfObjects(objects, {.codec = "HKH4", .audio = false}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::encodeType), Numbers({TZ_VIDEO_HKH4, 4, 4, 4}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::streamType),
              Numbers({TZ_STREAM_ASF, TZ_STREAM_HIK_PS, TZ_STREAM_HIK_PS, TZ_STREAM_HIK_PS}));
    EXPECT_EQ(file.host.frames.at(2).body, clip[1].bytes);
    EXPECT_EQ(file.host.RereadAll(), file.host.frames);
}

// A host whose callback holds the pass at its thousandth record until a re-read has been made meanwhile, so
// that the re-reads meet a pass in progress however fast it runs. It waits no longer than a few seconds.
struct HeldPass {
    std::atomic<int> records = 0;
    std::atomic<bool> reread = false;
};

int32_t TZ_CALL HoldThePass(void*, TZ_FRAME_INFO*, FRAME_POS_INFO*, int32_t, void* user)
{
    auto& held = *static_cast<HeldPass*>(user);
    if (++held.records == 1000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!held.reread && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return 0;
}

// The media objects and the stored key frame are shared with the pass.
TEST(AsfFile, ARereadDuringThePassGivesWhatTheIndexHas)
{
    const Clip clip = H264Clip();
    std::vector<AsfPayload> objects = {{.keyFrame = true, .bytes = FromHex("00000001 67 4D 00000001 68 EE")}};
    for (uint32_t n = 1; n < 2000; ++n) {
        const Picture& picture = clip[n % clip.size()];
        objects.push_back({.keyFrame = picture.subType == TZ_SUBTYPE_I, .object = n, .bytes = picture.bytes});
    }
    const TempFile file(WriteAsfObjects(objects, {.audio = false}));
    HeldPass held;
    const int32_t handle = TZ_CreateFileParser(file.Path().c_str(), HoldThePass, &held);
    std::vector<std::pair<FRAME_POS_INFO, Bytes>> seen;
    for (uint32_t percent = 0; TZ_GetProcess(handle, &percent) == TZ_SUCCESS && percent < 100;) {
        FRAME_POS_INFO position;
        TZ_FRAME_INFO record;
        int32_t count = 0;
        TZ_GetIndexCount(handle, TZ_FILTER_ALL, &count);
        if (count > 0 && TZ_GetOneIndex(handle, count - 1, &position, nullptr) == TZ_SUCCESS &&
            TZ_GetFrameByIndex(handle, &position, &record) == TZ_SUCCESS) {
            seen.emplace_back(position, Frame(record).body);
            held.reread = held.records >= 1000;
        }
    }
    EXPECT_EQ(TZ_GetLastError(handle), TZ_SUCCESS);
    for (auto& [position, body] : seen) {
        TZ_FRAME_INFO record;
        ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &record), TZ_SUCCESS);
        EXPECT_EQ(Frame(record).body, body);
    }
    EXPECT_FALSE(seen.empty());
    TZ_Destroy(handle);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
