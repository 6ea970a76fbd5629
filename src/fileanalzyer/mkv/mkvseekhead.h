// The seek head: where the Segment's top-level elements lie, counted from the start of the Segment's data.
//
//     SeekHead    Seek    SeekID (the element's ID as its bytes)    SeekPosition
//                 Seek    ...
#pragma once

#include <vector>

#include "fileanalzyer/mkv/ebml.h"

namespace Korvane::Tessaro {

struct Mete_INFO {
    uint32_t nPosition = 0;
    uint32_t nId = 0;
};

class CMKVSeekHead {
public:
    void Parse(ByteSpan data);

    // The position of the first entry for the element, if any.
    std::optional<uint32_t> FindPosition(uint32_t id) const;

private:
    std::vector<Mete_INFO> m_entries;
};

}  // namespace Korvane::Tessaro
