/*
 * Feeds built chunks, damaged chunks and recorded files to the AVI analyzer and compares the
 * frames that come out with what the headers, payloads or whole files say. Small streams go
 * through Parse, which closes the last chunk and checks a second way of parsing. FileHost serves
 * where the end of the data is known, and StreamHost where a live stream arrives in blocks or
 * keeps state between feeds. That difference decides many of the expected counts: a live stream
 * holds back its last chunk, while a file gives it out.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/riff.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

// The empty JUNK chunk lets the last chunk of the test come out. The second parse must give equal
// frames; being an EXPECT, a mismatch is reported and the caller still gets the frames of the
// first.
Frames Parse(std::initializer_list<Bytes> chunks)
{
    const Bytes stream = Join({Join(chunks), RiffChunk("JUNK", {})});
    const Frames frames = ParseStream(TZ_STREAM_AVI, stream);
    EXPECT_EQ(ParseStream(TZ_STREAM_AVI, stream, 1), frames);
    return frames;
}

const Bytes kSound = RiffChunk("01wb", Filler(33));

TEST(Avi, DescribesVideoByItsHeaderAndItsPayload)
{
    const Bytes h264 = H264Clip()[0].bytes;
    const Bytes mpeg4 = Mpeg4Clip()[0].bytes;
    // Width 176 and rate 25 come from the payload, 320 and 29 from the header list. Coded data
    // that shows its own codec overrides an unknown fourCC such as abcd. The DIVX payload is a
    // picture without a sequence header, so the header's size stands, and MJPG is believed even
    // over H.264 data. H264 with nothing of H.264 in it fails the body check, with no size, rate
    // or sequence number.
    const struct {
        const char* fourCC;
        Bytes payload;
        Values codecWidthRateStatusSeq;
    } cases[] = {
        {"x264", h264, {TZ_VIDEO_H264_ALT, 176, 25, 0, 1}},
        {"abcd", h264, {TZ_VIDEO_H264_ALT, 176, 25, 0, 1}},
        {"abcd", mpeg4, {TZ_VIDEO_MPEG4, 176, 25, 0, 1}},
        {"DIVX", FromHex("000001B6 10 60"), {TZ_VIDEO_MPEG4, 320, 29, 0, 1}},
        {"MJPG", h264, {TZ_VIDEO_JPEG, 320, 29, 0, 1}},
        {"WMV2", Filler(9), {TZ_VIDEO_WMV2, 320, 29, 0, 1}},
        {"H264", Filler(9), {TZ_VIDEO_H264_ALT, 0, 0, TZ_STATUS_BODY_CHECK, 0}},
    };
    for (const auto& [fourCC, payload, expected] : cases) {
        const Frames frames = Parse({AviHeaderList(fourCC), RiffChunk("00dc", payload)});
        ASSERT_EQ(frames.size(), 1u) << fourCC;
        const TZ_FRAME_INFO& info = frames[0].info;
        EXPECT_EQ((Values{info.encodeType, info.width, info.frameRate, info.valid, info.frameSeq}), expected)
            << fourCC;
    }
}

// The bits are those that the format states, whatever the stream header's sample size. Sound of a stream
// without a header is taken for 16-bit PCM, 8000 Hz, mono.
TEST(Avi, DescribesSoundByItsFormatAlone)
{
    // Odd values are passed on as they stand: 0 channels stay 0, and 24 bits stay 24 beside the
    // codec TZ_AUDIO_PCM16.
    const std::pair<WaveFields, Values> cases[] = {
        {{1, 2, 4, 16}, {TZ_AUDIO_PCM16, 11025, 2, 16}},
        {{1, 6, 18, 24}, {TZ_AUDIO_PCM16, 11025, 6, 24}},
        {{1, 0, 4, 16}, {TZ_AUDIO_PCM16, 11025, 0, 16}},
        {{12, 1, 4, 16}, {TZ_AUDIO_WAVE_12, 11025, 1, 16}},
        {{17, 1, 1024, 4}, {TZ_AUDIO_IMA_ADPCM, 11025, 1, 4}},
    };
    const auto describe = [](const TZ_FRAME_INFO& info) {
        return Values{info.encodeType, info.samplesPerSec, info.channels, info.bitsPerSample};
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(describe(Parse({AviHeaderList("H264", format), kSound}).at(0).info), expected);
    }
    EXPECT_EQ(describe(Parse({kSound}).at(0).info), (Values{TZ_AUDIO_PCM16, 8000, 1, 16}));
}

TEST(Avi, TheLastFrameOfAListOrSegmentIsWhole)
{
    // Four sounds are expected, one in front and one in each of the three lists; the empty 00dc
    // chunks give no frame of their own. Each sound in a list ends with it, so what follows must
    // not be taken for a part of that frame.
    const Bytes list = RiffList("LIST", "rec ", Join({RiffChunk("00dc", {}), kSound}));
    const Frames frames = Parse({kSound, list, list, RiffList("RIFF", "AVIX", list)});
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), Values(4, TZ_STATUS_OK));
    EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::frameSubType), (Values{-1, 1, 1, 1}));
}

TEST(Avi, AFalseSizeCostsItsChunkAlone)
{
    // The payload really has 20 bytes. 5 ends within it, and 60 ends at byte 68, inside the sound
    // that starts at byte 28. 0x02000000 reaches far beyond the stream, and 0xFFFFFFF8 plus the 8
    // bytes of the chunk header wraps to 0 in 32 bits. Each time the bad frame must hold exactly
    // the 28 damaged bytes, and both sounds must survive.
    for (const uint32_t size : {5u, 60u, 0x02000000u, 0xFFFFFFF8u}) {
        const Bytes damaged = ByteWriter().Text("00dc").U32LE(size).Add(Filler(20)).Take();
        const Frames frames = Parse({damaged, kSound, kSound});
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{TZ_STATUS_BAD_FRAME, 0, 0})) << size;
        EXPECT_EQ(frames.at(0).data, damaged);
    }
}

TEST(Avi, AFileWithoutAnIndexKeepsItsLastFrame)
{
    const Bytes header = AviHeaderList("H264");
    // An odd and an even size, as RIFF pads odd chunks to an even length; the body must come
    // without the padding.
    for (const size_t size : {33u, 34u}) {
        const Bytes last = RiffChunk("01wb", Filler(size));
        const Bytes bytes = Join({header, kSound, last});
        const TempFile file(bytes);
        const Frames frames = FileHost(file.Path(), {.streamType = TZ_STREAM_AVI}).frames;
        EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::valid), (Values{0, 0})) << size;
        EXPECT_EQ(frames.at(1).body, Filler(size));
        EXPECT_EQ(ParseStream(TZ_STREAM_AVI, bytes).size(), 1u) << "a live stream may go on";

        // Keeps the 8 bytes of the last chunk's header and all but one byte of its payload,
        // whether or not padding followed: 40 bytes of the chunk for size 33. The incomplete frame
        // is then not given out.
        file.Resize(bytes.size() - last.size() + 8 + size - 1);
        EXPECT_EQ(FileHost(file.Path(), {.streamType = TZ_STREAM_AVI}).frames.size(), 1u) << "cut off";
    }
}

TEST(Avi, NothingFollowsTheIndexOfAPlainFile)
{
    const Sample sample = WriteAvi(H264Clip(), "H264");
    StreamHost host;
    // The index releases the last picture of each file, and the second file is read on from the
    // first. An empty buffer at the end shows that the index itself is not kept waiting for more.
    EXPECT_EQ(host.Feed(Join({sample.bytes, sample.bytes}), 5000).size(), 2 * sample.video.size());
    EXPECT_EQ(host.RemainSize(), 0u);
}

TEST(Avi, JoinedAfterItsHeaderIsReadAsAviAtAnyBlockSize)
{
    // The chunks show the format and the frames their codecs: MPEG-4 and H.264 by their start codes, Motion
    // JPEG by its images, MP3 by its frame headers. Other audio is described as that of an unknown codec.
    const struct {
        const char* name;
        Values audio;  // codec, rate, channels, bits
    } cases[] = {
        {"muxed/divx.avi", {TZ_AUDIO_MP3, 22050, 1, 0}},
        {"muxed/h264.avi", {TZ_AUDIO_PCM16, 8000, 1, 16}},
        {"muxed/mjpeg.avi", {TZ_AUDIO_PCM16, 8000, 1, 16}},
    };
    for (const auto& [name, audio] : cases) {
        const Bytes file = ReadData(name);
        const FileHost whole(DataPath(name));
        ASSERT_FALSE(whole.positions.empty()) << name;
        // At a chunk, within the id of one, and within its payload.
        const int64_t first = whole.positions[0].frameOffset;
        for (const int64_t cut : {first, first + 3, first + 100}) {
            Frames behind;
            for (size_t n = 0; n < whole.frames.size(); ++n) {
                // Frames and positions run in parallel. A cut 3 bytes into the first frame leaves
                // its offset below the cut, so the expected frames begin with the second.
                if (whole.positions[n].frameOffset >= cut) {
                    behind.push_back(whole.frames[n]);
                }
            }
            const auto joined = std::span(file).subspan(static_cast<size_t>(cut));
            for (const size_t blockSize : {1, 188, 1400, 65536}) {
                SCOPED_TRACE(testing::Message() << name << " from " << cut << " in blocks of " << blockSize);
                StreamHost host;
                const Frames frames = host.Feed(joined, blockSize);
                EXPECT_EQ(host.StreamType(), TZ_STREAM_AVI);
                ASSERT_EQ(frames.size(), behind.size());
                for (size_t n = 0; n < frames.size(); ++n) {
                    const TZ_FRAME_INFO& info = frames[n].info;
                    const TZ_FRAME_INFO& expected = behind[n].info;
                    EXPECT_EQ(frames[n].data, behind[n].data) << n;
                    if (info.frameType == TZ_FRAME_AUDIO) {
                        EXPECT_EQ(
                            (Values{info.encodeType, info.samplesPerSec, info.channels, info.bitsPerSample}),
                            audio);
                    } else {
                        // The status must be 0 whatever the whole file gave. Size and rate are not
                        // compared, since the header list that may state them is cut away.
                        EXPECT_EQ((Values{info.frameType, info.encodeType, info.frameSubType, info.valid}),
                                  (Values{expected.frameType, expected.encodeType, expected.frameSubType, 0}))
                            << n;
                    }
                }
            }
        }
    }
}

// An MPEG audio frame header and the rest of its frame.
Bytes Mp3Frame(std::string_view header, size_t size)
{
    // The header takes four bytes, so the frame has size bytes in all.
    return Join({FromHex(header), Filler(size - 4)});
}

TEST(Avi, TellsMp3WithoutAHeaderListByItsFirstChunk)
{
    const Values unknown = {TZ_AUDIO_PCM16, 8000, 1, 16};
    // A layer III frame of MPEG-1 has 144 * bit rate / sample rate bytes, rounded down: 144 *
    // 128000 / 44100 gives 417. MPEG-2 and 2.5 use 72: 72 * 32000 / 22050 gives 104, and 72 * 8000
    // / 8000 gives 72.
    const struct {
        std::vector<Bytes> chunks;
        Values codecRateChannelsBits;
    } cases[] = {
        // MPEG-1 at 128 kbit/s and 44100 Hz, mono: 417 bytes, or 418 with the padding slot.
        {{Mp3Frame("FF FB 90 C4", 417)}, {TZ_AUDIO_MP3, 44100, 1, 0}},
        {{Mp3Frame("FF FB 92 C4", 418), Filler(50)}, {TZ_AUDIO_MP3, 44100, 1, 0}},
        // MPEG-2 at 32 kbit/s and 22050 Hz, and MPEG 2.5 at 8 kbit/s and 8000 Hz, in two frames a chunk.
        {{Join({Mp3Frame("FF F3 40 44", 104), Mp3Frame("FF F3 40 44", 104)})}, {TZ_AUDIO_MP3, 22050, 2, 0}},
        {{Join({Mp3Frame("FF E3 18 C4", 72), Mp3Frame("FF E3 18 C4", 72)})}, {TZ_AUDIO_MP3, 8000, 1, 0}},
        // Neither filled nor followed by another frame.
        {{Mp3Frame("FF FB 90 C4", 416)}, unknown},
        {{Join({Mp3Frame("FF FB 90 C4", 417), Filler(4)})}, unknown},
        // A reserved version, the free and the forbidden bit rate, a reserved sample rate, and layer II.
        {{Mp3Frame("FF EB 90 C4", 417)}, unknown},
        {{Mp3Frame("FF FB 00 C4", 417)}, unknown},
        {{Mp3Frame("FF FB F0 C4", 417)}, unknown},
        {{Mp3Frame("FF FB 9C C4", 417)}, unknown},
        {{Mp3Frame("FF FD 90 C4", 417)}, unknown},
        // Only the first chunk counts.
        {{Filler(50), Mp3Frame("FF FB 90 C4", 417)}, unknown},
    };
    for (const auto& [chunks, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(chunks[0]).substr(0, 40));
        ByteWriter stream;
        for (const Bytes& chunk : chunks) {
            stream.Add(RiffChunk("01wb", chunk));
        }
        const Frames frames = Parse({stream.Take()});
        ASSERT_EQ(frames.size(), chunks.size());
        // Every frame must bear what the first chunk showed: filler behind an MP3 chunk still
        // counts as MP3, and an MP3 frame behind filler stays unknown.
        for (const Frame& frame : frames) {
            const TZ_FRAME_INFO& info = frame.info;
            EXPECT_EQ((Values{info.encodeType, info.samplesPerSec, info.channels, info.bitsPerSample}),
                      expected);
        }
    }
}

TEST(Avi, ClearingTheBufferEndsTheSkippingOfAnIndex)
{
    StreamHost host(TZ_STREAM_AVI);
    // The index claims 100000 bytes, so the sound fed with it is skipped as part of it. Without
    // the clearing, the two sounds below would be skipped too. Only one of them comes out, as the
    // last is held back.
    host.Feed(ByteWriter().Text("ix00").U32LE(100000).Add(kSound).Take());
    TZ_ClearBuffer(host.Handle());
    EXPECT_EQ(host.Feed(Join({kSound, kSound})).size(), 1u);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
