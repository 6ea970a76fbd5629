/*
 * Decodes the tables that describe a track's samples into vectors, with the number of entries
 * limited to what the box has room for. The tables are then walked rather than searched. CSttsBox
 * leaves its position in a cursor that the caller holds, while CStscBox and CStcoBox each keep
 * their own and move on by one chunk a call, so Next and GetCurItem have to be called in step.
 */
#include "fileanalzyer/mp4/sampletables.h"

#include "fileanalzyer/mp4/box.h"
#include "hestra/logging.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kCountOffset = Mp4::kFullBoxHeaderSize;
constexpr size_t kFixedSizeOffset = Mp4::kFullBoxHeaderSize;
// The fixed size takes the place at 12 where the other tables have their count.
constexpr size_t kSizeCountOffset = 16;
constexpr size_t kWord = sizeof(uint32_t);

// The entries follow their count; `read` gets a reader over one of them.
template <typename Read>
auto ReadEntries(ByteSpan box, size_t countOffset, size_t entrySize, Read read)
{
    CByteReader reader(Mp4::ExtentOf(box));
    const uint32_t count = reader.At(countOffset).U32BE();
    // A damaged count cannot cause a huge allocation: 1000 entries of 8 bytes stated with 80 bytes
    // left give 10.
    std::vector<decltype(read(reader))> entries(std::min<size_t>(count, reader.Remaining() / entrySize));
    std::ranges::generate(entries, [&] { return read(reader.Sub(entrySize)); });
    return entries;
}

uint32_t ReadWord(CByteReader entry)
{
    return entry.U32BE();
}

}  // namespace

CSttsBox::CSttsBox(ByteSpan box)
    : m_lsEntry(ReadEntries(box, kCountOffset, 2 * kWord, [](CByteReader entry) {
          // Braces evaluate from left to right, so the count is read before the delta.
          return Entry{entry.U32BE(), entry.U32BE()};
      }))
{
}

uint64_t CSttsBox::GetTotalSamples() const
{
    uint64_t total = 0;
    for (const Entry& entry : m_lsEntry) {
        total += entry.count;
    }
    return total;
}

template <typename Sum>
Sum CSttsBox::Advance(Cursor& cursor, uint32_t count) const
{
    using Delta = std::conditional_t<std::is_signed_v<Sum>, int32_t, uint32_t>;
    // With entries of 3 samples at 10 and 2 at 20, advancing by 4 from the start gives 30 + 20 =
    // 50 and leaves the cursor one sample into the second entry. Samples beyond the table add
    // nothing. A signed Sum reads a delta of 0xFFFFFFFF as -1, an unsigned one as 4294967295.
    Sum duration = 0;
    while (count > 0 && cursor.entry < m_lsEntry.size()) {
        const Entry& entry = m_lsEntry[cursor.entry];
        const uint32_t taken = std::min(count, entry.count - cursor.samplesDone);
        duration += Sum{taken} * static_cast<Delta>(entry.delta);
        count -= taken;
        cursor.samplesDone += taken;
        if (cursor.samplesDone == entry.count) {
            cursor = {cursor.entry + 1, 0};
        }
    }
    return duration;
}

// The template's body is visible only here, so each type of sum that other sources use needs its
// line.
template int64_t CSttsBox::Advance<int64_t>(Cursor& cursor, uint32_t count) const;
template uint64_t CSttsBox::Advance<uint64_t>(Cursor& cursor, uint32_t count) const;

CStssBox::CStssBox(ByteSpan box) : m_lsEntry(ReadEntries(box, kCountOffset, kWord, ReadWord)) {}

CStscBox::CStscBox(ByteSpan box)
    : m_lsEntry(ReadEntries(box, kCountOffset, 3 * kWord, [](CByteReader entry) {
          // The third word of an entry is passed over unread.
          return Entry{entry.U32BE(), entry.S32BE()};
      }))
{
}

