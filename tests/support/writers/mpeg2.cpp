#include "support/writers/mpeg2.h"

#include <algorithm>

#include "support/files.h"
#include "support/writers/kvav.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint64_t kFirstPts = 90000;
constexpr uint64_t kPtsStep = 3600;
constexpr uint32_t kKvpsBias = 0x1000;
constexpr uint16_t kKvpsH264 = 8;
constexpr size_t kTsPayloadSize = 184;
constexpr uint16_t kVideoPid = 0x100;
constexpr uint16_t kAudioPid = 0x101;
constexpr uint16_t kFirstMapPid = 0x1000;

// Removes up to `count` bytes from the front.
std::span<const uint8_t> TakeFront(std::span<const uint8_t>& bytes, size_t count)
{
    const auto front = bytes.first(std::min(count, bytes.size()));
    bytes = bytes.subspan(front.size());
    return front;
}

const Bytes& AddAudio(Sample& sample)
{
    const auto seed = static_cast<uint32_t>(sample.audio.size() + 1);
    return sample.audio.emplace_back(Join({Filler(100, seed), Pack({Pes(kAudioId, Filler(9))}),
                                           Pes(kVideoId, FromHex("00 00 01 65 88")), Filler(100, seed + 1)}));
}

// The CRC of ISO/IEC 13818-1, annex A, behind the bytes.
Bytes WithCrc(const Bytes& bytes)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes) {
        crc ^= uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc << 1 ^ (crc >> 31) * 0x04C11DB7;
        }
    }
    return ByteWriter().Add(bytes).U32BE(crc).Take();
}

Bytes SectionPackets(uint16_t pid, uint8_t tableId, uint16_t id, const Bytes& body)
{
    ByteWriter section;
    section.U8(tableId).U16BE(0xB000 + 5 + body.size() + 4).U16BE(id).U24BE(0xC10000).Add(body);
    return TsPackets(pid, Join({{0}, WithCrc(section.Take())}));
}

// A pack for each picture and each frame of audio; `mapOf` gives the map that comes before an I picture.
template <typename MapOf>
Sample WritePacks(const Clip& clip, size_t pesSize, MapOf mapOf)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    uint64_t pts = kFirstPts;
    for (const Picture& picture : clip) {
        stream.Add(Pack({picture.subType == TZ_SUBTYPE_I ? StreamMap(mapOf(picture)) : Bytes()}));
        std::span<const uint8_t> rest = picture.bytes;
        stream.Add(Pes(kVideoId, TakeFront(rest, pesSize), pts));
        while (!rest.empty()) {
            stream.Add(Pes(kVideoId, TakeFront(rest, pesSize)));
        }
        stream.Add(Pack({Pes(kAudioId, AddAudio(sample), pts)}));
        pts += kPtsStep;
    }
    sample.bytes = stream.Take();
    return sample;
}

}  // namespace

Bytes SystemPacket(uint8_t id, std::span<const uint8_t> contents)
{
    const size_t length = contents.size() <= UINT16_MAX ? contents.size() : 0;
    return ByteWriter().U24BE(1).U8(id).U16BE(length).Add(contents).Take();
}

Bytes Pes(uint8_t id, std::span<const uint8_t> payload, Pts pts, size_t stuffing)
{
    ByteWriter contents;
    contents.U8(0x80).U8(pts ? 0x80 : 0).U8((pts ? 5 : 0) + stuffing);
    if (pts) {
        contents.U8(0x21 | (*pts >> 29 & 0x0E)).U16BE(*pts >> 14 | 1).U16BE(*pts << 1 | 1);
    }
    return SystemPacket(id, contents.Fill(stuffing, 0xFF).Add(payload).Take());
}

Bytes Pack(std::initializer_list<Bytes> packets)
{
    return Join({FromHex("00 00 01 BA 44 00 04 00 04 01 01 89 C3 F8"), Join(packets)});
}

Bytes StreamMap(const std::vector<MapStream>& streams)
{
    ByteWriter entries;
    for (const MapStream& stream : streams) {
        entries.U8(stream.type).U8(stream.id).U16BE(stream.descriptors.size()).Add(stream.descriptors);
    }
    const Bytes language = FromHex("0A 04 65 6E 67 00");
    ByteWriter map;
    map.U32BE(0x1BC).U16BE(10 + language.size() + entries.Size()).U16BE(0xE0FF);
    map.U16BE(language.size()).Add(language).U16BE(entries.Size());
    return WithCrc(map.Add(entries.Take()).Take());
}

MapStream KvpsVideo(uint16_t codec, int32_t width, int32_t height, uint32_t date, uint16_t numerator,
                    uint16_t denominator)
{
    ByteWriter descriptor;
    descriptor.U16BE(0x8012).Text("KVES").U16BE(codec).U16BE(kKvpsBias + width).U16BE(kKvpsBias + height);
    return {kH264Type, kVideoId, descriptor.U16BE(numerator).U16BE(denominator).U32LE(date).Take()};
}

