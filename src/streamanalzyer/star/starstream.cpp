/*
 * Cuts a Star stream into frames by following the index of each block. CutFrames alternates two
 * steps that share `position`: CutBlockFrames hands out the frames of the index read last, then
 * ParseIndexBlock finds the next header and fills m_items. Either step can stop for more input,
 * and the members keep the place until the next call. DescribeFrame builds a frame's record from
 * its index entry, and DispatchFrame unwraps nested formats before Emit.
 */
#include "streamanalzyer/star/starstream.h"

#include "base/codetable.h"
#include "streamanalzyer/kvav/kvavstream.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kBlockHeaderSize = 20;
constexpr size_t kItemSize = 20;
constexpr int64_t kMillisecondsPerSecond = 1000;

constexpr CodePair kPictureKinds[] = {
    {3, TZ_SUBTYPE_I}, {11, TZ_SUBTYPE_I}, {2, TZ_SUBTYPE_P}, {10, TZ_SUBTYPE_P}};
constexpr CodePair kCodecs[] = {{FourCC("X264"), TZ_VIDEO_H264},
                                {FourCC("H264"), TZ_VIDEO_H264},
                                {FourCC("SVM4"), TZ_VIDEO_MPEG4},
                                {FourCC("M4S2"), TZ_VIDEO_MPEG4}};
constexpr CodePair kNestedFormats[] = {
    {FourCC("KVM4"), TZ_STREAM_KVAV}, {FourCC("KVH4"), TZ_STREAM_KVAV}, {FourCC("SVH4"), TZ_STREAM_LIYUAN}};
constexpr uint32_t kEitherHikFormat = FourCC("HKH4");

// The reads must add up to kItemSize, 12 + 2 + 6 = 20 bytes, because ReadIndex reaches the next
// entry only by reading this one.
STAR_INDEX_ITEM ReadItem(CByteReader& index)
{
    STAR_INDEX_ITEM item;
    item.length = index.U32LE();
    item.time = index.U32LE();
    item.codec = ToUpperCase(index.U32BE());
    item.width = index.Skip(2).U16LE();
    item.height = index.U16LE();
    item.pictureType = FindCode(kPictureKinds, index.U16LE());
    return item;
}

}  // namespace

size_t CStarStream::CutFrames(CLogicData& data)
{
    size_t position = 0;
    // Frames come first, since the last call may have left a block half cut. With no entries
    // pending, CutBlockFrames passes straight through and the search begins.
    while (CutBlockFrames(data, position) && ParseIndexBlock(data, position)) {
    }
    return position;
}

bool CStarStream::ParseIndexBlock(CLogicData& data, size_t& position)
{
    const size_t block = data.FindWord(position, kStarBlockMagic);
    position = block == kNotFound ? data.SearchedUpTo(position) : block;
    if (block == kNotFound || !data.Await(block, kBlockHeaderSize)) {
        return false;
    }
    // No block is shorter than its header, so a magic inside the header shows this one to be false (a magic
    // sent over and over, for one); the search goes on at the later one.
    for (size_t at = block + 1; at + sizeof(kStarBlockMagic) <= block + kBlockHeaderSize; ++at) {
        if (data.WordAt(at) == kStarBlockMagic) {
            position = at;
            return true;
        }
    }
    CByteReader header = data.Reader(block, kBlockHeaderSize);
    const int16_t count = header.At(16).S16LE();
    // Only the magic is skipped, not the header, so that a block beginning right behind it is
    // still found.
    if (count <= 0) {
        position += sizeof(kStarBlockMagic);
        return true;
    }
    const size_t indexSize = static_cast<size_t>(count) * kItemSize;
    // Nothing is stored before the whole index is there: position still stands at the magic, and
    // the next call reads the header again.
    if (!data.Await(block + kBlockHeaderSize, indexSize)) {
        return false;
    }
    m_baseTime = header.At(8).U32LE();
    ReadIndex(data.Reader(block + kBlockHeaderSize, indexSize));
    position += kBlockHeaderSize + indexSize;
    return true;
}

