#include "fileanalzyer/kvavfile.h"

#include <utility>

namespace Korvane::Tessaro {

Result CKVAVFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    RereadCopies().Clear();
    const auto copy = Reread(position.frameOffset, static_cast<size_t>(frame.frameDataLen));
    if (!copy) {
        return TZ_ERR_FILE_READ;
    }
    CKVAVStream::DecryptFrameBody(m_rereadCipher, frame, *copy);
    RelocateFrame(frame, *copy);
    return TZ_SUCCESS;
}

void CKVAVFile::SetEncryptKey(int32_t keyType, ByteSpan key)
{
    if (!std::exchange(m_passHasItsKey, true)) {
        Parser().SetDecryptKey(keyType, key);
    }
    if (keyType == TZ_ENCRYPT_AES) {
        m_rereadCipher.SetKey(key);
    }
}

}  // namespace Korvane::Tessaro
