#pragma once

#include "fileanalzyer/fileparsebase.h"
#include "streamanalzyer/kvav/kvavstream.h"

namespace Korvane::Tessaro {

// KVAV files. A re-read decrypts every frame marked AES, also those encrypted as a whole, which the stream
// parser hands out as they are stored.
class CKVAVFile final : public CStreamFile<CKVAVStream> {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;
    void SetEncryptKey(int32_t keyType, ByteSpan key) override;

private:
    // The pass keeps the key that it started with, in the parser's own cipher.
    CTZAes m_rereadCipher;
    bool m_passHasItsKey = false;
};

}  // namespace Korvane::Tessaro
