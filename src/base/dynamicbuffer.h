#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/bytes.h"

#if defined(__SANITIZE_ADDRESS__)
#define TZ_POISON_UNUSED_ROOM 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TZ_POISON_UNUSED_ROOM 1
#endif
#endif
#ifdef TZ_POISON_UNUSED_ROOM
#include <sanitizer/asan_interface.h>
#endif

namespace Korvane::Tessaro {

// A growable run of bytes: appended to at the back, taken from the front. Bytes that were taken stay where
// they are until Recycle or Clear, even when the buffer grows, so a parser assembles a frame here and hands
// it out without another copy. A failed growth throws std::bad_alloc and changes nothing. While nothing is
// pinned, the block grows where it lies if it can, so a large frame is not copied for every step of growth.
class CDynamicBuffer {
public:
    void Append(ByteSpan bytes)
    {
        if (!bytes.empty()) {
            std::memcpy(Extend(bytes.size()).data(), bytes.data(), bytes.size());
        }
    }

    // Appends `count` bytes for the caller to fill.
    MutableByteSpan Extend(size_t count)
    {
        if (count > m_capacity - m_end) {
            Grow(count);
        }
        m_end += count;
        MarkRoom(m_end - count, m_end, true);
        return {m_block.get() + m_end - count, count};
    }

    // The bytes not taken yet. The view lasts until the next change, unless they are pinned.
    ByteSpan View() const { return {m_block.get() + m_begin, GetSize()}; }
    size_t GetSize() const { return m_end - m_begin; }
    bool IsEmpty() const { return m_end == m_begin; }
    size_t GetCapacity() const { return m_capacity; }

    // Keeps the bytes that are here now readable at their address until Recycle or Clear.
    void Pin() { m_pinned = true; }

    // Removes the first `count` bytes and returns them pinned.
    ByteSpan Take(size_t count = SIZE_MAX)
    {
        const ByteSpan taken = Slice(View(), 0, count);
        m_begin += taken.size();
        m_pinned |= !taken.empty();
        return taken;
    }

    // Forgets all but the first `size` of the bytes not taken yet.
    void Truncate(size_t size)
    {
        const size_t end = m_end;
        m_end = m_begin + std::min(size, GetSize());
        MarkRoom(m_end, end, false);
    }

    // Ends the life of everything taken or pinned, and makes its room usable again.
    void Recycle()
    {
        if (m_pinned) {
            Reclaim();
        }
    }

    void Clear()
    {
        Truncate(0);
        Recycle();
    }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    using Block = std::unique_ptr<uint8_t[], Free>;

    void Grow(size_t count);
    void Reclaim();

    // Under the address sanitizer, the room behind the bytes is out of bounds, as it would be if the buffer
    // were an allocation of their size: a parser that reads past what it was given is seen.
    void MarkRoom([[maybe_unused]] size_t from, [[maybe_unused]] size_t to, [[maybe_unused]] bool usable)
    {
#ifdef TZ_POISON_UNUSED_ROOM
        if (from < to && usable) {
            ASAN_UNPOISON_MEMORY_REGION(m_block.get() + from, to - from);
        } else if (from < to) {
            ASAN_POISON_MEMORY_REGION(m_block.get() + from, to - from);
        }
#endif
    }

    Block m_block;
    size_t m_capacity = 0;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_pinned = false;
    std::vector<Block> m_outgrown;  // replaced blocks that hold pinned bytes
};

}  // namespace Korvane::Tessaro
