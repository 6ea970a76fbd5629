// Files from a real muxer: what comes out must decode as the file itself does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/realmedia.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

// Makes something that FFmpeg can read of the frames; `file` lends it headers.
using Wrapper = Bytes (*)(const Frames& frames, const Bytes& file);

Bytes Bare(const Frames& frames, const Bytes& /*file*/)
{
    return JoinBodies(frames);
}

// Copies the file from its start to `more` bytes behind the first `id`, so that new data can
// follow the headers the muxer wrote. The id has to occur in the file, because the end of the copy
// is computed from the place where it was found.
ByteWriter HeaderUpTo(const Bytes& file, std::string_view id, size_t more)
{
    ByteWriter header;
    const Bytes name = FromText(id);
    const auto found = std::search(file.begin(), file.end(), name.begin(), name.end());
    header.Add({file.begin(), found + static_cast<ptrdiff_t>(name.size() + more)});
    return header;
}

Bytes AsSorensonAvi(const Frames& frames, const Bytes& /*file*/)
{
    Clip clip;
    for (const Frame& frame : frames) {
        clip.push_back({frame.body});
    }
    return WriteAvi(clip, "FLV1").bytes;
}

Bytes AsWav(const Frames& frames, const Bytes& file)
{
    // The 4 bytes behind the id are the size of the chunk, so the copy ends where the samples
    // begin.
    return HeaderUpTo(file, "data", 4).Add(JoinBodies(frames)).Take();
}

Bytes AsRealMedia(const Frames& frames, const Bytes& file)
{
    // Behind the id come the size (4 bytes), the version (2), the packet count (4) and the next
    // offset (4): 14 bytes up to the first packet.
    ByteWriter stream = HeaderUpTo(file, "DATA", 14);
    for (const Frame& frame : frames) {
        stream.Add(RmVideoPackets({frame.body, frame.info.frameSubType}, frame.info.timeStamp));
    }
    return stream.Take();
}

// RealMedia stores AC-3 with the bytes of each word swapped.
Bytes AsAc3(const Frames& frames, const Bytes& /*file*/)
{
    Bytes bytes = JoinBodies(frames);
    // An odd last byte has no partner and stays: of 5 bytes, 0 and 1 change places, then 2 and 3.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    return bytes;
}

// The defaults describe a file without this kind of track, as the tests take the codec as a
// condition. Options may follow the name of the format, as in "s16le -ac 2".
struct Track {
    int32_t codec = TZ_ENCODE_NONE;
    const char* format = "";
    Wrapper wrap = Bare;
};

struct Muxed {
    std::string name;
    int32_t streamType;
    Track video;
    Track audio;
    std::array<int32_t, 3> rateBitsChannels;
};

const Muxed kFiles[] = {
    {"h264.avi", TZ_STREAM_AVI, {TZ_VIDEO_H264_ALT, "h264"}, {TZ_AUDIO_PCM16, "s16le -ac 2"}, {8000, 16, 2}},
    {"mpeg4.avi", TZ_STREAM_AVI, {TZ_VIDEO_MPEG4, "m4v"}, {TZ_AUDIO_G711U_WAVE, "mulaw"}, {8000, 8, 1}},
    {"mjpeg.avi", TZ_STREAM_AVI, {TZ_VIDEO_JPEG, "mjpeg"}, {TZ_AUDIO_G711A, "alaw"}, {8000, 8, 1}},
    {"h264.flv", TZ_STREAM_FLV, {TZ_VIDEO_H264, "h264"}, {TZ_AUDIO_AAC, "aac"}, {16000, 16, 1}},
    {"sorenson.flv", TZ_STREAM_FLV, {TZ_VIDEO_SORENSON, "avi", AsSorensonAvi}},
    {"pcm.wav", TZ_STREAM_WAV, {}, {TZ_AUDIO_PCM16, "s16le -ac 2"}, {8000, 16, 2}},
    {"ima.wav", TZ_STREAM_WAV, {}, {TZ_AUDIO_IMA_ADPCM, "wav", AsWav}, {8000, 4, 1}},
    {"rv20.rm",
     TZ_STREAM_RM,
     {TZ_VIDEO_RV20, "rm", AsRealMedia},
     {TZ_AUDIO_AC3, "ac3", AsAc3},
     {32000, 16, 1}},
};

