// The flat lookups of an index: numbers of records or descriptions, found by a hash of what they stand for.
#pragma once

#include <cstdint>
#include <vector>

namespace Korvane::Tessaro {

// Spreads the bits of a value over the whole word (the finaliser of SplitMix64).
constexpr uint64_t MixBits(uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EB;
    return value ^ (value >> 31);
}

// An open-addressing table of 32-bit numbers, placed by a well-mixed hash that the caller computes from what
// each number stands for. It is never more than half full, so a search ends after a few slots.
class CHashSlots {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Room for one more number. When the table must grow, `hashOf(number)` places the numbers anew; a failed
    // allocation throws and changes nothing.
    template <typename HashOf>
    void ReserveOneMore(HashOf hashOf)
    {
        if (2 * (m_used + 1) <= m_slots.size()) {
            return;
        }
        std::vector<uint32_t> grown(m_slots.empty() ? kFirstSize : 2 * m_slots.size(), kNone);
        for (const uint32_t number : m_slots) {
            if (number != kNone) {
                grown[FreeSlot(grown, hashOf(number))] = number;
            }
        }
        m_slots.swap(grown);
    }

    // The first number of that hash that `matches`; kNone when there is none.
    template <typename Matches>
    uint32_t Find(uint64_t hash, Matches matches) const
    {
        if (m_slots.empty()) {
            return kNone;
        }
        for (size_t slot = Home(m_slots, hash);; slot = (slot + 1) & Mask(m_slots)) {
            if (m_slots[slot] == kNone || matches(m_slots[slot])) {
                return m_slots[slot];
            }
        }
    }

    // After ReserveOneMore.
    void Insert(uint64_t hash, uint32_t number) noexcept
    {
        m_slots[FreeSlot(m_slots, hash)] = number;
        ++m_used;
    }

    // The slot of `old`, which has that hash, holds `number` from now on.
    void Replace(uint64_t hash, uint32_t old, uint32_t number) noexcept
    {
        size_t slot = Home(m_slots, hash);
        while (m_slots[slot] != old) {
            slot = (slot + 1) & Mask(m_slots);
        }
        m_slots[slot] = number;
    }

    void Clear() noexcept
    {
        std::vector<uint32_t>().swap(m_slots);
        m_used = 0;
    }

private:
    static constexpr size_t kFirstSize = 1024;

    static size_t Mask(const std::vector<uint32_t>& slots) { return slots.size() - 1; }

    // The low bits of the hash, as many as the table needs.
    static size_t Home(const std::vector<uint32_t>& slots, uint64_t hash)
    {
        return static_cast<size_t>(hash) & Mask(slots);
    }

    static size_t FreeSlot(const std::vector<uint32_t>& slots, uint64_t hash)
    {
        size_t slot = Home(slots, hash);
        while (slots[slot] != kNone) {
            slot = (slot + 1) & Mask(slots);
        }
        return slot;
    }

    std::vector<uint32_t> m_slots;  // a power of two of them, or none
    size_t m_used = 0;
};

}  // namespace Korvane::Tessaro
