#pragma once

#include "fileanalzyer/fileparsebase.h"
#include "streamanalzyer/mpeg-2/kvpsstream.h"

namespace Korvane::Tessaro {

// KVPS files. The index describes packs; a re-read gives the payloads alone, as both data and body.
class CKVPSFile final : public CStreamFile<CKVPSStream> {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    // Collects the payloads of the pack's video and audio packets, as the pass joined them.
    void StripPesHeaders(ByteSpan pack);

    CDynamicBuffer m_payload;
};

}  // namespace Korvane::Tessaro
