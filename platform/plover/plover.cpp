/*
 * Finds the first readable slice in a frame's data and takes the picture's type, size and rate
 * from it. Parameter sets met on the way are stored by id in the object, so they outlast the call
 * and serve later frames. A slice leads to its picture set, that to a sequence set, and that to
 * the video set, which supplies the rate when the sequence states none.
 */
#include "plover/plover.h"

#include "base/startcode.h"
#include "plover/h265syntax.h"

namespace Korvane::Tessaro {

static_assert(sizeof(H265_ANALYSIS_OUTPUT) == 16);

class CPlover {
public:
    bool Analyze(ByteSpan data, H265_ANALYSIS_OUTPUT& output)
    {
        for (ByteSpan nal = NextUnit(data); !nal.empty(); nal = NextUnit(nal)) {
            // Units shorter than the two-byte header are passed over too, which keeps the reads of
            // nal[0] and the subspan past the header in bounds.
            if (!H265::IsBaseLayer(nal)) {
                continue;
            }
            if (!H265::IsSlice(H265::TypeOf(nal[0]))) {
                KeepParameterSet(nal);
            } else if (DescribePicture(nal, output)) {
                return true;
            }
        }
        output.pictureType = kPloverNone;
        return false;
    }

private:
    void KeepParameterSet(ByteSpan nal)
    {
        const uint8_t type = H265::TypeOf(nal[0]);
        // Each reader runs only for its own type. A damaged set yields nothing, so one stored
        // earlier under the same id stays.
        if (const auto vps = type == H265::kVps ? H265::ReadVps(nal) : std::nullopt) {
            m_vps[vps->id] = *vps;
        } else if (const auto sps = type == H265::kSps ? H265::ReadSps(nal) : std::nullopt) {
            m_sps[sps->id] = *sps;
            m_latestSpsId = sps->id;
        } else if (const auto pps = type == H265::kPps ? H265::ReadPps(nal) : std::nullopt) {
            m_pps[pps->id] = pps;
        }
    }

    // The slice segment header (7.3.6.1) as far as slice_type.
    bool DescribePicture(ByteSpan slice, H265_ANALYSIS_OUTPUT& output) const
    {
        CShortHeaderReader bits(slice.subspan(H265::kNalHeaderSize));
        const bool isFirst = bits.ReadBit();
        bits.SkipBits(H265::IsRandomAccessSlice(H265::TypeOf(slice[0])) ? 1 : 0);  // no_output_of_prior_pics
        const uint32_t ppsId = bits.ReadUE();
        if (ppsId >= H265::kPpsCount) {
            return false;
        }
        // A lost picture set is taken to have no dependent segments and no extra header bits.
        const H265::Pps pps = m_pps[ppsId].value_or(H265::Pps{.spsId = m_latestSpsId});
        const H265::Sps& sps = m_sps[pps.spsId];
        if (!isFirst) {
            // Only the sequence tells how long the address is, and a dependent segment states no type.
            if (sps.width == 0 || (pps.dependentSlices && bits.ReadBit())) {
                return false;
            }
            bits.SkipBits(sps.sliceAddressBits);
        }
        bits.SkipBits(pps.extraSliceHeaderBits);
        // The code 1 gives 0 (B), 010 gives 1 (P) and 011 gives 2 (I); 00100 gives 3 and is
        // refused.
        const uint32_t sliceType = bits.ReadUE();
        if (!bits.Ok() || sliceType > kPloverI) {
            return false;
        }
        // Nothing is written before the last check, so a refused slice leaves the output untouched
        // for the next one.
        output.pictureType = static_cast<int32_t>(sliceType);
        output.width = sps.width;
        output.height = sps.height;
        output.frameRate = sps.frameRate != 0 ? sps.frameRate : m_vps[sps.vpsId].frameRate;
        return true;
    }

    std::array<H265::Vps, H265::kVpsCount> m_vps;
    std::array<H265::Sps, H265::kSpsCount> m_sps;
    std::array<std::optional<H265::Pps>, H265::kPpsCount> m_pps;
    uint32_t m_latestSpsId = 0;  // serves a picture whose picture parameter set was lost
};

CPlover* PloverOpen()
{
    return new CPlover;
}

int PloverOneFrame(CPlover* handle, const H265_ANALYSIS_INPUT* input, H265_ANALYSIS_OUTPUT* output)
{
    return handle->Analyze({input->data, input->length}, *output) ? 0 : -1;
}

void PloverClose(CPlover* handle)
{
    delete handle;
}

}  // namespace Korvane::Tessaro
