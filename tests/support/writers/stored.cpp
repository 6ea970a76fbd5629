/*
 * Splits each clip into a codec record and samples, keeping the pictures expected back beside
 * them. The H.264 path rebuilds every picture from its NAL units, while the MPEG-4 path only cuts
 * bytes off the front. Both need a clip that carries its headers.
 */
#include "support/writers/stored.h"

#include <algorithm>

#include "support/nalwriter.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint8_t kSps = 7;
constexpr uint8_t kPps = 8;

}  // namespace

StoredClip StoreH264(const Clip& clip)
{
    StoredClip video = {.expected = clip};
    Bytes sps;
    Bytes pps;
    for (Picture& picture : video.expected) {
        ByteWriter sample;
        ByteWriter units;
        for (const Bytes& unit : SplitNalUnits(picture.bytes)) {
            if (const int type = unit[0] & 0x1F; type == kSps || type == kPps) {
                (type == kSps ? sps : pps) = unit;
            } else {
                sample.U32BE(unit.size()).Add(unit);
                units.U32BE(1).Add(unit);
            }
        }
        // Built after the unit loop, so sets found in this picture count; sps and pps otherwise
        // carry over from earlier pictures.
        const Bytes header = ByteWriter().U32BE(1).Add(sps).U32BE(1).Add(pps).Take();
        picture.bytes = Join({picture.subType == TZ_SUBTYPE_I ? header : Bytes(), units.Take()});
        video.samples.push_back(sample.Take());
    }
    ByteWriter config;
    // 0xFF ends in binary 11, length size minus one, matching the four-byte U32BE above; 0xE1 ends
    // in 1, one SPS.
    config.Add({1, sps[1], sps[2], sps[3], 0xFF, 0xE1})
        .U16BE(sps.size())
        .Add(sps)
        .U8(1)
        .U16BE(pps.size())
        .Add(pps);
    video.codecRecord = config.Take();
    return video;
}

StoredClip StoreMpeg4(const Clip& clip)
{
    const Bytes& first = clip[0].bytes;
    const Bytes group = FromHex("000001B3");
    const Bytes header(first.begin(), std::search(first.begin(), first.end(), group.begin(), group.end()));
    StoredClip video = {.codecRecord = header, .expected = clip};
    for (const Picture& picture : clip) {
        const ptrdiff_t skipped = picture.subType == TZ_SUBTYPE_I ? std::ssize(header) : 0;
        video.samples.emplace_back(picture.bytes.begin() + skipped, picture.bytes.end());
    }
    return video;
}

}  // namespace Korvane::Tessaro::Test
