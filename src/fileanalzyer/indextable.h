#pragma once

#include <deque>
#include <map>
#include <optional>

#include "base/frameinfo.h"
#include "base/thread.h"

namespace Korvane::Tessaro {

// A file's index records in the order they were reported. Any thread may use it.
class CIndexTable {
public:
    // False, and nothing kept, when a frame with bytes holds the offset already: an offset stands for one
    // frame, which a re-read gives back. A failed allocation throws and changes nothing.
    bool Add(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame);
    void Clear();

    size_t Size() const;
    std::optional<FILE_INDEX_INFO> At(size_t n) const;

    // The first record with that frame offset; one that has bytes goes before one that has none.
    std::optional<FILE_INDEX_INFO> Find(int64_t frameOffset) const;

    // Copies the first `max` records that match a TZ_FRAME_FILTER to the arrays that are not null, and counts
    // them.
    size_t Select(int32_t filter, size_t max, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames) const;

private:
    struct Record {
        FRAME_POS_INFO Position() const { return {bodyOffset, frameOffset}; }

        int64_t bodyOffset;
        int64_t frameOffset;
        TZ_FRAME_INFO frame;
    };

    mutable CTZMutex m_lock;
    std::deque<Record> m_records;  // grows without moving what it holds
    std::map<int64_t, size_t> m_offsetMap;
};

}  // namespace Korvane::Tessaro
