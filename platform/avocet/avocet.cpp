/*
 * Walks the NAL units of one buffer, keeping parameter sets as they pass, until a slice header can
 * be read, and fills the output from it. A slice names a picture parameter set, which names a
 * sequence parameter set, which gives the size, the rate and the layout needed to read on. The
 * sets stay in the handle between calls, so a later buffer without them can still be described.
 * There is no lock, so calls on one handle must not overlap.
 */
#include "avocet/avocet.h"

#include "avocet/h264syntax.h"
#include "base/startcode.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro {

// Six 32-bit fields stand before pictureStructure and thirteen make up the whole; a field added or
// moved stops the build here.
static_assert(sizeof(H264_ANALYSIS_OUTPUT) == 52 && offsetof(H264_ANALYSIS_OUTPUT, pictureStructure) == 24);

class CAvocet {
public:
    bool Analyze(ByteSpan data, H264_ANALYSIS_OUTPUT& output)
    {
        ByteSpan slice = FindSlice(data);
        // A slice with an unreadable header is passed over, and leaves the output untouched.
        while (!slice.empty() && !DescribePicture(slice, output)) {
            slice = FindSlice(slice);
        }
        const bool isField = output.pictureStructure == TZ_PICTURE_TOP_FIELD ||
                             output.pictureStructure == TZ_PICTURE_BOTTOM_FIELD;
        // Comes after the description, since this search may replace parameter sets that the
        // described slice depends on.
        if (isField && HoldsPictureStart(slice)) {
            output.pictureStructure = TZ_PICTURE_FRAME;
        }
        return !slice.empty();
    }

private:
    static constexpr size_t kSpsCount = 32;
    static constexpr size_t kPpsCount = 256;

    // The next NAL unit with a slice header. Keeps the parameter sets on the way.
    ByteSpan FindSlice(ByteSpan data)
    {
        for (ByteSpan nal = NextUnit(data); !nal.empty(); nal = NextUnit(nal)) {
            switch (H264::TypeOf(nal[0])) {
                case H264::kSps: KeepSps(nal); break;
                case H264::kPps: KeepPps(nal); break;
                case H264::kSlice:
                case H264::kPartitionA:
                case H264::kIdrSlice: return nal;
                default: break;
            }
        }
        return {};
    }

    bool HoldsPictureStart(ByteSpan data)
    {
        for (ByteSpan slice = FindSlice(data); !slice.empty(); slice = FindSlice(slice)) {
            if (H264::IsFirstSlice(slice)) {
                return true;
            }
        }
        return false;
    }

    void KeepSps(ByteSpan nal)
    {
        if (const auto sps = H264::ReadSps(nal); sps && sps->id < kSpsCount) {
            // The bound on the id keeps the index inside the array. A set that cannot be read
            // leaves those already kept in place.
            m_sps[sps->id] = sps;
            m_latestSpsId = static_cast<uint8_t>(sps->id);
        }
    }

    void KeepPps(ByteSpan nal)
    {
        CShortHeaderReader bits(nal.subspan(1));
        const uint32_t id = bits.ReadUE();
        const uint32_t spsId = bits.ReadUE();
        if (bits.Ok() && id < kPpsCount && spsId < kSpsCount) {
            m_spsIdOfPps[id] = static_cast<uint8_t>(spsId);
        }
    }

    bool DescribePicture(ByteSpan slice, H264_ANALYSIS_OUTPUT& output) const
    {
        constexpr std::array<int32_t, H264::kSliceTypeCount> kPictureTypes = {
            TZ_SUBTYPE_P, TZ_SUBTYPE_B, TZ_SUBTYPE_I, TZ_SUBTYPE_P, TZ_SUBTYPE_I};
        CShortHeaderReader bits(slice.subspan(1));
        const H264::SliceStart start = H264::ReadSliceStart(bits);
        if (!bits.Ok() || start.sliceType >= 2 * H264::kSliceTypeCount || start.ppsId >= kPpsCount) {
            return false;
        }
        // Types 5 to 9 repeat 0 to 4: 7 % 5 = 2 gives I.
        output.pictureType = kPictureTypes[start.sliceType % H264::kSliceTypeCount];
        // Without a known link the latest sequence set is tried. If that slot is empty too, only
        // the type is given, and the call still succeeds.
        if (const auto& sps = m_sps[m_spsIdOfPps[start.ppsId].value_or(m_latestSpsId)]) {
            output.width = sps->width;
            output.height = sps->height;
            output.frameRate = sps->frameRate;
            // Goes on with the same reader, which now stands just behind the three codes of
            // ReadSliceStart.
            output.pictureStructure = H264::ReadSlicePicture(bits, sps->layout).structure;
        }
        return true;
    }

    std::array<std::optional<H264::Sps>, kSpsCount> m_sps;
    std::array<std::optional<uint8_t>, kPpsCount> m_spsIdOfPps;
    uint8_t m_latestSpsId = 0;  // serves a picture whose picture parameter set was lost
};

CAvocet* Avocet_Open()
{
    return new CAvocet;
}

int Avocet_Start(CAvocet* handle, const H264_ANALYSIS_INPUT* input, H264_ANALYSIS_OUTPUT* output)
{
    return handle->Analyze({input->data, input->length}, *output) ? 0 : -1;
}

void Avocet_Close(CAvocet* handle)
{
    delete handle;
}

}  // namespace Korvane::Tessaro
