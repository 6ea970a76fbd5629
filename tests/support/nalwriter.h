// NAL units that no encoder at hand writes: H.264 fields, and SVAC.
#pragma once

#include "support/clips.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {

// The units of a picture, without their start codes.
std::vector<Bytes> SplitNalUnits(const Bytes& picture);

// 00 00 00 01, the header, and the escaped payload with its stop bit.
Bytes NalUnit(std::initializer_list<uint8_t> header, BitWriter payload);

struct SliceFields {
    int32_t subType = TZ_SUBTYPE_P;
    int32_t structure = TZ_PICTURE_FRAME;
    uint32_t firstMb = 0;
    size_t dataSize = 20;
};

// Parameter sets for 352 x 288 in frames or fields, and the slices that go with them.
Bytes H264FieldHeaders();
Bytes H264FieldSlice(const SliceFields& slice);

struct SvacSequence {
    int32_t width = 352;  // multiples of 16
    int32_t height = 288;
    uint32_t frameRate = 25;  // 0 leaves it unstated
    bool fields = false;
    bool scalable = false;
    bool longHeader = false;  // the sequence header's NAL header has a second byte
};

// The sequence and picture parameter sets.
Bytes SvacHeaders(const SvacSequence& sequence = {});
Bytes SvacSlice(const SliceFields& slice, const SvacSequence& sequence = {});

// Progressive, I and P only, two slices to a picture; every I picture begins with its parameter sets.
Clip SvacClip(const SvacSequence& sequence = {});

}  // namespace Korvane::Tessaro::Test
