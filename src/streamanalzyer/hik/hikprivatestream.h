// The Hik private stream, little-endian: an optional file header, then groups of up to six blocks, each block
// one frame. Most numbers are stored with 0x1000 added.
//
//     file header, 40 bytes         group header, 48 bytes        block header, 20 bytes
//      0  "4HKH" or "4MSH"           0  u32 1                      0  u16 kind
//      8  u32 layout                 4  u32 first frame number     8  u32 flags
//     18  u16 video standard        12  u32 kind                  16  u32 length of the payload,
//     20  u16 audio channels        16  u32 blocks                        which follows
//     22  u16 audio bits            20  u32 resolution
//     24  u32 audio rate            24  u32 a checked code
//     28  u32 resolution            28  u32 frame rate
//     32  u16 audio codec           44  u32 packed date
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kHikGroupMagic = 1;
inline constexpr size_t kHikGroupHeaderSize = 48;
inline constexpr size_t kHikBlockHeaderSize = 20;

struct HikPictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct HikFileHeader {
    int32_t videoCodec = 0;
    uint32_t layout = 0;
    uint16_t standard = 0;
    uint32_t resolution = 0;
    int32_t audioCodec = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t samplesPerSec = 0;
    int32_t audioExtRate = 0;
};

struct HikGroupHeader {
    uint32_t firstFrame = 0;
    uint32_t blockCount = 0;
    int32_t frameRate = 0;
    uint32_t packedDate = 0;
};

class CHikPrivateStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_HIK_PRIVATE; }
    void OnInputDropped(DropReason /*reason*/) override { m_inGroup = false; }

    // For a container that nests these frames: classifies the one that the record's data holds, a block with
    // or without a group header in front. Blocks other than video leave the record as it is.
    Result InputFrame(TZ_FRAME_INFO& frame);

    // A picture group that passes sets `size`, unless that takes a file header and there is none.
    static bool CheckGroupHeader(ByteSpan header, HikPictureSize& size, const HikFileHeader* file);
    static bool CheckBlockHeader(ByteSpan header, HikPictureSize size);

private:
    static constexpr size_t kMaxBlocks = 6;

    size_t CutFrames(CLogicData& data) override;

    void ParseFileHeader(ByteSpan header);
    bool AcceptGroupHeader(ByteSpan header);
    bool FindBlocks(CLogicData& data, size_t group);
    void EmitBlock(CLogicData& data, size_t position, uint32_t index);
    void DescribeBlock(ByteSpan header, TZ_FRAME_INFO& frame) const;

    HikFileHeader m_file;
    HikGroupHeader m_group;
    HikPictureSize m_size;
    CFrameHelper m_frameHelper;

    // A group is reported only when it is whole. Until then: the blocks found so far, and where the next is
    // looked for, counted from the group's header.
    bool m_inGroup = false;
    std::array<size_t, kMaxBlocks> m_blocks{};
    uint32_t m_blocksFound = 0;
    size_t m_groupLength = 0;
};

}  // namespace Korvane::Tessaro
