/*
 * Cuts the Hik private stream into frames, moving on byte by byte where no header is recognised.
 * CutFrames reads file and group headers into members, lets FindBlocks locate the blocks of a
 * group, and then has EmitBlock report them together. FindBlocks can run out of input and resume
 * in a later call, so its progress is kept in members, and m_inGroup says that a group is still
 * open. InputFrame applies the same header checks to a single block handed in by a container,
 * without any search.
 */
#include "streamanalzyer/hik/hikprivatestream.h"

#include "base/codetable.h"
#include "base/datetime.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kFileHeaderSize = 40;
constexpr uint32_t kBias = 0x1000;

constexpr CodePair kFileMagics[] = {{FourCC("4HKH"), TZ_VIDEO_HIK_PRIVATE}, {FourCC("4MSH"), TZ_VIDEO_MPEG4}};
constexpr uint32_t kLayoutWithResolution = 0x20020302;
constexpr uint16_t kStandard625 = 0x1001;
constexpr uint16_t kStandard525 = 0x1002;

constexpr uint32_t kPictureGroup = 0x1000;
constexpr uint32_t kOtherGroup = 0x1001;
constexpr uint32_t kMaxPictureBlocks = 3;

constexpr CodePair kVideoBlocks[] = {{0x1003, TZ_SUBTYPE_I}, {0x1004, TZ_SUBTYPE_P}, {0x1005, TZ_SUBTYPE_B}};
constexpr uint16_t kAudioBlocks[] = {0x1001, 0x1002};
constexpr uint16_t kOtherBlocks[] = {0x2001, 0x2002, 0x3001, 0x3002, 0x3003};
constexpr uint32_t kMaxAudioPayload = 1024;
constexpr uint32_t kMaxOtherPayload = 5120;
constexpr uint32_t kProgressiveFlag = 0x20;

struct Resolution {
    uint32_t width;
    uint32_t height625;  // 0: there is none
    uint32_t height525;
};

constexpr uint32_t kFirstResolution = 0x1001;
// Indexed by the code minus kFirstResolution, so the order matters: 0x1003 is 704 wide and 576 or
// 480 high.
constexpr Resolution kResolutions[] = {{352, 288, 240}, {176, 144, 128}, {704, 576, 480}, {704, 288, 240},
                                       {96, 80, 64},    {320, 0, 240},   {160, 0, 128},   {528, 384, 320}};

constexpr CodePair kAudioCodecs[] = {
    {0x1000, TZ_AUDIO_ADPCM}, {0x1001, TZ_AUDIO_ADPCM}, {0x1002, TZ_AUDIO_WAVE_68},
    {0x1011, TZ_AUDIO_G722},  {0x1012, TZ_AUDIO_G722},  {0x1013, TZ_AUDIO_G722},
    {0x2000, TZ_AUDIO_MP3},   {0x3000, TZ_AUDIO_AMR},   {0x7110, TZ_AUDIO_G711U},
    {0x7111, TZ_AUDIO_G711A}, {0x7231, TZ_AUDIO_G723},  {0x7290, TZ_AUDIO_WAVE_68},
};
// The three G722 codes share one encode type above; this rate tells them apart.
constexpr CodePair kG722Rates[] = {{0x1011, 16000}, {0x1012, 24000}, {0x1013, 32000}};

struct BlockHeader {
    explicit BlockHeader(ByteSpan bytes)
    {
        CByteReader reader(bytes);
        kind = reader.U16LE();
        flags = reader.At(8).U32LE();
        length = reader.At(16).U32LE();
    }

    bool IsAudio() const { return std::ranges::count(kAudioBlocks, kind) > 0; }
    std::optional<int32_t> PictureType() const { return FindCode(kVideoBlocks, kind); }

    uint16_t kind;
    uint32_t flags;
    uint32_t length;
};

bool MapResolution(const Resolution& resolution, uint16_t standard, HikPictureSize& size)
{
    // An unknown standard gives height 0, as does a gap in the table, and the group is then
    // refused: code 0x1006 passes with the 525 standard but not with 625.
    const uint32_t height = standard == kStandard625   ? resolution.height625
                            : standard == kStandard525 ? resolution.height525
                                                       : 0;
    if (height != 0) {
        size = {resolution.width, height};
    }
    return height != 0;
}

// A group states its size outright, or by a code that the file's video standard completes.
bool ResolvePictureSize(uint32_t groupResolution, const HikFileHeader* file, HikPictureSize& size)
{
    const uint32_t code = file && file->layout == kLayoutWithResolution ? file->resolution : groupResolution;
    // The subtraction is unsigned, so codes below the first wrap to huge numbers and one
    // comparison covers both ends. A size stated outright has its width in the low half:
    // 0x01200160 is 352 by 288.
    if (code - kFirstResolution >= std::size(kResolutions)) {
        size = {Bits(groupResolution, 0, 16), Bits(groupResolution, 16, 16)};
        return true;
    }
    return !file || MapResolution(kResolutions[code - kFirstResolution], file->standard, size);
}

