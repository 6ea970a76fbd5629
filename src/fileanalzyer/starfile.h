#pragma once

#include "fileanalzyer/fileparsebase.h"
#include "streamanalzyer/star/starstream.h"

namespace Korvane::Tessaro {

// Star files. A re-read builds again the bodies that do not stand in the file as they are handed out.
class CStarFile final : public CStreamFile<CStarStream> {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    CNestedFrameRereader m_rereader;
};

}  // namespace Korvane::Tessaro
