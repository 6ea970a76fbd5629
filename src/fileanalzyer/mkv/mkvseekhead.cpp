#include "fileanalzyer/mkv/mkvseekhead.h"

namespace Korvane::Tessaro {

// Every child counts as a Seek, whatever its ID. A position takes the last ID met before it, in this Seek or
// an earlier one.
void CMKVSeekHead::Parse(ByteSpan data)
{
    uint32_t id = 0;
    Ebml::ForEachChild(data, [&](const Ebml::ElementHeader&, ByteSpan seek) {
        Ebml::ForEachChild(seek, [&](const Ebml::ElementHeader& child, ByteSpan value) {
            if (child.id == Ebml::kSeekId) {
                id = static_cast<uint32_t>(Ebml::ReadUnsigned(value));
            } else if (child.id == Ebml::kSeekPosition) {
                m_entries.push_back({static_cast<uint32_t>(Ebml::ReadUnsigned(value)), id});
            }
        });
    });
}

std::optional<uint32_t> CMKVSeekHead::FindPosition(uint32_t id) const
{
    for (const Mete_INFO& entry : m_entries) {
        if (entry.nId == id) {
            return entry.nPosition;
        }
    }
    return std::nullopt;
}

}  // namespace Korvane::Tessaro