// Members are initialised in the order of their declaration, and that order matters here: the row
// gives the name, the name the file, the file the frames. The host is told no stream type, so the
// parser has to find it out.
class MuxedFile : public testing::TestWithParam<size_t> {
protected:
    const Muxed& m_muxed = kFiles[GetParam()];
    const std::string m_name = "muxed/" + m_muxed.name;
    const Bytes m_file = ReadData(m_name);
    const Frames m_frames = StreamHost().Feed(m_file);
    const Frames m_video = GoodFrames(m_frames, TZ_FRAME_VIDEO);
    const Frames m_audio = GoodFrames(m_frames, TZ_FRAME_AUDIO);
};

TEST_P(MuxedFile, GivesTheSameFramesOnEveryRoad)
{
    // Two empty lists would be equal and prove nothing.
    ASSERT_FALSE(m_frames.empty());
    for (const size_t blockSize : {1, 1400, 4097}) {
        StreamHost host;
        EXPECT_EQ(host.Feed(m_file, blockSize), m_frames) << "blocks of " << blockSize;
        EXPECT_EQ(host.StreamType(), m_muxed.streamType);
    }
    // This road opens the file by its path and reads each frame again by its index. RealMedia does
    // not take it.
    if (m_muxed.streamType != TZ_STREAM_RM) {
        const FileHost host(DataPath(m_name));
        ASSERT_EQ(host.frames, m_frames);
        for (size_t n = 0; n < m_frames.size(); ++n) {
            EXPECT_EQ(host.Reread(n), m_frames[n]);
        }
    }
}

TEST_P(MuxedFile, IsDescribedAsADecoderSeesIt)
{
    // Without a video track the clip is empty, and the comparison of sizes then demands that no
    // video frame comes out.
    const Clip clip = m_muxed.video.codec ? LoadClip(m_name) : Clip();
    ASSERT_EQ(m_video.size(), clip.size());
    for (size_t i = 0; i < clip.size(); ++i) {
        const TZ_FRAME_INFO& info = m_video[i].info;
        EXPECT_EQ(std::tuple(info.encodeType, info.frameSubType, info.width, info.height, info.frameRate),
                  std::tuple(m_muxed.video.codec, clip[i].subType, clip[i].width, clip[i].height, 25));
        // Video frames are numbered from 1 on their own: the audio frames in m_frames use up none
        // of the numbers.
        EXPECT_EQ(info.frameSeq, static_cast<int32_t>(i + 1));
    }
    for (const Frame& frame : m_audio) {
        const TZ_FRAME_INFO& info = frame.info;
        EXPECT_EQ(info.encodeType, m_muxed.audio.codec);
        EXPECT_EQ((std::array{info.samplesPerSec, info.bitsPerSample, info.channels}),
                  m_muxed.rateBitsChannels);
    }
}

TEST_P(MuxedFile, DecodesAsTheFileDoes)
{
    if (!CanDecode()) {
        GTEST_SKIP() << kCannotDecode;
    }
    if (const Track& track = m_muxed.video; track.codec) {
        const auto pictures = DecodePictures(track.wrap(m_video, m_file), track.format);
        // The count matters too: a picture split over two frames could still decode well once the
        // bodies are joined.
        EXPECT_EQ(pictures.size(), m_video.size());
        EXPECT_EQ(pictures, DecodePictures(m_file));
    }
    if (const Track& track = m_muxed.audio; track.codec) {
        const Bytes samples = DecodeSamples(track.wrap(m_audio, m_file), track.format);
        EXPECT_FALSE(samples.empty());
        EXPECT_TRUE(samples == DecodeSamples(m_file));
    }
}

INSTANTIATE_TEST_SUITE_P(, MuxedFile, testing::Range(size_t{0}, std::size(kFiles)), [](const auto& row) {
    std::string name = kFiles[row.param].name;
    // Test names may hold letters, digits and underscores, so "h264.avi" becomes "h264_avi". A
    // name without a dot would make replace throw.
    return name.replace(name.find('.'), 1, "_");
});

}  // namespace
}  // namespace Korvane::Tessaro::Test
