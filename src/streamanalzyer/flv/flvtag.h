// An FLV tag, big-endian, and the frame that is made of it.
//
//      0  type: 8 audio, 9 video, 18 script data     11  the data
//      1  u24 size of the data                           u32 PreviousTagSize: 11 + the size of the data
//      4  u24 time stamp, 7 its top byte
//      8  u24 stream id, 0
//
//     video data   frame type (4 bits) codec (4)                       AVC goes on: packet type, u24 time
//     offset audio data   format (4 bits) rate (2) 16 bits (1) stereo (1)     AAC goes on: packet type
#pragma once

#include <optional>

#include "base/framecopylist.h"
#include "streamanalzyer/adts.h"

namespace Korvane::Tessaro {

namespace Flv {

enum TagType : uint8_t { kAudioTag = 8, kVideoTag = 9, kScriptTag = 18 };
enum VideoCodec : uint8_t { kSorenson = 2, kAvc = 7, kMpeg4 = 9 };
enum SoundFormat : uint8_t {
    kPcm = 0,
    kAdpcm = 1,
    kLittleEndianPcm = 3,
    kALaw = 7,
    kMuLaw = 8,
    kAac = 10,
    kSpeex = 11,
};

}  // namespace Flv

struct FlvTagHeader {
    static constexpr size_t kSize = 11;

    uint8_t type = 0;
    uint32_t dataSize = 0;
    uint32_t timeStamp = 0;
};

constexpr bool IsFlvTagType(uint8_t type)
{
    return type == Flv::kVideoTag || type == Flv::kAudioTag || type == Flv::kScriptTag;
}

// Nothing unless the bytes begin with the header of a tag that has data.
std::optional<FlvTagHeader> ReadFlvTagHeader(ByteSpan bytes);

// The data of a tag, taken apart.
struct FlvPacket {
    enum class Kind { kNothing, kPlainFrame, kAvcConfig, kAvcUnits, kAacConfig, kAacFrame };

    FlvPacket(uint8_t tagType, ByteSpan data);

    Kind kind = Kind::kNothing;
    uint8_t flags = 0;  // the first byte
    uint8_t codec = 0;  // an Flv::VideoCodec or Flv::SoundFormat
    bool isInterFrame = false;
    ByteSpan payload;
};

// What the sequence headers have told. Copies are cheap, and share what never changes.
struct FlvCodecConfig {
    std::shared_ptr<const std::vector<uint8_t>> parameterSets;  // behind start codes; may be null
    AacConfig aac;

    bool operator==(const FlvCodecConfig&) const = default;
};

// The parameter sets that go in front of the packet's frame.
ByteSpan ParameterSetsFor(const FlvPacket& packet, const FlvCodecConfig& config);

// The frame as it is handed out: AVC with start codes and AAC as ADTS, both built in `copies`, and all else
// where it stands. Empty for a packet without a frame, and for NAL units that do not fit their tag.
ByteSpan BuildFlvFrame(const FlvPacket& packet, const FlvCodecConfig& config, CFrameCopyList& copies);

}  // namespace Korvane::Tessaro
