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

    void Clear() { m_storage.Clear(); }

private:
    CDynamicBuffer m_storage;
};

}  // namespace Korvane::Tessaro
