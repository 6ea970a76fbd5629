// Writes the fuzzers' seeds: fuzz_seeds stream|file|rtp|ivs DIRECTORY. Each format's sample is written once
// with its stream type and once to be detected; the file fuzzer also has the real recordings of the tests'
// data, the RTP fuzzer what a real muxer sent and packets of each kind of payload, the analytics fuzzer a
// block of each layout.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzzinput.h"
#include "support/files.h"
#include "support/formats.h"
#include "support/writers/ivs.h"
#include "support/writers/kvav.h"
#include "tessaro/tessaro.h"

using namespace Korvane::Tessaro;
using Test::Bytes;

namespace {

bool WriteSeed(const std::string& path, std::span<const uint8_t> header, std::span<const uint8_t> bytes)
{
    std::ofstream seed(path, std::ios::binary);
    seed.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!seed) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    }
    return static_cast<bool>(seed);
}

bool WriteStreamSeeds(const std::string& directory)
{
    constexpr uint8_t kPacketCode = 200;  // 1400 bytes
    for (const Test::Format& format : Test::FormatsOn(TZ_PARSE_STREAM)) {
        const Test::Sample sample = format.make();
        for (const auto streamType : {static_cast<uint8_t>(format.streamType), uint8_t{TZ_STREAM_UNKNOWN}}) {
            const uint8_t header[Fuzz::kHeaderSize] = {streamType, kPacketCode, 0};
            if (!WriteSeed(directory + "/" + format.name + (streamType ? "" : "-detected"), header,
                           sample.bytes)) {
                return false;
            }
        }
    }
    const uint8_t keyed[Fuzz::kHeaderSize] = {TZ_STREAM_KVAV, kPacketCode, Fuzz::kStreamKeyBit};
    return WriteSeed(directory + "/KvavEncrypted", keyed, Test::KvavEncryptedRecording(20000));
}

bool WriteFileSeeds(const std::string& directory)
{
    for (const Test::Format& format : Test::FormatsOn(TZ_PARSE_FILE)) {
        const Test::Sample sample = format.make();
        for (const auto streamType : {static_cast<uint8_t>(format.streamType), uint8_t{TZ_STREAM_UNKNOWN}}) {
            const uint8_t header[Fuzz::kFileHeaderSize] = {streamType, 0};
            if (!WriteSeed(directory + "/" + format.name + (streamType ? "" : "-detected"), header,
                           sample.bytes)) {
                return false;
            }
        }
    }
    const uint8_t keyed[Fuzz::kFileHeaderSize] = {TZ_STREAM_KVAV, Fuzz::kKeyBit};
    if (!WriteSeed(directory + "/KvavEncrypted", keyed, Test::KvavEncryptedRecording(20000))) {
        return false;
    }
    // The recordings beside their lists of pictures, times and streams.
    for (const char* folder : {"mp4", "mkv", "asf", "muxed"}) {
        for (const auto& entry : std::filesystem::directory_iterator(Test::DataPath(folder))) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".pictures" || extension == ".times" || extension == ".streams" ||
                extension == ".sounds" || extension == ".sh") {
                continue;
            }
            const uint8_t header[Fuzz::kFileHeaderSize] = {TZ_STREAM_UNKNOWN, 0};
            const std::string name = std::string(folder) + "-" + entry.path().filename().string();
            if (!WriteSeed(directory + "/" + name, header, Test::ReadFile(entry.path().string()))) {
                return false;
            }
        }
    }
    return true;
}

// Packets behind their lengths.
class CPackets {
public:
    void Add(std::span<const uint8_t> packet)
    {
        m_bytes.push_back(static_cast<uint8_t>(packet.size() >> 8));
        m_bytes.push_back(static_cast<uint8_t>(packet.size()));
        m_bytes.insert(m_bytes.end(), packet.begin(), packet.end());
    }

