/*
 * Builds ASF files in memory from nested objects, each a GUID, a size and content. WriteAsf turns
 * a clip into timed video and audio payloads and keeps the expected result beside the bytes.
 * WriteAsfObjects then joins the header object to a data object, whose packets AsfPackets fills by
 * splitting or grouping payloads. Payload heads, packet flags and the size constants describe the
 * same layout and have to change together.
 */
#include "support/writers/asf.h"

#include <algorithm>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

// The GUIDs are spelled in file order, where the first three parts are little-endian.
constexpr std::string_view kHeaderObject = "3026B275 8E66CF11 A6D900AA 0062CE6C";
constexpr std::string_view kDataObject = "3626B275 8E66CF11 A6D900AA 0062CE6C";
constexpr std::string_view kFileProperties = "A1DCAB8C 47A9CF11 8EE400C0 0C205365";
constexpr std::string_view kStreamProperties = "9107DCB7 B7A9CF11 8EE600C0 0C205365";
constexpr std::string_view kVideoMedia = "C0EF19BC 4D5BCF11 A8FD0080 5F5C442B";
constexpr std::string_view kAudioMedia = "409E69F8 4D5BCF11 A8FD0080 5F5C442B";

// Error correction, the two flag bytes, the padding length, then send time and duration: 13 bytes,
// as AsfPacket writes them.
constexpr size_t kPacketHeadSize = 3 + 2 + 2 + 6;
// Stream, object number, offset and replicated length. The replicated data and the two-byte length
// in a packet of several payloads come on top.
constexpr size_t kPayloadHeadSize = 1 + 4 + 4 + 1;
constexpr uint32_t kPictureMilliseconds = 40;
constexpr uint32_t kPreroll = 3000;

Bytes Object(std::string_view guid, const Bytes& content)
{
    // The size covers the GUID and the size field itself, 16 + 8 bytes, so 10 bytes of content
    // state 34.
    return ByteWriter().Add(FromHex(guid)).U64LE(24 + content.size()).Add(content).Take();
}

Bytes StreamProperties(std::string_view type, uint8_t number, const Bytes& typeSpecific)
{
    return Object(kStreamProperties, ByteWriter()
                                         .Add(FromHex(type))
                                         .Fill(16 + 8)
                                         .U32LE(typeSpecific.size())
                                         .U32LE(0)
                                         .U16LE(number)
                                         .U32LE(0)
                                         .Add(typeSpecific)
                                         .Take());
}

Bytes PayloadHead(const AsfPayload& payload)
{
    ByteWriter head;
    // The top bit of the stream number marks a key frame.
    head.U8(payload.stream | (payload.keyFrame ? 0x80 : 0)).U32LE(payload.object).U32LE(payload.offset);
    head.U8(payload.replicatedLength);
    // The first eight replicated bytes are the size of the whole object, not of this part, and its
    // time. A shorter length has no room for them and is filled instead.
    if (payload.replicatedLength >= 8) {
        head.U32LE(payload.objectSize.value_or(payload.bytes.size()))
            .U32LE(payload.time)
            .Fill(payload.replicatedLength - 8u);
    } else {
        head.Fill(payload.replicatedLength);
    }
    return head.Take();
}

}  // namespace

Bytes AsfHeaderObject(const AsfFields& fields)
{
    ByteWriter objects;
    // Smallest and largest packet size are equal, which declares packets of one fixed size.
    objects.Add(Object(kFileProperties, ByteWriter()
                                            .Fill(16 + 8 + 8 + 8 + 8 + 8)
                                            .U64LE(kPreroll)
                                            .U32LE(2)
                                            .U32LE(fields.packetSize)
                                            .U32LE(fields.packetSize)
                                            .U32LE(0)
                                            .Take()));
    if (fields.video) {
        // The 40 bytes are the fixed part of the bitmap header. They come out right if codec has
        // four characters.
        const Bytes bitmap = ByteWriter()
                                 .U32LE(40 + fields.codecPrivate.size())
                                 .U32LE(fields.width)
                                 .U32LE(fields.height)
                                 .U16LE(1)
                                 .U16LE(24)
                                 .Text(fields.codec)
                                 .Fill(20)
                                 .Add(fields.codecPrivate)
                                 .Take();
        objects.Add(StreamProperties(kVideoMedia, kAsfVideoStream,
                                     ByteWriter()
                                         .U32LE(fields.width)
                                         .U32LE(fields.height)
                                         .U8(2)
                                         .U16LE(bitmap.size())
                                         .Add(bitmap)
                                         .Take()));
    }
    if (fields.audio) {
        // Mono mu-law at 8000 Hz, one byte per sample, used when no format is given.
        const Bytes muLaw =
            ByteWriter().U16LE(7).U16LE(1).U32LE(8000).U32LE(8000).U16LE(1).U16LE(8).U16LE(0).Take();
        objects.Add(StreamProperties(kAudioMedia, kAsfAudioStream,
                                     fields.audioFormat.empty() ? muLaw : fields.audioFormat));
    }
    // File properties count as an object too, so a file with both streams states 3.
    const size_t count = 1 + (fields.video ? 1 : 0) + (fields.audio ? 1 : 0);
    return Object(kHeaderObject, ByteWriter().U32LE(count).U8(1).U8(2).Add(objects.Take()).Take());
}

