#pragma once

#include <optional>

#include "base/bytereader.h"
#include "base/dynamicbuffer.h"
#include "base/startcode.h"

namespace Korvane::Tessaro {

// Where a frame lies in its stream, counted from the stream's first byte.
struct FrameOffsets {
    int64_t frame = 0;
    int64_t body = 0;
    int64_t end = 0;
};

// The parse buffer: the bytes kept from earlier calls followed by the caller's block, addressed as one
// sequence from position 0. The block is used where it lies. Only a range that straddles the seam, and the
// tail that Consume keeps, are copied.
//
//     SetData(block) -> any reads -> Consume(position) -> SetData(next block) -> ...
//
// Every view that a read returns stays valid until the next SetData.
class CLogicData {
public:
    // Begins a call. Views from earlier calls end here.
    void SetData(ByteSpan block)
    {
        m_kept.Recycle();
        m_block = block;
    }

    // Supplies another block after Consume, within the same call: earlier views stay valid.
    void AddData(ByteSpan block) { m_block = block; }

    // Ends the use of the block: the bytes from `position` on are kept, and count from 0 again.
    void Consume(size_t position);

    // Drops all bytes; offsets go on counting. Cannot fail.
    void DropAll();

    size_t Size() const { return m_kept.GetSize() + m_block.size(); }

    // The bytes that Consume kept.
    ByteSpan GetRemain() const { return m_kept.View(); }

    bool IsValidRange(uint64_t position, uint64_t length) const
    {
        return position <= Size() && length <= Size() - position;
    }

    // As IsValidRange, for a parser that can do nothing more until the range is there: when it is not, the
    // parser is left alone until it is.
    bool Await(size_t position, size_t length)
    {
        if (IsValidRange(position, length)) {
            return true;
        }
        m_awaitedEnd = OffsetOf(position) + static_cast<int64_t>(length);
        return false;
    }

    bool IsAwaiting() const { return OffsetOf(Size()) < m_awaitedEnd; }

    // A file analyzer says this between calls, before the bytes that close its pass.
    void MarkEndOfFile()
    {
        m_fileEnd = OffsetOf(Size());
        StopAwaiting();
    }

    // Whether the file is known to end before the range does. Never true of a live stream.
    bool PassesEndOfFile(size_t position, size_t length) const
    {
        return OffsetOf(position) + static_cast<int64_t>(length) > m_fileEnd;
    }

    // The position at which the file ends; Size() for a live stream.
    size_t EndOfFilePosition() const { return ClampedPositionOf(m_fileEnd); }

    // As Await, for a range that reaches beyond a frame: the last frame of a file has nothing to wait for.
    bool AwaitLookAhead(size_t position, size_t length)
    {
        return PassesEndOfFile(position, length) || Await(position, length);
    }

    // At the end of the stream, what was awaited will not come.
    void StopAwaiting() { m_awaitedEnd = 0; }

    // The range as contiguous bytes; empty when it is not all there.
    ByteSpan GetData(uint64_t position, uint64_t length)
    {
        if (!IsValidRange(position, length)) {
            return {};
        }
        const auto start = static_cast<size_t>(position);
        const auto count = static_cast<size_t>(length);
        const size_t seam = m_kept.GetSize();
        return start >= seam ? m_block.subspan(start - seam, count) : Join(start, count);
    }

    // A reader over the range; every read fails when the range is not all there.
    CByteReader Reader(uint64_t position, uint64_t length) { return CByteReader(GetData(position, length)); }

    // The bytes from `position` up to the seam or the end, whichever comes first. Copies nothing, and unlike
    // the views of GetData it lasts only until the next GetData or Consume.
    ByteSpan RunAt(size_t position) const
    {
        const size_t seam = m_kept.GetSize();
        return position < seam ? m_kept.View().subspan(position) : Slice(m_block, position - seam);
    }

    // 0 beyond the end.
    uint8_t ByteAt(size_t position) const
    {
        const ByteSpan run = RunAt(position);
        return run.empty() ? 0 : run[0];
    }

    // The big-endian word at `position`. Copies nothing, so it is the way to look ahead of a frame.
    std::optional<uint32_t> WordAt(uint64_t position) const
    {
        if (!IsValidRange(position, sizeof(uint32_t))) {
            return std::nullopt;
        }
        const auto start = static_cast<size_t>(position);
        const ByteSpan run = RunAt(start);
        return run.size() >= sizeof(uint32_t) ? LoadU32BE(run.data()) : GatherWord(start);
    }

