/*
 * Offers two ways into H.264 data. ParseFrameInfo hands a whole frame to the Avocet analyzer and
 * copies its findings into the record, while the other methods walk the NAL units and read their
 * headers directly. ParseSPS stores the slice layout that ParseSliceHeader, and through it
 * GetFrameType and GetFieldType, depends on, so a sequence header has to be parsed before the
 * slices that follow it.
 */
#include "streamanalzyer/es/h264esparser.h"

#include "base/codetable.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {
namespace {

// Slice types from 5 on also promise that the picture has no others. Switching slices have no frame type.
constexpr CodePair kFrameTypes[] = {{0, TZ_SUBTYPE_P}, {1, TZ_SUBTYPE_B}, {2, TZ_SUBTYPE_I},
                                    {5, TZ_SUBTYPE_P}, {6, TZ_SUBTYPE_B}, {7, TZ_SUBTYPE_I}};

// ParseSPS takes a longer cycle of picture order offsets for damage.
constexpr uint32_t kMaxOrderCycleLength = 15;

// The span returned begins at the slice's header byte and reaches on into later units, so passing
// it in again finds the next slice. It is empty when none is left.
ByteSpan FindSlice(ByteSpan data)
{
    ByteSpan nal = NextUnit(data);
    while (!nal.empty() && !H264::IsSlice(nal[0])) {
        nal = NextUnit(nal);
    }
    return nal;
}

}  // namespace

int CH264ESParser::ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame)
{
    // The analyzer is opened on the first frame, so a parser used just for its NAL methods never
    // opens one.
    if (!m_handle) {
        m_handle.reset(Avocet_Open());
    }
    const H264_ANALYSIS_INPUT input = {data.data(), static_cast<uint32_t>(data.size()), 0};
    H264_ANALYSIS_OUTPUT output = {};
    const int result = Avocet_Start(m_handle.get(), &input, &output);
    // On failure size and structure keep the caller's values; the sub-type is cleared so that it
    // cannot pass for this frame's.
    if (result < 0) {
        frame.frameSubType = TZ_SUBTYPE_NONE;
    } else {
        frame.frameSubType = output.pictureType;
        frame.frameRate = output.frameRate;
        frame.width = output.width;
        frame.height = output.height;
        frame.pictureStructure = output.pictureStructure;
    }
    frame.frameRate = RateOrDefault(frame.frameRate);
    return result;
}

int32_t CH264ESParser::GetFrameType(ByteSpan data) const
{
    const ByteSpan slice = FindSlice(data);
    // A slice cut off after its header byte has no slice header to read.
    return slice.size() > 1 ? ParseSliceHeader(slice).frameType : TZ_SUBTYPE_NONE;
}

bool CH264ESParser::IsFrameStart(ByteSpan data) const
{
    return !FindSlice(data).empty();
}

bool CH264ESParser::IsNewFrame(ByteSpan data) const
{
    for (ByteSpan nal = NextUnit(data); !nal.empty(); nal = NextUnit(nal)) {
        const uint8_t type = H264::TypeOf(nal[0]);
        // The types from SEI to the delimiter, parameter sets among them, stand before a picture's
        // slices, so meeting one means that the previous picture is complete. Otherwise it takes a
        // slice that begins a picture.
        const bool precedesPicture = type >= H264::kSei && type <= H264::kDelimiter;
        if (precedesPicture || (H264::IsSlice(nal[0]) && H264::IsFirstSlice(nal))) {
            return true;
        }
    }
    return false;
}

NalKind CH264ESParser::KindOf(uint8_t header) const
{
    if (H264::IsSlice(header)) {
        return NalKind::kSlice;
    }
    return H264::TypeOf(header) == H264::kSps ? NalKind::kSequenceHeader : NalKind::kOther;
}

ES_SPS_INFO CH264ESParser::ParseSPS(ByteSpan nal)
{
    const auto sps = H264::ReadSps(nal);
    if (!sps || sps->orderCycleLength > kMaxOrderCycleLength) {
        return {};
    }
    // Stored only for an accepted header; a damaged one leaves the earlier layout in force for the
    // slices to come.
    m_layout = sps->layout;
    return {sps->codedWidth, sps->codedHeight, RateOrDefault(sps->frameRate), !m_layout.frameMbsOnly};
}

ES_SLICE_INFO CH264ESParser::ParseSliceHeader(ByteSpan nal) const
{
    // The slice header's fields begin after the one-byte NAL header.
    CShortHeaderReader bits(Slice(nal, 1));
    const H264::SliceStart start = H264::ReadSliceStart(bits);
    const H264::SlicePicture picture = H264::ReadSlicePicture(bits, m_layout);
    return {MapCode(kFrameTypes, start.sliceType, TZ_SUBTYPE_NONE),
            start.firstMb,
            start.sliceType,
            picture.frameNum,
            picture.structure,
            bits.Ok()};
}

int32_t CH264ESParser::GetFieldType(ByteSpan data) const
{
    int32_t structure = TZ_PICTURE_UNKNOWN;
    for (ByteSpan slice = FindSlice(data); !slice.empty(); slice = FindSlice(slice)) {
        structure = ParseSliceHeader(slice).pictureStructure;
    }
    return structure;
}

}  // namespace Korvane::Tessaro
