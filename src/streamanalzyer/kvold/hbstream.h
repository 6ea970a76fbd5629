// The HB format, little-endian: audio frames of the long form, and a raw MPEG-4 stream in chunks that take no
// notice of where its frames end.
//
//      0  00 00 01 F2
//      5  u8, bits 7 to 3: frame rate
//      6  u16, bits 8 to 3: width / 16; bits 15 to 9: height / 16
//     12  u32 chunk number
//     16  1024 bytes of the stream
#pragma once

#include <optional>

#include "streamanalzyer/kvold/kvoldparser.h"
#include "streamanalzyer/raw/rawmpeg4stream.h"

namespace Korvane::Tessaro {

class CHBStream final : public CKVOldParser, private IFrameCallBack {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_HB; }

private:
    // Damage, a gap in the chunk numbers and a change of format lose the step. That costs the next chunk and
    // the frames up to the next I frame.
    enum class SyncState { kLost, kAwaitingKeyFrame, kInStep };

    struct ChunkFormat {
        uint32_t frameRate = 0;
        uint32_t widthInBlocks = 0;
        uint32_t heightInBlocks = 0;

        bool operator==(const ChunkFormat&) const = default;
    };

    bool IsStartCode(uint32_t word) const override { return word == kHBChunkCode || word == kPureAudioCode; }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void OnFrameParsed(TZ_FRAME_INFO& frame) override;

    // A frame of the inner parser.
    void OnFrame(const TZ_FRAME_INFO& inner) override;

    bool CheckChunkSequence(CByteReader header);
    void OnChunk(ByteSpan payload);
    void LoseStep();
    void RestartVideo();

    SyncState m_syncState = SyncState::kInStep;
    ChunkFormat m_format;
    std::optional<uint32_t> m_nextChunkSeq;
    CRawMPEG4StreamEx m_mpeg4Stream;
    CLogicData m_innerData;
};

}  // namespace Korvane::Tessaro
