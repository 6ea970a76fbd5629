/*
 * Builds recordings in three older frame formats, paired with the pictures and sounds a reader
 * should get back. KVPT and New recordings go through WrapClip with a video callback and short
 * audio headers; HB cuts the joined pictures into numbered chunks and puts an audio frame after
 * each. Both paths end in WithLeadAndTail, which adds the leading audio to the bytes and to the
 * expected sounds alike.
 */
#include "support/writers/kvold.h"

#include <algorithm>

#include "support/writers/raw.h"
#include "support/writers/wrapping.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kShortForm = 8;
constexpr size_t kLongForm = 16;

Bytes AudioFrame(const Bytes& payload, size_t headerSize)
{
    return Mpeg4AudioFrame(payload, TZ_AUDIO_G711A, 2, headerSize);
}

Sample WithLeadAndTail(Sample sample, size_t audioHeaderSize)
{
    constexpr uint32_t kLeadFrames = 13;  // enough for the detector
    // Each round puts a frame in front of the last, so the file opens with filler 13 and the run
    // ends with filler 1. Bytes and `sample.audio` both grow at the front to stay in the same
    // order.
    for (uint32_t i = 0; i < kLeadFrames; ++i) {
        const Bytes frame =
            AudioFrame(*sample.audio.insert(sample.audio.begin(), Filler(40, i + 1)), audioHeaderSize);
        sample.bytes.insert(sample.bytes.begin(), frame.begin(), frame.end());
    }
    sample.bytes = Join({sample.bytes, FromHex("00 00 01 F0")});
    return sample;
}

Sample WriteWithShortAudio(const Clip& clip, Wrapping wrapping)
{
    wrapping.audio = [](const Bytes& payload) { return AudioFrame(payload, kShortForm); };
    return WithLeadAndTail(WrapClip(clip, wrapping), kShortForm);
}

}  // namespace

Bytes KvptFrame(const Bytes& payload)
{
    return ByteWriter().Text("KVPT").U32LE(payload.size()).Add(payload).Take();
}

Bytes NewFrame::Write(const Picture& picture) const
{
    const bool isKey = picture.subType == TZ_SUBTYPE_I;
    ByteWriter frame;
    // Mode 192 swaps the two codes: for H.264 a key picture gets 0x1FC there, but 0x1FD in the
    // other modes.
    frame.U32BE((isH264 ? 0x1FC : 0x1FA) + (isKey != (mode == 192) ? 1 : 0));
    if (isKey) {
        frame.U8(mediaFlag)
            .U8(rateAndDeinterlace)
            .U8(picture.width / 8)
            .U8(picture.height / 8)
            .U32LE(packedDate);
    }
    return frame.U24LE(picture.bytes.size()).Fill(mode == 193 ? 5 : 1, 0xC5).Add(picture.bytes).Take();
}

Bytes NewAuxFrame(uint8_t kind, size_t headerSize, const Bytes& payload)
{
    return ByteWriter().U32BE(0x1F1).U8(kind).At(headerSize).Add(payload).Take();
}

std::vector<Bytes> HbChunks(const Bytes& stream, uint32_t firstNumber, uint8_t frameRate)
{
    constexpr size_t kPayloadSize = 1024;
    std::vector<Bytes> chunks;
    for (std::span<const uint8_t> rest = stream; !rest.empty();) {
        const size_t size = std::min(kPayloadSize, rest.size());
        ByteWriter chunk;
        // The picture size goes in units of 16: 9 << 9 | 11 << 3 is 0x1258. The number that
        // follows ends the header at 16 bytes, so each chunk is 1040 bytes long.
        chunk.U32BE(0x1F2).At(5).U8(frameRate << 3).U16LE(144 / 16 << 9 | 176 / 16 << 3).Fill(4, 0xC5);
        chunk.U32LE(firstNumber + chunks.size()).Add(rest.first(size)).Add(Filler(kPayloadSize - size));
        chunks.push_back(chunk.Take());
        rest = rest.subspan(size);
    }
    return chunks;
}

Sample WriteKvpt(const Clip& clip)
{
    return WriteWithShortAudio(clip,
                               {.video = [](const Picture& picture) { return KvptFrame(picture.bytes); }});
}

Sample WriteNew(const Clip& clip, const NewFrame& header)
{
    return WriteWithShortAudio(
        clip, {.video = [&](const Picture& picture) {
            const bool isKey = picture.subType == TZ_SUBTYPE_I;
            return Join({isKey ? NewAuxFrame(5, 16, Filler(20)) : Bytes(), header.Write(picture)});
        }});
}

Sample WriteHb(const Clip& clip)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    // The first picture is repeated to end the stream, without being added to `sample.video`. The
    // clip must not be empty.
    for (const Bytes& chunk : HbChunks(Join({JoinPictures(clip), clip[0].bytes}), 1)) {
        sample.audio.push_back(Filler(80, static_cast<uint32_t>(stream.Size() + 1)));
        stream.Add(chunk).Add(AudioFrame(sample.audio.back(), kLongForm));
    }
    sample.bytes = stream.Take();
    return WithLeadAndTail(sample, kLongForm);
}

}  // namespace Korvane::Tessaro::Test
