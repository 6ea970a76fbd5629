#include "support/writers/star.h"

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint32_t kPicturesPerBlock = 4;
constexpr uint32_t kFrameMilliseconds = 40;

constexpr std::string_view CodecOf(StarNesting nesting)
{
    switch (nesting) {
        case StarNesting::kHikPs:
        case StarNesting::kHikPrivate: return "HKH4";
        case StarNesting::kKvav: return "KVH4";
        case StarNesting::kLiyuan: return "SVH4";
        default: return "H264";
    }
}

}  // namespace

Bytes StarBlock(const std::vector<StarEntry>& entries, uint32_t baseTime)
{
    ByteWriter block;
    block.Text("FGGF").At(8).U32LE(baseTime).At(16).U16LE(entries.size()).At(20);
    for (const StarEntry& entry : entries) {
        block.U32LE(entry.frame.size()).U32LE(entry.time).Text(entry.codec).Fill(2);
        block.U16LE(entry.width).U16LE(entry.height).U16LE(entry.kind);
    }
    for (const StarEntry& entry : entries) {
        block.Add(entry.frame);
    }
    return block.Take();
}

Sample WriteStar(const Clip& clip, StarNesting nesting)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(StarBlock({}));
    for (uint32_t first = 0; first < clip.size(); first += kPicturesPerBlock) {
        std::vector<StarEntry> entries;
        for (uint32_t n = first; n < first + kPicturesPerBlock && n < clip.size(); ++n) {
            StarEntry& entry = entries.emplace_back(
                StarEntry{.codec = CodecOf(nesting), .frame = NestPicture(sample.video[n], n, nesting)});
            entry.kind = clip[n].subType == TZ_SUBTYPE_I ? StarEntry::kI : StarEntry::kP;
            entry.time = (n - first) * kFrameMilliseconds;
            entry.width = clip[n].width;
            entry.height = clip[n].height;
        }
        sample.audio.push_back(Filler(320, first));
        entries.push_back({"G711", StarEntry::kAudio, 0, sample.audio.back()});
        stream.Add(StarBlock(entries, first * kFrameMilliseconds));
    }
    sample.bytes = stream.Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
