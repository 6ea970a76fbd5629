#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/decoder.h"
#include "support/files.h"
#include "support/host.h"
#include "support/nalwriter.h"
#include "support/writers/asf.h"

namespace Korvane::Tessaro::Test {
namespace {

using Numbers = std::vector<int32_t>;

// The preroll that FFmpeg writes, which the time stamps keep.
constexpr int32_t kFfmpegPreroll = 3100;

struct Indexed {
    explicit Indexed(const Bytes& bytes) : file(bytes), host(file.Path(), {.streamType = TZ_STREAM_ASF}) {}

    Numbers Field(int32_t TZ_FRAME_INFO::*field) const { return Column(host.frames, field); }

    Frames Reread() const
    {
        Frames frames;
        for (size_t n = 0; n < host.frames.size(); ++n) {
            frames.push_back(host.Reread(n).value());
        }
        return frames;
    }

    TempFile file;
    FileHost host;
};

Numbers ReadNumbers(const std::string& path)
{
    std::ifstream listing(path);
    return Numbers(std::istream_iterator<int32_t>(listing), {});
}

// Video of 96 x 64 at 25 pictures a second, with G.711 beside H.264 and MS-MPEG4.
struct RealFile {
    const char* name;
    int32_t encodeType;
    std::string_view fourCC;
    bool audio;
};

constexpr RealFile kRealFiles[] = {{"h264.asf", TZ_VIDEO_H264, "H264", true},
                                   {"mpeg4.asf", TZ_VIDEO_MPEG4, "M4S2", false},
                                   {"msmpeg4.asf", TZ_VIDEO_MSMPEG4_V3, "MP43", true}};

TEST(AsfFile, IndexesWhatFfprobeSeesInRealFiles)
{
    for (const RealFile& real : kRealFiles) {
        const std::string name = std::string("asf/") + real.name;
        SCOPED_TRACE(name);
        const Indexed file(ReadData(name));
        EXPECT_EQ(file.host.result, TZ_SUCCESS);

        const Clip pictures = LoadClip(name);
        const Numbers times = ReadNumbers(DataPath(name) + ".times");
        const Frames video = GoodFrames(file.host.frames, TZ_FRAME_VIDEO);
        ASSERT_EQ(video.size(), pictures.size());
        ASSERT_EQ(times.size(), pictures.size());
        for (size_t i = 0; i < video.size(); ++i) {
            const TZ_FRAME_INFO& info = video[i].info;
            EXPECT_EQ(Numbers({info.encodeType, info.frameSubType, info.width, info.height, info.frameRate,
                               info.streamType, info.frameSeq, info.timeStamp}),
                      Numbers({real.encodeType, pictures[i].subType, pictures[i].width, pictures[i].height,
                               25, TZ_STREAM_ASF, static_cast<int32_t>(i) + 1, times[i] + kFfmpegPreroll}))
                << "picture " << i;
        }
        const Frames audio = GoodFrames(file.host.frames, TZ_FRAME_AUDIO);
        EXPECT_EQ(audio.empty(), !real.audio);
        for (const Frame& sound : audio) {
            EXPECT_EQ(std::tie(sound.info.encodeType, sound.info.samplesPerSec, sound.info.channels,
                               sound.info.bitsPerSample),
                      std::tuple(TZ_AUDIO_G711U_WAVE, 8000, 1, 8))
                << sound;
        }
    }
}

// FFmpeg's H.264 has its parameter sets in the header alone, which a decoder takes from the codec data.
// It has no demuxer for bare MS-MPEG4, so those pictures go back into a file of ours.
std::vector<std::string> DecodeVideo(const Frames& video, const RealFile& real)
{
    if (real.encodeType == TZ_VIDEO_H264) {
        return DecodePictures(Join({video.front().codecExtra, JoinBodies(video)}), "h264");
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
    return DecodePictures(
        WriteAsfObjects(objects, {.codec = real.fourCC, .width = 96, .height = 64, .audio = false}), "asf");
}

TEST(AsfFile, FramesDecodeAsTheFileDoes)
{
    if (!CanDecode()) {
        GTEST_SKIP();
    }
    for (const RealFile& real : kRealFiles) {
        SCOPED_TRACE(real.name);
        const Bytes bytes = ReadData(std::string("asf/") + real.name);
        const Indexed file(bytes);
        const Frames frames = file.Reread();
        const Frames video = GoodFrames(frames, TZ_FRAME_VIDEO);
        EXPECT_EQ(DecodeVideo(video, real), DecodePictures(bytes));
        if (real.audio) {
            EXPECT_TRUE(DecodeSamples(JoinBodies(GoodFrames(frames, TZ_FRAME_AUDIO)), "mulaw -ar 8000") ==
                        DecodeSamples(bytes));
        }
        // The re-read adds the codec data of the header.
        EXPECT_EQ(video.front().codecExtra.empty(), real.encodeType == TZ_VIDEO_MSMPEG4_V3);
        EXPECT_EQ(file.host.frames.back().codecExtra, video.back().codecExtra);
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
