#include "support/writers/raw.h"

#include <algorithm>

namespace Korvane::Tessaro::Test {
namespace {

// A slice that begins a picture, with the zero that may lead its start code.
Bytes::iterator FirstH265Slice(Bytes& bytes)
{
    constexpr uint8_t kPrefix[] = {0, 0, 1};
    constexpr uint8_t kFirstNonSliceHeader = 0x40;
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(kPrefix), std::end(kPrefix));
    while (at[3] >= kFirstNonSliceHeader) {
        at = std::search(at + 3, bytes.end(), std::begin(kPrefix), std::end(kPrefix));
    }
    return at != bytes.begin() && at[-1] == 0 ? at - 1 : at;
}

}  // namespace

Clip LoadClips(std::initializer_list<std::string_view> names)
{
    Clip all;
    for (const std::string_view name : names) {
        std::ranges::move(LoadClip(name), std::back_inserter(all));
    }
    return all;
}

Sample WriteRawNal(const Clip& clip)
{
    Sample sample = {Join({JoinPictures(clip), clip[0].bytes}), clip};
    for (Picture& picture : sample.video) {
        picture.width = (picture.width + 15) / 16 * 16;
        picture.height = (picture.height + 15) / 16 * 16;
    }
    return sample;
}

Sample WriteRawH265(const Clip& clip)
{
    Sample sample = {Join({JoinPictures(clip), clip[0].bytes}), clip};
    sample.video.push_back(clip[0]);
    for (size_t i = 1; i < sample.video.size(); ++i) {
        Bytes& before = sample.video[i - 1].bytes;
        Bytes& bytes = sample.video[i].bytes;
        if (before.back() == 0) {  // the listing leaves the first of a start code's four bytes behind
            before.pop_back();
            bytes.insert(bytes.begin(), 0);
        }
        const auto slice = FirstH265Slice(bytes);
        before.insert(before.end(), bytes.begin(), slice);
        bytes.erase(bytes.begin(), slice);
    }
    sample.video.pop_back();
    return sample;
}

Sample WriteRawMpeg2(const Clip& clip)
{
    return {Join({JoinPictures(clip), clip[0].bytes}), clip};
}

Sample WriteRawMpeg4(const Clip& clip)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    for (const Picture& picture : clip) {
        // Audio may hold what looks like a start code.
        const auto seed = static_cast<uint32_t>(stream.Size());
        sample.audio.push_back(Join({Filler(40, seed), FromHex("00 00 01 B6"), Filler(36, seed + 1)}));
        stream.Add(picture.bytes).Add(Mpeg4AudioFrame(sample.audio.back()));
    }
    sample.bytes = stream.Add(clip[0].bytes).Take();
    return sample;
}

Bytes Mpeg4AudioFrame(const Bytes& payload, uint8_t codec, uint8_t rateIndex, size_t headerSize)
{
    return ByteWriter()
        .U32BE(0x1F0)
        .U8(codec)
        .U8(rateIndex)
        .U16LE(payload.size())
        .At(headerSize)
        .Add(payload)
        .Take();
}

}  // namespace Korvane::Tessaro::Test
