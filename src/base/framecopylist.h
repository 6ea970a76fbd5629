#pragma once

#include <cstring>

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
    MutableByteSpan Add(ByteSpan bytes) { return bytes.empty() ? MutableByteSpan() : Join(bytes, {}); }

    // A copy of the two, one after the other.
    MutableByteSpan Join(ByteSpan head, ByteSpan tail)
    {
        const MutableByteSpan joined = Allocate(head.size() + tail.size());
        CopyTo(joined.data(), head);
        CopyTo(joined.data() + head.size(), tail);
        return joined;
    }

    void Clear() { m_storage.Clear(); }

private:
    // memcpy, which on frames is several times as fast as the loop that a generic copy becomes.
    static void CopyTo(uint8_t* target, ByteSpan bytes)
    {
        if (!bytes.empty()) {
            std::memcpy(target, bytes.data(), bytes.size());
        }
    }

    CDynamicBuffer m_storage;
};

}  // namespace Korvane::Tessaro