    // A packet of version 2 without extension or padding.
    void Add(uint8_t payloadType, bool marker, uint16_t sequence, uint32_t timeStamp,
             std::span<const uint8_t> payload)
    {
        Test::ByteWriter packet;
        packet.U8(0x80).U8(static_cast<uint8_t>(payloadType | (marker ? 0x80 : 0))).U16BE(sequence);
        packet.U32BE(timeStamp).U32BE(0x1234);
        Add(packet.Add(payload).Take());
    }

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

bool WriteRtpSeeds(const std::string& directory)
{
    constexpr ptrdiff_t kSsrcOffset = 8;
    for (const auto& [name, code] :
         {std::pair("m4v.rtp", TZ_VIDEO_MPEG4), std::pair("h264.rtp", TZ_VIDEO_H264_ALT)}) {
        // The file holds packets back to back; each begins with the header that carries the same SSRC.
        const Bytes file = Test::ReadData(std::string("muxed/") + name);
        CPackets packets;
        for (auto at = file.begin(); at != file.end();) {
            const auto ssrc =
                std::search(at + kSsrcOffset + 1, file.end(), &file[kSsrcOffset], &file[kSsrcOffset + 4]);
            const auto next = ssrc == file.end() ? ssrc : ssrc - kSsrcOffset;
            packets.Add({at, next});
            at = next;
        }
        const uint8_t header[Fuzz::kRtpHeaderSize] = {
            Fuzz::RtpEncodeCode(code), static_cast<uint8_t>((file[1] & 0x7F) - Fuzz::kRtpFirstPayloadType)};
        if (!WriteSeed(directory + "/" + name, header, packets.bytes())) {
            return false;
        }
    }
    // Frames of 160 bytes in one packet each, then one in three packets.
    CPackets packets;
    uint16_t sequence = 0;
    for (uint32_t n = 0; n < 8; ++n) {
        packets.Add(Fuzz::kRtpFirstPayloadType, true, sequence++, n * 160, Test::Filler(160, n));
    }
    for (int part = 0; part < 3; ++part) {
        packets.Add(Fuzz::kRtpFirstPayloadType, part == 2, sequence++, 8 * 160, Test::Filler(160, 9));
    }
    for (const int32_t encodeType : Fuzz::kRtpEncodeTypes) {
        const uint8_t header[Fuzz::kRtpHeaderSize] = {Fuzz::RtpEncodeCode(encodeType), Fuzz::kRtpDiscardBit};
        if (!WriteSeed(directory + "/payloads-" + std::to_string(encodeType), header, packets.bytes())) {
            return false;
        }
    }
    return true;
}

bool WriteIvsSeeds(const std::string& directory)
{
    using namespace Test;
    const std::vector<IvsTrackObject> objects = {
        {.id = 7, .state = 1, .extensionWords = {1, 2}, .points = {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {.id = 8, .state = 3, .points = {{9, 10, 11, 12}}},
    };
    const Bytes attributes = Join(
        {IvsVehicleColor{.color = 3, .carlogo = 12}.Write(), IvsVehiclePosition{.safetyBelt = 1}.Write()});
    const Bytes plate =
        Join({IvsPlateText{.plateEncode = 2, .text = FromText("AB-1234")}.Write(), IvsPlateColor{}.Write()});
    const IvsSegmentB0 b0{.objects = {{.objectType = TZ_IVS_OBJECT_VEHICLE, .attributes = attributes},
                                      {.objectType = TZ_IVS_OBJECT_PLATE, .attributes = plate}}};
    const IvsA0Object a0{.byte0 = 1, .values = {1, 2, 3, 4}, .words = {5, 6, 7}};
    const std::tuple<const char*, uint8_t, Bytes> seeds[] = {
        {"track", TZ_IVS_PARSE_TRACK, IvsTrackBlock{.version = 1, .objects = objects}.Write()},
        {"track-ex", TZ_IVS_PARSE_TRACK_EX,
         IvsTrackBlock{.version = 2, .objects = objects, .extensions = {{.length = 32, .objectId = 7}}}
             .Write()},
        {"segments", TZ_IVS_PARSE_SEGMENTS, Join({IvsSegmentA0{.objects = {a0, a0}}.Write(), b0.Write()})},
    };
    for (const auto& [name, parseType, block] : seeds) {
        const uint8_t header[Fuzz::kIvsHeaderSize] = {parseType};
        if (!WriteSeed(directory + "/" + name, header, block)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view road = argc == 3 ? argv[1] : "";
    const auto write = road == "stream" ? WriteStreamSeeds
                       : road == "file" ? WriteFileSeeds
                       : road == "rtp"  ? WriteRtpSeeds
                       : road == "ivs"  ? WriteIvsSeeds
                                        : nullptr;
    if (!write) {
        std::fprintf(stderr, "usage: fuzz_seeds stream|file|rtp|ivs DIRECTORY\n");
        return 1;
    }
    return write(argv[2]) ? 0 : 1;
}
