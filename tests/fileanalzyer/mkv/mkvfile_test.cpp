/*
 * Checks Matroska indexing from the bottom up: EBML numbers, the lacing of a block, track
 * settings, then whole files, both real ones and ones built in memory. Small builders nest
 * elements into Tracks and Clusters, MkvFile wraps them, and Indexed stores the bytes in a
 * temporary file and indexes it. The tests compare the frames with the types, bytes and result
 * code they expect, and often reread them, since a reread must give the same frame again. Where
 * bad frames or Stop matter, a sink takes the host's place and CMKVFile is called directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "fileanalzyer/mkv/mkvcluster.h"
#include "fileanalzyer/mkv/mkvfile.h"
#include "fileanalzyer/mkv/mkvtracks.h"
#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/adts.h"
#include "support/writers/mkv.h"

namespace Korvane::Tessaro::Test {
namespace {

// Keeps the temporary file beside the host, so a test can cut the file after indexing. The stream
// type is stated, so recognising the format plays no part in these tests.
struct Indexed : IndexedBytes {
    explicit Indexed(const Bytes& bytes) : IndexedBytes(bytes, {.streamType = TZ_STREAM_MKV}) {}
};

// Holds the parameter sets 6742 and 68CE, each behind a two-byte length. Key frames of such a
// track are expected to begin with both, and its blocks store their units behind four-byte
// lengths.
const Bytes kAvcRecord = FromHex("01 42 00 0A FF E1 0002 6742 01 0002 68CE");

Bytes H264Track(const Bytes& more = {})
{
    // The Video element makes this a video track; with the codec ID alone the type would stay 0,
    // as the MkvTracks test shows.
    return MkvTracks({{1, "V_MPEG4/ISO/AVC", kAvcRecord,
                       Join({MkvElement(kMkvVideo, Join({MkvUnsigned(kMkvPixelWidth, 16),
                                                         MkvUnsigned(kMkvPixelHeight, 16)})),
                             more})}});
}

// Wraps each entry in a SimpleBlock, in the given order. The Cluster gets no time of its own.
Bytes Cluster(const std::vector<Bytes>& blocks)
{
    Bytes data;
    for (const Bytes& block : blocks) {
        data = Join({data, MkvElement(kMkvSimpleBlock, block)});
    }
    return MkvElement(kMkvCluster, data);
}

TEST(Ebml, ReadsNumbersOfEveryLength)
{
    // The leading zero bits of the first byte give the length, and the marker bit behind them is
    // dropped from the value. 4002 is therefore two bytes with the value 2. Read as signed, the
    // middle of the range is taken off: 2 - 8191 = -8189.
    const struct {
        Bytes bytes;
        size_t length;
        uint64_t value;
        int64_t signedValue;
    } cases[] = {
        {FromHex("81"), 1, 1, -62},
        {FromHex("BF"), 1, 63, 0},
        {FromHex("80"), 1, 0, -63},
        {FromHex("5FFF"), 2, 0x1FFF, 0},
        {FromHex("4002"), 2, 2, -8189},
        {FromHex("01 00000000 000100"), 8, 256, 256 - ((int64_t{1} << 55) - 1)},
        {FromHex("00 81"), 0, 0, 0},
        {FromHex("40"), 0, 0, 0},  // cut off
        {{}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at 99, so that a failed read is seen to set the number to 0 rather than leave it
        // as it was.
        uint64_t value = 99;
        int64_t signedValue = 99;
        EXPECT_EQ(Ebml::ReadEbmlVint(c.bytes, value), c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Ebml::ReadEbmlSignedVint(c.bytes, signedValue), c.length);
        EXPECT_EQ(std::pair(value, signedValue), std::pair(c.value, c.signedValue));
    }
    uint32_t id = 0;
    // An ID keeps its marker bits, unlike a size, and the byte behind it is not part of it.
    EXPECT_EQ(Ebml::ReadEbmlId(FromHex("1A45DFA3 9F"), id), 4u);
    EXPECT_EQ(id, 0x1A45DFA3u);
}

// A lace that does not fit its block lists no frame at all: not those before the one that runs past it, and
// not hundreds of frames that a few bytes cannot hold.
TEST(MkvCluster, ResolvesEachKindOfLacingAndChecksItAgainstTheBlock)
{
    using Frames = std::vector<std::pair<uint32_t, int64_t>>;  // length and offset
    // Track number 1 in one byte, two bytes of time, then the flags: four bytes in front of the
    // lacing. The flag bits 0x06 choose the kind: 02 is Xiph, 04 fixed and 06 EBML.
    const auto head = [](uint8_t flags, const Bytes& lacing) {
        return Join({FromHex("81 0000"), {flags}, lacing});
    };
    // Xiph by numbers: 02 means three frames, FF05 is 255 + 5 = 260 and 10 is 16. The sizes end at
    // byte 8, so the last frame gets the remaining 600 - 8 - 276 = 316 bytes at offset 284.
    const struct {
        const char* what;
        // Only the first bytes of the block; the size beside it tells how long the whole block is,
        // so frames are placed without their data being there.
        Bytes head;
        uint64_t size;
        // EBML lacing states one size and then differences: 83 is 3, C0 is 64 - 63 = +1, which
        // makes 4, and the last frame takes 20 - 7 - 7 = 6 bytes. Sizes that fit are still refused
        // when fewer bytes remain than there are frames, as with three frames in two bytes.
        Frames frames;
    } cases[] = {
        {"no lacing", head(0x80, {}), 1000, {{996, 4}}},
        {"no lacing, no bytes", head(0x80, {}), 4, {{0, 4}}},
        {"Xiph", head(0x02, FromHex("02 FF05 10")), 600, {{260, 8}, {16, 268}, {316, 284}}},
        {"Xiph, an empty frame", head(0x02, FromHex("01 00")), 8, {{0, 6}, {2, 6}}},
        {"fixed", head(0x04, FromHex("02")), 305, {{100, 5}, {100, 105}, {100, 205}}},
        {"EBML", head(0x06, FromHex("02 83 C0")), 20, {{3, 7}, {4, 10}, {6, 14}}},
        {"EBML, one frame", head(0x06, FromHex("00")), 20, {{15, 5}}},
        {"Xiph sizes beyond the block", head(0x02, FromHex("01 FFFF10")), 300, {}},
        {"EBML sizes beyond the block", head(0x06, FromHex("02 90 7FFE")), 300, {}},
        {"Xiph sizes beyond the block after one that fits", head(0x02, FromHex("02 10 FFFF10")), 300, {}},
        {"EBML size below 0", head(0x06, FromHex("02 83 80")), 100, {}},
        {"fixed frames of no bytes", head(0x84, FromHex("FE")), 5, {}},
        {"fixed frames that do not divide the bytes", head(0x04, FromHex("02")), 304, {}},
        {"Xiph frames fewer bytes than frames", head(0x02, FromHex("02 00 00")), 9, {}},
        {"EBML frames fewer bytes than frames", head(0x06, FromHex("02 80 BF")), 9, {}},
        {"lace sizes cut off", head(0x02, FromHex("02 FF")), 7, {}},
        {"no track number", FromHex("00 0000 00"), 10, {}},
        {"no flags", FromHex("81 0000"), 3, {}},
        {"a two-byte track number", FromHex("4101 0000 00"), 10, {{5, 5}}},
    };
    for (const auto& c : cases) {
        CMKVCluster cluster;
        // 1000 is the position of the block in the file. It is part of the offsets that come back,
        // and the loop below takes it off again.
        const bool listed = cluster.ParseSimpleBlock(c.head, c.size, 1000);
        Frames frames;
        for (const Rawdata& raw : cluster.GetFrames()) {
            frames.emplace_back(raw.nFrameLen, raw.nFrameOffset - 1000);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(listed, !c.frames.empty()) << c.what;
    }
}

// Parses one TrackEntry per case, without a file. The type follows from the Video or Audio child
// unless a TrackType is stated behind it: the last case has an Audio child and TrackType 1, and
// must come out as 1.
TEST(MkvTracks, ReadsCodecsAndAudioSettings)
{
    const auto audio = [](const Bytes& children) { return MkvElement(kMkvAudio, children); };
    // A WAVEFORMATEX of one channel at 8000 Hz.
    const auto waveFormat = [](const char* tag) {
        // The tag comes first, low byte first, and decides the codec of an A_MS/ACM track: 0600 is
        // 6, A-law.
        return Join({FromHex(tag), FromHex("0100 401F0000 401F0000 0100 0800 0000")});
    };
    const struct {
        std::string codecId;
        // A rate is a float of four or eight bytes. 40D588A0 00000000 is 22050.5, which the cast
        // below cuts to 22050, and it wins over the 8000 in the wave format. 483B8000 is 192000
        // and 7FC00000 is not a number; both must come out as 8000.
        Bytes settings;
        Numbers expected;  // type, encode type, rate, channels, bits
        Bytes codecPrivate = {};
    } cases[] = {
        {"V_MPEG4/ISO/AVC", {}, {0, TZ_VIDEO_H264, 0, 0, 0}},
        {"V_MPEG4/ISO/ASP", MkvElement(kMkvVideo, {}), {1, TZ_VIDEO_MPEG4, 0, 0, 0}},
        {std::string("V_MPEG4/ISO/AVC\0\0", 17), {}, {0, TZ_VIDEO_H264, 0, 0, 0}},
        {"V_MPEG4/ISO", {}, {0, TZ_ENCODE_NONE, 0, 0, 0}},
        {"", {}, {0, TZ_ENCODE_NONE, 0, 0, 0}},
        {"V_VP9", {}, {0, TZ_ENCODE_NONE, 0, 0, 0}},
        {"A_AAC/MPEG4/LC", audio({}), {2, TZ_AUDIO_AAC, 8000, 1, 16}},
        {"A_MPEG/L3",
         audio(MkvElement(kMkvSamplingFrequency, FromHex("472C4400"))),
         {2, TZ_AUDIO_MP3, 44100, 1, 16}},
        {"A_MS/ACM",
         audio(MkvElement(kMkvSamplingFrequency, FromHex("40D588A0 00000000"))),
         {2, TZ_AUDIO_G711A, 22050, 1, 16},
         waveFormat("0600")},
        {"A_MS/ACM", audio({}), {2, TZ_AUDIO_G711U_WAVE, 8000, 1, 16}, waveFormat("0700")},
        {"A_MS/ACM", audio({}), {2, TZ_AUDIO_ADPCM, 8000, 1, 16}, waveFormat("0200")},
        {"A_MS/ACM", audio({}), {2, TZ_ENCODE_NONE, 8000, 1, 16}, waveFormat("3412")},
        {"A_MS/ACM", audio({}), {2, TZ_ENCODE_NONE, 8000, 1, 16}, FromHex("07")},  // no whole tag
        {"A_PCM/INT/LIT",
         audio(Join({MkvElement(kMkvSamplingFrequency, FromHex("483B8000")), MkvUnsigned(kMkvChannels, 2),
                     MkvUnsigned(kMkvBitDepth, 24)})),
         {2, TZ_AUDIO_PCM8, 8000, 2, 24}},
        {"A_AAC",
         audio(MkvElement(kMkvSamplingFrequency, FromHex("7FC00000"))),
         {2, TZ_AUDIO_AAC, 8000, 1, 16}},  // not a number
        {"A_AAC", Join({audio({}), MkvUnsigned(kMkvTrackType, 1)}), {1, TZ_AUDIO_AAC, 8000, 1, 16}},
    };
    for (const auto& c : cases) {
        const Bytes tracks = MkvTracks({{7, c.codecId, c.codecPrivate, c.settings}});
        CMKVTrackObject table;
        // Four bytes of ID and one of size; this holds as long as the entry is short enough for a
        // one-byte size.
        table.ParseTracks(Bytes(tracks.begin() + 5, tracks.end()));  // the data behind ID and size
        const Track_INFO& track = table.GetTrackInfo(7);
        EXPECT_EQ(
            Numbers({track.nTrackType, track.nEncodeType, static_cast<int32_t>(track.dSampleRate),
                     static_cast<int32_t>(track.nChannels), static_cast<int32_t>(track.nBitsPerSample)}),
            c.expected)
            << c.codecId;
        // A number that belongs to no track is answered with the type TZ_FRAME_NONE, not with an
        // error.
        EXPECT_EQ(table.GetTrackInfo(8).nTrackType, TZ_FRAME_NONE);
    }
}

// Names a file and the formats for decoding its frames once they are joined without the container,
// which no longer says what they are.
struct RealFile {
    const char* name;
    const char* demuxer;
    const char* audioFormat;  // for the audio frames one after another; null for a file without sound
};

constexpr RealFile kRealFiles[] = {
    {"h264.mkv", "h264", "aac"},
    {"mpeg4.mkv", "m4v", "alaw -ar 8000"},
    {"merged.mkv", "h264", "aac"},
    {"x264.mkv", "h264", nullptr},
    {"live.mkv", "h264", "mulaw -ar 8000"},
    {"streamable.mkv", "h264", nullptr},
};

// Translates the codec names in the .streams listings. The lookup with at() throws for a name that
// is not here, so a file with another codec needs its entry first.
const std::map<std::string, int32_t> kCodecs = {
    {"h264", TZ_VIDEO_H264},
    {"mpeg4", TZ_VIDEO_MPEG4},
    {"aac", TZ_AUDIO_AAC},
    {"mp3", TZ_AUDIO_MP3},
    {"pcm_alaw", TZ_AUDIO_G711A},
    {"pcm_s16le", TZ_AUDIO_PCM8},
    {"pcm_mulaw", TZ_AUDIO_G711U_WAVE},
};

TEST(MkvFile, IndexesWhatFfprobeSeesInRealFiles)
{
    for (const RealFile& real : kRealFiles) {
        const std::string name = std::string("mkv/") + real.name;
        SCOPED_TRACE(name);
        const Indexed file(ReadData(name));
        EXPECT_EQ(file.host.result, TZ_SUCCESS);
        EXPECT_EQ(file.host.progress.back(), 100);
        // Parameter sets and audio headers are not stored in the blocks, so a reread has to add
        // them just as indexing did.
        EXPECT_EQ(file.host.RereadAll(), file.host.frames);

        std::ifstream listing(DataPath(name + ".streams"));
        std::string codec;
        // The listing holds pairs of a codec and its count; the loop ends when no further pair can
        // be read.
        for (size_t count = 0; listing >> codec >> count;) {
            const int32_t encodeType = kCodecs.at(codec);
            EXPECT_EQ(std::ranges::count(Column(file.host.frames, &TZ_FRAME_INFO::encodeType), encodeType),
                      count)
                << codec;
        }
        const Clip pictures = LoadClip(name);
        const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
        // Stops on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(video.size(), pictures.size());
        for (size_t i = 0; i < video.size(); ++i) {
            const TZ_FRAME_INFO& info = video[i].info;
            // A picture type above TZ_SUBTYPE_P in the clip is expected as P; the index is not
            // asked for a finer difference.
            EXPECT_EQ(std::tuple(info.frameSubType, info.width, info.height, info.frameRate),
                      std::tuple(std::min<int32_t>(pictures[i].subType, TZ_SUBTYPE_P), pictures[i].width,
                                 pictures[i].height, kDefaultFrameRate))
                << i;
        }
    }
}

TEST(MkvFile, FramesDecodeAsTheFileDoes)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    for (const RealFile& real : kRealFiles) {
        SCOPED_TRACE(real.name);
        const Bytes bytes = ReadData(std::string("mkv/") + real.name);
        // The host and its temporary file are gone at the end of this statement, so the frames are
        // kept as a value of their own.
        const Frames frames = Indexed(bytes).host.RereadAll();
        // The joined bodies must decode to the same pictures as the container, which tests
        // parameter sets, start codes and order in one go.
        EXPECT_EQ(DecodePictures(JoinBodies(GoodFrames(frames, TZ_FRAME_VIDEO)), real.demuxer),
                  DecodePictures(bytes));
        if (real.audioFormat != nullptr) {
            // The comparison inside EXPECT_TRUE keeps a failure from printing long runs of
            // samples.
            EXPECT_TRUE(DecodeSamples(JoinBodies(GoodFrames(frames, TZ_FRAME_AUDIO)), real.audioFormat) ==
                        DecodeSamples(bytes));
        }
    }
}

// FFmpeg's Clusters grow as large as they are allowed to.
TEST(MkvFile, IndexesAClusterLargerThanTheReadAhead)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    const TempFile file;
    // Random brightness compresses badly and makes large frames. 1.2 seconds at 25 a second give
    // the 30 pictures counted below, and the raised limits on size and time allow large Clusters.
    const std::string command =
        "ffmpeg -nostdin -v fatal -y -f lavfi -i 'nullsrc=s=320x240:d=1.2:r=25,geq=random(1)*255:128:128' "
        "-c:v mpeg4 -q:v 1 -g 5 -bf 1 -cluster_size_limit 8000000 -cluster_time_limit 100000 -f matroska '" +
        file.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes bytes = ReadFile(file.Path());
    // Makes sure that the noise did produce enough data; with a small file the test would pass
    // without reaching its case.
    ASSERT_GT(bytes.size(), 2 * 1024 * 1024 + 100000);

    const FileHost host(file.Path());
    EXPECT_EQ(host.result, TZ_SUCCESS);
    const Frames video = GoodFrames(host.RereadAll(), TZ_FRAME_VIDEO);
    EXPECT_EQ(video.size(), 30u);
    EXPECT_EQ(DecodePictures(JoinBodies(video), "m4v"), DecodePictures(bytes));
}

TEST(MkvFile, EveryH264BlockIsIndexedAndKeyFramesGetTheHeader)
{
    // The two sets of kAvcRecord with start codes in place of their lengths.
    const Bytes header = FromHex("00000001 6742 00000001 68CE");
    // A four-byte length turns into a start code of the same size: 00000002 6588 becomes 00000001
    // 6588. The header goes in front of a key frame unless the block carries the same sets itself;
    // a different set does not replace it. A length that runs past the block leaves the bytes as
    // they are, and the picture counts as P.
    const struct {
        const char* what;
        Bytes stored;
        int32_t subType;
        Bytes body;
    } cases[] = {
        {"SEI before an IDR slice", FromHex("00000002 0605 00000002 6588"), TZ_SUBTYPE_I,
         Join({header, FromHex("00000001 0605 00000001 6588")})},
        {"an IDR slice", FromHex("00000002 6588"), TZ_SUBTYPE_I, Join({header, FromHex("00000001 6588")})},
        {"its own parameter sets", FromHex("00000002 6742 00000002 68CE 00000002 6588"), TZ_SUBTYPE_I,
         FromHex("00000001 6742 00000001 68CE 00000001 6588")},
        {"other parameter sets", FromHex("00000002 6743 00000002 6588"), TZ_SUBTYPE_I,
         Join({header, FromHex("00000001 6743 00000001 6588")})},
        {"a slice", FromHex("00000002 4188"), TZ_SUBTYPE_P, FromHex("00000001 4188")},
        {"SEI before a slice", FromHex("00000002 0605 00000002 4188"), TZ_SUBTYPE_P,
         FromHex("00000001 0605 00000001 4188")},
        {"a length beyond the end", FromHex("00000009 6588"), TZ_SUBTYPE_P, FromHex("00000009 6588")},
        {"nothing", {}, TZ_SUBTYPE_P, {}},
    };
    for (const auto& c : cases) {
        const Indexed file(MkvFile({H264Track(), Cluster({MkvBlockData(1, {c.stored})})}));
        // One block must give one record even when it is empty or its lengths are broken.
        ASSERT_EQ(file.host.frames.size(), 1u) << c.what;
        const Frame& frame = file.host.frames[0];
        EXPECT_EQ(std::tie(frame.info.frameSubType, frame.data), std::tie(c.subType, c.body)) << c.what;
        EXPECT_EQ(file.host.Reread(0).value(), frame) << c.what;
    }
}

// The ContentEncodings of a track, with one encoding of these children.
Bytes ContentEncodings(const Bytes& encoding)
{
    return MkvElement(kMkvContentEncodings, MkvElement(kMkvContentEncoding, encoding));
}

// Compression by `algorithm`: 0 zlib, 1 bzlib, 2 lzo, 3 header removal of the settings.
Bytes Compression(uint64_t algorithm, const Bytes& settings = {}, uint64_t scope = 1)
{
    // The scope is a sum of bits: 1 for the frames, 2 for the CodecPrivate, 4 for the next
    // encoding. So 3 means the frames and the CodecPrivate.
    return ContentEncodings(
        Join({MkvUnsigned(kMkvContentEncodingScope, scope),
              MkvElement(kMkvContentCompression, Join({MkvUnsigned(kMkvContentCompAlgo, algorithm),
                                                       MkvElement(kMkvContentCompSettings, settings)}))}));
}

// Header removal keeps the common first bytes once, in the track, and cuts them from the blocks.
// 000001 and B6 1060 give 000001B6 1060, and only then can the type be read: the top two bits of
// the byte behind B6 are 00 in 10, a key frame, and 01 in 50, a P picture.
TEST(MkvFile, PutsBackWhatHeaderRemovalTookBeforeItReadsThePicture)
{
    // The MPEG-4 settings, expected in front of key frames only. With scope 3 they are stored
    // without their first three bytes too, and have to be completed before use.
    const Bytes vol = FromHex("000001B0 01 000001B5 09");
    const Bytes video = MkvElement(kMkvVideo, {});
    const Bytes h264Header = FromHex("00000001 6742 00000001 68CE");
    const struct {
        const char* what;
        MkvTrack track;
        // An empty block still stands for a frame: in the AAC case it gets back the one byte 21
        // and an ADTS header for a length of 1.
        std::vector<Bytes> stored;
        std::vector<Bytes> bodies;
        Numbers subTypes;
    } cases[] = {
        {"MPEG-4",
         {1, "V_MPEG4/ISO/ASP", vol, Join({video, Compression(3, FromHex("000001"))})},
         {FromHex("B6 1060"), FromHex("B6 5060")},
         {Join({vol, FromHex("000001B6 1060")}), FromHex("000001B6 5060")},
         {TZ_SUBTYPE_I, TZ_SUBTYPE_P}},
        {"MPEG-4 and its CodecPrivate",
         {1, "V_MPEG4/ISO/ASP", Bytes(vol.begin() + 3, vol.end()),
          Join({video, Compression(3, FromHex("000001"), 3)})},
         {FromHex("B6 1060")},
         {Join({vol, FromHex("000001B6 1060")})},
         {TZ_SUBTYPE_I}},
        {"H.264",
         {1, "V_MPEG4/ISO/AVC", kAvcRecord, Join({video, Compression(3, FromHex("000000"))})},
         {FromHex("02 6588"), FromHex("02 4188")},
         {Join({h264Header, FromHex("00000001 6588")}), FromHex("00000001 4188")},
         {TZ_SUBTYPE_I, TZ_SUBTYPE_P}},
        {"AAC",
         {1, "A_AAC", FromHex("1210"), Join({MkvElement(kMkvAudio, {}), Compression(3, FromHex("21"))})},
         {FromHex("1A"), {}},
         {Join({AdtsHeader(2), FromHex("211A")}), Join({AdtsHeader(1), FromHex("21")})},
         {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> blocks;
        for (const Bytes& stored : c.stored) {
            blocks.push_back(MkvBlockData(1, {stored}));
        }
        const Indexed file(MkvFile({MkvTracks({c.track}), Cluster(blocks)}));
        EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSubType), c.subTypes) << c.what;
        std::vector<Bytes> bodies;
        for (const Frame& frame : file.host.frames) {
            bodies.push_back(frame.data);
        }
        EXPECT_EQ(bodies, c.bodies) << c.what;
        // A reread starts from the shortened bytes in the file, so it has to put the front back as
        // well.
        EXPECT_EQ(file.host.RereadAll(), file.host.frames) << c.what;
    }
}

// Frames compressed by zlib, bzlib or lzo, or encrypted, are indexed without bytes and marked, never whole;
// the tracks beside them are read as ever.
TEST(MkvFile, MarksTheFramesOfATrackThatItCannotUndo)
{
    // Encoding type 1 is encryption. Its element is empty, since the kind alone must be enough to
    // mark the frames.
    const Bytes encryption = ContentEncodings(
        Join({MkvUnsigned(kMkvContentEncodingType, 1), MkvElement(kMkvContentEncryption, {})}));
    const Bytes encodings[] = {
        Compression(0, {}),
        Compression(1, {}),
        Compression(2, {}),
        ContentEncodings(MkvUnsigned(kMkvContentEncodingScope, 1)),  // zlib by default
        Compression(3, FromHex("00"), 4),                            // of the next encoding
        encryption,
    };
    const Bytes audio = MkvElement(kMkvAudio, {});
    // The same bytes come out whole in the rounds where their track has no encoding, so a mark can
    // come only from the encoding.
    const Bytes picture = MkvBlockData(1, {FromHex("00000002 6588")});
    const Bytes sound = MkvBlockData(2, {FromHex("211A")});
    for (const Bytes& encoding : encodings) {
        // The encoding moves from one track to the other, to show that it does not spread to the
        // plain one.
        for (const bool videoEncoded : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(encoding) << (videoEncoded ? " video" : " audio"));
            const Bytes tracks =
                MkvTracks({{1, "V_MPEG4/ISO/AVC", kAvcRecord,
                            Join({MkvElement(kMkvVideo, {}), videoEncoded ? encoding : Bytes()})},
                           {2, "A_AAC", FromHex("1210"), Join({audio, videoEncoded ? Bytes() : encoding})}});
            const Indexed file(MkvFile({tracks, Cluster({picture, sound})}));
            ASSERT_EQ(file.host.frames.size(), 2u);
            const Frame& marked = file.host.frames[videoEncoded ? 0 : 1];
            const Frame& whole = file.host.frames[videoEncoded ? 1 : 0];
            // A picture's type cannot be told without its bytes, so it becomes TZ_SUBTYPE_NONE,
            // while a marked audio frame has 0 there.
            EXPECT_EQ(std::tuple(marked.info.valid, marked.info.frameBodyLen, marked.info.frameSubType),
                      std::tuple(TZ_STATUS_BODY_CHECK, 0, videoEncoded ? TZ_SUBTYPE_NONE : 0));
            EXPECT_EQ(whole.info.valid, TZ_STATUS_OK);
            EXPECT_FALSE(whole.data.empty());
            // Rereading a marked frame must repeat the empty record and not hand out the encoded
            // bytes.
            EXPECT_EQ(file.host.RereadAll(), file.host.frames);
        }
    }
}

// Pictures of a codec whose frames are not read, HEVC and MPEG-2 among them, keep their records for their
// numbers; a filter or a seek for key frames passes them over.
TEST(MkvFile, APictureThatIsNotReadHasNoType)
{
    const Bytes video = MkvElement(kMkvVideo, {});
    const Bytes tracks = MkvTracks({{1, "V_MPEG4/ISO/AVC", kAvcRecord, video},
                                    {2, "V_MPEGH/ISO/HEVC", {}, video},
                                    {3, "V_MPEG2", {}, video}});
    const Indexed file(MkvFile(
        {tracks, Cluster({MkvBlockData(1, {FromHex("00000002 6588")}), MkvBlockData(2, {FromHex("2601 AF")}),
                          MkvBlockData(3, {FromHex("000001B3")}), MkvBlockData(1, {FromHex("00000002 4188")}),
                          MkvBlockData(2, {FromHex("0201 D0")})})}));
    // Round brackets give five copies of TZ_FRAME_VIDEO, where braces would make a list of two
    // numbers.
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameType), Numbers(5, TZ_FRAME_VIDEO));
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSubType),
              Numbers({TZ_SUBTYPE_I, TZ_SUBTYPE_NONE, TZ_SUBTYPE_NONE, TZ_SUBTYPE_P, TZ_SUBTYPE_NONE}));
    // Pictures that are not read still take a number, and the count runs on across the tracks in
    // the order of the blocks.
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSeq), Numbers({1, 2, 3, 4, 5}));
    int32_t keyFrames = -1;
    // Only the first of the five pictures is a key frame; TZ_SUBTYPE_NONE must not be counted as
    // one.
    EXPECT_EQ(TZ_GetIndexCount(file.host.Handle(), TZ_FILTER_VIDEO_I, &keyFrames), TZ_SUCCESS);
    EXPECT_EQ(keyFrames, 1);
    EXPECT_EQ(file.host.RereadAll(), file.host.frames);
}

TEST(MkvFile, IndexesFramesThatMkvmergeCompressedWithoutTheirBytes)
{
    const Bytes bytes = ReadData("mkv/zlib.mkv");
    const Indexed file(bytes);
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
    std::ifstream listing(DataPath("mkv/zlib.mkv.streams"));
    std::map<std::string, size_t> counts;
    std::string codec;
    for (size_t count = 0; listing >> codec >> count;) {
        counts[codec] = count;
    }
    const Frames audio = GoodFrames(file.host.frames, TZ_FRAME_AUDIO);
    EXPECT_EQ(audio.size(), counts.at("aac"));
    Frames video;
    // Chosen by type alone, whatever their status, because the pictures of this file are expected
    // to be marked.
    std::ranges::copy_if(file.host.frames, std::back_inserter(video),
                         [](const Frame& frame) { return frame.info.frameType == TZ_FRAME_VIDEO; });
    EXPECT_EQ(video.size(), counts.at("h264"));
    for (const Frame& frame : video) {
        EXPECT_EQ(std::tuple(frame.info.valid, frame.info.frameSubType, frame.data.size()),
                  std::tuple(TZ_STATUS_BODY_CHECK, TZ_SUBTYPE_NONE, size_t{0}));
    }
    // Only this part needs a decoder; the counts and marks above are checked without one.
    if (CanDecode()) {
        EXPECT_TRUE(DecodeSamples(JoinBodies(audio), "aac") == DecodeSamples(bytes));
    }
}

TEST(MkvFile, ARereadByOffsetMakesTheLacedFrameThatTheIndexKeeps)
{
    // A laced frame of no bytes begins where the next one does. The index keeps the first record with bytes
    // for an offset: the H.264 picture behind an empty one, but an empty AAC frame itself, since it gets its
    // ADTS header.
    const Bytes aacTrack = MkvTracks({{1, "A_AAC", FromHex("1210"), MkvElement(kMkvAudio, {})}});
    const struct {
        Bytes track;
        Bytes second;
        size_t kept;
    } cases[] = {{H264Track(), FromHex("00000002 4188"), 1}, {aacTrack, FromHex("21 1A"), 0}};
    for (const auto& c : cases) {
        // Fixed lacing is left out, since it cannot hold frames of different lengths.
        for (const MkvLacing lacing : {kMkvXiph, kMkvEbml}) {
            const Indexed file(MkvFile({c.track, Cluster({MkvBlockData(1, {{}, c.second}, lacing)})}));
            ASSERT_EQ(file.host.frames.size(), 2u) << lacing;
            // The empty frame does not move the offset. If the two differed, the reread below
            // would not have to choose between records.
            EXPECT_EQ(file.host.positions[0].frameOffset, file.host.positions[1].frameOffset) << lacing;
            EXPECT_FALSE(file.host.frames[c.kept].data.empty()) << lacing;
            EXPECT_EQ(file.host.Reread(c.kept).value(), file.host.frames[c.kept]) << lacing;
        }
    }
}

TEST(MkvFile, IndexesEveryClusterAroundTracksThatComeLate)
{
    const Bytes cluster =
        Cluster({MkvBlockData(1, {FromHex("00000002 6588")}), MkvBlockData(1, {FromHex("00000002 4188")})});
    // The seek head names the Tracks at the end, counted from the start of the Segment's data.
    const auto seekHead = [](size_t tracks) {
        return MkvElement(kMkvSeekHead,
                          MkvElement(kMkvSeek, Join({MkvElement(kMkvSeekId, FromHex("1654AE6B")),
                                                     MkvUnsigned(kMkvSeekPosition, tracks)})));
    };
    // The Tracks lie behind the seek head and two Clusters. The seek head is measured with a
    // position of 0, so the sum is right as long as the real position takes up the same space.
    const size_t tracks = seekHead(0).size() + 2 * cluster.size();
    // Both Clusters stand in front of the Tracks they depend on. Their blocks must still get the
    // right types and come out once each, in file order.
    const Indexed file(MkvFile({seekHead(tracks), cluster, cluster, H264Track()}));
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSubType), Numbers({0, 1, 0, 1}));
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSeq), Numbers({1, 2, 3, 4}));
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
}

// The element at `at` with its size left unknown, in a size field of `length` bytes.
Bytes WithUnknownSize(const Bytes& bytes, size_t length, size_t at = 0)
{
    // The first byte of the ID gives its length, and so does the first byte of the size behind it;
    // the data begins after both.
    const size_t idSize = Ebml::VintLength(bytes[at]);
    const size_t data = at + idSize + Ebml::VintLength(bytes[at + idSize]);
    Bytes size(length, 0xFF);
    // A size whose value bits are all ones means unknown. The marker bit moves right as the field
    // grows: FF for one byte, 7F FF for two, 01 and seven times FF for eight.
    size[0] = static_cast<uint8_t>(0xFF >> (length - 1));
    return Join({Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(at + idSize)), size,
                 Bytes(bytes.begin() + static_cast<ptrdiff_t>(data), bytes.end())});
}

// A muxer that cannot seek back leaves sizes unknown, in a size field of any length. Such an element ends
// where one that cannot be its child begins, and a Segment with the file; a file cut inside a Cluster is not
// whole.
TEST(MkvFile, IndexesElementsOfUnknownSize)
{
    const Bytes key = MkvBlockData(1, {FromHex("00000002 6588")});
    const Bytes picture = MkvBlockData(1, {FromHex("00000002 4188")});
    const Bytes tracks = H264Track();
    // Cuts the four-byte ID and one-byte size of the Tracks, which leaves a whole TrackEntry to be
    // wrapped anew.
    const Bytes entry(tracks.begin() + 5, tracks.end());
    const Bytes cues = MkvElement(kMkvCues, MkvElement(kMkvCuePoint, {}));
    // Position 0 is the seek head itself in the case below, so the entry does not lead to the
    // Tracks; they are found behind it.
    const Bytes seekHead =
        MkvElement(kMkvSeekHead, MkvElement(kMkvSeek, Join({MkvElement(kMkvSeekId, FromHex("1654AE6B")),
                                                            MkvUnsigned(kMkvSeekPosition, 0)})));
    // Here the key frame sits in a Block inside a BlockGroup, and the duration behind it is one
    // more child to step over.
    const Bytes group =
        MkvElement(kMkvBlockGroup, Join({MkvElement(kMkvBlock, key), MkvUnsigned(kMkvBlockDuration, 40)}));
    const size_t segment = MkvFile({}).size() - MkvElement(kMkvSegment, {}).size();  // behind the EBML header
    // A reader that knew the unknown size in one length only would take the others for huge
    // numbers.
    for (size_t length = 1; length <= Ebml::kMaxVintSize; ++length) {
        const auto unknown = [length](const Bytes& element) { return WithUnknownSize(element, length); };
        // The cases share one expectation: two Clusters, each with a key frame and a P picture.
        // What ends the open element differs: Cues or another Cluster ends a Cluster, a Cluster
        // ends the Tracks, and a SimpleBlock ends a BlockGroup.
        const struct {
            const char* what;
            std::vector<Bytes> children;
        } cases[] = {
            {"Clusters", {tracks, unknown(Cluster({key, picture})), cues, unknown(Cluster({key, picture}))}},
            {"the Tracks and a TrackEntry",
             {unknown(MkvElement(kMkvTracks, unknown(entry))), Cluster({key, picture}),
              Cluster({key, picture})}},
            {"a seek head", {unknown(seekHead), tracks, Cluster({key, picture}), Cluster({key, picture})}},
            {"a BlockGroup",
             {tracks,
              unknown(MkvElement(kMkvCluster, Join({unknown(group), MkvElement(kMkvSimpleBlock, picture)}))),
              unknown(
                  MkvElement(kMkvCluster, Join({unknown(group), MkvElement(kMkvSimpleBlock, picture)})))}},
        };
        for (const auto& c : cases) {
            const Bytes file = MkvFile(c.children);
            // The same children in a Segment that is open too, so that it ends with the file and
            // not at a stated size.
            const Bytes live = WithUnknownSize(file, length, segment);
            for (const Bytes& bytes : {file, live}) {
                SCOPED_TRACE(testing::Message() << c.what << ", size fields of " << length << " bytes"
                                                << (&bytes == &live ? " in a Segment of unknown size" : ""));
                const Indexed whole(bytes);
                EXPECT_EQ(Column(whole.host.frames, &TZ_FRAME_INFO::frameSubType), Numbers({0, 1, 0, 1}));
                EXPECT_EQ(whole.host.result, TZ_SUCCESS);
                // One byte less cuts into the last picture. The three before it stay, and the
                // block's own size shows that the file is not whole even if the Segment states
                // none.
                const Indexed cut(Bytes(bytes.begin(), bytes.end() - 1));
                EXPECT_EQ(cut.host.frames.size(), 3u);
                EXPECT_EQ(cut.host.result, TZ_ERR_FILE_FORMAT);
            }
        }
    }
}

TEST(MkvFile, IndexesWhatIsThereAndSaysWhatIsNot)
{
    const Bytes good = WriteMkv(H264Clip()).bytes;
    const size_t all = Indexed(good).host.frames.size();
    const Bytes ebmlHeader(good.begin(), good.begin() + 16);
    // The Segment's ID takes bytes 16 to 19, so its size field begins at byte 20 and the data
    // behind that.
    const Bytes segmentData(good.begin() + 20 + static_cast<ptrdiff_t>(Ebml::VintLength(good[20])),
                            good.end());
    const Bytes unknownSize = Join({ebmlHeader, FromHex("18538067 01FFFFFFFFFFFFFF"), segmentData});
    // Frames found before an error stay in the index: three stray bytes behind the Segment spoil
    // the result but cost no frame, and losing the last 100 bytes costs one. Junk in front of the
    // header is no error at all.
    const struct {
        const char* what;
        Bytes bytes;
        size_t frames;
        int32_t result;
    } cases[] = {
        {"no EBML header", Filler(5000), 0, TZ_ERR_FILE_SIZE_ZERO},
        {"junk before the header", Join({Filler(70000), good}), all, TZ_SUCCESS},
        {"junk after the Segment", Join({good, Filler(3)}), all, TZ_ERR_FILE_FORMAT},
        {"an EBML header alone", ebmlHeader, 0, TZ_SUCCESS},
        {"a Void before the Segment",
         Join({ebmlHeader, MkvElement(kMkvVoid, Bytes(4)), Bytes(good.begin() + 16, good.end())}), all,
         TZ_SUCCESS},
        {"a Segment still being written", Bytes(unknownSize.begin(), unknownSize.end() - 100), all - 1,
         TZ_ERR_FILE_FORMAT},
        {"a Segment cut off", Bytes(good.begin(), good.end() - 100), all - 1, TZ_ERR_FILE_FORMAT},
        {"a block of an unknown track", MkvFile({H264Track(), Cluster({MkvBlockData(9, {Bytes(5)})})}), 1,
         TZ_SUCCESS},
    };
    // The slices above count on an EBML header of 16 bytes; if the writer made another, the test
    // would stop here and not run cases on wrong pieces.
    ASSERT_EQ(Bytes(good.begin() + 16, good.begin() + 20), FromHex("18538067"));
    for (const auto& c : cases) {
        const Indexed file(c.bytes);
        EXPECT_EQ(file.host.frames.size(), c.frames) << c.what;
        EXPECT_EQ(file.host.result, c.result) << c.what;
    }
}

// What the analyzer hands its sink, bad frames included, which the file parser does not index.
struct RecordingSink : IIndexCallBack {
    int32_t OnIndex(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) override
    {
        // Both lists grow together, so one index names the same frame in each.
        offsets.push_back(position.frameOffset);
        statuses.push_back(frame.valid);
        return 0;
    }
    void OnFileInfo(const MEDIA_FILE_INFO&) override {}

    std::vector<int64_t> offsets;
    Numbers statuses;
};

// Runs CMKVFile without a FileHost. The analyzer is declared after the temporary file and is
// therefore destroyed before it.
RecordingSink IndexWithSink(const Bytes& bytes)
{
    const TempFile file(bytes);
    RecordingSink sink;
    CMKVFile analyzer;
    analyzer.ParseFile(CreateFileManipulate(file.Path().c_str(), FileMode::kRead), sink);
    return sink;
}

TEST(MkvFile, ADamagedBlockIsOneBadFrame)
{
    // A finished element, so that it can stand beside damaged ones; Cluster() would wrap each of
    // them in a SimpleBlock again.
    const Bytes picture = MkvElement(kMkvSimpleBlock, MkvBlockData(1, {FromHex("00000002 4188")}));
    // The damage is in the lacing alone and the element sizes are right. Three fixed frames cannot
    // share 10 bytes evenly, and FFFF10 asks for 255 + 255 + 16 = 526 of 100 bytes.
    const Bytes damaged[] = {
        FromHex("A3 85 81 0000 84 FE"),  // 255 frames of fixed lacing in no bytes
        MkvElement(kMkvSimpleBlock, Join({FromHex("81 0000 04 02"), Filler(10)})),
        MkvElement(kMkvSimpleBlock, Join({FromHex("81 0000 02 01 FFFF10"), Filler(100)})),
    };
    const Bytes blocks = Join({picture, damaged[0], damaged[1], damaged[2], picture});
    const Bytes cluster = MkvElement(kMkvCluster, blocks);
    const Bytes bytes = MkvFile({H264Track(), cluster});
    const RecordingSink sink = IndexWithSink(bytes);
    // A damaged block gives one bad record however many frames its lace claims, and the walk goes
    // on to the picture behind it.
    EXPECT_EQ(sink.statuses, Numbers({0, 2, 2, 2, 0}));
    // The blocks are the last thing in the file, so their start is counted back from its end.
    const size_t blocksAt = bytes.size() - blocks.size();
    // The 2 steps over the one-byte ID and the one-byte size of the damaged element.
    EXPECT_EQ(sink.offsets.at(1), static_cast<int64_t>(blocksAt + picture.size() + 2))
        << "the data of the first damaged block";

    const Indexed file(bytes);
    // Bad frames take no sequence number, so the good pictures around them are 1 and 2.
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameSeq), Numbers({1, 2}));
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
}

TEST(MkvFile, IndexesAClusterOfAnySize)
{
    Bytes blocks;
    // Four small pictures with 1 MiB of other data behind each stretch one Cluster over more than
    // 4 MiB.
    for (int i = 0; i < 4; ++i) {
        const Bytes picture = MkvBlockData(1, {FromHex("00000002 4188")});
        blocks = Join({blocks, MkvElement(kMkvSimpleBlock, picture),
                       MkvElement(kMkvSimpleBlock, MkvBlockData(2, {Filler(1024 * 1024)}))});
    }
    // Without a CodecPrivate the H.264 blocks are still read with four-byte lengths. The second
    // track has neither Video nor Audio, so its frames have type 0 and no bytes.
    const Bytes tracks =
        MkvTracks({{1, "V_MPEG4/ISO/AVC", {}, MkvElement(kMkvVideo, {})}, {2, "V_VP9", {}, {}}});
    const Indexed file(
        MkvFile({tracks, MkvElement(kMkvCluster, blocks), Cluster({MkvBlockData(1, {Bytes(6)})})}));
    // Nine records: four pairs, then the picture of the second Cluster, which shows that the walk
    // lands right behind the large one.
    EXPECT_EQ(Column(file.host.frames, &TZ_FRAME_INFO::frameType), Numbers({1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(file.host.frames[6].data, FromHex("00000001 4188"));
    EXPECT_EQ(file.host.frames[7].data, Bytes());
    EXPECT_EQ(file.host.result, TZ_SUCCESS);
}

// The lace sizes of a block of many frames fill more of its head than the first short look at it takes in.
TEST(MkvFile, IndexesBlocksWhoseLaceSizesRunLong)
{
    std::vector<Bytes> stored;
    std::vector<Bytes> bodies;
    // A lace states 149 sizes for 150 frames. At two bytes each they take 298 bytes in front of
    // the first frame.
    for (uint32_t i = 0; i < 150; ++i) {
        // With their four-byte lengths the frames are 304 and 404 bytes long. Neighbours differ by
        // 100, more than the 63 that a signed number of one byte reaches.
        const uint32_t length = i % 2 == 0 ? 300 : 400;  // lace size differences of two bytes in EBML
        const Bytes unit = Join({FromHex("4188"), Filler(length - 2, i)});
        stored.push_back(
            Join({{0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, unit}));
        bodies.push_back(Join({FromHex("00000001"), unit}));
    }
    // Xiph needs two bytes for each size here as well: 404 is 255 + 149.
    for (const MkvLacing lacing : {kMkvXiph, kMkvEbml}) {
        const Indexed file(MkvFile({H264Track(), Cluster({MkvBlockData(1, stored, lacing)})}));
        ASSERT_EQ(file.host.frames.size(), bodies.size()) << int{lacing};
        for (size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(file.host.frames[i].data, bodies[i]) << int{lacing} << " " << i;
        }
        EXPECT_EQ(file.host.RereadAll(), file.host.frames) << int{lacing};
        EXPECT_EQ(file.host.result, TZ_SUCCESS) << int{lacing};
    }
}

TEST(MkvFile, ARereadOfBytesThatAreGoneFailsWithItsCode)
{
    const Indexed file(WriteMkv(H264Clip()).bytes);
    // Cut after indexing, so frame 0 is still listed while its bytes are gone.
    file.file.Resize(0);
    int32_t result = TZ_SUCCESS;
    EXPECT_FALSE(file.host.Reread(0, &result));
    EXPECT_EQ(result, TZ_ERR_FILE_READ);
}

// Stop comes from the file parser's close, on another thread; a sink is as good a place as any.
TEST(MkvFile, StopsInTheClusterWalk)
{
    // Owns the analyzer that calls it, so OnIndex can stop the run from within, without a second
    // thread.
    struct Sink : IIndexCallBack {
        int32_t OnIndex(const FRAME_POS_INFO&, const TZ_FRAME_INFO&) override
        {
            ++count;
            // The walk is still under way here, and the return value stays 0, so it is Stop alone
            // that ends it.
            analyzer.Stop();
            return 0;
        }
        void OnFileInfo(const MEDIA_FILE_INFO&) override {}

        CMKVFile analyzer;
        int count = 0;
    };
    const TempFile file(WriteMkv(H264Clip()).bytes);
    Sink sink;
    sink.analyzer.ParseFile(CreateFileManipulate(file.Path().c_str(), FileMode::kRead), sink);
    // One means that no frame was handed over after Stop; a walk that missed it would count the
    // other frames of the clip too.
    EXPECT_EQ(sink.count, 1);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
