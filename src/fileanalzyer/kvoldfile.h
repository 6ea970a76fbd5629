// Files of the older KV formats.
#pragma once

#include "fileanalzyer/fileparsebase.h"
#include "streamanalzyer/kvold/kvoldstream.h"

namespace Korvane::Tessaro {

class CKVOldFile final : public CStreamFile<CKVOldStream> {
private:
    // An HB picture lies in pieces that no single read brings back, so indexing ends where that format
    // begins.
    void IndexFrame(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) override
    {
        if (frame.streamType == TZ_STREAM_HB) {
            Stop();
        } else {
            CStreamFile::IndexFrame(position, frame);
        }
    }
};

}  // namespace Korvane::Tessaro
