/*
 * Decodes the H.264 sequence parameter set and the start of a slice header. ReadSps takes the
 * fields strictly in stream order, since the place of each depends on those before it. It rejects
 * a set only up to the size check; damage behind that does not discard the size. The resulting
 * SliceLayout tells ReadSlicePicture which fields are present and how wide they are, and
 * ReadSliceStart has to run before it on the same reader.
 */
#include "avocet/h264syntax.h"

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::H264 {
namespace {

// The profiles whose sequence parameter set states chroma format and bit depths (7.3.2.1.1), and the
// withdrawn High 4:4:4 profile 144.
constexpr std::array<uint32_t, 14> kProfilesWithChromaFormat = {44,  83,  86,  100, 110, 118, 122,
                                                                128, 134, 135, 138, 139, 144, 244};

void SkipScalingList(CBitReader& bits, unsigned size)
{
    // A scale of 0 ends the list.
    uint8_t scale = 8;
    for (unsigned i = 0; i < size && scale != 0; ++i) {
        // Adding unsigned and cutting to a byte gives the sum modulo 256 without signed overflow.
        // A first delta of -8 makes 8 into 0, so the list ends after one code.
        scale = static_cast<uint8_t>(scale + static_cast<uint32_t>(bits.ReadSE()));
    }
}

// From chroma_format_idc, which it answers, to the scaling lists.
uint32_t ReadChromaFormat(CBitReader& bits, SliceLayout& layout)
{
    constexpr unsigned kSmallLists = 6;
    const uint32_t chromaFormat = bits.ReadUE();
    // The flag is in the stream only for 4:4:4; otherwise the && leaves the bit for the next
    // field.
    layout.separateColourPlanes = chromaFormat == kChroma444 && bits.ReadBit();
    SkipCodes(bits, 2);    // bit depths
    bits.SkipBits(1);      // qpprime_y_zero_transform_bypass_flag
    if (bits.ReadBit()) {  // seq_scaling_matrix_present_flag
        // Six lists of 16 scales come first, then those of 64: two as a rule, six for 4:4:4.
        const unsigned lists = chromaFormat == kChroma444 ? 12 : 8;
        for (unsigned i = 0; i < lists; ++i) {
            if (bits.ReadBit()) {
                SkipScalingList(bits, i < kSmallLists ? 16 : 64);
            }
        }
    }
    return chromaFormat;
}

bool ReadNumbering(CBitReader& bits, Sps& sps)
{
    constexpr uint32_t kMinFrameNumBits = 4;
    const uint32_t extraFrameNumBits = bits.ReadUE();
    sps.layout.frameNumBits = kMinFrameNumBits + extraFrameNumBits;

    const uint32_t orderType = bits.ReadUE();
    if (orderType == 0) {
        bits.ReadUE();  // log2_max_pic_order_cnt_lsb_minus4
    } else if (orderType == 1) {
        bits.SkipBits(1);
        SkipCodes(bits, 2);
        sps.orderCycleLength = bits.ReadUE();
        SkipCodes(bits, sps.orderCycleLength);
    }
    // An extra of 28 still keeps frame_num within 32 bits. Larger ones, for which the sum above
    // could even wrap, reject the set, as do unknown order types.
    return extraFrameNumBits <= 32 - kMinFrameNumBits && orderType <= 2;
}

bool ReadSize(CBitReader& bits, uint32_t chromaFormat, Sps& sps)
{
    // A code can take the full 32 bits, so the product is formed in 64. With macroblocks of 16, a
    // code of 119 gives 120 * 16 = 1920.
    const uint64_t width = (uint64_t{bits.ReadUE()} + 1) * kMacroblockSide;
    const uint64_t mapHeight = (uint64_t{bits.ReadUE()} + 1) * kMacroblockSide;
    sps.layout.frameMbsOnly = bits.ReadBit();
    // Unless all pictures are frames, the height counts the rows of one field: 34 * 16 = 544
    // doubles to 1088.
    const unsigned fields = sps.layout.frameMbsOnly ? 1 : 2;
    if (!bits.Ok() || std::max(width, mapHeight * fields) > kMaxPictureSide) {
        return false;
    }
    sps.width = sps.codedWidth = static_cast<int32_t>(width);
    sps.height = sps.codedHeight = static_cast<int32_t>(mapHeight * fields);

    bits.SkipBits(sps.layout.frameMbsOnly ? 0 : 1);  // mb_adaptive_frame_field_flag
    bits.SkipBits(1);                                // direct_8x8_inference_flag
    if (bits.ReadBit()) {                            // frame_cropping_flag
        sps.width = ReadCroppedSide(bits, sps.width, ChromaStepX(chromaFormat));
        // Cropping steps double with the fields too: 2 * 2 = 4 lines for 4:2:0.
        sps.height = ReadCroppedSide(bits, sps.height, ChromaStepY(chromaFormat) * fields);
    }
    return true;
}

int32_t ReadVuiFrameRate(CBitReader& bits)
{
    // H.264 ticks count fields: a time_scale of 50 with one unit per tick means 25 frames a
    // second.
    constexpr unsigned kTicksPerFrame = 2;
    SkipVuiAppearance(bits);
    return bits.ReadBit() ? ReadFrameRate(bits, kTicksPerFrame) : 0;
}

}  // namespace

std::optional<Sps> ReadSps(ByteSpan nal)
{
    CParameterSetReader bits(Slice(nal, 1));
    Sps sps;
    const uint32_t profile = bits.ReadBits(8);
    bits.SkipBits(8 + 8);  // constraint flags, level_idc
    sps.id = bits.ReadUE();
    const bool statesChroma = std::ranges::count(kProfilesWithChromaFormat, profile) != 0;
    const uint32_t chromaFormat = statesChroma ? ReadChromaFormat(bits, sps.layout) : kChroma420;
    if (!ReadNumbering(bits, sps)) {
        return std::nullopt;
    }
    bits.ReadUE();     // max_num_ref_frames
    bits.SkipBits(1);  // gaps_in_frame_num_value_allowed_flag
    if (!ReadSize(bits, chromaFormat, sps)) {
        return std::nullopt;
    }
    sps.frameRate = bits.ReadBit() ? ReadVuiFrameRate(bits) : 0;
    return sps;
}

SliceStart ReadSliceStart(CBitReader& bits)
{
    SliceStart start;
    start.firstMb = bits.ReadUE();
    start.sliceType = bits.ReadUE();
    start.ppsId = bits.ReadUE();
    return start;
}

SlicePicture ReadSlicePicture(CBitReader& bits, const SliceLayout& layout)
{
    SlicePicture picture;
    bits.SkipBits(layout.separateColourPlanes ? 2 : 0);  // colour_plane_id
    picture.frameNum = bits.ReadBits(layout.frameNumBits);
    // With frameMbsOnly the header has no field flags, and reading one would take a bit of the
    // next field.
    picture.structure = layout.frameMbsOnly ? TZ_PICTURE_FRAME : ReadPictureStructure(bits);
    return picture;
}

int32_t ReadPictureStructure(CBitReader& bits)
{
    if (!bits.ReadBit()) {
        return TZ_PICTURE_FRAME;
    }
    return bits.ReadBit() ? TZ_PICTURE_BOTTOM_FIELD : TZ_PICTURE_TOP_FIELD;
}

}  // namespace Korvane::Tessaro::H264
