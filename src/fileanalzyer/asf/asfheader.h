// The Header Object of an ASF file, which comes first and describes the streams. Every object begins with a
// GUID and a 64-bit size that counts the whole object; all numbers are little-endian.
//
//     Header Object       0 GUID   16 size   24 u32 number of objects   30 the objects
//     File Properties    92 u32 minimum data packet size, the size of every packet
//     Stream Properties  24 stream type GUID   64 u32 type-specific length   72 u16 flags, bits 0-6 the
//     number
//                        78 type-specific data: for video 11 bytes and a BITMAPINFOHEADER (FourCC at 16 of
//                           it), then the codec's own data; for audio a WAVEFORMATEX
#pragma once

#include <array>
#include <vector>

#include "base/bytereader.h"
#include "base/frameinfo.h"
#include "fileanalzyer/io/filereader.h"
#include "streamanalzyer/riff.h"

namespace Korvane::Tessaro {

using AsfGuid = std::array<uint8_t, 16>;

// The first three groups of a GUID are stored little-endian.
inline constexpr AsfGuid kAsfHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
inline constexpr AsfGuid kAsfDataObject = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

inline constexpr size_t kAsfObjectHeaderSize = 24;

// The encode type of a video FourCC, in either case; 0 for one that is not known.
int32_t ASFFourCCToEncodeType(uint32_t fourCC);

// What the Header Object leaves behind. All zero until it has been read.
class CASFHeaderInfo {
public:
    // Reads the Header Object at the start of the file, and answers where the object after it begins. A
    // Header Object that does not parse leaves the description as it was.
    int64_t ReadHeaderObject(CFileReader& reader);

    // The Header Object, or as much of it as there is. False when it is not one.
    bool ParseHeaderObject(ByteSpan object);

    void SetVideoInfo(TZ_FRAME_INFO& frame) const;
    void SetAudioInfo(TZ_FRAME_INFO& frame) const;

    uint32_t PacketSize() const { return m_packetSize; }
    uint32_t VideoStream() const { return m_videoStream; }
    uint32_t AudioStream() const { return m_audioStream; }
    int32_t VideoEncodeType() const { return m_encodeType; }

    // The codec-specific data of the first video stream that has any.
    ByteSpan CodecPrivate() const { return m_codecPrivate; }

private:
    void ParseStreamProperties(CByteReader object);

    uint32_t m_packetSize = 0;

    uint32_t m_videoStream = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_encodeType = 0;
    std::vector<uint8_t> m_codecPrivate;

    uint32_t m_audioStream = 0;
    WaveFormat m_audioFormat;
};

}  // namespace Korvane::Tessaro
