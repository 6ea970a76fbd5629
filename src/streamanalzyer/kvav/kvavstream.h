// The KVAV frame container; kvavheader.h shows a frame. When the sub byte is 6, its body holds a picture:
//
//     0  "BMP ", "JPEG" or "TEXT"
//     4  u32 CRC-32 of the picture
//     8  u32 length of the picture, which fills the rest of the body
#pragma once

#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/kvav/aes.h"
#include "streamanalzyer/kvav/kvavextension.h"
#include "streamanalzyer/kvav/kvavheader.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

class CKVAVStream final : public CStreamParseBase {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_KVAV; }
    Result SetDecryptKey(int32_t keyType, ByteSpan key) override;

    // For a container that nests these frames: finds type, tags and body of the one that the record's data
    // holds. Checks and decrypts nothing.
    static Result ParseFrameInfo(TZ_FRAME_INFO& frame);

    // Decrypts, in a copy of the whole frame, the part that its record describes. Nothing happens without a
    // key, for another cipher than AES, or when the part does not lie inside the body.
    static void DecryptFrameBody(const IEncrypt& cipher, const TZ_FRAME_INFO& frame, MutableByteSpan copy);

private:
    bool IsStartCode(uint32_t word) const override;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;

    // A bad frame keeps the length that it was given. A bad header has none: its bytes reach to the next
    // code, where the scan goes on.
    bool FindFrameEnd(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override
    {
        return frame.frameData || CStreamParseBase::FindFrameEnd(data, start, frame);
    }

    void Describe(ByteSpan bytes, TZ_FRAME_INFO& frame);
    void ApplyKeyFrameInfo(TZ_FRAME_INFO& frame);
    void CheckSequence(CLogicData& data, const TZ_FRAME_INFO& frame);
    size_t LengthOfBadFrame(CLogicData& data, size_t start) const;

    static constexpr uint32_t kNoSequence = UINT32_MAX;

    KVAVHeader m_header;
    CKVAVExtensionSet m_extSet;
    uint32_t m_lastVideoSeq = kNoSequence;
    CFrameHelper m_frameHelper;
    CTZAes m_aes;
};

}  // namespace Korvane::Tessaro
