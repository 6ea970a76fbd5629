// The Star container, little-endian: blocks of a header, an index, and the frames in the order of the index.
//
//     block header, 20 bytes          index entry, 20 bytes
//      0  "FGGF"                       0  u32 length of the frame
//      8  u32 base time in ms          4  u32 time in ms, from the base time
//     16  s16 number of entries        8  four characters that name the codec, or a nested format
//                                     14  u16 width
//                                     16  u16 height
//                                     18  u16 kind: 3 and 11 I frame, 2 and 10 P frame, else audio
#pragma once

#include <vector>

#include "streamanalzyer/nestedframe.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kStarBlockMagic = FourCC("FGGF");

struct STAR_INDEX_ITEM {
    uint32_t length = 0;
    uint32_t time = 0;
    uint32_t codec = 0;  // in upper case
    uint16_t width = 0;
    uint16_t height = 0;
    std::optional<int32_t> pictureType;  // nothing for audio
};

class CStarStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_STAR; }
    void OnInputDropped(DropReason /*reason*/) override { EndBlock(); }

private:
    size_t CutFrames(CLogicData& data) override;
    void OnParseBegin() override { m_nested.Recycle(); }

    // Both move `position` past what they used, and answer false to wait for more input there.
    bool ParseIndexBlock(CLogicData& data, size_t& position);
    bool CutBlockFrames(CLogicData& data, size_t& position);

    void ReadIndex(CByteReader index);
    void EndBlock();
    TZ_FRAME_INFO DescribeFrame(const STAR_INDEX_ITEM& item, ByteSpan bytes);
    void DispatchFrame(TZ_FRAME_INFO frame);

    // The current block. Entries without a frame are reported behind the others.
    std::vector<STAR_INDEX_ITEM> m_items;
    size_t m_nextItem = 0;
    size_t m_badItems = 0;
    uint32_t m_baseTime = 0;

    int32_t m_frameRate = 0;
    CFrameHelper m_frameHelper;  // its key frame is that of the nested KVAV frames
    CNestedFrameParser m_nested;
};

}  // namespace Korvane::Tessaro
