#include "base/dynamicbuffer.h"

#include <new>
#include <utility>

namespace Korvane::Tessaro {
namespace {

constexpr size_t kFirstCapacity = 16 * kKiB;
constexpr size_t kDoublingLimit = 256 * kKiB;
constexpr size_t kGrowthStep = 64 * kKiB;

// Capacities double up to the limit and are multiples of the step beyond it. A large buffer grows by about a
// quarter at least, which keeps the cost of copying linear without wasting much room.
size_t NextCapacity(size_t current, size_t needed)
{
    if (needed <= kDoublingLimit) {
        size_t capacity = std::max(current, kFirstCapacity);
        while (capacity < needed) {
            capacity *= 2;
        }
        return capacity;
    }
    const size_t fitting = (needed + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    const bool roomy = needed <= current - current / 8;
    return roomy ? current : std::max(fitting, current + current / 4 / kGrowthStep * kGrowthStep);
}

}  // namespace

void CDynamicBuffer::Grow(size_t count)
{
    const size_t size = GetSize();
    if (count > SIZE_MAX / 2 - size) {
        throw std::bad_alloc();
    }
    // Room for a modest amount of taken bytes too, so that the next round of the same work fits.
    const size_t capacity = NextCapacity(m_capacity, size + count + std::min(m_begin, kDoublingLimit));
    if (m_pinned) {
        Block block(static_cast<uint8_t*>(std::malloc(capacity)));
        if (!block) {
            throw std::bad_alloc();
        }
        std::copy_n(View().data(), size, block.get());
        m_outgrown.push_back(std::exchange(m_block, std::move(block)));
    } else {
        auto* const grown = static_cast<uint8_t*>(std::realloc(m_block.get(), capacity));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        static_cast<void>(m_block.release());
        m_block.reset(grown);
        if (m_begin != 0) {
            std::memmove(grown, grown + m_begin, size);
        }
    }
    m_capacity = capacity;
    m_begin = 0;
    m_end = size;
    MarkRoom(m_end, m_capacity, false);
}

void CDynamicBuffer::Reclaim()
{
    m_outgrown.clear();
    m_pinned = false;
    // Moving is paid for by the bytes taken since the last move; otherwise a little progress in each round
    // would move a long rest every time.
    const size_t size = GetSize();
    if (size <= m_begin) {
        std::copy_n(View().data(), size, m_block.get());
        m_begin = 0;
        m_end = size;
        MarkRoom(m_end, m_capacity, false);
    }
}

}  // namespace Korvane::Tessaro
