// The records that one call of a stream handle queues, oldest first. They are kept in blocks that double up
// to a limit and are never moved, so that a record costs its own size however many a call queues: a growing
// array would hold up to twice that, and three times while it moves.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "base/frameinfo.h"

namespace Korvane::Tessaro {

class CFrameQueue {
public:
    // Throws std::bad_alloc, and then queues nothing.
    void Push(const TZ_FRAME_INFO& frame)
    {
        Place write = m_write;
        if (write.index == Capacity(write.block)) {
            write = {write.block + 1, 0};
        }
        // The first record of a call gives back what a large call left; one beyond the blocks adds a block.
        if (write.block == m_blocks.size() || (write.index == 0 && m_blocks.size() > kIdleBlocks)) {
            Reshape(write.block);
        }
        m_blocks[write.block][write.index++] = frame;
        m_write = write;
    }

    // Takes the oldest record out; false when none is left.
    bool Pop(TZ_FRAME_INFO& frame)
    {
        if (m_read.block == m_write.block && m_read.index == m_write.index) {
            return false;
        }
        if (m_read.index == Capacity(m_read.block)) {
            m_read = {m_read.block + 1, 0};
        }
        frame = m_blocks[m_read.block][m_read.index++];
        return true;
    }

    // Empties the queue. The blocks that a large call added beyond the first few are given back when the
    // next call queues a record.
    void Clear() { m_read = m_write = {}; }

private:
    struct Place {
        size_t block = 0;
        size_t index = 0;  // of the next record in it
    };

    // 2, 4, ... 64 records, then 64 for each block.
    static size_t Capacity(size_t block) { return size_t{2} << std::min<size_t>(block, 5); }

    static constexpr size_t kIdleBlocks = 8;  // 254 records

    // Gives back the blocks that a large call left beyond the first few, and adds the block numbered `block`
    // when it is missing.
    void Reshape(size_t block)
    {
        if (block == 0 && m_blocks.size() > kIdleBlocks) {
            m_blocks.resize(kIdleBlocks);
            m_blocks.shrink_to_fit();
        }
        if (block == m_blocks.size()) {
            auto added = std::make_unique_for_overwrite<TZ_FRAME_INFO[]>(Capacity(block));
            m_blocks.push_back(std::move(added));
        }
    }

    std::vector<std::unique_ptr<TZ_FRAME_INFO[]>> m_blocks;
    Place m_read;
    Place m_write;
};

}  // namespace Korvane::Tessaro
