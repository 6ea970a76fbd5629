// The frame header of MPEG audio (ISO/IEC 11172-3, 2.4.1.3, with the lower rates of ISO/IEC 13818-3), most
// significant bit first:
//
//     11 sync, all ones    2 version: 3 MPEG-1, 2 MPEG-2, 0 the 2.5 extension    2 layer: 3 I, 2 II, 1 III
//      1 no CRC            4 bitrate index, 0 free    2 rate index    1 padding    1 private    8 mode, flags
//
// One stream type and one object type serve every layer, so a stream's layer is read from its frames.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Korvane::Tessaro {

inline constexpr size_t kMpegAudioHeaderSize = 4;

// Layer II at 384 kbit/s and 32 kHz, padded.
inline constexpr size_t kMaxMpegAudioFrameSize = 1729;

inline constexpr uint8_t kMpegAudioLayer3 = 3;

struct MpegAudioHeader {
    uint8_t version = 0;  // the field as it stands
    uint8_t layer = 0;    // 1, 2 or 3
    uint8_t rateIndex = 0;
    size_t frameSize = 0;  // the header's bytes included
    int32_t samplesPerSec = 0;
    int32_t channels = 0;
};

// Nothing for bytes that are no header: a reserved version, layer or rate, the forbidden bitrate, a lower
// rate extension of a layer but III, and the free format, whose frames do not state their size.
std::optional<MpegAudioHeader> ReadMpegAudioHeader(ByteSpan bytes);

// Whether two headers may belong to one stream: the same version, layer and rate.
bool SameStream(const MpegAudioHeader& a, const MpegAudioHeader& b);

// Labels one stream of MPEG audio, whose payloads need not begin on a frame: the first header that is
// confirmed decides, once, whether it is MP3. A header is confirmed by the header of the same version, layer
// and rate one frame further on, or when its frame ends where a payload does, since writers put whole frames
// into each packet. Until then a payload keeps the label of the stream's type; the end of the stream so far
// is kept meanwhile, for a frame that the next payload completes.
class CMpegAudioLabel {
public:
    // The encode type of a payload whose stream type names `codec`. Only MPEG audio is looked at.
    int32_t Label(int32_t codec, ByteSpan payload);

    // The next payload does not continue the last one.
    void Interrupt() { m_tail = {}; }

private:
    std::optional<int32_t> m_decided;
    std::vector<uint8_t> m_tail;
};

}  // namespace Korvane::Tessaro
