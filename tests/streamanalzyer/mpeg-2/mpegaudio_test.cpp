// MPEG audio in the systems streams: one stream type for every layer, and payloads that need not begin on a
// frame.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/writers/mpeg2.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int32_t>;

constexpr uint16_t kPid = 0x100;

// MPEG-1 at 32 kHz and 64 kbit/s, mono: 144 * 64000 / 32000 = 288 bytes a frame in layers II and III.
const Bytes kLayer2Header = FromHex("FF FD 48 C0");
const Bytes kLayer3Header = FromHex("FF FB 58 C0");
constexpr size_t kFrameSize = 288;

// `lead` bytes of a frame that began before the stream did, then frames with silent bodies. A body may hold
// what looks like a header of layer III at `fakeAt`.
Bytes AudioStream(const Bytes& header, size_t count, size_t lead, std::optional<size_t> fakeAt = {})
{
    ByteWriter stream;
    stream.Fill(lead, 0);
    for (size_t i = 0; i < count; ++i) {
        stream.Add(header).Fill(kFrameSize - header.size(), 0);
    }
    Bytes bytes = stream.Take();
    if (fakeAt) {
        std::ranges::copy(kLayer3Header, bytes.begin() + static_cast<ptrdiff_t>(*fakeAt));
    }
    return bytes;
}

std::vector<Bytes> Payloads(const Bytes& stream, size_t size)
{
    std::vector<Bytes> payloads;
    for (size_t at = 0; at < stream.size(); at += size) {
        payloads.emplace_back(stream.begin() + static_cast<ptrdiff_t>(at),
                              stream.begin() + static_cast<ptrdiff_t>(std::min(at + size, stream.size())));
    }
    return payloads;
}

Bytes ProgramStream(const std::vector<Bytes>& payloads, bool mapped)
{
    ByteWriter stream;
    stream.Add(Pack({mapped ? StreamMap({{kMpegAudioType, kAudioId}}) : Bytes()}));
    for (const Bytes& payload : payloads) {
        stream.Add(Pack({Pes(kAudioId, payload, 90000)}));
    }
    return stream.Take();
}

// Ends with the start of another unit, which lets the last one out.
Bytes TransportStream(const std::vector<Bytes>& payloads)
{
    ByteWriter stream;
    stream.Add(TsTables({{kMpegAudioType, kPid}}));
    for (const Bytes& payload : payloads) {
        stream.Add(TsPackets(kPid, Pes(kAudioId, payload, 90000)));
    }
    return stream.Add(TsPackets(kPid, Pes(kAudioId, {}))).Add(TsNullPacket()).Take();
}

TEST(MpegAudio, IsLabelledOnceByAHeaderThatTheNextOneConfirms)
{
    const int32_t mp2 = TZ_AUDIO_MP2;
    const int32_t mp3 = TZ_AUDIO_MP3;
    const struct {
        const char* what;
        Bytes stream;
        size_t payloadSize;
        Values labels;
    } cases[] = {
        // The first payload begins with what looks like layer III, and so does the third.
        {"layer II", AudioStream(kLayer2Header, 10, 100, 0), 500, Values(6, mp2)},
        {"layer II", AudioStream(kLayer2Header, 10, 100, 1000), 500, Values(6, mp2)},
        {"layer III joined within a frame", AudioStream(kLayer3Header, 10, 100), 500, Values(6, mp3)},
        {"layer III, a frame a packet", AudioStream(kLayer3Header, 5, 0), kFrameSize, Values(5, mp3)},
        // No payload holds a header and the next: the end of one confirms a header with the next.
        {"layer III in small packets",
         AudioStream(kLayer3Header, 5, 200),
         300,
         {mp2, mp3, mp3, mp3, mp3, mp3}},
        // Without a frame, nothing is decided.
        {"no frames", AudioStream(kLayer3Header, 0, 100, 0), 50, Values(2, mp2)},
    };
    for (const auto& [what, stream, payloadSize, labels] : cases) {
        const std::vector<Bytes> payloads = Payloads(stream, payloadSize);
        const struct {
            int32_t streamType;
            Bytes bytes;
        } containers[] = {{TZ_STREAM_PS, ProgramStream(payloads, true)},
                          {TZ_STREAM_VOB, ProgramStream(payloads, false)},
                          {TZ_STREAM_TS, TransportStream(payloads)}};
        for (const auto& [streamType, bytes] : containers) {
            for (const size_t block : {size_t{1}, size_t{188}, size_t{1400}, kWhole}) {
                const Frames frames = ParseStream(streamType, bytes, block);
                EXPECT_EQ(Column(frames, &TZ_FRAME_INFO::encodeType), labels)
                    << what << " in stream type " << streamType << " at blocks of " << block;
                EXPECT_EQ(JoinBodies(frames), stream);
            }
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
