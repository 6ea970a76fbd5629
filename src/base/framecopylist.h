#pragma once

#include "base/dynamicbuffer.h"

namespace Korvane::Tessaro {

// Holds frames that had to be copied or rebuilt, each valid until Clear. The storage is reused.
class CFrameCopyList {
public:
    // Room for a frame that the caller builds.
    MutableByteSpan Allocate(size_t size)
    {
        const MutableByteSpan room = m_storage.Extend(size);
        m_storage.Take();
        return room;
    }

    // A copy of `bytes`; null for none.
    MutableByteSpan Add(ByteSpan bytes)
    {
        if (bytes.empty()) {
            return {};
        }
        const MutableByteSpan copy = Allocate(bytes.size());
        std::ranges::copy(bytes, copy.begin());
        return copy;
    }

    // A copy of the two, one after the other.
    MutableByteSpan Join(ByteSpan head, ByteSpan tail)
    {
        const MutableByteSpan joined = Allocate(head.size() + tail.size());
        std::ranges::copy(tail, std::ranges::copy(head, joined.begin()).out);
        return joined;
    }

    void Clear() { m_storage.Clear(); }

private:
    CDynamicBuffer m_storage;
};

}  // namespace Korvane::Tessaro
