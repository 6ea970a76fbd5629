/*
 * Reads an AVI's header list into one description of its video, its audio and its own length. The
 * list is walked from a fixed offset, and stream lists add to the same header until a chunk turns
 * up that is none. CAVIStream refuses the list when no stream was found, and otherwise passes over
 * the length measured here.
 */
#include "streamanalzyer/avi/aviheader.h"

#include "base/codetable.h"
#include "base/startcode.h"
#include "streamanalzyer/riff.h"

namespace Korvane::Tessaro {
namespace {

// The list's id, size and type take 12 bytes and the avih chunk 8 + 56, which makes 76.
constexpr size_t kFirstStreamList = 76;

constexpr CodePair kVideoCodecs[] = {
    {FourCC("XVID"), TZ_VIDEO_MPEG4},      {FourCC("DIVX"), TZ_VIDEO_MPEG4},
    {FourCC("FMP4"), TZ_VIDEO_MPEG4},      {FourCC("M4S2"), TZ_VIDEO_MPEG4},
    {FourCC("N264"), TZ_VIDEO_MPEG4},      {FourCC("H264"), TZ_VIDEO_H264_ALT},
    {FourCC("X264"), TZ_VIDEO_H264_ALT},   {FourCC("MJPG"), TZ_VIDEO_JPEG},
    {FourCC("MP43"), TZ_VIDEO_MSMPEG4_V3}, {FourCC("DIV3"), TZ_VIDEO_MSMPEG4_V3},
    {FourCC("MP42"), TZ_VIDEO_MSMPEG4_V2}, {FourCC("WMV1"), TZ_VIDEO_WMV1},
    {FourCC("WMV2"), TZ_VIDEO_WMV2},
};

AviVideoStream ReadVideoStream(CByteReader header, CByteReader format)
{
    AviVideoStream video;
    video.codec = MapCode(kVideoCodecs, ToUpperCase(header.At(4).U32BE()));
    const uint32_t scale = header.At(20).U32LE();
    // Reading the scale leaves the reader at 24, where the rate stands, so the scale must come
    // first. The division drops the fraction: 30000 / 1001 gives 29.
    video.frameRate = scale == 0 ? 0 : static_cast<int32_t>(header.U32LE() / scale);
    const BitmapInfo bitmap(format);
    video.width = bitmap.width;
    video.height = bitmap.height;
    return video;
}

// False for a chunk that is no stream list.
bool ReadStreamList(CByteReader list, AviHeader& header)
{
    if (list.U32BE() != FourCC("LIST") || list.Skip(4).U32BE() != FourCC("strl") ||
        list.U32BE() != FourCC("strh")) {
        return false;
    }
    CByteReader streamHeader = list.Sub(list.U32LE());
    const CByteReader format(list.Skip(RiffChunkHeader::kSize).Rest());
    switch (streamHeader.U32BE()) {
        case FourCC("vids"): header.video = ReadVideoStream(streamHeader, format); break;
        case FourCC("auds"): header.audio = WaveFormat(format); break;
        default: break;
    }
    return true;
}

}  // namespace

AviHeader ReadAviHeader(ByteSpan list)
{
    AviHeader header;
    header.isOpenDml = FindWord(Slice(list, kFirstStreamList), 0, FourCC("indx")) != kNotFound;
    CByteReader reader(list);
    reader.Skip(kFirstStreamList);
    do {
        // Taken before each attempt, so the chunk that ends the loop is not counted: a single
        // stream list of 116 bytes gives 76 + 116 = 192.
        header.length = reader.Position();
    } while (ReadStreamList(
        reader.Sub(std::min<uint64_t>(RiffChunkHeader(reader).Stride(), reader.Remaining())), header));
    header.hasStreams = header.length > kFirstStreamList;
    return header;
}

}  // namespace Korvane::Tessaro
