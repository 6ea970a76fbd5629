// The Mdvrx stream. No length is stated: a frame reaches to the next "00dc", "01dc" or "03wb" that begins at
// its byte 100 or later. "03wb" blocks are passed over.
//
//     I frame                             P frame
//       0  "00dc"                          0  "01dc"
//       4  "H264" for that codec           4  "H264" for that codec
//     168  payload                        64  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CMdvrxStream final : public CMakerStream {
public:
    CMdvrxStream() : CMakerStream({TZ_STREAM_MDVRX, kIHeaderSize, kPrefixes}) {}

private:
    static constexpr uint32_t kISync = FourCC("00dc");
    static constexpr uint32_t kPSync = FourCC("01dc");
    static constexpr uint32_t kBlockCode = FourCC("03wb");
    static constexpr uint32_t kPrefixes[] = {PrefixOf(kISync), PrefixOf(kPSync), PrefixOf(kBlockCode)};
    static constexpr size_t kIHeaderSize = 168;
    static constexpr size_t kPHeaderSize = 64;
    static constexpr size_t kMinFrameSize = 100;

    bool IsStartCode(uint32_t word) const override { return word == kISync || word == kPSync; }
    bool IsEndCode(uint32_t word) const override { return IsStartCode(word) || word == kBlockCode; }

    MakerHeader ReadHeader(CByteReader header) const override
    {
        const bool isKey = CurrentCode() == kISync;
        return {.headerSize = isKey ? kIHeaderSize : kPHeaderSize,
                .subType = isKey ? TZ_SUBTYPE_I : TZ_SUBTYPE_P,
                .codec = TaggedCodec(header, 4)};
    }

    bool FindFrameSize(const CLogicData& data, size_t start, MakerHeader& header) override
    {
        const size_t end = m_search.Find(data, start + kMinFrameSize, [&](size_t from) {
            return data.FindWord(from, kPrefixes, [this](uint32_t word) { return IsEndCode(word); });
        });
        header.frameSize = end - start;
        return end != kNotFound;
    }

    CSearchCursor m_search;
};

}  // namespace Korvane::Tessaro
