/*
 * Reads the Header Object at the start of an ASF file and keeps what indexing needs: the packet
 * size, the video and audio stream numbers, the picture size and codec, the codec's private data
 * and the audio format. ReadHeaderObject loads the bytes, ParseHeaderObject walks the objects
 * inside, and ParseStreamProperties takes one stream description apart. SetVideoInfo and
 * SetAudioInfo later copy the findings into frames, so the header has to be read before them.
 */
#include "fileanalzyer/asf/asfheader.h"

#include "base/bytereader.h"
#include "base/codetable.h"
#include "streamanalzyer/audioformat.h"

namespace Korvane::Tessaro {
namespace {

constexpr AsfGuid kFilePropertiesObject = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                           0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr AsfGuid kStreamPropertiesObject = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                             0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr AsfGuid kVideoMedia = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr AsfGuid kAudioMedia = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

constexpr size_t kHeaderObjectFixedSize = 30;
constexpr size_t kFilePropertiesSize = 104;
constexpr size_t kPacketSizeOffset = 92;
constexpr size_t kStreamPropertiesFixedSize = 78;
constexpr size_t kStreamTypeOffset = 24;
constexpr size_t kTypeSpecificLengthOffset = 64;
constexpr size_t kStreamFlagsOffset = 72;
constexpr uint16_t kStreamNumberMask = 0x7F;

// Encoded width and height, a flags byte and a format size, then the BITMAPINFOHEADER. Audio has a
// WAVEFORMATEX, whose last field is the size of what follows.
constexpr size_t kBitmapInfoOffset = 11;
constexpr size_t kVideoInfoSize = kBitmapInfoOffset + BitmapInfo::kSize;
constexpr size_t kWaveFormatSize = 18;

// Far more than any stream description needs; of a larger Header Object only this much is read.
constexpr uint64_t kMaxHeaderSize = 16 * kMiB;

// Keys stay in upper case, because the lookup raises the letters of the file's code first: "wmv2"
// is found as "WMV2".
constexpr CodePair kVideoCodecs[] = {
    {FourCC("X264"), TZ_VIDEO_H264},       {FourCC("H264"), TZ_VIDEO_H264},
    {FourCC("MP4S"), TZ_VIDEO_MPEG4},      {FourCC("M4S2"), TZ_VIDEO_MPEG4},
    {FourCC("MP43"), TZ_VIDEO_MSMPEG4_V3}, {FourCC("MP42"), TZ_VIDEO_MSMPEG4_V2},
    {FourCC("WMV1"), TZ_VIDEO_WMV1},       {FourCC("WMV2"), TZ_VIDEO_WMV2},
    {FourCC("HKH4"), TZ_VIDEO_HKH4},       {FourCC("N264"), TZ_VIDEO_N264}};

bool IsObject(ByteSpan object, const AsfGuid& guid)
{
    return StartsWith(object, guid);
}

}  // namespace

int32_t ASFFourCCToEncodeType(uint32_t fourCC)
{
    return MapCode(kVideoCodecs, ToUpperCase(fourCC));
}

// Returns the stated size of the Header Object, which is also the position of what follows it, as
// the object begins at 0. A stated 20 MiB in a larger file reads 16 MiB and still returns 20 MiB.
// The outcome of parsing is not reported; fields that were not found keep their values.
int64_t CASFHeaderInfo::ReadHeaderObject(CFileReader& reader)
{
    const uint64_t size = CByteReader(reader.View(0, kAsfObjectHeaderSize)).At(16).U64LE();
    // A size that the file cannot hold is not allocated for; what there is of it still serves.
    const auto held =
        static_cast<size_t>(std::min({size, static_cast<uint64_t>(reader.Length()), kMaxHeaderSize}));
    std::vector<uint8_t> object(held);
    // A short read cuts the buffer, so that the parser does not take unread zeros for data.
    object.resize(reader.ReadSome(0, object));
    ParseHeaderObject(object);
    return static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX));
}

// False means that the bytes are not a Header Object. A damaged object inside only ends the walk:
// the result is still true, and what was found before it stays.
bool CASFHeaderInfo::ParseHeaderObject(ByteSpan object)
{
    CByteReader header(object);
    const uint64_t size = header.At(16).U64LE();
    if (!IsObject(object, kAsfHeaderObject) || size < kHeaderObjectFixedSize) {
        return false;
    }
    // Limits the walk to the stated size, so that bytes after the Header Object are not taken for
    // its contents. The min matters where size_t is narrower than 64 bits.
    header = CByteReader(Slice(object, 0, static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX))));
    header.At(kHeaderObjectFixedSize);
    while (header.Remaining() >= kAsfObjectHeaderSize) {
        const ByteSpan rest = header.Rest();
        const uint64_t objectSize = CByteReader(rest).At(16).U64LE();
        // A size of 0 would keep the loop on the same spot, and one beyond the rest would reach
        // outside the buffer.
        if (objectSize < kAsfObjectHeaderSize || objectSize > rest.size()) {
            break;
        }
        const ByteSpan inner = rest.first(static_cast<size_t>(objectSize));
        if (IsObject(inner, kStreamPropertiesObject)) {
            ParseStreamProperties(CByteReader(inner));
        } else if (IsObject(inner, kFilePropertiesObject) && inner.size() >= kFilePropertiesSize) {
            m_packetSize = CByteReader(inner).At(kPacketSizeOffset).U32LE();
        }
        header.Skip(objectSize);
    }
    return true;
}

void CASFHeaderInfo::ParseStreamProperties(CByteReader object)
{
    if (object.Remaining() < kStreamPropertiesFixedSize) {
        return;
    }
    const ByteSpan streamType = object.At(kStreamTypeOffset).Bytes(sizeof(AsfGuid));
    const uint32_t typeSpecificLength = object.At(kTypeSpecificLengthOffset).U32LE();
    // The low seven bits hold the stream number: flags of 0x8002 give stream 2.
    const uint32_t number = object.At(kStreamFlagsOffset).U16LE() & kStreamNumberMask;
    const ByteSpan typeSpecific = object.At(kStreamPropertiesFixedSize).Bytes(typeSpecificLength);
    // The stated length may be small or exceed the object, so the bytes obtained are measured
    // before fixed fields are read. This also keeps the subspans below in range.
    if (StartsWith(streamType, kVideoMedia) && typeSpecific.size() >= kVideoInfoSize) {
        const BitmapInfo bitmap(CByteReader(typeSpecific.subspan(kBitmapInfoOffset)));
        m_width = bitmap.width;
        m_height = bitmap.height;
        m_encodeType = ASFFourCCToEncodeType(bitmap.compression);
        m_videoStream = number;
        if (m_codecPrivate.empty()) {
            // Whatever follows the BITMAPINFOHEADER is the codec's own data, and may be empty.
            const ByteSpan codecData = typeSpecific.subspan(kVideoInfoSize);
            m_codecPrivate.assign(codecData.begin(), codecData.end());
        }
    } else if (StartsWith(streamType, kAudioMedia) && typeSpecific.size() >= kWaveFormatSize) {
        m_audioFormat = WaveFormat(CByteReader(typeSpecific));
        m_audioStream = number;
    }
}

// Without a video description in the header, the frame gets the initial values of these members.
void CASFHeaderInfo::SetVideoInfo(TZ_FRAME_INFO& frame) const
{
    frame.width = m_width;
    frame.height = m_height;
    frame.encodeType = m_encodeType;
}

void CASFHeaderInfo::SetAudioInfo(TZ_FRAME_INFO& frame) const
{
    SetWaveAudioFormat(frame, m_audioFormat);
}

}  // namespace Korvane::Tessaro