    // The searches give the first match at `from` or later, across the seam too, or kNotFound.

    size_t FindPrefix(size_t from, Prefixes prefixes) const;
    size_t FindStartCode(size_t from) const { return FindPrefix(from, kStartCodePrefixes); }

    // A whole word that `accept` takes, among those that begin with one of the prefixes. Fast.
    template <typename Predicate>
    size_t FindWord(size_t from, Prefixes prefixes, Predicate accept) const
    {
        for (size_t at = from; (at = FindPrefix(at, prefixes)) != kNotFound; ++at) {
            if (const auto word = WordAt(at); word && accept(*word)) {
                return at;
            }
        }
        return kNotFound;
    }

    size_t FindWord(size_t from, uint32_t wanted) const
    {
        const std::array<uint32_t, 1> words = {wanted};
        return FindAnyWord(from, words);
    }

    // One of a few words with the same prefix, passing over the other codes that begin with it. Fast.
    size_t FindAnyWord(size_t from, Words words) const;

    // Any word that `accept` takes. Asks at every position, so it is for finding step again after damage.
    template <typename Predicate>
    size_t ScanWords(size_t from, Predicate accept) const
    {
        for (size_t at = from; const auto word = WordAt(at); ++at) {
            if (accept(*word)) {
                return at;
            }
        }
        return kNotFound;
    }

    // Where a search for a word goes on after it found none from `from`: the last three bytes may begin one.
    size_t SearchedUpTo(size_t from) const { return std::max(from, Size() - std::min(Size(), kPrefixSize)); }

    // The stream offset of a position.
    int64_t OffsetOf(size_t position) const { return m_baseOffset + static_cast<int64_t>(position); }

    // The position of a stream offset; 0 when its byte is gone. Offsets only ever grow, so unlike a position
    // an offset can be remembered from call to call, whatever is consumed or dropped meanwhile.
    size_t PositionOf(int64_t offset) const
    {
        return static_cast<size_t>(std::max<int64_t>(offset - m_baseOffset, 0));
    }

    // The same for an offset that may lie far ahead, behind bytes to be skipped: Size() until it is reached.
    size_t ClampedPositionOf(int64_t offset) const { return PositionOf(std::min(offset, OffsetOf(Size()))); }

    // Tells a file analyzer where the frame that is about to be reported, and its body, are stored.
    void SetFrameOffsets(size_t frame, size_t body, size_t end)
    {
        m_frameOffsets = {OffsetOf(frame), OffsetOf(body), OffsetOf(end)};
    }

    const FrameOffsets& GetFrameOffsets() const { return m_frameOffsets; }

private:
    // The last bytes kept and the first of the block side by side, for a code astride the seam.
    struct SeamBytes {
        std::array<uint8_t, 2 * (sizeof(uint32_t) - 1)> bytes{};
        size_t count = 0;
        size_t position = 0;  // of the first byte

        ByteSpan View() const { return ByteSpan(bytes).first(count); }
    };

    // Every run of `width` bytes that begins at `from` or later and crosses the seam, which `from` precedes.
    SeamBytes GatherSeam(size_t from, size_t width) const;
    ByteSpan Join(size_t position, size_t length);
    uint32_t GatherWord(size_t position) const;

    CDynamicBuffer m_kept;
    ByteSpan m_block;
    int64_t m_baseOffset = 0;
    int64_t m_awaitedEnd = 0;
    int64_t m_fileEnd = INT64_MAX;
    FrameOffsets m_frameOffsets;
};

// Makes one kind of search go on where it stopped in an earlier call, so that no byte is searched twice.
class CSearchCursor {
public:
    // `search` is one of CLogicData's, as a function of its starting point. `from` must never move back.
    template <typename Search>
    size_t Find(const CLogicData& data, size_t from, Search search)
    {
        from = std::max(from, data.PositionOf(m_offset));
        const size_t at = search(from);
        m_offset = data.OffsetOf(at == kNotFound ? data.SearchedUpTo(from) : at);
        return at;
    }

private:
    int64_t m_offset = 0;
};

}  // namespace Korvane::Tessaro
