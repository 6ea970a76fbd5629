/*
 * Checks the index that a pass over an MP4 or QuickTime file builds, from two sides: real files,
 * whose sizes and decoded output FFmpeg's tools vouch for, and small movies made in memory, whose
 * tables are known to the byte. For the latter, Track describes a track, Movie lays it out behind
 * filler media, and a test changes single tables or bytes before it hands the result to Indexed.
 * Constructing Indexed runs the whole pass, so its host already holds the frames, positions,
 * progress, summary and result. RereadAll then fetches the frames again through the index, and has
 * to agree with what the pass gave.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "base/datetime.h"
#include "hestra/log.h"
#include "streamanalzyer/adts.h"
#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/mp4.h"

namespace Korvane::Tessaro::Test {
namespace {

// The callback gives `answer` for every frame.
struct Indexed : IndexedBytes {
    // With the default of 0 the pass hands over the bytes of the frames. Tests pass -1 to have
    // frames measured but not loaded.
    explicit Indexed(const Bytes& bytes, int32_t answer = 0)
        : IndexedBytes(
              bytes, {.streamType = TZ_STREAM_MP4, .onFrame = [answer](FileHost&, size_t) { return answer; }})
    {
    }

    // Positions are narrowed to 32 bits so that they compare with plain Numbers. A test with
    // offsets beyond 2 GiB has to read host.positions itself.
    Numbers Offsets() const
    {
        Numbers offsets;
        for (const FRAME_POS_INFO& position : host.positions) {
            offsets.push_back(static_cast<int32_t>(position.frameOffset));
        }
        return offsets;
    }
};

// The media lie from offset 8 to 1000.
Bytes Movie(const std::vector<Mp4Track>& tracks)
{
    // The box header takes 8 bytes, and 8 + 992 = 1000, where the movie box starts. Chunk offsets
    // in the tests are offsets in the file, so the 100 of Track lies 92 bytes into the filler.
    return Join({Mp4Box("mdat", Filler(992)), Mp4MovieBox(tracks)});
}

// Samples of ten bytes and 40 ms, in one chunk at offset 100.
Mp4Track Track(uint32_t count, const std::string& handler = "vide")
{
    // A duration of 3600 is 40 ms at 90000 ticks a second. Just the first sample is a key frame,
    // and the single run puts all samples into chunk 1, so sample n, counted from 0, lies at 100 +
    // 10n. Tests that set another timescale have to set the times as well.
    return {.handler = handler,
            .entry = handler == "soun" ? Mp4AudioEntry("alaw") : Mp4VideoEntry("s263", 176, 144),
            .times = {{count, 3600}},
            .syncSamples = {{1}},
            .chunkRuns = {{{1, count}}},
            .fixedSize = 10,
            .chunkOffsets = {{100}}};
}

// Overwrites bytes near the first place where the type occurs, in a copy of its own. The distance
// counts from the first letter of the type: 0 replaces the type itself, -4 the size in front of
// it. The type has to occur, and the patch has to fit in behind that point, since the bytes never
// grow.
Bytes Replace(Bytes bytes, std::string_view type, ptrdiff_t distance, const Bytes& patch)
{
    std::ranges::copy(patch, std::search(bytes.begin(), bytes.end(), type.begin(), type.end()) + distance);
    return bytes;
}

struct RealFile {
    const char* name;
    int32_t encodeType;
    const char* demuxer;  // for the frames one after another
    int32_t frameRate = 25;
};

constexpr RealFile kRealFiles[] = {
    {"h264.mp4", TZ_VIDEO_H264, "h264"},        {"h264.mov", TZ_VIDEO_H264, "h264"},
    {"h265.mp4", TZ_VIDEO_H265, "hevc"},        {"h265.mov", TZ_VIDEO_H265, "hevc"},
    {"mpeg4.mp4", TZ_VIDEO_MPEG4, "m4v"},       {"mpeg4.mov", TZ_VIDEO_MPEG4, "m4v"},
    {"mjpeg.mp4", TZ_VIDEO_JPEG, "mjpeg"},      {"mjpeg.mov", TZ_VIDEO_JPEG, "mjpeg"},
    {"intra-h264.mp4", TZ_VIDEO_H264, "h264"},  {"intra-h265.mp4", TZ_VIDEO_H265, "hevc"},
    {"intra-mpeg4.mp4", TZ_VIDEO_MPEG4, "m4v"}, {"long.mp4", TZ_VIDEO_H264, "h264", 5},
    {"avc3.mp4", TZ_VIDEO_H264, "h264"},
};

TEST(Mp4File, IndexesWhatFfprobeSeesInRealFiles)
{
    for (const RealFile& real : kRealFiles) {
        const std::string name = std::string("mp4/") + real.name;
        SCOPED_TRACE(name);
        const Indexed file(ReadData(name));
        EXPECT_EQ(file.host.result, TZ_SUCCESS);
        EXPECT_EQ(file.host.RereadAll(), file.host.frames);
        // This host gets a path and no stream type, so the format has to be recognised from the
        // file before the same frames can come out.
        EXPECT_EQ(FileHost(DataPath(name)).frames, file.host.frames) << "detected, however small";

        const Clip pictures = LoadClip(name);
        const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
        // An assertion rather than an expectation, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(video.size(), pictures.size());
        for (size_t i = 0; i < video.size(); ++i) {
            const TZ_FRAME_INFO& info = video[i].info;
            // The index tells key frames from others and no more, so any type above P in the
            // reference counts as P. JPEG pictures are stills instead, whatever the reference
            // calls them.
            const int32_t subType = real.encodeType == TZ_VIDEO_JPEG
                                        ? TZ_SUBTYPE_STILL
                                        : std::min<int32_t>(pictures[i].subType, TZ_SUBTYPE_P);
            EXPECT_EQ(
                std::tie(info.encodeType, info.frameSubType, info.width, info.height, info.frameRate),
                std::tie(real.encodeType, subType, pictures[i].width, pictures[i].height, real.frameRate));
            // Multiplying before dividing keeps whole milliseconds: picture 3 is due at 120 ms at
            // 25 frames a second, and at 600 ms at the 5 of long.mp4.
            EXPECT_EQ(info.timeStamp, static_cast<int32_t>(i) * 1000 / real.frameRate);
        }

        Numbers lengths = ReadNumbers(DataPath(name + ".sounds"));
        // The lists hold the sizes of the bare AAC samples. A frame carries an ADTS header of 7
        // bytes in front, so a sample of 200 bytes is expected as 207.
        std::ranges::for_each(lengths, [](int32_t& size) { size += 7; });
        EXPECT_EQ(Column(GoodFrames(file.host.frames, TZ_FRAME_AUDIO), &TZ_FRAME_INFO::frameBodyLen),
                  lengths);
    }
}

TEST(Mp4File, FramesDecodeAsTheFileDoes)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    // FFmpeg would otherwise drop or shift samples that an edit list trims, while the index gives
    // whatever the sample tables list.
    const std::string everySample = "mov -ignore_editlist 1";
    for (const RealFile& real : kRealFiles) {
        SCOPED_TRACE(real.name);
        const Bytes bytes = ReadData(std::string("mp4/") + real.name);
        const Frames frames = Indexed(bytes).host.RereadAll();
        // The frames carry start codes where the file has lengths, so the bytes of the two differ
        // and the decoded pictures are compared. The frames come from re-reads, which puts the
        // stored positions to the test as well.
        EXPECT_EQ(DecodePictures(JoinBodies(GoodFrames(frames, TZ_FRAME_VIDEO)), real.demuxer),
                  DecodePictures(bytes, everySample));
        if (const Frames audio = GoodFrames(frames, TZ_FRAME_AUDIO); !audio.empty()) {
            // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole runs of
            // samples.
            EXPECT_TRUE(DecodeSamples(JoinBodies(audio), "aac") == DecodeSamples(bytes, everySample));
        }
    }
    // FFmpeg writes no small file with 64-bit offsets, so it vouches for ours.
    const Sample wide = WriteMp4(H264Clip(), {.wide = true});
    EXPECT_EQ(DecodePictures(wide.bytes, "mov"), DecodePictures(JoinPictures(wide.video), "h264"));
}

struct RealSound {
    const char* name;
    int32_t encodeType;
    int32_t samplesPerSec;
    // Empty where the entry and the sound itself disagree, and the count is then left unchecked.
    std::optional<int32_t> channels;
    size_t prefixSize;  // an ADTS header
    const char* demuxer;
};

// Samples of a few bytes come a chunk, or 1024 samples of it, at a time.
constexpr RealSound kRealSounds[] = {
    {"mulaw.mov", TZ_ENCODE_NONE, 8000, 1, 0, "mulaw -ar 8000"},
    {"pcm.mov", TZ_ENCODE_NONE, 8000, 1, 0, "s16le -ar 8000"},  // with pictures between the chunks
    {"pcm96k.mov", TZ_ENCODE_NONE, 96000, 1, 0, "s16le -ar 96000"},
    {"alaw-gst.mov", TZ_AUDIO_G711A, 8000, 1, 0, "alaw -ar 8000"},
    // The entry states two channels for mono, as the format's template has it; each frame says one.
    {"mp3.mp4", TZ_AUDIO_MP3, 22050, std::nullopt, 0, "mp3"},
    {"mp3-gst.mp4", TZ_AUDIO_MP3, 22050, 1, 0, "mp3"},
    // MP3's object type, whose decoder the file's reader takes for layer II as well
    {"mp2.mp4", TZ_AUDIO_MP2, 22050, std::nullopt, 0, "mp3 -c:a mp3float"},
    {"aac96k.mp4", TZ_AUDIO_AAC, 96000, 1, kAdtsHeaderSize, "aac"},
    {"aac96k.mov", TZ_AUDIO_AAC, 96000, 1, kAdtsHeaderSize, "aac"},
};

TEST(Mp4File, IndexesSoundAsFfprobeCountsIt)
{
    for (const RealSound& real : kRealSounds) {
        const std::string name = std::string("mp4/") + real.name;
        SCOPED_TRACE(name);
        const Bytes bytes = ReadData(name);
        const Indexed file(bytes);
        EXPECT_EQ(file.host.result, TZ_SUCCESS);
        const Frames sounds = GoodFrames(file.host.frames, TZ_FRAME_AUDIO);
        Numbers lengths = ReadNumbers(DataPath(name + ".sounds"));
        // The lists count the sound as it is stored, so a header that the index puts in front is
        // added here. It is 0 for formats that go out as they are.
        std::ranges::for_each(lengths, [&](int32_t& size) { size += static_cast<int32_t>(real.prefixSize); });
        EXPECT_EQ(Column(sounds, &TZ_FRAME_INFO::frameBodyLen), lengths);
        for (const Frame& sound : sounds) {
            EXPECT_EQ(std::tie(sound.info.encodeType, sound.info.samplesPerSec),
                      std::tie(real.encodeType, real.samplesPerSec));
            // An empty expectation falls back to the frame's own value, which makes the comparison
            // hold.
            EXPECT_EQ(sound.info.channels, real.channels.value_or(sound.info.channels));
        }
        EXPECT_EQ(file.host.RereadAll(), file.host.frames);
        if (CanDecode()) {
            EXPECT_TRUE(DecodeSamples(JoinBodies(sounds), real.demuxer) ==
                        DecodeSamples(bytes, "mov -ignore_editlist 1"));
        }
    }
}

// QuickTime's sound entry of version 2, for uncompressed sound: fixed values where older entries state the
// format, then the rate as a double, the channels and the bits of a sample.
Bytes Version2SoundEntry(double rate, uint32_t channels, uint32_t bits)
{
    return Mp4Box("lpcm", ByteWriter()
                              .At(6)
                              .U16BE(1)
                              .U16BE(2)
                              .At(16)
                              .U16BE(3)
                              .U16BE(16)
                              .U16BE(0xFFFE)
                              .U16BE(0)
                              .U32BE(0x10000)
                              .U32BE(72)
                              .U64BE(std::bit_cast<uint64_t>(rate))
                              .U32BE(channels)
                              .U32BE(0x7F000000)
                              .U32BE(bits)
                              .U32BE(0xC)
                              .U32BE(channels * bits / 8)
                              .U32BE(1)
                              .Take());
}

TEST(Mp4File, TakesTheVersion2SoundValuesThatTheFormatAllows)
{
    // The second and the last case enclose the limits: 65535 channels and 64 bits are taken, 65536
    // and 65 are not. A rate of INT32_MAX + 1 would not fit the field of the frame, and a double
    // with every bit set is a NaN, which fails any comparison with a limit. Each bad value is
    // dropped by itself and the frame still comes out.
    const struct {
        const char* what;
        Bytes entry;
        int32_t samplesPerSec;
        int32_t channels;
        int32_t bitsPerSample;
    } cases[] = {
        {"a format of its own", Version2SoundEntry(96000, 6, 24), 96000, 6, 24},
        {"the widest", Version2SoundEntry(384000, 65535, 64), 384000, 65535, 64},
        // Compressed sound states no bits, and keeps the 16 above; values out of reach count as none.
        {"none stated", Version2SoundEntry(96000, 0, 0), 96000, 0, 16},
        {"every bit set", Version2SoundEntry(std::bit_cast<double>(~uint64_t{0}), ~0u, ~0u), 0, 0, 16},
        {"one beyond", Version2SoundEntry(double{INT32_MAX} + 1, 65536, 65), 0, 0, 16},
    };
    for (const auto& c : cases) {
        Mp4Track sound = Track(3, "soun");
        sound.entry = c.entry;
        const Indexed file(Movie({sound}));
        // Three samples of one fixed size in one chunk are grouped, hence a single frame of 30
        // bytes.
        ASSERT_EQ(file.host.frames.size(), 1u) << c.what;
        const TZ_FRAME_INFO& frame = file.host.frames[0].info;
        EXPECT_EQ(std::tuple(frame.samplesPerSec, frame.channels, frame.bitsPerSample),
                  std::tuple(c.samplesPerSec, c.channels, c.bitsPerSample))
            << c.what;
    }
}

TEST(Mp4File, GroupsSamplesOfAFewBytesWithinTheirChunks)
{
    Mp4Track sound = Track(3000, "soun");
    sound.timescale = 8000;
    sound.times = {{3000, 1}};
    sound.fixedSize = 2;
    sound.chunkRuns = {{{1, 100}, {3, 2700}}};  // 100, 100 and 2700 samples
    sound.chunkOffsets = {{100, 400, 2000}};
    const Indexed file(Join({Mp4Box("mdat", Filler(8000)), Mp4MovieBox({sound})}));

    // A group holds at most 1024 samples and ends with its chunk. The third chunk splits into
    // 1024, 1024 and 652 samples, or 2048, 2048 and 1304 bytes, so its frames start at 2000, 4048
    // and 6096.
    EXPECT_EQ(file.Offsets(), Numbers({100, 400, 2000, 4048, 6096}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameBodyLen), Numbers({200, 200, 2048, 2048, 1304}));
    // The sequence number is that of the first sample in the group, counted from 1, and not a
    // count of frames: the third chunk starts after 200 samples and its second group after 1224.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSeq), Numbers({1, 101, 201, 1225, 2249}));
    // 8 samples make a millisecond and fractions are cut: 100 samples give 12, 1224 give 153, 2248
    // give 281.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::timeStamp), Numbers({0, 12, 25, 153, 281}));
    // Progress goes by samples too: 100 of 3000 are 3 percent, and 1224 of 3000 are 40.
    EXPECT_EQ(file.host.progress, Numbers({0, 0, 3, 6, 40, 100}));
    // The frames of the tables: the last 100 samples lie in a fourth chunk, which has no offset.
    EXPECT_EQ(file.host.fileInfo.value().audioCount, 6u);
    EXPECT_EQ(file.host.RereadAll(), file.host.frames);
}

// So that a host may wait for the count.
TEST(Mp4File, TheSummaryCountsTheFramesThatThePassGives)
{
    // The empty name stands for the movie made in memory, and is tested for where the bytes are
    // chosen and where the exact counts are checked.
    std::vector<std::string> names = {""};  // the movie below
    for (const RealFile& real : kRealFiles) {
        names.push_back(real.name);
    }
    for (const RealSound& real : kRealSounds) {
        names.push_back(real.name);
    }
    // Sound of one small size, grouped within chunks of 1500 samples, of none (which the walk takes for one),
    // of 1 and of 100; the run of 7 has no chunk. Pictures of which one is empty.
    Mp4Track sound = Track(2600, "soun");
    sound.times = {{2600, 1}};
    sound.fixedSize = 2;
    // Runs are told apart by their first chunk, so {3, 7} ends where it begins and {3, 1} takes
    // its place. The chunks up to the third hold 1500 + 1 + 1 samples. The other 1098 fill ten
    // chunks of 100 and leave 98 for an eleventh, which is why eleven offsets are added below.
    sound.chunkRuns = {{{1, 1500}, {2, 0}, {3, 7}, {3, 1}, {4, 100}}};
    sound.chunkOffsets = {{1000, 4000, 4100}};
    for (uint64_t offset = 4200; offset < 6400; offset += 200) {
        sound.chunkOffsets->push_back(offset);
    }
    Mp4Track pictures = Track(3);
    pictures.fixedSize = 0;
    // The sizes one by one count once the fixed size is 0. The empty picture yields no frame, and
    // the summary has to leave it out too.
    pictures.sizes = {10, 0, 10};
    const Bytes movie = Join({Mp4Box("mdat", Filler(8000)), Mp4MovieBox({pictures, sound})});

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Indexed file(name.empty() ? movie : ReadData("mp4/" + name));
        const MEDIA_FILE_INFO info = file.host.fileInfo.value();
        // Counts the frames that really came out, to hold against the numbers that the summary
        // worked out from the tables.
        const auto count = [&](int32_t frameType) {
            return static_cast<uint32_t>(
                std::ranges::count(Column(file.host.frames, &TZ_FRAME_INFO::frameType), frameType));
        };
        EXPECT_EQ(std::tuple(info.frameCount, info.videoCount, info.audioCount),
                  std::tuple(file.host.frames.size(), count(TZ_FRAME_VIDEO), count(TZ_FRAME_AUDIO)));
        if (name.empty()) {
            // The sound gives 2 frames for 1500 samples (1024 and 476), 1 for each of the next two
            // chunks and 11 for the rest.
            EXPECT_EQ(std::tuple(info.videoCount, info.audioCount), std::tuple(2u, 2u + 1u + 1u + 11u));
            EXPECT_EQ(file.host.result, TZ_SUCCESS);
        }
    }
}

// The walk steps over an entry of the time table at once, however many samples it counts.
TEST(Mp4File, GroupedSamplesTakeTheTimesOfEveryEntryTheySpan)
{
    Mp4Track sound = Track(3000, "soun");
    sound.timescale = 8000;
    // Added to a time of 32 bits, UINT32_MAX works as -1, so the time rises to 150 and falls back
    // to 100 at sample 200. The third chunk starts there, with the same 12 ms as the second.
    sound.times = {{150, 1}, {50, UINT32_MAX}, {2800, 2}};  // the second steps back a sample each
    sound.fixedSize = 2;
    sound.chunkRuns = {{{1, 100}, {3, 2700}}};
    sound.chunkOffsets = {{100, 400, 2000}};
    const Indexed file(Join({Mp4Box("mdat", Filler(8000)), Mp4MovieBox({sound})}));

    // Decode times of 0, 100, 150 - 50, 100 + 2 x 1024 and 100 + 2 x 2048 samples.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::timeStamp), Numbers({0, 12, 12, 268, 524}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSeq), Numbers({1, 101, 201, 1225, 2249}));
}

TEST(Mp4File, SummarisesAndDatesTheMovieInEitherVersion)
{
    const Bytes bytes = ReadData("mp4/h264.mp4");
    const Indexed plain(bytes);
    const MEDIA_FILE_INFO info = plain.host.fileInfo.value();
    EXPECT_EQ(info.fileLength, bytes.size());
    EXPECT_EQ(info.createTime, kMp4CreationTime);
    EXPECT_EQ(std::tuple(info.frameCount, info.videoCount, info.audioCount), std::tuple(20u, 14u, 6u));
    // The largest frame is measured as it goes out, with what the index puts in front, and not as
    // it is stored.
    EXPECT_EQ(static_cast<int32_t>(info.maxFrameSize),
              std::ranges::max(plain.Field(&TZ_FRAME_INFO::frameDataLen)));

    const Indexed wide(ReadData("mp4/long.mp4"));
    EXPECT_EQ(wide.host.fileInfo.value().createTime, kMp4CreationTime);
    EXPECT_EQ(wide.host.fileInfo.value().fileDuration, 3u);
    // The last picture starts within the third second, and dates drop the fraction.
    EXPECT_EQ(DateOf(wide.host.frames.back().info), Mp4TimeToDateTime(kMp4CreationTime + 2));

    // The time stamp of the second sample no longer fits.
    constexpr uint32_t kThirtyDays = 30 * 86400;
    Mp4Track track = Track(2);
    track.timescale = 1;
    track.times = {{2, kThirtyDays}};
    // With a timescale of 1 the second sample comes 2,592,000 seconds in, or 2,592,000,000 ms,
    // which is above INT32_MAX. Its date still has to be right, so it cannot be derived from the
    // time stamp of the frame.
    EXPECT_EQ(DateOf(Indexed(Movie({track})).host.frames.at(1).info),
              Mp4TimeToDateTime(kMp4CreationTime + kThirtyDays));
}

// Three samples of 10 bytes, 80 ms apart, in one chunk. Their sizes are stated one by one, since samples of
// one fixed size are taken a chunk at a time.
Mp4Track ThreeSounds(uint64_t chunkOffset)
{
    Mp4Track audio = Track(3, "soun");
    audio.timescale = 8000;
    audio.times = {{3, 640}};
    audio.fixedSize = 0;
    audio.sizes = {10, 10, 10};
    audio.chunkOffsets = {{chunkOffset}};
    return audio;
}

TEST(Mp4File, MergesTheFirstTrackOfEachKindByTime)
{
    const Mp4Track audio = ThreeSounds(500);
    // The hint track and the later tracks of 9 samples have to leave no trace. The sound comes
    // before the pictures in the movie, so the order of the tracks cannot settle a tie in time.
    const Indexed file(Movie({Track(9, "hint"), audio, Track(3), Track(9), Track(9, "soun")}));

    // At equal times the picture goes first: 100 before 500 at 0 ms, and 120 before 510 at 80 ms.
    EXPECT_EQ(file.Offsets(), Numbers({100, 500, 110, 120, 510, 520}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::timeStamp), Numbers({0, 0, 40, 80, 80, 160}));
    // Each track numbers its own samples, so the numbers repeat across the two kinds.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSeq), Numbers({1, 1, 2, 3, 2, 3}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::deinterlace), Numbers({2, 0, 2, 2, 0, 0}));
    EXPECT_EQ(file.host.progress, Numbers({0, 0, 16, 33, 50, 66, 100}));
    const TZ_FRAME_INFO& sound = file.host.frames.back().info;
    EXPECT_EQ(Numbers({sound.encodeType, sound.samplesPerSec, sound.bitsPerSample, sound.channels,
                       sound.width, sound.frameDataLen}),
              Numbers({TZ_AUDIO_G711A, 8000, 16, 1, 0, 10}));
}

// Tables may point two tracks at the same bytes. An offset stands for one frame, the first that the pass
// found there, and every re-read gives back what the pass gave.
TEST(Mp4File, KeepsTheFirstFrameAtAnOffsetThatTwoTracksClaim)
{
    // The sounds claim 110, 120 and 130, the pictures 100, 110 and 120. At 110 the sound of 0 ms
    // beats the picture of 40 ms. At 120 both are due at 80 ms, and the picture wins the tie.
    const Indexed file(Movie({Track(3), ThreeSounds(110)}));  // at the second picture
    EXPECT_EQ(file.Offsets(), Numbers({100, 110, 120, 130}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameType),
              Numbers({TZ_FRAME_VIDEO, TZ_FRAME_AUDIO, TZ_FRAME_VIDEO, TZ_FRAME_AUDIO}));
    EXPECT_EQ(file.host.RereadAll(), file.host.frames);
    int32_t count = 0;
    // The index has to agree with the pass: 4 entries, although the tables list 6 samples.
    EXPECT_EQ(TZ_GetIndexCount(file.host.Handle(), TZ_FILTER_ALL, &count), TZ_SUCCESS);
    EXPECT_EQ(count, 4);
}

TEST(Mp4File, PlacesSamplesByTheirChunks)
{
    Mp4Track track = Track(7);
    track.fixedSize = 0;
    track.sizes = {1, 2, 3, 0, 5, 6, 7, 8};  // the last has no time
    // The run {2, 9} gives way to {2, 3}, which starts at the same chunk. Chunk 1 holds the sample
    // of 1 byte, chunk 2 those of 2, 3 and 0, chunk 3 those of 5, 6 and 7.
    track.chunkRuns = {{{1, 1}, {2, 9}, {2, 3}}};
    track.chunkOffsets = {{100, 300, 200, 400, 500, 600, 700}};
    const Indexed chunked(Movie({track}));
    // Within a chunk the offsets add up the sizes: 300 and 300 + 2, then 200, 200 + 5 and 205 + 6.
    // The empty sample at 305 yields no frame, and chunks need not lie in rising order.
    EXPECT_EQ(chunked.Offsets(), Numbers({100, 300, 302, 200, 205, 211}));
    EXPECT_EQ(chunked.host.result, TZ_SUCCESS);

    track.chunkRuns.reset();
    // Without a table of runs each chunk holds one sample, so the empty one takes up the chunk at
    // 400.
    EXPECT_EQ(Indexed(Movie({track})).Offsets(), Numbers({100, 300, 200, 500, 600, 700}));
}

TEST(Mp4File, TakesTheRateFromOneKeyFrameToTheNext)
{
    Mp4Track track = Track(6);
    track.syncSamples = {{2, 5}};
    // In milliseconds the samples last 100, 100, 25, 25, 20 and 20. The entry that counts no
    // samples must not shift the times of those behind it.
    track.times = {{2, 9000}, {0, 77}, {2, 2250}, {2, 1800}};
    const Indexed file(Movie({track}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameSubType), Numbers({1, 0, 1, 1, 0, 1}));
    // From the key frame at 100 ms to the next at 250 ms lie 3 frames in 150 ms, or 20 a second.
    // The last two take 20 ms each, or 50 a second. The frame before the first key frame has no
    // such span and gets 0.
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::frameRate), Numbers({0, 20, 20, 20, 50, 50}));
    EXPECT_EQ(file.Field(&TZ_FRAME_INFO::timeStamp), Numbers({0, 100, 200, 225, 250, 270}));
}

TEST(Mp4File, ReadsTheSampleDescription)
{
    const Bytes longInfo = Filler(235);  // makes its descriptor a little longer than 256 bytes
    // The descriptor sits inside a wave box and behind 16 more bytes, so it has to be looked for
    // at a deeper level than in the other entries.
    const Bytes wrapped = Join({Bytes(16), Mp4Box("wave", Mp4Esds(0x40, FromHex("2B90 0800")))});
    const struct {
        const char* handler;
        Bytes entry;
        int32_t encodeType;
        Bytes prefix;
        int32_t channels = 0;
    } cases[] = {
        {"vide", Mp4VideoEntry("xdvf", 16, 16), TZ_VIDEO_MPEG2, {}},
        {"vide", Mp4VideoEntry("vp09", 16, 16), TZ_ENCODE_NONE, {}},
        {"vide", Mp4VideoEntry("avc1", 16, 16), TZ_VIDEO_H264, {}},
        {"vide", Mp4VideoEntry("XVID", 16, 16, Mp4Esds(0x20, longInfo)), TZ_VIDEO_MPEG4, longInfo},
        {"vide", Mp4VideoEntry("mp4v", 16, 16, Mp4Esds(0x61, longInfo)), TZ_VIDEO_MPEG2, longInfo},
        {"vide", Mp4VideoEntry("mp4v", 16, 16, Mp4Esds(0x6A, longInfo)), TZ_VIDEO_MPEG2, longInfo},
        {"soun", Mp4AudioEntry(std::string_view("ms\0U", 4)), TZ_AUDIO_MP3, {}, 1},
        {"soun", Mp4AudioEntry("mp4a"), TZ_AUDIO_AAC, {}, 1},
        {"soun", Mp4AudioEntry("mp4a", wrapped), TZ_AUDIO_AAC, FromHex("FFF15C80023FFC"), 2},
    };
    for (const auto& c : cases) {
        Mp4Track track = Track(1, c.handler);
        track.entry = c.entry;
        const Frame frame = Indexed(Movie({track})).host.frames.at(0);
        EXPECT_EQ(std::tie(frame.info.encodeType, frame.info.channels), std::tie(c.encodeType, c.channels));
        // The sample itself is the last 10 bytes of the frame. Whatever stands in front was made
        // from the entry: the decoder's setup bytes for video, or an ADTS header for AAC, which
        // needs the setup bytes to exist. Those bytes also override the channels of the entry, 2
        // against 1.
        EXPECT_EQ(Bytes(frame.data.begin(), frame.data.end() - 10), c.prefix) << frame;
    }
}

TEST(Mp4File, AKeyFrameWithItsOwnSpsGetsNoCodecHeader)
{
    Mp4Track track = Track(2);
    track.entry = Mp4VideoEntry("avc1", 16, 16, Mp4Box("avcC", FromHex("01420000FF E1 0001 67 01 0001 68")));
    track.syncSamples = {{1, 2}};
    track.fixedSize = 12;
    track.chunkOffsets = {{8}};
    // Two samples of 12 bytes, each with two units of 4 + 2 bytes. The unit that decides comes
    // second in its sample, so looking at the first alone would not find the SPS.
    const Bytes media = FromHex("00000002 0910 00000002 6588  00000002 0910 00000002 6742");
    const Bytes bytes = Join({Mp4Box("mdat", media), Mp4MovieBox({track})});

    EXPECT_EQ(JoinBodies(Indexed(bytes).host.frames),
              FromHex("00000001 67 00000001 68 00000001 0910 00000001 6588  00000001 0910 00000001 6742"));
    // The first key frame gets the SPS and PPS with their start codes, 5 + 5 + 12 = 22 bytes. The
    // length has to be right even when the host declines the bytes.
    EXPECT_EQ(Indexed(bytes, -1).Field(&TZ_FRAME_INFO::frameDataLen), Numbers({22, 12}));
}

// The pass reads pictures ahead, a run of them at a time. Each comes out as a re-read gives it, whatever the
// order of the chunks, and bytes that tables claim twice are read again rather than taken as they were left.
TEST(Mp4File, PicturesReadAheadComeOutAsTheirOwnBytes)
{
    // The size covers the whole unit: 4 bytes of length, the type byte and size - 5 bytes of
    // filler. The length counts what follows it. Different seeds make a mix-up of units show.
    const auto unit = [](uint32_t size, uint8_t type, uint32_t seed) {  // one NAL unit
        const uint32_t length = size - 4;
        return Join({{static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                      static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), type},
                     Filler(size - 5, seed)});
    };
    // The second unit, with its length made a start code, reads as two units.
    const Bytes twice = Join({FromHex("0000001A 65 00000014"), Filler(21, 2)});
    const std::vector<Bytes> units = {unit(40, 0x65, 1), twice, unit(300 * 1024, 0x41, 3), unit(50, 0x65, 4)};
    // The first chunk holds a picture of two units, the second its second unit again, the third two pictures,
    // one of them larger than a run.
    const std::vector<std::vector<size_t>> samples = {{0, 1}, {1}, {2}, {3}};
    Mp4Track track = Track(static_cast<uint32_t>(samples.size()));
    track.entry = Mp4VideoEntry("avc1", 16, 16, Mp4Box("avcC", FromHex("01420000FF E1 0001 67 01 0001 68")));
    track.syncSamples = {{1, 2, 4}};
    track.fixedSize = 0;
    for (const auto& sample : samples) {
        size_t size = 0;
        for (const size_t n : sample) {
            size += units[n].size();
        }
        track.sizes.push_back(static_cast<uint32_t>(size));
    }
    track.chunkRuns = {{{1, 1}, {3, 2}}};
    // Units of 40 and 30 bytes follow the box header of 8: the first picture covers 8 to 78, the
    // second claims 48 to 78 again, and the third chunk starts at 78.
    track.chunkOffsets = {{8, 48, 78}};
    const Indexed file(
        Join({Mp4Box("mdat", Join({units[0], units[1], units[2], units[3]})), Mp4MovieBox({track})}));

    ASSERT_EQ(file.host.frames.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The sync table counts samples from 1. Key frames get the SPS and PPS of the entry in
        // front, since these samples hold none of their own.
        const bool key = std::ranges::count(*track.syncSamples, i + 1) != 0;
        Bytes expected = key ? FromHex("00000001 67 00000001 68") : Bytes();
        for (const size_t n : samples[i]) {
            expected = Join({expected, FromHex("00000001"), Bytes(units[n].begin() + 4, units[n].end())});
        }
        EXPECT_EQ(file.host.frames[i].data, expected) << i;
    }
}

TEST(Mp4File, ANegativeAnswerLeavesTheBytesOutAndTheIndexAsItIs)
{
    for (const bool syncTable : {true, false}) {
        const Bytes bytes = WriteMp4(H264Clip(), {.syncTable = syncTable}).bytes;
        const Indexed loaded(bytes);
        const Indexed measured(bytes, -1);
        EXPECT_EQ(measured.Field(&TZ_FRAME_INFO::frameBodyLen), loaded.Field(&TZ_FRAME_INFO::frameBodyLen));
        // Declining the bytes must not spoil the index: re-reads return them in full, as if they
        // had been loaded the first time.
        EXPECT_EQ(measured.host.RereadAll(), loaded.host.frames);
        EXPECT_TRUE(measured.host.frames.at(1).data.empty());
        // Without a sync table the third frame arrives with its bytes in spite of the answer,
        // whereas the second is left out in both cases.
        EXPECT_EQ(measured.host.frames.at(2).data.empty(), syncTable);
    }
}

TEST(Mp4File, FindsTheMovieBehindAnythingUnknown)
{
    Mp4Track track = Track(1);
    // The sample is taken from the first bytes of the file, which exist whatever comes in front of
    // the movie box.
    track.chunkOffsets = {{0}};
    // The lengths slide the 8 bytes of the box header over offset 1024: at 1012 they end before
    // it, from 1017 to 1023 they lie across it, and from 1024 on behind it.
    for (size_t junk = 1012; junk <= 1026; ++junk) {
        EXPECT_EQ(Indexed(Join({Filler(junk), Mp4MovieBox({track})})).host.frames.size(), 1u) << junk;
    }
    // The media are skipped, whatever they hold.
    const Bytes decoy = Mp4Box("mdat", Mp4MovieBox({Track(5)}));
    EXPECT_EQ(Indexed(Join({Mp4Box("wide", {}), decoy, Mp4MovieBox({track})})).host.frames.size(), 1u);
}

TEST(Mp4File, KeepsOffsetsBeyondFourGibibytes)
{
    constexpr uint64_t kFar = 5ull << 30;
    Mp4Track track = Track(1);
    track.chunkOffsets = {{kFar}};
    // A box size of 1 says that the real size follows in 64 bits. The media box ends at kFar + 10,
    // right behind the sample, and the movie box starts there.
    const TempFile file(ByteWriter().U32BE(1).Text("mdat").U64BE(kFar + 10).Take());
    file.WriteAt(kFar, Join({Filler(10), Mp4MovieBox({track}, 1, true)}));

    const FileHost host(file.Path(), {.streamType = TZ_STREAM_MP4});
    // Read from the host directly, because Offsets would cut the position to 32 bits.
    EXPECT_EQ(host.positions.at(0).frameOffset, int64_t{kFar});
    EXPECT_EQ(host.Reread(0).value().body, Filler(10));
}

TEST(Mp4File, IndexesWhatIsThereAndSaysWhatIsNot)
{
    // Builds a movie of 4 pictures after one change to its track, so that a case names just what
    // sets it apart.
    const auto changed = [](auto change) {
        Mp4Track track = Track(4);
        change(track);
        return Movie({track});
    };
    const Bytes whole = Movie({Track(4)});
    // Left whole, this movie gives 5 frames: 4 pictures, and one group of the 4 sounds. A case
    // that expects 4 therefore shows that the second track was left out.
    const Bytes two = Movie({Track(4), Track(4, "soun")});
    const struct {
        const char* what;
        Bytes bytes;
        size_t frames;
        int32_t result;
    } cases[] = {
        {"no movie", Mp4Box("mdat", Filler(3000)), 0, TZ_ERR_FILE_FORMAT},
        {"a box that stands still", Join({FromHex("00000004"), FromText("free"), whole}), 0,
         TZ_ERR_FILE_FORMAT},
        {"no movie header", Replace(whole, "mvhd", 0, FromText("xxxx")), 0, TZ_ERR_FILE_FORMAT},
        {"no track", Movie({}), 0, TZ_ERR_FILE_FORMAT},
        {"no samples", Movie({Track(0)}), 0, TZ_SUCCESS},
        {"movie fragments from FFmpeg", ReadData("mp4/fragmented.mp4"), 0, TZ_ERR_FILE_TYPE_UNSUPPORTED},
        {"movie fragments from GStreamer", ReadData("mp4/fragmented-gst.mp4"), 0,
         TZ_ERR_FILE_TYPE_UNSUPPORTED},
        {"movie fragments behind samples that the movie lists", ReadData("mp4/fragmented-listed.mp4"), 4,
         TZ_ERR_FILE_TYPE_UNSUPPORTED},
        {"a fragment box in a movie without fragments", Join({whole, Mp4Box("moof", {})}), 4, TZ_SUCCESS},
        {"a next track ID of 2", Replace(two, "mvhd", 100, FromHex("00000002")), 4, TZ_SUCCESS},
        {"no track header", Replace(whole, "tkhd", 0, FromText("xxxx")), 4, TZ_SUCCESS},
        {"a table that overstates itself",
         Replace(whole, "stco", -4, FromHex("7FFFFFFF 7374636F 00000000 FFFFFFFF")), 4, TZ_SUCCESS},
        {"a table of size 0", Replace(whole, "stsc", -4, Bytes(4)), 0, TZ_SUCCESS},
        {"too few chunks", changed([](Mp4Track& track) {
             // The single chunk holds 3 samples, so the fourth falls to a chunk 2 that has no
             // offset.
             track.chunkRuns = {{{1, 3}}};
         }),
         3, TZ_ERR_FILE_READ},
        {"no chunks", changed([](Mp4Track& track) { track.chunkOffsets.reset(); }), 0, TZ_ERR_FILE_READ},
        {"a chunk beyond the end", changed([](Mp4Track& track) {
             track.chunkRuns = {{{1, 2}}};
             // The first chunk lies behind the end of the file and must not stop the second, which
             // gives the 2 frames. Its sample ends past 4 GiB: 0xFFFFFFFC + 10 would wrap to 6 in
             // 32 bits and seem to lie inside the file.
             track.chunkOffsets = {{0xFFFFFFFC, 100}};
         }),
         2, TZ_ERR_FILE_READ},
        {"a movie box cut in its second track", Bytes(two.begin(), two.end() - 300), 4, TZ_ERR_FILE_READ},
    };
    for (const auto& c : cases) {
        const Indexed file(c.bytes);
        EXPECT_EQ(file.host.frames.size(), c.frames) << c.what;
        EXPECT_EQ(file.host.result, c.result) << c.what;
    }
}

TEST(Mp4File, ACutFileKeepsItsWholeFrames)
{
    const Bytes bytes = WriteMp4(H264Clip()).bytes;
    const Indexed whole(bytes);
    // Keeps one byte of the 21st frame, so the frame has a valid start but not its whole length.
    // The first 20 lie in front of the cut.
    const Indexed cut(Bytes(bytes.begin(), bytes.begin() + whole.Offsets().at(20) + 1));
    EXPECT_EQ(cut.host.frames, Frames(whole.host.frames.begin(), whole.host.frames.begin() + 20));
    EXPECT_EQ(cut.host.result, TZ_ERR_FILE_READ);

    int32_t result = TZ_SUCCESS;
    // The index outlives the bytes. A re-read goes to the file again, so it has to report the loss
    // and not return something kept from the pass.
    cut.file.Resize(0);
    cut.host.Reread(0, &result);
    EXPECT_EQ(result, TZ_ERR_FILE_READ);
}

TEST(Mp4File, ClaimsOutOfProportionToTheFileEndThePass)
{
    Mp4Track endless = Track(UINT32_MAX);
    endless.chunkRuns = {{{1, INT32_MAX}}};
    const Bytes bytes = Movie({endless});
    const Indexed counted(bytes);
    // One chunk claims billions of samples, and the pass takes those of 10 bytes that fit between
    // offset 100 and the end of the file. It has to stop there and not walk on through the count.
    EXPECT_EQ(counted.host.frames.size(), (bytes.size() - 100) / 10);
    EXPECT_EQ(counted.host.result, TZ_ERR_FILE_READ);

    Mp4Track overlapping = Track(50 * 90);
    overlapping.chunkRuns = {{{1, 90}}};
    // 50 chunks point at the same 900 bytes and together claim 45,000, far more than the file
    // holds. Reading within the file is no bound here, so the pass has to weigh the claims against
    // the size of the file.
    overlapping.chunkOffsets = std::vector<uint64_t>(50, 100);
    const Bytes repeated = Movie({overlapping});
    const Indexed file(repeated);
    EXPECT_LE(JoinBodies(file.host.frames).size(), 2 * repeated.size());
    EXPECT_EQ(file.host.result, TZ_ERR_FILE_FORMAT);
}

TEST(Mp4File, LeavesOutASampleAboveTheFrameLimit)
{
    Mp4Track track = Track(2);
    track.fixedSize = 0;
    track.sizes = {TZ_MAX_FRAME_SIZE + 1, 10};
    const TempFile file(Movie({track}));
    // The large sample ends at TZ_MAX_FRAME_SIZE + 101 and the small one 10 bytes later, both
    // inside the file. So the limit on frames leaves the first out, not the end of the file. The
    // second keeps its number 2.
    file.Resize(TZ_MAX_FRAME_SIZE + 1000);

    const FileHost host(file.Path(), {.streamType = TZ_STREAM_MP4});
    EXPECT_EQ(Column(host.frames, &TZ_FRAME_INFO::frameSeq), Numbers{2});
    EXPECT_EQ(host.result, TZ_ERR_BUFFER_OVERFLOW);
}

TEST(Mp4File, LogsWhatItPassesOver)
{
    // Static, so that the sink below can reach it without a capture. It therefore outlives the
    // test and is cleared first, in case the test runs more than once.
    static std::string log;
    log.clear();
    Hestra::setLogSink([](Hestra::LogLevel level, const char* line) {
        log += level == Hestra::LogLevel::kDebug ? "" : line;
    });
    Mp4Track track = Track(1);
    // The entry states an SPS of 0x7000 = 28672 bytes, the number expected in the log, and a
    // single byte follows.
    track.entry = Mp4VideoEntry("avc1", 16, 16, Mp4Box("avcC", FromHex("01420000FF E1 7000 67")));
    track.chunkOffsets.reset();
    // Replace changes the first match, so the first track loses its header and the hint track
    // keeps its own.
    const Indexed file(Replace(Movie({track, Track(1, "hint")}), "tkhd", 0, FromText("xxxx")));
    // Taken off before the checks, so that nothing logged later ends up in the text.
    Hestra::setLogSink(nullptr);

    for (const char* text :
         {"No tkhd Box! \n", "Avcc Lost Nal Data, nalLength = 28672, ", "trackType 2 repeated!", "Lost Box ",
          "FrameCount not correctly! expect 1, actually 1"}) {
        EXPECT_NE(log.find(text), std::string::npos) << text << " is not in " << log;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
