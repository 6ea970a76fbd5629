#include "support/writers/hikps.h"

#include <algorithm>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint8_t kG711A = 0x90;
// 40 ms on the 90 kHz clock of the time stamps.
constexpr uint64_t kFramePeriod = 3600;

Bytes Descriptor(uint8_t tag, BitWriter fields)
{
    const Bytes bytes = fields.Take();
    // The length is one byte, so the fields may take 255 bytes at most.
    return ByteWriter().U8(tag).U8(bytes.size()).Add(bytes).Take();
}

Bytes WithLength(const Bytes& bytes)
{
    return ByteWriter().U16BE(bytes.size()).Add(bytes).Take();
}

}  // namespace

Bytes HikMediaHeader()
{
    return ByteWriter().Text("IMKH").At(8).U16LE(2).At(14).U8(2).U8(16).U32LE(16000).At(40).Take();
}

Bytes HikPsPack()
{
    // The clock reference is zero in every pack. The low three bits of FA announce the two
    // stuffing bytes.
    return FromHex("000001BA 440004000401 0189C3 FA FFFF");
}

Bytes HikPsMapFields::Write() const
{
    BitWriter time;
    // The year counts from 2000. The widths add up to 112 bits, so the descriptor ends on a whole
    // byte; a changed width needs another to make up for it.
    time.Bits('H' << 8 | 'K', 16).Bits(0x0100, 16).Bits(24, 8).Bits(2, 4).Bits(29, 5);
    time.Bits(23, 5).Bits(59, 6).Bits(59, 6).Bit(true).Bits(300, 10).Bits(UINT32_MAX, 3 + 32);
    BitWriter video;
    // Two bits hold bFrames, so it ranges from 0 to 3.
    video.Bits(UINT32_MAX, 32).Bits(width, 16).Bits(height, 16).Bit(interlaced).Bits(bFrames, 2);
    video.Bits(UINT32_MAX, 21).Bits(period, 23).Bit(true);
    BitWriter audio;
    audio.Bits(UINT32_MAX, 24).Bits(8000, 22).Bits(3, 2).Bits(64000, 22).Bits(UINT32_MAX, 2 + 8);

    const Bytes entries = Join({{videoType, HikPsPacket::kVideo},
                                WithLength(Join({Descriptor(0x42, video), moreVideoDescriptors})),
                                {kG711A, HikPsPacket::kAudio},
                                WithLength(Descriptor(0x43, audio))});
    // The last four bytes are filler in the place of the CRC, and the map's length counts them.
    const Bytes map =
        Join({{0xE0, 0xFF}, WithLength(Descriptor(0x40, time)), WithLength(entries), Filler(4)});
    return Join({FromHex("000001BC"), WithLength(map)});
}

Bytes HikPsPacket::Write(std::span<const uint8_t> payload, size_t maxPayload) const
{
    ByteWriter packets;
    // maxPayload must be above zero, or the loop would not advance. With 1000, a payload of 2500
    // bytes becomes 1000, 1000 and 500; an empty one gives no packet.
    for (size_t at = 0; at < payload.size(); at += maxPayload) {
        const auto part = payload.subspan(at, std::min(maxPayload, payload.size() - at));
        ByteWriter fields;
        if (at == 0) {
            // The 33 bits are split into 3, 15 and 15, each followed by a marker bit. 3600 becomes
            // 21 00 01 1C 21.
            fields.U8(0x21 | pts >> 30 << 1).U16BE(pts >> 15 << 1 | 1).U16BE(pts << 1 | 1);
        }
        // Bit 1 is cleared in the first packet and bit 0 in the last: FD, FF, FE for three
        // packets, FC for a single one.
        fields.U8(0xFF ^ (starts && at == 0 ? 2 : 0) ^ (ends && at + part.size() == payload.size() ? 1 : 0));
        // The 3 counts the two flag bytes and the header length. The sum must fit 16 bits, which
        // limits maxPayload to 65526.
        packets.U24BE(1).U8(streamId).U16BE(3 + fields.Size() + part.size());
        packets.U8(priority ? 0x88 : 0x80).U8(at == 0 ? 0x80 : 0).U8(fields.Size());
        packets.Add(fields.Take()).Add(part);
    }
    return packets.Take();
}

Bytes HikPsPicture(const Picture& picture, uint64_t pts, uint8_t videoType)
{
    const HikPsMapFields map = {
        .videoType = videoType, .width = picture.width, .height = picture.height, .bFrames = 3};
    const HikPsPacket packet = {.pts = pts, .priority = picture.subType != TZ_SUBTYPE_B};
    // Even the small I pictures take several packets.
    const size_t maxPayload = picture.bytes.size() < 5000 ? 1000 : 5000;
    return Join({HikPsPack(), picture.subType == TZ_SUBTYPE_I ? map.Write() : Bytes(),
                 packet.Write(picture.bytes, maxPayload)});
}

Sample WriteHikPs(const Clip& clip, uint8_t videoType)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(videoType == kHikPsH264 ? HikMediaHeader() : Bytes());
    for (size_t i = 0; i < clip.size(); ++i) {
        stream.Add(HikPsPicture(clip[i], i * kFramePeriod, videoType));
        sample.audio.push_back(Filler(320, static_cast<uint32_t>(i)));
        stream.Add(HikPsPacket{HikPsPacket::kAudio, i * kFramePeriod}.Write(sample.audio.back()));
    }
    sample.bytes = stream.Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
