/*
 * Reads the H.265 parameter sets for the size, the frame rate and the values that slice headers
 * depend on. Most of the code only passes over fields: they have variable lengths, so each must be
 * parsed to find where the next begins, and one miscounted bit spoils all that follows. The timing
 * sits near the end of the sequence set, behind the reference picture sets, which is why those are
 * worked out at all. ReadVps and ReadPps want every field intact, while ReadSps accepts damage
 * behind the block sizes.
 */
#include "plover/h265syntax.h"

namespace Korvane::Tessaro::H265 {
namespace {

// An H.265 tick is a whole picture, where H.264 counts two: a time_scale of 25 with one unit per
// tick means 25 a second.
constexpr unsigned kTicksPerFrame = 1;

// 7.3.3. `upperLayers` is the number of temporal sub-layers less one, at most 7.
void SkipProfileTierLevel(CBitReader& bits, unsigned upperLayers)
{
    constexpr unsigned kProfileBits = 88;
    constexpr unsigned kLevelBits = 8;
    bits.SkipBits(kProfileBits + kLevelBits);
    unsigned layerBits = 0;
    // The presence flags of all sub-layers come before the data of the first, so the lengths are
    // summed here and skipped together below.
    for (unsigned i = 0; i < upperLayers; ++i) {
        layerBits += bits.ReadBit() ? kProfileBits : 0;
        layerBits += bits.ReadBit() ? kLevelBits : 0;
    }
    // Flag pairs are padded to eight as soon as there is one: with 2 upper layers, 4 flag bits are
    // followed by 2 * 6 = 12 padding bits.
    bits.SkipBits(upperLayers > 0 ? 2 * (8 - upperLayers) : 0);
    bits.SkipBits(layerBits);
}

void SkipSubLayerOrdering(CBitReader& bits, unsigned upperLayers)
{
    // Three codes for each sub-layer if the flag is set, otherwise three that serve them all: 9 or
    // 3 with 2 upper layers.
    SkipCodes(bits, 3 * (bits.ReadBit() ? upperLayers + 1 : 1));
}

// 7.3.4: six lists for each of the block sizes 4, 8 and 16, and two for 32.
void SkipScalingLists(CBitReader& bits)
{
    struct ListGroup {
        unsigned lists;
        unsigned codes;  // the larger blocks have a DC coefficient besides their 64
    };
    constexpr std::array<ListGroup, 4> kGroups = {{{6, 16}, {6, 64}, {6, 65}, {2, 65}}};
    for (const ListGroup& group : kGroups) {
        for (unsigned i = 0; i < group.lists; ++i) {
            // A 0 bit means the list is copied from another, named by a single code.
            SkipCodes(bits, bits.ReadBit() ? group.codes : 1);
        }
    }
}

// A short-term reference picture set (7.3.7). How long a predicted set is depends on the one before, so the
// sets have to be worked out even to pass over them.
class CReferenceSet {
public:
    bool ReadExplicit(CBitReader& bits)
    {
        const uint64_t before = bits.ReadUE();
        const uint64_t after = bits.ReadUE();
        // The sum is formed in 64 bits, so two huge counts cannot wrap past the limit. It bounds
        // the inserts below to the array.
        if (before + after > kMaxPictures) {
            return false;
        }
        m_count = 0;
        ReadRun(bits, before, -1);
        ReadRun(bits, after, 1);
        return true;
    }

    // The pictures of this set and its own picture, shifted; each may be left out (7.4.8).
    bool ReadPredicted(CBitReader& bits)
    {
        const int64_t sign = bits.ReadBit() ? -1 : 1;
        const int64_t shift = sign * (int64_t{bits.ReadUE()} + 1);
        // The set's own picture joins as the last candidate, with delta 0. The array has one place
        // more than a set may hold for this.
        m_deltas[m_count] = 0;
        const size_t candidates = m_count + 1;
        m_count = 0;
        // Rewrites the array in place. Before step i at most i deltas have been inserted, so they
        // fill only slots below i, and the candidates still to be read are intact. With -1, -3 and
        // a shift of -1, the candidates become -2, -4 and -1, kept as -1, -2, -4.
        for (size_t i = 0; i < candidates; ++i) {
            const bool used = bits.ReadBit();
            // The second bit exists only if the first is 0. Both are read before the zero test,
            // which drops a delta that would mean the current picture itself.
            if ((used || bits.ReadBit()) && m_deltas[i] + shift != 0) {
                Insert(m_deltas[i] + shift);
            }
        }
        return m_count <= kMaxPictures;
    }

private:
    static constexpr size_t kMaxPictures = 16;