int32_t CStscBox::Next()
{
    // With entries that start at chunks 1 and 4, three calls return the first one's samples and
    // later calls the second's. The last entry has no end. Entries with the same first chunk are
    // passed over in one call.
    while (m_cursor + 1 < m_lsEntry.size() &&
           m_chunksDone == m_lsEntry[m_cursor + 1].firstChunk - m_lsEntry[m_cursor].firstChunk) {
        ++m_cursor;
        m_chunksDone = 0;
    }
    ++m_chunksDone;
    return m_lsEntry.empty() ? 0 : m_lsEntry[m_cursor].samplesPerChunk;
}

// A run at a time, for a run may count billions of chunks.
uint64_t CStscBox::CountFrames(uint64_t samples, uint32_t perFrame) const
{
    // Rounds up within a chunk, since no frame runs on into the next. For 25 samples, 10 a chunk
    // and 4 a frame, two whole chunks give 3 frames each and the last 5 samples give 2, so 8.
    // `perFrame` must not be 0.
    const auto framesOf = [perFrame](uint64_t count) { return (count + perFrame - 1) / perFrame; };
    uint64_t frames = 0;
    for (size_t i = 0; i < m_lsEntry.size() && samples != 0; ++i) {
        const bool last = i + 1 == m_lsEntry.size();
        const uint64_t chunks =
            last ? UINT64_MAX : uint32_t{m_lsEntry[i + 1].firstChunk - m_lsEntry[i].firstChunk};
        // A count of 0 or less is taken as 1, which also keeps the division below valid.
        const uint64_t perChunk = static_cast<uint64_t>(std::max(m_lsEntry[i].samplesPerChunk, 1));
        const uint64_t whole = std::min(chunks, samples / perChunk);
        frames += whole * framesOf(perChunk);
        samples -= whole * perChunk;
        if (whole < chunks) {
            frames += framesOf(samples);  // in a chunk that the samples do not fill
            samples = 0;
        }
    }
    return frames + samples;  // without entries, one sample a chunk
}

CStszBox::CStszBox(ByteSpan box)
{
    CByteReader header(box);
    m_fixedSize = header.At(kFixedSizeOffset).U32BE();
    m_count = header.U32BE();
    // With a fixed size there is no table and the stated count stands; otherwise the count becomes
    // that of the entries really present.
    if (m_fixedSize == 0) {
        m_lsEntry = ReadEntries(box, kSizeCountOffset, kWord, ReadWord);
        m_count = static_cast<uint32_t>(m_lsEntry.size());
    }
}

uint32_t CStszBox::GetMaxSize() const
{
    // The maximum of an empty range is undefined, so the fixed size answers for a missing table.
    return m_lsEntry.empty() ? m_fixedSize : std::ranges::max(m_lsEntry);
}

CStcoBox::CStcoBox(ByteSpan box)
{
    if (box.size() < kCountOffset + kWord) {
        TZ_LOG_WARN("Stco has no enough data. %d \n", static_cast<int>(box.size()));
    }
    const size_t width = Mp4::TypeOf(box) == FourCC("co64") ? sizeof(uint64_t) : kWord;
    m_lsEntry =
        ReadEntries(box, kCountOffset, width, [width](CByteReader entry) { return entry.BigEndian(width); });
}

// Also moves on to the next chunk, so a second call gives a different offset. Past the last entry
// it keeps returning nothing.
std::optional<uint64_t> CStcoBox::GetCurItem()
{
    const auto index = static_cast<int>(m_cursor);
    if (m_cursor == m_lsEntry.size()) {
        TZ_LOG_DEBUG("Stco end nIndex = %d, EntryCount = %d\n", index, index);
        return std::nullopt;
    }
    TZ_LOG_DEBUG("Stco GetCurItem [%d, %lld] \n", index, static_cast<long long>(m_lsEntry[m_cursor]));
    return m_lsEntry[m_cursor++];
}

}  // namespace Korvane::Tessaro
