// MP4, QuickTime and 3GP files. The samples lie in the mdat box, and the moov box, before or behind it, has
// the tables that describe them:
//
//     ftyp [free ...] mdat moov
#pragma once

#include "fileanalzyer/frameguard.h"
#include "fileanalzyer/indexpass.h"
#include "fileanalzyer/mp4/moovbox.h"
#include "fileanalzyer/mp4/sampleloader.h"

namespace Korvane::Tessaro {

class CMP4File final : public CContainerFile {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    Result IndexFile(CFileReader& reader, IIndexCallBack& sink) override;
    std::optional<int64_t> FindMoovBox(CFileReader& reader) const;
    Result ParseMoov(CFileReader& reader, int64_t offset, CFrameGuard& guard);
    void BuildIndex(CFileReader& reader, IIndexCallBack& sink, CFrameGuard& guard, uint32_t sampleCount);

    CMoovBox m_movie;
    CSampleLoader m_rereadLoader;
};

}  // namespace Korvane::Tessaro
