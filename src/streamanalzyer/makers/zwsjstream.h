// The Zwsj stream. No length is stated: a frame reaches to the next sync code. One that holds "SKIP" is
// reported as a bad frame.
//
//     0  "JVS" and any byte
//     8  payload
#pragma once

#include "streamanalzyer/makers/makerstream.h"

namespace Korvane::Tessaro {

class CZwsjStream final : public CMakerStream {
public:
    CZwsjStream() : CMakerStream(kFormat) {}

    static bool IsSync(uint32_t word) { return PrefixOf(word) == kSyncPrefix; }

private:
    static constexpr size_t kHeaderSize = 8;
    static constexpr uint32_t kSyncPrefix = PrefixOf(FourCC("JVS "));
    static constexpr uint32_t kSkipMark = FourCC("SKIP");
    static constexpr uint32_t kPrefixes[] = {kSyncPrefix, PrefixOf(kSkipMark)};
    static constexpr MakerFormat kFormat = {.streamType = TZ_STREAM_ZWSJ,
                                            .headerWindow = kHeaderSize,
                                            .prefixes = kPrefixes,
                                            .labelsBadHeaders = false};

    bool IsStartCode(uint32_t word) const override { return IsSync(word); }
    MakerHeader ReadHeader(CByteReader /*header*/) const override { return {.headerSize = kHeaderSize}; }

    bool FindFrameSize(const CLogicData& data, size_t start, MakerHeader& header) override
    {
        const size_t end = m_search.Find(data, start + kHeaderSize, [&](size_t from) {
            return data.FindWord(from, kPrefixes,
                                 [](uint32_t word) { return IsSync(word) || word == kSkipMark; });
        });
        if (end == kNotFound) {
            return false;
        }
        header.frameSize = data.WordAt(end) == kSkipMark ? 0 : end - start;
        return true;
    }

    CSearchCursor m_search;
};

}  // namespace Korvane::Tessaro