// The times of a block's pictures give the rate. A block that has too few keeps the rate of the one before.
void CStarStream::ReadIndex(CByteReader index)
{
    int64_t pictures = 0;
    uint32_t firstTime = 0;
    uint32_t lastTime = 0;
    while (!index.AtEnd()) {
        const STAR_INDEX_ITEM item = ReadItem(index);
        if (item.length != 0) {
            m_items.push_back(item);
        } else {
            ++m_badItems;
        }
        if (item.pictureType) {
            firstTime = pictures++ == 0 ? item.time : firstTime;
            lastTime = item.time;
        }
    }
    // The unsigned difference stays right when the clock wraps, and the cast makes times that run
    // backwards negative, which leaves the rate alone. 25 pictures from 0 to 960 ms give 24 * 1000
    // / 960 = 25.
    if (const auto duration = static_cast<int32_t>(lastTime - firstTime); duration > 0) {
        m_frameRate = static_cast<int32_t>((pictures - 1) * kMillisecondsPerSecond / duration);
    }
}

bool CStarStream::CutBlockFrames(CLogicData& data, size_t& position)
{
    for (; m_nextItem < m_items.size(); ++m_nextItem) {
        const STAR_INDEX_ITEM& item = m_items[m_nextItem];
        if (item.length > kMaxFrameSize) {
            // Without this length, the frames behind it cannot be found either.
            ++m_badItems;
            break;
        }
        // On a wait, m_nextItem stays at this entry and position already lies behind the frames
        // handed out, so none is reported twice.
        if (!data.Await(position, item.length)) {
            return false;
        }
        data.SetFrameOffsets(position, position, position + item.length);
        DispatchFrame(DescribeFrame(item, data.GetData(position, item.length)));
        position += item.length;
    }
    // Lengths of 100, 0 and 50 give two frames, then one empty bad record at offset 150 from the
    // first frame.
    for (; m_badItems > 0; --m_badItems) {
        TZ_FRAME_INFO frame{};
        frame.valid = TZ_STATUS_BAD_FRAME;
        data.SetFrameOffsets(position, position, position);
        Emit(frame);
    }
    EndBlock();
    return true;
}

void CStarStream::EndBlock()
{
    // The frame rate is not reset, as a later block may have too few pictures to give one.
    m_items.clear();
    m_nextItem = 0;
    m_badItems = 0;
}

TZ_FRAME_INFO CStarStream::DescribeFrame(const STAR_INDEX_ITEM& item, ByteSpan bytes)
{
    TZ_FRAME_INFO frame{};
    SetBytes(frame, bytes);
    if (!item.pictureType) {
        frame.frameType = TZ_FRAME_AUDIO;
        frame.streamType = TZ_STREAM_STAR;
        return frame;
    }
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = *item.pictureType;
    frame.encodeType = MapCode(kCodecs, item.codec);
    frame.streamType = item.codec == kEitherHikFormat ? DetectHikKind(bytes)
                                                      : MapCode(kNestedFormats, item.codec, TZ_STREAM_STAR);
    frame.timeStamp = static_cast<int32_t>(m_baseTime + item.time);
    // The number is taken before DispatchFrame decides, so a picture held back there leaves a gap
    // in the sequence.
    frame.frameSeq = m_frameHelper.NextVideoSeq();
    frame.frameRate = m_frameRate;
    frame.width = item.width;
    frame.height = item.height;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    return frame;
}

void CStarStream::DispatchFrame(TZ_FRAME_INFO frame)
{
    if (frame.streamType == TZ_STREAM_KVAV) {
        // A frame that is not KVAV after all keeps its bytes as its body.
        CKVAVStream::ParseFrameInfo(frame);
        m_frameHelper.ApplyKeyFrameInfo(frame);
        frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    }
    const bool accepted = m_nested.Unwrap(frame.streamType, frame);
    // A PS frame without a body after unwrapping is held back silently: no failure is noted for it
    // here.
    const bool onlyPsHeaders = frame.streamType == TZ_STREAM_HIK_PS && frame.frameBodyLen == 0;
    if (accepted && !onlyPsHeaders) {
        Emit(frame);
    }
}

}  // namespace Korvane::Tessaro