Bytes AsfPacket(const std::vector<AsfPayload>& payloads, uint32_t packetSize, bool multiple)
{
    ByteWriter body;
    if (multiple) {
        // The count shares its byte with the flag for two-byte payload lengths, which leaves six
        // bits: at most 63 payloads.
        body.U8(0x80 | payloads.size());
    }
    for (const AsfPayload& payload : payloads) {
        body.Add(PayloadHead(payload));
        if (multiple) {
            body.U16LE(payload.bytes.size());
        }
        body.Add(payload.bytes);
    }
    const size_t used = kPacketHeadSize + body.Size();
    // Contents larger than packetSize get no padding and make a longer packet.
    const size_t padding = used < packetSize ? packetSize - used : 0;
    // The low bit of the first flag byte announces several payloads. 0x7D gives the field widths
    // that PayloadHead uses: one byte for stream and replicated length, four for object number and
    // offset.
    return ByteWriter()
        .U8(0x82)
        .U16LE(0)
        .U8(multiple ? 0x11 : 0x10)
        .U8(0x7D)
        .U16LE(padding)
        .U32LE(payloads.empty() ? 0 : payloads.front().time)
        .U16LE(0)
        .Add(body.Take())
        .Fill(padding)
        .Take();
}

Bytes AsfDataObject(const std::vector<Bytes>& packets, std::optional<uint64_t> count)
{
    ByteWriter data;
    // A given count is stated in place of the real one, so the two can be made to differ.
    data.Fill(16).U64LE(count.value_or(packets.size())).U8(1).U8(1);
    for (const Bytes& packet : packets) {
        data.Add(packet);
    }
    return Object(kDataObject, data.Take());
}

// Packs greedily. With packets of 100 bytes and 8 replicated bytes, an object of 150 fills two
// single-payload packets with 69 bytes each, and its last 12 wait in pending for company.
// packetSize must exceed the heads by at least one byte, because the room is computed unsigned.
std::vector<Bytes> AsfPackets(const std::vector<AsfPayload>& objects, uint32_t packetSize)
{
    std::vector<Bytes> packets;
    std::vector<AsfPayload> pending;
    // What a packet of several payloads can hold; the 1 is its count byte.
    size_t room = packetSize - kPacketHeadSize - 1;
    const auto flush = [&] {
        if (!pending.empty()) {
            packets.push_back(AsfPacket(pending, packetSize));
            pending.clear();
            room = packetSize - kPacketHeadSize - 1;
        }
    };
    for (const AsfPayload& object : objects) {
        const size_t head = kPayloadHeadSize + object.replicatedLength;
        const size_t fullRoom = packetSize - kPacketHeadSize - 1;
        if (head + 2 + object.bytes.size() > room && head + 2 + object.bytes.size() <= fullRoom) {
            flush();  // an object that fits a packet is not split
        }
        // The second condition gives an empty object one payload; the step of at least 1 further
        // down then ends the loop.
        for (size_t offset = 0; offset < object.bytes.size() || offset == 0;) {
            if (room <= head + 2) {
                flush();
            }
            const size_t left = object.bytes.size() - offset;
            const size_t singleRoom = packetSize - kPacketHeadSize - head;
            AsfPayload part = object;
            part.offset = static_cast<uint32_t>(offset);
            // Every part states the full size, so that a reader can tell when the object is
            // complete. A size set by the caller is overwritten.
            part.objectSize = static_cast<uint32_t>(object.bytes.size());
            // A lone payload needs neither count byte nor length, so it carries three bytes more
            // than one in a shared packet.
            if (pending.empty() && left >= singleRoom) {
                part.bytes.assign(object.bytes.begin() + offset, object.bytes.begin() + offset + singleRoom);
                packets.push_back(AsfPacket({part}, packetSize, false));
                offset += singleRoom;
                continue;
            }
            const size_t size = std::min(left, room - head - 2);
            part.bytes.assign(object.bytes.begin() + offset, object.bytes.begin() + offset + size);
            pending.push_back(part);
            room -= head + 2 + size;
            offset += std::max<size_t>(size, 1);
        }
    }
    flush();
    return packets;
}

Sample WriteAsf(const Clip& clip, Nesting nesting)
{
    Sample sample = {.video = clip};
    std::vector<AsfPayload> objects;
    for (uint32_t n = 0; n < clip.size(); ++n) {
        // Times start at the preroll that the header states: picture 2 gets 3000 + 2 * 40 = 3080.
        const uint32_t time = kPreroll + n * kPictureMilliseconds;
        objects.push_back({.keyFrame = clip[n].subType == TZ_SUBTYPE_I,
                           .object = n,
                           .time = time,
                           .bytes = NestPicture(sample.video[n], n, nesting)});
        sample.audio.push_back(Filler(80, n));
        objects.push_back(
            {.stream = kAsfAudioStream, .object = n, .time = time, .bytes = sample.audio.back()});
    }
    const std::string_view codec = nesting == Nesting::kLiyuan ? "N264"
                                   : nesting == Nesting::kNone ? "H264"
                                                               : "HKH4";
    sample.bytes = WriteAsfObjects(objects, {.codec = codec});
    return sample;
}

Bytes WriteAsfObjects(const std::vector<AsfPayload>& objects, const AsfFields& fields)
{
    // The same packetSize goes into the header and the packing, so the declared size matches the
    // packets.
    return Join({AsfHeaderObject(fields), AsfDataObject(AsfPackets(objects, fields.packetSize))});
}

}  // namespace Korvane::Tessaro::Test
