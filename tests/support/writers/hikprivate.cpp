/*
 * Writes a recording as a file header followed by groups, each a group header and the blocks it
 * announces. Counts in the headers are stored with kBias added. WriteHikPrivate puts a picture and
 * its audio in one group and keeps the same audio in the sample for comparison.
 */
#include "support/writers/hikprivate.h"

#include "support/writers/kvav.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint32_t kBias = 0x1000;
constexpr uint16_t kAudioBlock = 0x1001;
constexpr uint16_t kIBlock = 0x1003;
constexpr uint32_t kCif = 0x1001;

}  // namespace

Bytes HikFileHeader(std::string_view magic, uint16_t standard, uint16_t audioCodec)
{
    return ByteWriter()
        .Text(magic)
        .At(18)
        .U16LE(standard)
        .U16LE(kBias + 1)
        .U16LE(16)
        .U32LE(8000)
        .At(32)
        .U16LE(audioCodec)
        .At(40)
        .Take();
}

Bytes HikGroupHeader(uint32_t blockCount, uint32_t resolution, uint32_t firstFrame)
{
    ByteWriter header;
    // Two blocks are stored as 0x1002.
    header.U32LE(1).U32LE(kBias + firstFrame).At(12).U32LE(kBias).U32LE(kBias + blockCount).U32LE(resolution);
    return header.U32LE(0x1001).U32LE(kBias + 25).At(44).U32LE(kPackedDate).Take();
}

Bytes HikBlock(uint16_t kind, std::span<const uint8_t> payload)
{
    // The length counts the payload alone, not the 20 bytes before it.
    return ByteWriter().U16LE(kind).At(16).U32LE(payload.size()).Add(payload).Take();
}

Bytes HikPictureGroup(const Picture& picture, uint32_t moreBlocks)
{
    // The picture's own block is counted here, so the caller must append exactly moreBlocks. A
    // picture of 176 x 144 gives the resolution 0x009000B0.
    return Join({HikGroupHeader(1 + moreBlocks, static_cast<uint32_t>(picture.height << 16 | picture.width)),
                 HikBlock(static_cast<uint16_t>(kIBlock + picture.subType), picture.bytes)});
}

Sample WriteHikPrivate(const Clip& clip)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(HikFileHeader());
    for (const Picture& picture : clip) {
        // The stream size is the seed, so it differs from frame to frame.
        sample.audio.push_back(Filler(320, static_cast<uint32_t>(stream.Size())));
        stream.Add(HikPictureGroup(picture, 1)).Add(HikBlock(kAudioBlock, sample.audio.back()));
    }
    sample.bytes = stream.Add(HikGroupHeader(0, kCif)).Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
