/*
 * Builds an FLV stream in memory and, beside it, the pictures and audio a reader should give back.
 * The public tag functions lay out a payload and pass it to Tag, which frames it. WriteFlv then
 * changes its copy of the clip to the expected form while it writes the stream.
 */
#include "support/writers/flv.h"

#include "support/nalwriter.h"
#include "support/writers/adts.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

Bytes Tag(uint8_t type, std::span<const uint8_t> data, uint32_t timeStamp)
{
    ByteWriter tag;
    // The low 24 bits of the time come first and the top eight after them: 0x01020304 is written
    // as 02 03 04 01.
    tag.U8(type).U24BE(data.size()).U24BE(timeStamp).U8(timeStamp >> 24).U24BE(0).Add(data);
    // The size is taken before its own four bytes are added, so it is 11 plus the data.
    return tag.U32BE(tag.Size()).Take();
}

}  // namespace

Bytes FlvFileHeader()
{
    return ByteWriter().Text("FLV").U8(1).U8(5).U32BE(9).U32BE(0).Take();
}

Bytes FlvAudioTag(std::span<const uint8_t> data, uint32_t timeStamp)
{
    return Tag(8, data, timeStamp);
}

Bytes FlvVideoTag(std::span<const uint8_t> data, uint32_t timeStamp)
{
    return Tag(9, data, timeStamp);
}

Bytes FlvAvcHeaderTag(std::span<const uint8_t> sps, std::span<const uint8_t> pps)
{
    ByteWriter data;
    // Profile and level are fixed here, not read from the SPS. FF announces four-byte unit
    // lengths, which FlvAvcTag must write.
    data.Add(FromHex("17 00 000000  01 64 00 1F FF E1")).U16BE(sps.size()).Add(sps);
    return FlvVideoTag(data.U8(1).U16BE(pps.size()).Add(pps).Take());
}

Bytes FlvAvcTag(bool isKeyFrame, const std::vector<Bytes>& units, uint32_t timeStamp)
{
    ByteWriter data;
    data.U8(isKeyFrame ? 0x17 : 0x27).U8(1).U24BE(0);
    for (const Bytes& unit : units) {
        data.U32BE(unit.size()).Add(unit);
    }
    return FlvVideoTag(data.Take(), timeStamp);
}

Sample WriteFlv(const Clip& clip)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(FlvFileHeader()).Add(Tag(18, Filler(40), 0)).Add(FlvAudioTag(FromHex("AF 00 12 10")));
    uint32_t time = 0;
    for (Picture& picture : sample.video) {
        std::vector<Bytes> units = SplitNalUnits(picture.bytes);
        ByteWriter expected;
        for (const Bytes& unit : units) {
            expected.U32BE(1).Add(unit);
        }
        // Taken before the parameter sets are erased, so an expected key frame still has them,
        // each unit behind a four-byte start code.
        picture.bytes = expected.Take();

        const bool isKeyFrame = picture.subType == TZ_SUBTYPE_I;
        if (isKeyFrame) {
            // A key frame must begin with its SPS and PPS; at() throws when there are fewer than
            // two units.
            stream.Add(FlvAvcHeaderTag(units.at(0), units.at(1)));
            units.erase(units.begin(), units.begin() + 2);
        }
        time += 40;
        const Bytes sound = Filler(198, time);
        // The expected frame has an ADTS header, while the tag carries the bare AAC frame.
        sample.audio.push_back(Join({AdtsHeader(sound.size()), sound}));
        stream.Add(FlvAvcTag(isKeyFrame, units, time))
            .Add(FlvAudioTag(Join({FromHex("AF 01"), sound}), time));
    }
    sample.bytes = stream.Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