MapStream KvpsAudio(uint16_t encodeType, uint32_t sampleRate, uint32_t date)
{
    ByteWriter descriptor;
    descriptor.U16BE(0x8112).Text("KVES").U16BE(encodeType).U32BE(kKvpsBias + sampleRate);
    return {kG711AType, kAudioId, descriptor.U16BE(kKvpsBias + 16).U16BE(kKvpsBias + 1).U32LE(date).Take()};
}

Bytes TsPackets(uint16_t pid, std::span<const uint8_t> unit, bool unitStart, size_t firstSize)
{
    ByteWriter packets;
    for (size_t count = 0; !unit.empty(); ++count) {
        const auto payload = TakeFront(unit, count == 0 ? firstSize : kTsPayloadSize);
        const size_t gap = kTsPayloadSize - payload.size();
        packets.U8(0x47).U16BE((count == 0 && unitStart ? 0x4000 : 0) | pid);
        packets.U8((gap > 0 ? 0x30 : 0x10) | count % 16);
        if (gap > 0) {
            packets.U8(gap - 1);
        }
        if (gap > 1) {
            packets.U8(0).Fill(gap - 2, 0xFF);
        }
        packets.Add(payload);
    }
    return packets.Take();
}

Bytes TsTables(const std::vector<MapStream>& streams, uint16_t program)
{
    ByteWriter programs;
    programs.U16BE(1).U16BE(0xE000 | kFirstMapPid).U16BE(2).U16BE(0xE001 | kFirstMapPid);
    ByteWriter map;
    map.U16BE(0xFFFF).U16BE(0xF003).Add(FromHex("10 01 00"));
    for (const MapStream& stream : streams) {
        map.U8(stream.type).U16BE(0xE000 | stream.id).U16BE(0xF000 | stream.descriptors.size());
        map.Add(stream.descriptors);
    }
    return Join({SectionPackets(0, 0, 1, programs.Take()),
                 SectionPackets(kFirstMapPid | program, 2, static_cast<uint16_t>(program + 1), map.Take())});
}

Bytes TsNullPacket()
{
    return TsPackets(0x1FFF, Bytes(kTsPayloadSize, 0xFF), false);
}

Sample WritePs(const Clip& clip, uint8_t videoType, size_t pesSize)
{
    return WritePacks(clip, pesSize, [videoType](const Picture&) {
        return std::vector<MapStream>{{videoType, kVideoId}, {kG711AType, kAudioId}};
    });
}

Sample WriteKvps(const Clip& clip, size_t pesSize)
{
    Sample sample = WritePacks(clip, pesSize, [](const Picture& picture) {
        return std::vector{KvpsVideo(kKvpsH264, picture.width, picture.height, kPackedDate),
                           KvpsAudio(TZ_AUDIO_G711A, 8000, kPackedDate)};
    });
    sample.audio.pop_back();
    return sample;
}

Sample WriteTs(const Clip& clip, uint8_t videoType)
{
    Sample sample = {.video = clip};
    ByteWriter stream;
    uint64_t pts = kFirstPts;
    for (const Picture& picture : clip) {
        if (picture.subType == TZ_SUBTYPE_I) {
            stream.Add(TsTables({{videoType, kVideoPid}, {kG711AType, kAudioPid}}));
        }
        stream.Add(TsPackets(kVideoPid, Pes(kVideoId, picture.bytes, pts)));
        stream.Add(TsPackets(kAudioPid, Pes(kAudioId, AddAudio(sample), pts)));
        pts += kPtsStep;
    }
    sample.bytes = stream.Take();
    sample.video.pop_back();
    sample.audio.pop_back();
    return sample;
}

Sample WriteVob(const Clip& clip, size_t packSize)
{
    Sample sample = {.video = clip};
    const Bytes video = JoinPictures(clip);
    const size_t payloadSize = packSize - Pack({Pes(kVideoId, {})}).size();
    ByteWriter stream;
    for (std::span<const uint8_t> rest = video; !rest.empty();) {
        stream.Add(Pack({Pes(kVideoId, TakeFront(rest, payloadSize))}));
        if (stream.Size() / packSize % 8 == 1) {
            const Bytes audio = Pack({Pes(kAudioId, AddAudio(sample))});
            stream.Add(audio).Add(SystemPacket(0xBE, Bytes(packSize - audio.size() - 6, 0xFF)));
        }
    }
    sample.bytes = stream.Take();
    sample.video.pop_back();
    return sample;
}

Sample LoadMuxed(std::string_view name, size_t audioCount)
{
    Sample sample = {ReadData(name), LoadClip(name), std::vector<Bytes>(audioCount)};
    if (name.ends_with(".ts")) {
        sample.bytes = Join({sample.bytes, TsNullPacket()});
    }
    sample.video.pop_back();
    for (Picture& picture : sample.video) {
        picture.bytes.clear();
    }
    return sample;
}

}  // namespace Korvane::Tessaro::Test
