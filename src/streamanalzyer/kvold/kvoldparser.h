// What the parsers of the older KV formats share. A frame is reported when the word behind it has arrived,
// and is bad unless that is an end code. Beside audio and each format's video, there is the auxiliary frame:
//
//     0  00 00 01 F1
//     4  u8 kind, which tells the size of the header; the payload reaches to the next end code
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/pureaudio.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CKVOldParser : public CStreamParseBase {
public:
    static constexpr uint32_t kKVPTCode = FourCC("KVPT");
    static constexpr uint32_t kHBChunkCode = StartCode(0xF2);
    static constexpr uint32_t kAuxiliaryCode = StartCode(0xF1);

    // Goes on where another parser of the same stream stopped, with its frame numbers.
    void TakeOver(const CKVOldParser& predecessor, int64_t offset)
    {
        m_frameHelper = predecessor.m_frameHelper;
        BeginAt(offset);
    }

protected:
    bool IsEndCode(uint32_t word) const override;
    bool FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    // As ParseFrameHeader, these three answer false to wait for more input.

    // Gives the record its bytes and its status.
    bool TakeFrame(CLogicData& data, size_t start, size_t headerSize, uint32_t bodySize,
                   TZ_FRAME_INFO& frame);

    bool ParseAudioFrame(CLogicData& data, size_t start, size_t headerSize, int32_t streamType,
                         TZ_FRAME_INFO& frame);
    bool ParseAuxFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);

    CFrameHelper& FrameHelper() { return m_frameHelper; }

private:
    Prefixes CodePrefixes() const final;

    CFrameHelper m_frameHelper;
    CSearchCursor m_startSearch;
};

}  // namespace Korvane::Tessaro
