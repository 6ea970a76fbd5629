#include "fileanalzyer/flv/flvfile.h"

namespace Korvane::Tessaro {

void CFLVFile::IndexFrame(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
{
    if (ConfigAt(position.frameOffset) != Parser().Config()) {
        const CTZAutoMutexLock lock(m_configLock);
        m_configs[position.frameOffset] = Parser().Config();
    }
    CFileParseBase::IndexFrame(position, frame);
}

FlvCodecConfig CFLVFile::ConfigAt(int64_t offset) const
{
    const CTZAutoMutexLock lock(m_configLock);
    return std::prev(m_configs.upper_bound(offset))->second;
}

Result CFLVFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    RereadCopies().Clear();
    const ByteSpan bytes = frame.frameDataLen == 0 ? ByteSpan() : RebuildFrame(position.frameOffset);
    if (std::ssize(bytes) != frame.frameDataLen) {
        return TZ_ERR_FILE_READ;
    }
    SetBytes(frame, bytes);
    return TZ_SUCCESS;
}

// Empty when the tag is no longer there.
ByteSpan CFLVFile::RebuildFrame(int64_t offset)
{
    const auto header = ReadFlvTagHeader(Reread(offset, FlvTagHeader::kSize).value_or(MutableByteSpan()));
    const auto data = header ? Reread(offset + int64_t{FlvTagHeader::kSize}, header->dataSize) : std::nullopt;
    return data ? BuildFlvFrame(FlvPacket(header->type, *data), ConfigAt(offset), RereadCopies())
                : ByteSpan();
}

}  // namespace Korvane::Tessaro
