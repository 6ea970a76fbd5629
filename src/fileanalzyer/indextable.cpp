#include "fileanalzyer/indextable.h"

#include "base/codetable.h"

namespace Korvane::Tessaro {
namespace {

constexpr CodePair kPictureFilters[] = {
    {TZ_SUBTYPE_I, TZ_FILTER_VIDEO_I}, {TZ_SUBTYPE_P, TZ_FILTER_VIDEO_P}, {TZ_SUBTYPE_B, TZ_FILTER_VIDEO_B}};
constexpr CodePair kOtherFilters[] = {{TZ_FRAME_AUDIO, TZ_FILTER_AUDIO}, {TZ_FRAME_DATA, TZ_FILTER_DATA}};

bool Matches(int32_t filter, const TZ_FRAME_INFO& frame)
{
    const int32_t bit = frame.frameType == TZ_FRAME_VIDEO ? MapCode(kPictureFilters, frame.frameSubType)
                                                          : MapCode(kOtherFilters, frame.frameType);
    return filter == TZ_FILTER_ALL || (filter & bit) != 0;
}

// A Matroska block may lace several frames, and its analyzer gives the empty AAC frame of a lace its header:
// the frames of a lace that begin at one offset are all kept, and the offset finds the first that has bytes.
bool SharesOffsetsByLacing(const TZ_FRAME_INFO& frame)
{
    return frame.streamType == TZ_STREAM_MKV;
}

}  // namespace

bool CIndexTable::Add(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
{
    const CTZAutoMutexLock lock(m_lock);
    const auto held = m_offsetMap.find(position.frameOffset);
    // An empty frame shares its offset with the next one, and must not hide it.
    const bool takesOffset = held == m_offsetMap.end() || m_records[held->second].frame.frameDataLen == 0;
    if (!takesOffset && !SharesOffsetsByLacing(frame)) {
        return false;
    }
    m_records.push_back({position.bodyOffset, position.frameOffset, frame});
    try {
        if (takesOffset) {
            m_offsetMap.insert_or_assign(position.frameOffset, m_records.size() - 1);
        }
    } catch (...) {
        m_records.pop_back();
        throw;
    }
    return true;
}

void CIndexTable::Clear()
{
    const CTZAutoMutexLock lock(m_lock);
    m_records.clear();
    m_offsetMap.clear();
}

size_t CIndexTable::Size() const
{
    const CTZAutoMutexLock lock(m_lock);
    return m_records.size();
}

std::optional<FILE_INDEX_INFO> CIndexTable::At(size_t n) const
{
    const CTZAutoMutexLock lock(m_lock);
    if (n >= m_records.size()) {
        return std::nullopt;
    }
    return FILE_INDEX_INFO{m_records[n].Position(), m_records[n].frame};
}

std::optional<FILE_INDEX_INFO> CIndexTable::Find(int64_t frameOffset) const
{
    const CTZAutoMutexLock lock(m_lock);
    const auto entry = m_offsetMap.find(frameOffset);
    return entry == m_offsetMap.end() ? std::nullopt : At(entry->second);
}

size_t CIndexTable::Select(int32_t filter, size_t max, FRAME_POS_INFO* positions, TZ_FRAME_INFO* frames) const
{
    const CTZAutoMutexLock lock(m_lock);
    if (filter == TZ_FILTER_ALL && !positions && !frames) {
        return std::min(max, m_records.size());
    }
    size_t count = 0;
    for (auto record = m_records.begin(); record != m_records.end() && count < max; ++record) {
        if (!Matches(filter, record->frame)) {
            continue;
        }
        if (positions) {
            positions[count] = record->Position();
        }
        if (frames) {
            frames[count] = record->frame;
        }
        ++count;
    }
    return count;
}

}  // namespace Korvane::Tessaro
