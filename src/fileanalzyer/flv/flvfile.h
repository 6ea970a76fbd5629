#pragma once

#include <map>

#include "base/thread.h"
#include "fileanalzyer/fileparsebase.h"
#include "streamanalzyer/flv/flvstream.h"

namespace Korvane::Tessaro {

// FLV files. A frame is not stored as it is handed out, so a re-read builds it from its tag again, with the
// codec configuration that was in force there.
class CFLVFile final : public CStreamFile<CFlvStream> {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    void IndexFrame(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame) override;

    FlvCodecConfig ConfigAt(int64_t offset) const;
    ByteSpan RebuildFrame(int64_t offset);

    // By the offset of the first frame that each serves. The pass adds to them while re-reads look them up.
    mutable CTZMutex m_configLock;
    std::map<int64_t, FlvCodecConfig> m_configs = {{0, {}}};
};

}  // namespace Korvane::Tessaro