    void ReadRun(CBitReader& bits, uint64_t count, int64_t direction)
    {
        for (int64_t delta = 0; count > 0; --count) {
            // Each code is the distance from the previous picture less one: codes 0 and 1 with
            // direction -1 give -1 and -3.
            delta += direction * (int64_t{bits.ReadUE()} + 1);
            bits.SkipBits(1);  // used_by_curr_pic_flag
            Insert(delta);
        }
    }

    // Earlier pictures come first, then later ones; the nearest first among each.
    void Insert(int64_t delta)
    {
        // Pairs compare by side first, then by distance. The order matters beyond this set, as the
        // flags of a predicted one refer to it by position.
        const auto rank = [](int64_t value) { return std::pair(value > 0, value > 0 ? value : -value); };
        size_t at = m_count++;
        for (; at > 0 && rank(delta) < rank(m_deltas[at - 1]); --at) {
            m_deltas[at] = m_deltas[at - 1];
        }
        m_deltas[at] = delta;
    }

    std::array<int64_t, kMaxPictures + 1> m_deltas = {};
    size_t m_count = 0;
};

bool SkipReferenceSets(CBitReader& bits, uint64_t orderCountBits)
{
    constexpr uint32_t kMaxShortTermSets = 64;
    constexpr uint32_t kMaxLongTermPictures = 32;
    const uint32_t sets = bits.ReadUE();
    if (sets > kMaxShortTermSets) {
        return false;
    }
    // One object serves all sets, because each predicted set starts from what the one before has
    // left in it.
    CReferenceSet set;
    for (uint32_t i = 0; i < sets; ++i) {
        // The first set has nothing to be predicted from, and no flag for it in the stream.
        const bool predicted = i > 0 && bits.ReadBit();
        if (!(predicted ? set.ReadPredicted(bits) : set.ReadExplicit(bits))) {
            return false;
        }
    }
    const uint32_t longTermPictures = bits.ReadBit() ? bits.ReadUE() : 0;
    if (longTermPictures > kMaxLongTermPictures) {
        return false;
    }
    // Each picture has its order count bits and one flag: 2 pictures at 8 bits take 18.
    bits.SkipBits(longTermPictures * (orderCountBits + 1));
    return true;
}

// From the transform block sizes to the PCM parameters.
void SkipCodingTools(CBitReader& bits)
{
    SkipCodes(bits, 4);
    const bool usesScalingLists = bits.ReadBit();
    if (usesScalingLists && bits.ReadBit()) {
        SkipScalingLists(bits);
    }
    bits.SkipBits(2);      // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    if (bits.ReadBit()) {  // pcm_enabled_flag
        bits.SkipBits(4 + 4);
        SkipCodes(bits, 2);
        bits.SkipBits(1);
    }
}

int32_t ReadVuiFrameRate(CBitReader& bits)
{
    SkipVuiAppearance(bits);
    bits.SkipBits(3);      // neutral chroma, field sequence and frame-field information flags
    if (bits.ReadBit()) {  // default_display_window_flag
        SkipCodes(bits, 4);
    }
    return bits.ReadBit() ? ReadFrameRate(bits, kTicksPerFrame) : 0;
}

// A slice's address counts coding tree blocks.
unsigned SliceAddressBits(uint64_t width, uint64_t height, uint64_t log2BlockSide)
{
    // Rounds up to whole blocks; a side of 0 would wrap, so ReadSps rejects it first. For
    // 1920x1080 in blocks of 64 this is 30 * 17 = 510 blocks, and 509 needs 9 bits. A single block
    // needs none.
    const auto blocks = [&](uint64_t side) { return ((side - 1) >> log2BlockSide) + 1; };
    return static_cast<unsigned>(std::bit_width(blocks(width) * blocks(height) - 1));
}

}  // namespace

