/*
 * Builds Matroska files and their parts. MkvElement frames data with an id and a size, and the
 * other builders nest its output from the inside out, since a size must be known before it is
 * written. WriteMkv stores the clip's pictures with two laced sounds after each, gathers them into
 * Clusters, and records what a reader should return: the pictures of StoredClip, and each sound
 * with an ADTS header.
 */
#include "support/writers/mkv.h"

#include "support/writers/adts.h"
#include "support/writers/stored.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint8_t kPicturesPerCluster = 5;
constexpr uint8_t kAacConfig[] = {0x12, 0x10};  // LC, 44100 Hz, two channels

ByteWriter& Id(ByteWriter& out, uint32_t id)
{
    // Ids carry their own length marker, so they are written as they stand: 0xAE in one byte,
    // 0x4282 in two.
    const size_t length = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    return out.BigEndian(id, length);
}

void Vint(ByteWriter& out, uint64_t value)
{
    size_t length = 1;
    // n bytes hold 7n bits, and all ones is kept for an unknown size: 126 becomes FE, but 127
    // needs two bytes, 40 7F. Eight bytes are the limit, so values must stay below 2^56 - 1.
    while (value >= (uint64_t{1} << (7 * length)) - 1) {
        ++length;
    }
    out.BigEndian(value | uint64_t{1} << (7 * length), length);
}

// The lace sizes of all frames but the last.
void LaceSizes(ByteWriter& out, const std::vector<Bytes>& frames, MkvLacing lacing)
{
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const size_t size = frames[i].size();
        if (lacing == kMkvXiph) {
            // A multiple of 255 still needs a closing byte: 300 gives FF 2D, and 510 gives FF FF
            // 00.
            out.Fill(size / 255, 0xFF).U8(size % 255);
        } else if (lacing == kMkvEbml && i == 0) {
            // The first size stands in full. A later one is a difference: 250 after 301 is -51,
            // which is biased to 8140 and written as 5F CC.
            Vint(out, size);
        } else if (lacing == kMkvEbml) {
            // Differences of two bytes, which count from -8191.
            out.U16BE(0x4000 |
                      static_cast<uint64_t>(std::ssize(frames[i]) - std::ssize(frames[i - 1]) + 8191));
        }
    }
}

}  // namespace

Bytes MkvElement(uint32_t id, std::span<const uint8_t> data)
{
    ByteWriter out;
    Id(out, id);
    Vint(out, data.size());
    return out.Add(data).Take();
}

Bytes MkvUnsigned(uint32_t id, uint64_t value)
{
    size_t length = 1;
    // The length test comes first, since a shift by 64 bits would be undefined. Zero still takes
    // one byte, and 400 becomes 01 90.
    while (length < 8 && value >> (8 * length) != 0) {
        ++length;
    }
    return MkvElement(id, ByteWriter().BigEndian(value, length).Take());
}

Bytes MkvTracks(const std::vector<MkvTrack>& tracks)
{
    ByteWriter entries;
    for (const MkvTrack& track : tracks) {
        const Bytes codecPrivate =
            track.codecPrivate.empty() ? Bytes() : MkvElement(kMkvCodecPrivate, track.codecPrivate);
        entries.Add(MkvElement(kMkvTrackEntry, Join({MkvUnsigned(kMkvTrackNumber, track.number),
                                                     MkvElement(kMkvCodecId, FromText(track.codecId)),
                                                     codecPrivate, track.settings})));
    }
    return MkvElement(kMkvTracks, entries.Take());
}

Bytes MkvBlockData(uint8_t track, const std::vector<Bytes>& frames, MkvLacing lacing)
{
    ByteWriter out;
    // The track number is coded like a one-byte size, so it can go up to 126. The time is 0
    // relative to the Cluster.
    out.U8(0x80 | track).U16BE(0).U8(lacing);
    if (lacing != kMkvNoLacing) {
        out.U8(frames.size() - 1);
        LaceSizes(out, frames, lacing);
    }
    for (const Bytes& frame : frames) {
        out.Add(frame);
    }
    return out.Take();
}

Bytes MkvFile(const std::vector<Bytes>& children)
{
    const Bytes header = MkvElement(kMkvEbmlHeader, MkvElement(kMkvDocType, FromText("matroska")));
    ByteWriter segment;
    for (const Bytes& child : children) {
        segment.Add(child);
    }
    return Join({header, MkvElement(kMkvSegment, segment.Take())});
}

Sample WriteMkv(const Clip& clip)
{
    const StoredClip stored = StoreH264(clip);
    const Bytes size =
        Join({MkvUnsigned(kMkvPixelWidth, clip[0].width), MkvUnsigned(kMkvPixelHeight, clip[0].height)});
    const Bytes audio =
        Join({MkvUnsigned(kMkvChannels, 2), MkvElement(kMkvSamplingFrequency, FromHex("40E58880 00000000"))});
    std::vector<Bytes> children = {
        MkvElement(kMkvVoid, Bytes(20)),
        MkvTracks({{1, "V_MPEG4/ISO/AVC", stored.codecRecord, MkvElement(kMkvVideo, size)},
                   {2, "A_AAC", Bytes(std::begin(kAacConfig), std::end(kAacConfig)),
                    MkvElement(kMkvAudio, audio)}}),
    };
    Sample sample = {.video = stored.expected};
    ByteWriter cluster;
    const MkvLacing lacings[] = {kMkvXiph, kMkvEbml, kMkvFixed};
    for (uint32_t i = 0; i < clip.size(); ++i) {
        const Bytes block = MkvBlockData(1, {stored.samples[i]});
        cluster.Add(i == 3 ? MkvElement(kMkvBlockGroup, Join({MkvUnsigned(kMkvBlockDuration, 40),
                                                              MkvElement(kMkvBlock, block)}))
                           : MkvElement(kMkvSimpleBlock, block));
        const MkvLacing lacing = lacings[i % 3];
        // Sizes from 300 make Xiph lacing use two bytes. Fixed lacing stores no sizes, so both
        // sounds must be equally long.
        const std::vector<Bytes> sounds = {Filler(300 + i, i),
                                           Filler(lacing == kMkvFixed ? 300 + i : 250, i + 50)};
        cluster.Add(MkvElement(kMkvSimpleBlock, MkvBlockData(2, sounds, lacing)));
        for (const Bytes& sound : sounds) {
            sample.audio.push_back(Join({AdtsHeader(sound.size()), sound}));
        }
        // Twelve pictures give Clusters of 5, 5 and 2; the second test writes out the rest.
        if ((i + 1) % kPicturesPerCluster == 0 || i + 1 == clip.size()) {
            children.push_back(
                MkvElement(kMkvCluster, Join({MkvUnsigned(kMkvTimecode, i * 40), cluster.Take()})));
        }
    }
    sample.bytes = MkvFile(children);
    return sample;
}

}  // namespace Korvane::Tessaro::Test