bool IsKnownGroupCode(uint32_t code)
{
    return (code >= 0x1001 && code <= 0x1007) || (code >= 0x2001 && code <= 0x3001);
}

}  // namespace

bool CHikPrivateStream::CheckGroupHeader(ByteSpan header, HikPictureSize& size, const HikFileHeader* file)
{
    CByteReader reader(header);
    if (header.size() < kHikGroupHeaderSize || reader.U32LE() != kHikGroupMagic) {
        return false;
    }
    // After this jump the reads run on through offsets 16, 20 and 24, so their order must stay.
    const uint32_t kind = reader.At(12).U32LE();
    // A stored count below the bias wraps to a huge number and fails the upper limits below:
    // 0x1003 gives 3, 0x0FFF gives 0xFFFFFFFF.
    const uint32_t blockCount = reader.U32LE() - kBias;
    const uint32_t resolution = reader.U32LE();
    if (!IsKnownGroupCode(reader.U32LE())) {
        return false;
    }
    if (kind == kPictureGroup) {
        return blockCount <= kMaxPictureBlocks && ResolvePictureSize(resolution, file, size);
    }
    // The limit is the length of m_blocks, which FindBlocks fills without a check of its own. The
    // picture size is left untouched.
    return kind == kOtherGroup && blockCount <= kMaxBlocks;
}

bool CHikPrivateStream::CheckBlockHeader(ByteSpan header, HikPictureSize size)
{
    const BlockHeader block(header);
    // The limit is lowered rather than the length raised, as the length can be any 32-bit number.
    // FindBlocks relies on this check before it adds the length to its offsets.
    if (header.size() < kHikBlockHeaderSize || block.length > kMaxFrameSize - kHikBlockHeaderSize) {
        return false;
    }
    if (block.PictureType()) {
        // No coded picture is larger than the raw one.
        return block.length <= size.width * size.height * 3 / 2;
    }
    if (block.IsAudio()) {
        return block.length <= kMaxAudioPayload;
    }
    return std::ranges::count(kOtherBlocks, block.kind) > 0 && block.length <= kMaxOtherPayload;
}

size_t CHikPrivateStream::CutFrames(CLogicData& data)
{
    size_t position = 0;
    // The 48 bytes awaited for a group header also cover the 40 of a file header.
    while (data.Await(position, kHikGroupHeaderSize)) {
        // The word is read big-endian, as the file magics are written; the group magic is
        // little-endian and needs the swap below.
        const uint32_t word = *data.WordAt(position);
        if (FindCode(kFileMagics, word)) {
            ParseFileHeader(data.GetData(position, kFileHeaderSize));
            // An open group skips the header check, because AcceptGroupHeader would reset the
            // search and lose the blocks found so far.
            position += kFileHeaderSize;
        } else if (!m_inGroup && (Swap32(word) != kHikGroupMagic ||
                                  !AcceptGroupHeader(data.GetData(position, kHikGroupHeaderSize)))) {
            ++position;
        } else if (FindBlocks(data, position)) {
            for (uint32_t i = 0; i < m_blocksFound; ++i) {
                EmitBlock(data, position + m_blocks[i], i);
            }
            position += m_groupLength;
        } else {
            // The position stays at the group's header, from which m_blocks and m_groupLength are
            // counted, so that the search can resume.
            break;
        }
    }
    return position;
}

void CHikPrivateStream::ParseFileHeader(ByteSpan header)
{
    CByteReader reader(header);
    m_file.videoCodec = MapCode(kFileMagics, reader.U32BE());
    m_file.layout = reader.At(8).U32LE();
    m_file.standard = reader.At(18).U16LE();
    // Stored with the bias, so 0x1002 is two channels; the bits and the rate after it are taken as
    // they stand.
    m_file.channels = reader.U16LE() - static_cast<int32_t>(kBias);
    m_file.bitsPerSample = reader.U16LE();
    m_file.samplesPerSec = reader.S32LE();
    m_file.resolution = reader.U32LE();
    const uint16_t audioCodec = reader.U16LE();
    m_file.audioCodec = MapCode(kAudioCodecs, audioCodec);
    m_file.audioExtRate = MapCode(kG722Rates, audioCodec, m_file.audioExtRate);
}

bool CHikPrivateStream::AcceptGroupHeader(ByteSpan header)
{
    // Before any file header, m_file is passed with a standard of 0. A group that gives its
    // resolution as a code is then refused, while one that states its size outright passes.
    if (!CheckGroupHeader(header, m_size, &m_file)) {
        return false;
    }
    CByteReader reader(header);
    m_group.firstFrame = reader.At(4).U32LE() - kBias;
    m_group.blockCount = reader.At(16).U32LE() - kBias;
    m_group.frameRate = static_cast<int32_t>(reader.At(28).U32LE() - kBias);
    m_group.packedDate = reader.At(44).U32LE();
    m_blocksFound = 0;
    m_groupLength = kHikGroupHeaderSize;
    return true;
}