std::optional<Vps> ReadVps(ByteSpan nal)
{
    CParameterSetReader bits(Slice(nal, kNalHeaderSize));
    Vps vps;
    vps.id = bits.ReadBits(4);
    bits.SkipBits(2 + 6);  // base layer flags, vps_max_layers_minus1
    const unsigned upperLayers = bits.ReadBits(3);
    bits.SkipBits(1 + 16);
    SkipProfileTierLevel(bits, upperLayers);
    SkipSubLayerOrdering(bits, upperLayers);
    // Read in a statement of its own, since it precedes the number of layer sets in the stream and
    // the order within one product is not fixed.
    const uint64_t layerIds = bits.ReadBits(6) + 1;
    bits.SkipBits(layerIds * bits.ReadUE());  // layer_id_included_flag
    vps.frameRate = bits.ReadBit() ? ReadFrameRate(bits, kTicksPerFrame) : 0;
    return bits.Ok() ? std::optional(vps) : std::nullopt;
}

std::optional<Sps> ReadSps(ByteSpan nal)
{
    constexpr uint64_t kMaxLog2BlockSide = 6;
    CParameterSetReader bits(Slice(nal, kNalHeaderSize));
    Sps sps;
    sps.vpsId = bits.ReadBits(4);
    const unsigned upperLayers = bits.ReadBits(3);
    bits.SkipBits(1);
    SkipProfileTierLevel(bits, upperLayers);
    sps.id = bits.ReadUE();
    const uint32_t chromaFormat = bits.ReadUE();
    bits.SkipBits(chromaFormat == kChroma444 ? 1 : 0);  // separate_colour_plane_flag

    const uint64_t width = bits.ReadUE();
    const uint64_t height = bits.ReadUE();
    if (sps.id >= kSpsCount || std::min(width, height) == 0 || std::max(width, height) > kMaxPictureSide) {
        return std::nullopt;
    }
    sps.width = static_cast<int32_t>(width);
    sps.height = static_cast<int32_t>(height);
    if (bits.ReadBit()) {  // conformance_window_flag
        sps.width = ReadCroppedSide(bits, sps.width, ChromaStepX(chromaFormat));
        sps.height = ReadCroppedSide(bits, sps.height, ChromaStepY(chromaFormat));
    }

    SkipCodes(bits, 2);  // bit depths
    const uint64_t orderCountBits = uint64_t{bits.ReadUE()} + 4;
    SkipSubLayerOrdering(bits, upperLayers);
    const uint64_t log2MinBlockSide = uint64_t{bits.ReadUE()} + 3;
    const uint64_t log2BlockSide = log2MinBlockSide + bits.ReadUE();
    // Checked before the block side is used as a shift count. Failure from here on no longer
    // discards the set.
    if (!bits.Ok() || log2BlockSide > kMaxLog2BlockSide) {
        return std::nullopt;
    }
    // Uses the coded size, not the cropped one, because blocks outside the display window are
    // addressed too.
    sps.sliceAddressBits = SliceAddressBits(width, height, log2BlockSide);

    SkipCodingTools(bits);
    // If the reference sets cannot be followed, the position of the timing is unknown; the size is
    // still returned, without reading a rate.
    if (SkipReferenceSets(bits, orderCountBits)) {
        bits.SkipBits(2);  // temporal motion vector prediction, strong intra smoothing
        sps.frameRate = bits.ReadBit() ? ReadVuiFrameRate(bits) : 0;
    }
    return sps;
}

std::optional<Pps> ReadPps(ByteSpan nal)
{
    CShortHeaderReader bits(Slice(nal, kNalHeaderSize));
    Pps pps;
    pps.id = bits.ReadUE();
    pps.spsId = bits.ReadUE();
    pps.dependentSlices = bits.ReadBit();
    bits.SkipBits(1);  // output_flag_present_flag
    pps.extraSliceHeaderBits = bits.ReadBits(3);
    // The ids are checked here, so a returned set has both within their limits.
    return bits.Ok() && pps.id < kPpsCount && pps.spsId < kSpsCount ? std::optional(pps) : std::nullopt;
}

}  // namespace Korvane::Tessaro::H265
