// The headers of ITU-T H.264. A NAL unit is given from its header byte on and may be followed by others.
//
//     00 00 01 | forbidden (1) nal_ref_idc (2) nal_unit_type (5) | escaped payload
#pragma once

#include <optional>

#include "base/rbspreader.h"

namespace Korvane::Tessaro::H264 {

enum NalType : uint8_t {
    kSlice = 1,
    kPartitionA = 2,
    kIdrSlice = 5,
    kSei = 6,
    kSps = 7,
    kPps = 8,
    kDelimiter = 9,
};

constexpr uint8_t TypeOf(uint8_t header)
{
    return header & 0x1F;
}

constexpr bool IsSlice(uint8_t header)
{
    return TypeOf(header) == kSlice || TypeOf(header) == kIdrSlice;
}

// Whether a slice begins its picture: a first_mb_in_slice of 0 is coded as a single 1 bit.
constexpr bool IsFirstSlice(ByteSpan slice)
{
    return slice.size() > 1 && Bits(slice[1], 7, 1) == 1;
}

// What the reading of a slice header depends on.
struct SliceLayout {
    bool separateColourPlanes = false;
    unsigned frameNumBits = 4;
    bool frameMbsOnly = false;
};

struct Sps {
    uint32_t id = 0;
    SliceLayout layout;
    uint32_t orderCycleLength = 0;  // num_ref_frames_in_pic_order_cnt_cycle
    int32_t codedWidth = 0;         // whole macroblocks
    int32_t codedHeight = 0;
    int32_t width = 0;  // as displayed
    int32_t height = 0;
    int32_t frameRate = 0;  // 0 when not stated
};

// Nothing when the set is damaged before it has given the size.
std::optional<Sps> ReadSps(ByteSpan nal);

// slice_type modulo 5.
enum SliceType : uint32_t { kP, kB, kI, kSwitchingP, kSwitchingI, kSliceTypeCount };

// The fields of a slice header that need no parameter set.
struct SliceStart {
    uint32_t firstMb = 0;
    uint32_t sliceType = 0;
    uint32_t ppsId = 0;
};

// Those that follow them.
struct SlicePicture {
    uint32_t frameNum = 0;
    int32_t structure = 0;  // TZ_PICTURE_STRUCTURE
};

SliceStart ReadSliceStart(CBitReader& bits);
SlicePicture ReadSlicePicture(CBitReader& bits, const SliceLayout& layout);

// field_pic_flag and bottom_field_flag as a TZ_PICTURE_STRUCTURE.
int32_t ReadPictureStructure(CBitReader& bits);

}  // namespace Korvane::Tessaro::H264