// Bytes that are no block header are searched past. A block counts once a group header's worth of bytes
// beyond the length of its payload is there. The end of a file ends the group with the blocks it has.
bool CHikPrivateStream::FindBlocks(CLogicData& data, size_t group)
{
    m_inGroup = true;
    // A group of 0 blocks is whole at once.
    while (m_blocksFound < m_group.blockCount) {
        const size_t position = group + m_groupLength;
        if (!data.AwaitLookAhead(position, kHikGroupHeaderSize)) {
            return false;
        }
        // The wait above asks for 48 bytes, but a block header needs 20, so the end of the file is
        // tested against those alone.
        if (data.PassesEndOfFile(position, kHikBlockHeaderSize)) {
            break;
        }
        const ByteSpan header = data.GetData(position, kHikBlockHeaderSize);
        const size_t length = BlockHeader(header).length;
        if (!CheckBlockHeader(header, m_size)) {
            // The skipped byte still counts towards the group's length, which CutFrames uses to
            // step over the whole group.
            ++m_groupLength;
            continue;
        }
        if (data.PassesEndOfFile(position, kHikBlockHeaderSize + length)) {
            break;
        }
        // Nothing is recorded until this succeeds, so a resumed search reads the same block header
        // again and counts the block once.
        if (!data.AwaitLookAhead(position, length + kHikGroupHeaderSize)) {
            return false;
        }
        // Offsets count from the group header: a first block right behind it is at 48, and with a
        // payload of 100 bytes the search goes on at 168.
        m_blocks[m_blocksFound++] = m_groupLength;
        m_groupLength += kHikBlockHeaderSize + length;
    }
    m_inGroup = false;
    return true;
}

void CHikPrivateStream::EmitBlock(CLogicData& data, size_t position, uint32_t index)
{
    const ByteSpan header = data.GetData(position, kHikBlockHeaderSize);
    const BlockHeader block(header);
    const ByteSpan bytes = data.GetData(position, kHikBlockHeaderSize + block.length);

    TZ_FRAME_INFO frame{};
    frame.streamType = TZ_STREAM_HIK_PRIVATE;
    // Audio and pictures replace this number below with their own running counters; blocks of
    // other kinds keep it.
    frame.frameSeq = static_cast<int32_t>(m_group.firstFrame + index);
    SetDate(frame, PackedTimeToDateTime(m_group.packedDate));
    DescribeBlock(header, frame);

    size_t bodyOffset = 0;
    if (block.IsAudio()) {
        bodyOffset = kHikBlockHeaderSize;
        frame.frameType = TZ_FRAME_AUDIO;
        frame.frameSeq = m_frameHelper.NextAudioSeq();
        frame.encodeType = m_file.audioCodec;
        frame.samplesPerSec = m_file.samplesPerSec;
        frame.bitsPerSample = m_file.bitsPerSample;
        frame.channels = m_file.channels;
        frame.audioExtRate = m_file.audioExtRate;
    } else if (block.PictureType()) {
        // Only a payload that begins with a long start code stands on its own; others keep their header.
        bodyOffset = CByteReader(bytes).At(kHikBlockHeaderSize).U32BE() == 1 ? kHikBlockHeaderSize : 0;
        frame.frameSeq = m_frameHelper.NextVideoSeq();
        frame.encodeType = m_file.videoCodec;
    }
    // Blocks of other kinds are emitted too, but without bytes.
    if (frame.frameType != TZ_FRAME_NONE) {
        SetBytes(frame, bytes, bodyOffset);
    }
    data.SetFrameOffsets(position, position + bodyOffset, position + bytes.size());
    Emit(frame);
}

void CHikPrivateStream::DescribeBlock(ByteSpan header, TZ_FRAME_INFO& frame) const
{
    const BlockHeader block(header);
    frame.width = static_cast<int32_t>(m_size.width);
    frame.height = static_cast<int32_t>(m_size.height);
    frame.frameRate = m_group.frameRate;
    frame.deinterlace = block.flags & kProgressiveFlag ? 0 : TZ_DEINTERLACE_DEFAULT;
    if (const auto pictureType = block.PictureType()) {
        frame.frameType = TZ_FRAME_VIDEO;
        frame.frameSubType = *pictureType;
    }
}

Result CHikPrivateStream::InputFrame(TZ_FRAME_INFO& frame)
{
    ByteSpan bytes = DataOf(frame);
    if (bytes.size() < kHikGroupHeaderSize) {
        return TZ_ERR_NULL_PARAM;
    }
    // Without an accepted group header, the block is judged and described by the size and frame
    // rate of the last group accepted; a refused header leaves both unchanged.
    if (AcceptGroupHeader(bytes)) {
        bytes = bytes.subspan(kHikGroupHeaderSize);
    }
    if (!CheckBlockHeader(bytes, m_size)) {
        return TZ_ERR_NULL_PARAM;
    }
    if (BlockHeader(bytes).PictureType()) {
        DescribeBlock(bytes, frame);
        // The body starts at the block header whatever the payload begins with, and goes out under
        // the private encode type; EmitBlock may drop that header and uses the file's codec.
        SetBody(frame, bytes);
        frame.encodeType = TZ_VIDEO_HIK_PRIVATE;
        frame.frameSeq = m_frameHelper.NextVideoSeq();
    }
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
