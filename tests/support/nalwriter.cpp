/*
 * Writes parameter sets and slice headers bit by bit and wraps them as NAL units; the picture data
 * behind a slice header is filler. NalUnit adds the start code, stop bit and escapes, and
 * SplitNalUnits cuts a picture at its start codes again. Slices must be written to match the
 * headers they follow, since these decide which fields a slice header has.
 */
#include "support/nalwriter.h"

#include <algorithm>

namespace Korvane::Tessaro::Test {
namespace {

// Both codecs number their slice types alike.
uint32_t SliceType(const SliceFields& slice)
{
    return slice.subType == TZ_SUBTYPE_I ? 2 : slice.subType == TZ_SUBTYPE_B ? 1 : 0;
}

// A frame takes one bit, 0; a top field is written as 10 and a bottom field as 11.
void AddStructure(BitWriter& bits, const SliceFields& slice)
{
    bits.Bit(slice.structure != TZ_PICTURE_FRAME);
    if (slice.structure != TZ_PICTURE_FRAME) {
        bits.Bit(slice.structure == TZ_PICTURE_BOTTOM_FIELD);
    }
}

// The filler is joined on after NalUnit is done, so it is not escaped, and dataSize does not count
// the header.
Bytes Slice(uint8_t header, const BitWriter& bits, const SliceFields& slice)
{
    return Join({NalUnit({header}, bits), Filler(slice.dataSize, static_cast<uint32_t>(slice.dataSize))});
}

}  // namespace

std::vector<Bytes> SplitNalUnits(const Bytes& picture)
{
    const Bytes prefix = {0, 0, 1};
    const auto find = [&](auto from) {
        return std::search(from, picture.end(), prefix.begin(), prefix.end());
    };
    std::vector<Bytes> units;
    for (auto at = find(picture.begin()); at != picture.end();) {
        const auto begin = at + std::ssize(prefix);
        at = find(begin);
        // Drops the leading zero of a four-byte start code: 00 00 00 01 67 42 00 00 00 01 68 gives
        // 67 42 and 68. With an empty unit, at[-1] is the 1 of the prefix before it, so the end
        // never falls before the beginning.
        units.emplace_back(begin, at != picture.end() && at[-1] == 0 ? at - 1 : at);
    }
    return units;
}

Bytes NalUnit(std::initializer_list<uint8_t> header, BitWriter payload)
{
    ByteWriter nal;
    nal.U32BE(1).Add(header);
    int zeros = 0;
    for (const uint8_t byte : payload.Bit(true).Take()) {
        // Two zeros and a byte up to 3 could pass for a start code, so 00 00 01 becomes 00 00 03
        // 01. The count then restarts, and four zeros become 00 00 03 00 00.
        if (zeros >= 2 && byte <= 3) {
            nal.U8(3);
            zeros = 0;
        }
        nal.U8(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return nal.Take();
}

Bytes H264FieldHeaders()
{
    BitWriter sps;
    sps.Bits(77, 8).Bits(0, 8).Bits(30, 8).UE(0);  // Main profile, level 3, id
    sps.UE(2).UE(2).UE(1).Bit(false);              // six bits of frame_num, order type, references
    // The width is (21 + 1) * 16 = 352. With fields allowed, height is counted in pairs of
    // macroblock rows: (8 + 1) * 32 = 288.
    sps.UE(21).UE(8).Bit(false).Bits(0b0100, 4);   // size, fields; no cropping and no VUI
    return Join({NalUnit({0x67}, sps), NalUnit({0x68}, BitWriter().UE(0).UE(0))});
}

Bytes H264FieldSlice(const SliceFields& slice)
{
    BitWriter bits;
    // The last value is frame_num; its six bits must agree with the width that H264FieldHeaders
    // states.
    bits.UE(slice.firstMb).UE(SliceType(slice)).UE(0).Bits(0b010101, 6);
    AddStructure(bits, slice);
    return Slice(slice.subType == TZ_SUBTYPE_I ? 0x65 : 0x41, bits, slice);
}

Bytes SvacHeaders(const SvacSequence& sequence)
{
    BitWriter sps;
    sps.Bits(0x11, 8).Bits(0x20, 8).UE(0).Bits(1, 2).UE(0).UE(0);
    // Stored as macroblocks less one: 352 x 288 gives 21 and 17. Unlike in the H.264 headers, the
    // height is not halved for fields.
    sps.UE(sequence.width / 16 - 1).UE(sequence.height / 16 - 1);
    sps.Bit(!sequence.fields).Bit(false).Bit(sequence.scalable).Bit(sequence.frameRate != 0);
    if (sequence.frameRate != 0) {
        sps.Bit(true).Bits(1, 32).Bits(sequence.frameRate, 32).Bit(true);
    }
    const Bytes header = sequence.longHeader ? NalUnit({0x5D, 0x80}, sps) : NalUnit({0x5C}, sps);
    return Join({header, NalUnit({0x60}, BitWriter().UE(0).UE(0))});
}

Bytes SvacSlice(const SliceFields& slice, const SvacSequence& sequence)
{
    const bool intra = slice.subType == TZ_SUBTYPE_I;
    BitWriter bits;
    bits.UE(0).Bits(0x5A, 8);
    if (intra) {
        bits.UE(3);
    }
    // The structure bits are present for field sequences alone, so the same sequence must be
    // passed here as to SvacHeaders.
    if (sequence.fields) {
        AddStructure(bits, slice);
    }
    bits.UE(slice.firstMb).UE(SliceType(slice));
    return Slice(intra ? 0x48 : 0x44, bits, slice);
}

Clip SvacClip(const SvacSequence& sequence)
{
    Clip clip;
    for (size_t i = 0; i < 24; ++i) {
        const int32_t type = i % 6 == 0 ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
        const Bytes bytes = Join({type == TZ_SUBTYPE_I ? SvacHeaders(sequence) : Bytes(),
                                  SvacSlice({.subType = type, .dataSize = 200 + i}, sequence),
                                  SvacSlice({.subType = type, .firstMb = 22, .dataSize = 90 + i}, sequence)});
        clip.push_back({bytes, type, sequence.width, sequence.height});
    }
    return clip;
}

}  // namespace Korvane::Tessaro::Test
