#pragma once

#include <array>
#include <atomic>
#include <optional>

#include "base/frameinfo.h"
#include "base/thread.h"
#include "fileanalzyer/indextablerecords.h"
#include "fileanalzyer/indextableslots.h"

namespace Korvane::Tessaro {

// A file's index records in the order they were reported. Any thread may use it.
class CIndexTable {
public:
    CIndexTable();

    // False, and nothing kept, when a frame with bytes holds the offset already: an offset stands for one
    // frame, which a re-read gives back. A failed allocation throws and changes nothing.
    bool Add(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame);
    void Clear();

    size_t Size() const;
    std::optional<FILE_INDEX_INFO> At(size_t n) const;

    // The first record with that frame offset; one that has bytes goes before one that has none.
    std::optional<FILE_INDEX_INFO> Find(int64_t frameOffset) const;

    // Copies the first `max` records that match a TZ_FRAME_FILTER to the arrays that are not null, and counts
    // them. Without arrays it only counts, in constant time and without waiting for the pass.
    size_t Select(int32_t filter, size_t max, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames) const;

private:
    static constexpr size_t kFilterBits = 5;  // TZ_FILTER_VIDEO_I to TZ_FILTER_DATA

    uint64_t HashOfOffset(int64_t frameOffset) const;
    uint32_t FindHolder(int64_t frameOffset) const;
    size_t Count(int32_t filter) const;

    mutable CTZMutex m_lock;
    CIndexRecords m_records;
    CHashSlots m_offsets;  // the record that each frame offset finds
    uint64_t m_seed;
    // Most passes go in file order, and a frame offset beyond all those before needs no search.
    int64_t m_highestOffset = INT64_MIN;
    // Written under the lock as records are kept, and read without it: a count is always one that the
    // records reached while it was taken.
    std::atomic<size_t> m_size = 0;
    std::array<std::atomic<size_t>, kFilterBits> m_counts{};  // of the records that match each filter bit
};

}  // namespace Korvane::Tessaro
