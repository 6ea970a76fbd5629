/*
 * Turns H.264 pictures into framed NAL units with a length word before each start code.
 * LiyuanPicture writes every kept unit twice, into the frame and into the picture itself, so the
 * copied clip in WriteLiyuan ends up as what a reader should return.
 */
#include "support/writers/liyuan.h"

#include <algorithm>

#include "support/nalwriter.h"

namespace Korvane::Tessaro::Test {
namespace {

enum NalType { kSlice = 1, kIdrSlice = 5, kSps = 7, kPps = 8 };

constexpr size_t kSpsSize = 12;
constexpr size_t kMaxSliceSize = 60000;
constexpr uint8_t kLaterSlice = 0x40;

}  // namespace

Bytes LiyuanFrame(std::span<const uint8_t> units, uint8_t kind)
{
    // The first length word isn't counted in the size, so `units` needs at least 4 bytes.
    return ByteWriter().Text("NWJK").U32LE(units.size() - 4).At(11).U8(kind).Add(units).Text("nwjk").Take();
}

Bytes LiyuanPicture(Picture& picture)
{
    ByteWriter units;
    ByteWriter body;
    const auto add = [&](const Bytes& unit, bool laterSlice) {
        const size_t length = 4 + unit.size();
        units.U32LE(laterSlice ? (length - 1) << 8 : length).U32BE(1).Add(unit);
        body.U32BE(1).Add(unit);
    };
    for (Bytes& unit : SplitNalUnits(picture.bytes)) {
        const int type = unit.at(0) & 31;
        if (type == kSps || type == kPps) {
            unit.resize(type == kSps ? kSpsSize : unit.size());
            add(unit, false);
        }
        for (size_t at = 0; (type == kSlice || type == kIdrSlice) && at < unit.size(); at += kMaxSliceSize) {
            const Bytes part(unit.data() + at, unit.data() + std::min(at + kMaxSliceSize, unit.size()));
            // A slice of 130000 bytes becomes parts of 60000, 60000 and 10000. The later two get
            // the unit's first byte and 0x40 in front, whose leading bits 010 code first
            // macroblock 1, so they read as further slices.
            add(at == 0 ? part : Join({{unit[0], kLaterSlice}, part}), at != 0 || unit.at(1) <= 0x80);
        }
    }
    picture.bytes = body.Take();
    return LiyuanFrame(units.Take());
}

Sample WriteLiyuan(const Clip& clip)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    for (Picture& picture : sample.video) {
        stream.Add(LiyuanPicture(picture));
    }
    sample.bytes = stream.Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
