/*
 * Writes KVAV frames, each a header with a checksum, tags, a body and a trailer that repeats the
 * length. KvavPicture turns a picture into a frame, and callers may still add tags before Write,
 * which works out length and checksum from the final contents. WriteKvav pairs each video frame
 * with an audio frame of the same sequence number and time.
 */
#include "support/writers/kvav.h"

#include <numeric>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {

Bytes KvavFrame::Write() const
{
    // The 32 are the 23 header bytes, the checksum and the eight bytes of the trailer.
    const size_t length = 32 + tags.size() + body.size();
    const Bytes header = ByteWriter()
                             .Text("KVAV")
                             .U8(kind)
                             .U8(subByte)
                             .At(8)
                             .U32LE(sequence)
                             .U32LE(length)
                             .U32LE(kPackedDate)
                             .U16LE(timeStamp)
                             .U8(tags.size())
                             .Take();
    // Covers the 23 bytes before the checksum and neither tags nor body; its low byte is stored.
    const unsigned sum = std::accumulate(header.begin(), header.end(), 0u);
    return ByteWriter().Add(header).U8(sum).Add(tags).Add(body).Text("kvav").U32LE(length).Take();
}

KvavFrame KvavPicture(const Picture& picture, uint32_t sequence)
{
    KvavFrame frame = {
        .sequence = sequence, .timeStamp = static_cast<uint16_t>(40 * sequence), .body = picture.bytes};
    if (picture.subType == TZ_SUBTYPE_I) {
        frame.tags = ByteWriter()
                         .U8(0x82)
                         .At(4)
                         .U16LE(picture.width)
                         .U16LE(picture.height)
                         .Add({0x81, 0, 8, 25})
                         .Take();
    } else {
        frame.kind = picture.subType == TZ_SUBTYPE_P ? KvavFrame::kP : KvavFrame::kB;
    }
    return frame;
}

// Bit by bit, so that it shares nothing with the library's tables.
Bytes KvavCrcTag(std::span<const uint8_t> body)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The product is the polynomial when the lowest bit is set and zero otherwise, which
            // saves a branch. With the start value and the final complement this is the common
            // CRC-32, where the text 123456789 gives 0xCBF43926.
            crc = crc >> 1 ^ (crc & 1) * 0xEDB88320;
        }
    }
    return ByteWriter().U8(0x88).U32LE(~crc).At(7).U8(2).Take();
}

Bytes KvavEncryptionTag(uint8_t offset, uint32_t length)
{
    return ByteWriter().Add({0x95, 0, offset, 0}).U32LE(length).Take();
}

Sample WriteKvav(const Clip& clip, bool withCrc)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    uint32_t sequence = 0;
    for (const Picture& picture : clip) {
        KvavFrame video = KvavPicture(picture, ++sequence);
        if (withCrc) {
            video.tags = Join({video.tags, KvavCrcTag(video.body)});
        }
        sample.audio.push_back(Filler(320, sequence));
        // Values are given by position, so they must follow the order of the members of KvavFrame.
        const KvavFrame audio = {
            KvavFrame::kAudio,  0, sequence, video.timeStamp, {0x83, 1, TZ_AUDIO_G711A, 2},
            sample.audio.back()};
        stream.Add(video.Write()).Add(audio.Write());
    }
    sample.bytes = stream.Take();
    return sample;
}

Bytes KvavEncryptedRecording(size_t size)
{
    const AesExample aes;
    const Bytes body = Join({aes.cipher, Filler(2000)});
    ByteWriter recording;
    // The size is a minimum: the last frame is written whole and may pass it. A size of 0 gives an
    // empty recording.
    for (uint32_t sequence = 1; recording.Size() < size; ++sequence) {
        recording.Add(
            KvavFrame{.sequence = sequence, .tags = KvavEncryptionTag(0, 64), .body = body}.Write());
    }
    return recording.Take();
}

}  // namespace Korvane::Tessaro::Test
