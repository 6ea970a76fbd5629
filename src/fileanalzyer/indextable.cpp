#include "fileanalzyer/indextable.h"

#include <bit>
#include <chrono>

namespace Korvane::Tessaro {
namespace {

// A Matroska block may lace several frames, and its analyzer gives the empty AAC frame of a lace its header:
// the frames of a lace that begin at one offset are all kept, and the offset finds the first that has bytes.
bool SharesOffsetsByLacing(const TZ_FRAME_INFO& frame)
{
    return frame.streamType == TZ_STREAM_MKV;
}

}  // namespace

// The offsets come from the file: a seed that the file cannot know keeps them from piling up in one place.
CIndexTable::CIndexTable()
    : m_seed(MixBits(reinterpret_cast<uintptr_t>(this) +
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())))
{
}

uint64_t CIndexTable::HashOfOffset(int64_t frameOffset) const
{
    return MixBits(static_cast<uint64_t>(frameOffset) ^ m_seed);
}

uint32_t CIndexTable::FindHolder(int64_t frameOffset) const
{
    if (m_records.Size() == 0 || frameOffset > m_highestOffset) {
        return CHashSlots::kNone;
    }
    return m_offsets.Find(HashOfOffset(frameOffset),
                          [&](uint32_t n) { return m_records.FrameOffsetAt(n) == frameOffset; });
}

bool CIndexTable::Add(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
{
    const CTZAutoMutexLock lock(m_lock);
    const uint32_t holder = FindHolder(position.frameOffset);
    // An empty frame shares its offset with the next one, and must not hide it.
    const bool takesOffset = holder == CHashSlots::kNone || m_records.DataLengthAt(holder) == 0;
    if (!takesOffset && !SharesOffsetsByLacing(frame)) {
        return false;
    }
    if (holder == CHashSlots::kNone) {
        m_offsets.ReserveOneMore([this](uint32_t n) { return HashOfOffset(m_records.FrameOffsetAt(n)); });
    }
    m_records.Append(position, frame);
    const auto n = static_cast<uint32_t>(m_records.Size() - 1);
    if (holder == CHashSlots::kNone) {
        m_offsets.Insert(HashOfOffset(position.frameOffset), n);
    } else if (takesOffset) {
        m_offsets.Replace(HashOfOffset(position.frameOffset), holder, n);
    }
    if (const int32_t bit = CIndexRecords::FilterBitOf(frame); bit != 0) {
        m_counts[static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(bit)))].fetch_add(1);
    }
    m_highestOffset = std::max(m_highestOffset, position.frameOffset);
    m_size.store(m_records.Size());
    return true;
}

void CIndexTable::Clear()
{
    const CTZAutoMutexLock lock(m_lock);
    m_records.Clear();
    m_offsets.Clear();
    m_highestOffset = INT64_MIN;
    m_size.store(0);
    for (std::atomic<size_t>& count : m_counts) {
        count.store(0);
    }
}

size_t CIndexTable::Size() const
{
    const CTZAutoMutexLock lock(m_lock);
    return m_records.Size();
}

std::optional<FILE_INDEX_INFO> CIndexTable::At(size_t n) const
{
    const CTZAutoMutexLock lock(m_lock);
    if (n >= m_records.Size()) {
        return std::nullopt;
    }
    return m_records.At(n);
}

std::optional<FILE_INDEX_INFO> CIndexTable::Find(int64_t frameOffset) const
{
    const CTZAutoMutexLock lock(m_lock);
    const uint32_t n = FindHolder(frameOffset);
    return n == CHashSlots::kNone ? std::nullopt : std::optional(m_records.At(n));
}

// A record matches one filter bit at most, so the counts of the bits add up; and since each only grows, a
// sum taken while records arrive lies between the counts before and after it.
size_t CIndexTable::Count(int32_t filter) const
{
    if (filter == TZ_FILTER_ALL) {
        return m_size.load();
    }
    size_t count = 0;
    for (size_t bit = 0; bit < kFilterBits; ++bit) {
        count += (static_cast<uint32_t>(filter) >> bit & 1) != 0 ? m_counts[bit].load() : 0;
    }
    return count;
}

size_t CIndexTable::Select(int32_t filter, size_t max, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames) const
{
    if (!positions && !frames) {
        return std::min(max, Count(filter));
    }
    const CTZAutoMutexLock lock(m_lock);
    const size_t wanted = std::min(max, Count(filter));
    size_t count = 0;
    for (size_t n = 0; n < m_records.Size() && count < wanted; ++n) {
        if (filter != TZ_FILTER_ALL && (filter & m_records.FilterBitAt(n)) == 0) {
            continue;
        }
        const FILE_INDEX_INFO record = m_records.At(n);
        if (positions) {
            positions[count] = record.position;
        }
        if (frames) {
            frames[count] = record.frame;
        }
        ++count;
    }
    return count;
}

}  // namespace Korvane::Tessaro
