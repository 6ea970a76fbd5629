// The tables that place a track's samples in time and in the file (ISO/IEC 14496-12, 8.6 and 8.7).
//
//     stts        12 entry count    16 entries: sample count, duration of each
//     stss        12 entry count    16 entries: number of a sync sample, from 1
//     stsc        12 entry count    16 entries: first chunk, samples per chunk, description
//     stco, co64  12 entry count    16 entries: file offset of a chunk, 32 or 64 bits
//     stsz        12 size of all samples or 0    16 sample count    20 entries: size
//
// A table has no more entries than its box holds. Each is read once, in order, through its cursor.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Korvane::Tessaro {

class CSttsBox {
public:
    explicit CSttsBox(ByteSpan box);

    uint64_t GetTotalSamples() const;

    // The time that the next `count` samples take, as far as there are any, and the cursor moves past them.
    // Each duration counts as a signed number, for the writers that let time step back. A step takes an
    // entry, however many samples it has.
    int64_t Next(uint32_t count) { return Advance<int64_t>(m_cursor, count); }

    // That of the next `count` samples, each duration unsigned. The cursor stays.
    uint64_t GetDuration(uint32_t count) const
    {
        Cursor cursor = m_cursor;
        return Advance<uint64_t>(cursor, count);
    }

private:
    struct Entry {
        uint32_t count;
        uint32_t delta;
    };

    struct Cursor {
        size_t entry = 0;
        uint32_t samplesDone = 0;
    };

    template <typename Sum>
    Sum Advance(Cursor& cursor, uint32_t count) const;

    std::vector<Entry> m_lsEntry;
    Cursor m_cursor;
};

class CStssBox {
public:
    explicit CStssBox(ByteSpan box);

    // The number of the next sync sample; 0 past the last.
    uint32_t Next() { return m_cursor < m_lsEntry.size() ? m_lsEntry[m_cursor++] : 0; }

private:
    std::vector<uint32_t> m_lsEntry;
    size_t m_cursor = 0;
};

class CStscBox {
public:
    explicit CStscBox(ByteSpan box);

    // The samples in the next chunk. The last entry never ends, and without any the answer is 0.
    int32_t Next();

    // The frames that `samples` samples make, chunk by chunk as Next gives them, when a chunk holds at least
    // one sample and a frame at most `perFrame` samples of one chunk. The cursor stays.
    uint64_t CountFrames(uint64_t samples, uint32_t perFrame) const;

private:
    struct Entry {
        uint32_t firstChunk;
        int32_t samplesPerChunk;
    };

    std::vector<Entry> m_lsEntry;
    size_t m_cursor = 0;
    uint32_t m_chunksDone = 0;
};

// It has no cursor, so any thread may ask it.
class CStszBox {
public:
    explicit CStszBox(ByteSpan box);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetMaxSize() const;

    // The size of every sample; 0 when each has its own.
    uint32_t GetFixedSize() const { return m_fixedSize; }

    // For a number from 1 to the count.
    uint32_t GetSize(uint32_t sampleNo) const
    {
        return m_fixedSize != 0 ? m_fixedSize : m_lsEntry[sampleNo - 1];
    }

private:
    std::vector<uint32_t> m_lsEntry;
    uint32_t m_fixedSize = 0;
    uint32_t m_count = 0;
};

class CStcoBox {
public:
    explicit CStcoBox(ByteSpan box);

    // The offset of the next chunk; nothing past the last.
    std::optional<uint64_t> GetCurItem();

    // That of the first chunk, wherever the cursor stands.
    std::optional<uint64_t> GetFirstItem() const
    {
        return m_lsEntry.empty() ? std::nullopt : std::optional(m_lsEntry.front());
    }

private:
    std::vector<uint64_t> m_lsEntry;
    size_t m_cursor = 0;
};

}  // namespace Korvane::Tessaro
