#include "support/writers/realmedia.h"

#include <algorithm>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

Bytes StreamChunk(uint16_t stream, std::string_view mimeType, std::span<const uint8_t> header)
{
    ByteWriter content;
    content.U16BE(stream).At(30).U8(4).Text("name").U8(mimeType.size()).Text(mimeType);
    return RmChunk("MDPR", content.U32BE(header.size()).Add(header).Take());
}

Bytes Number(size_t value)
{
    constexpr size_t kShortForm = 0x4000;
    return (value < kShortForm ? ByteWriter().U16BE(kShortForm + value).Take()
                               : ByteWriter().U32BE(value).Take());
}

}  // namespace

Bytes RmChunk(std::string_view id, std::span<const uint8_t> content, uint16_t version)
{
    return ByteWriter().Text(id).U32BE(10 + content.size()).U16BE(version).Add(content).Take();
}

Bytes RmAacHeader()
{
    ByteWriter header;
    header.Text(".ra\xFD").U16BE(5).At(54).U16BE(22050).At(58).U16BE(16).U16BE(2).At(66).Text("raac");
    return header.At(74).U32BE(2).Add({0x13, 0x90}).Take();
}

Bytes RmHeaders(int32_t width, int32_t height, std::span<const uint8_t> audioHeader)
{
    ByteWriter video;
    video.U32BE(26).Text("VIDORV40").U16BE(width).U16BE(height).At(22).U16BE(15).At(26);
    return Join({RmChunk(".RMF", Bytes(8), 1), RmChunk("PROP", Bytes(40)),
                 StreamChunk(0, "video/x-pn-realvideo", video.Take()),
                 RmChunk("CONT", FromText("A title with DATA in it")),
                 StreamChunk(1, "audio/x-pn-realaudio", audioHeader), RmChunk("DATA", Bytes(8))});
}

Bytes RmPacket(uint16_t stream, std::span<const uint8_t> payload, uint32_t timeStamp, bool isKey)
{
    ByteWriter packet;
    packet.U16BE(0).U16BE(12 + payload.size()).U16BE(stream).U32BE(timeStamp).U8(0).U8(isKey ? 2 : 0);
    return packet.Add(payload).Take();
}

Bytes RmVideoPackets(const Picture& picture, uint32_t timeStamp, size_t pieceSize)
{
    const size_t total = picture.bytes.size();
    ByteWriter packets;
    for (size_t at = 0; at < total; at += pieceSize) {
        const size_t size = std::min(pieceSize, total - at);
        const bool isLast = at + size == total;
        ByteWriter payload;
        payload.U8(isLast ? 0x81 : 0x01)
            .U8(1 + at / pieceSize)
            .Add(Number(total))
            .Add(Number(isLast ? size : at));
        payload.U8(timeStamp).Add(std::span(picture.bytes).subspan(at, size));
        packets.Add(RmPacket(0, payload.Take(), timeStamp, picture.subType == TZ_SUBTYPE_I));
    }
    return packets.Take();
}

Sample WriteRealMedia(const Clip& clip, size_t pieceSize)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    stream.Add(RmHeaders(clip.at(0).width, clip.at(0).height));
    uint32_t time = 0;
    for (const Picture& picture : clip) {
        time += 40;
        sample.audio.push_back(Filler(192, time));
        stream.Add(RmVideoPackets(picture, time, pieceSize)).Add(RmPacket(1, sample.audio.back(), time));
    }
    sample.bytes = stream.Add(RmChunk("INDX", Bytes(10 + 14 * clip.size()))).Take();
    return sample;
}

}  // namespace Korvane::Tessaro::Test
