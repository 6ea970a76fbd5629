#include "fileanalzyer/ifv/ifvfile.h"

#include "base/codetable.h"
#include "streamanalzyer/streamtypedetector.h"

namespace Korvane::Tessaro {
namespace {

struct ObjectKind {
    std::array<uint8_t, 16> id;
    size_t headSize;
};

constexpr ObjectKind kFileObject = {kIfvFileObject, 68};
constexpr ObjectKind kVideoObject = {
    {0x41, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11, 0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6}, 56};
constexpr ObjectKind kAudioObject = {
    {0xE3, 0xCB, 0x1A, 0x4B, 0x0B, 0x10, 0xD0, 0x11, 0xA3, 0x9B, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6}, 48};
constexpr ObjectKind kFourthObject = {
    {0x20, 0xDB, 0xFE, 0x4C, 0xF6, 0x75, 0xCF, 0x11, 0x9C, 0x0F, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB}, 28};
constexpr ObjectKind kFrameTable = {
    {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45, 0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8}, 48};

constexpr size_t kSizeOffset = 16;
constexpr size_t kTotalLengthOffset = 60;
constexpr size_t kTimeDivisorOffset = 20;
constexpr size_t kCodecOffset = 36;
constexpr size_t kEntryCountOffset = 28;
constexpr size_t kEntrySize = 28;
constexpr size_t kEntryKindOffset = 20;
constexpr uint32_t kKeyFrame = 3;

constexpr CodePair kVideoCodecs[] = {{FourCC("X264"), TZ_VIDEO_H264},
                                     {FourCC("H264"), TZ_VIDEO_H264},
                                     {FourCC("MP4S"), TZ_VIDEO_MPEG4},
                                     {FourCC("m4s2"), TZ_VIDEO_MPEG4},
                                     {FourCC("M4S2"), TZ_VIDEO_MPEG4}};

}  // namespace

Result CIfvFile::IndexFile(CFileReader& reader, IIndexCallBack& sink)
{
    if (!ReadHeaderObjects(reader)) {
        return TZ_ERR_FILE_FORMAT;
    }
    m_esParser = CreateESParser(m_encodeType);
    Pass pass = {reader, sink, CFrameGuard(reader)};
    pass.guard.NoteResult(ScanFrameTables(pass));
    return pass.guard.GetResult();
}

bool CIfvFile::ReadHeaderObjects(CFileReader& reader)
{
    CByteReader head;
    const auto read = [&](const ObjectKind& kind) {
        const ByteSpan bytes = reader.View(m_scanPosition, kind.headSize);
        head = CByteReader(bytes);
        return bytes.size() == kind.headSize && StartsWith(bytes, kind.id) &&
               PassObject(reader, head.At(kSizeOffset).U32LE());
    };
    if (!read(kFileObject)) {
        return false;
    }
    m_totalLength = head.At(kTotalLengthOffset).U32LE();
    if (!read(kVideoObject)) {
        return false;
    }
    m_timeDivisor = head.At(kTimeDivisorOffset).U32LE();
    m_encodeType = MapCode(kVideoCodecs, head.At(kCodecOffset).U32BE());
    return read(kAudioObject) && read(kFourthObject);
}

// False for a size that does not move the scan forward.
bool CIfvFile::PassObject(const CFileReader& reader, uint32_t size)
{
    if (size == 0 || size > UINT32_MAX - m_scanPosition) {
        return false;
    }
    m_scanPosition += size;
    SetProgress(m_scanPosition, reader.Length());
    return true;
}

bool CIfvFile::GoesOn(const Pass& pass) const
{
    return !StopRequested() && !pass.guard.Exhausted() && !pass.reader.Failed();
}

// A table that begins exactly at the total length still counts, but none need be there.
Result CIfvFile::ScanFrameTables(Pass& pass)
{
    while (m_scanPosition <= m_totalLength && GoesOn(pass)) {
        const ByteSpan bytes = pass.reader.View(m_scanPosition, kFrameTable.headSize);
        if (!StartsWith(bytes, kFrameTable.id)) {
            if (m_scanPosition == m_totalLength) {
                break;
            }
            return bytes.empty() ? TZ_ERR_FILE_READ : TZ_ERR_FILE_FORMAT;
        }
        if (bytes.size() < kFrameTable.headSize) {
            return TZ_ERR_FILE_READ;
        }
        CByteReader head(bytes);
        const uint32_t size = head.At(kSizeOffset).U32LE();
        IndexTable(pass, size, head.At(kEntryCountOffset).U32LE());
        if (size < kFrameTable.headSize || !PassObject(pass.reader, size)) {
            return TZ_ERR_FILE_FORMAT;
        }
    }
    return TZ_SUCCESS;
}

// Entries lie inside their object. One whose size is none at all is the last, and is read by its count.
void CIfvFile::IndexTable(Pass& pass, uint32_t size, uint32_t count)
{
    const size_t room = size < kFrameTable.headSize ? count : (size - kFrameTable.headSize) / kEntrySize;
    int64_t offset = int64_t{m_scanPosition} + int64_t{kFrameTable.headSize};
    for (uint32_t i = 0; i < count && GoesOn(pass); ++i, offset += int64_t{kEntrySize}) {
        const ByteSpan entry = pass.reader.View(offset, kEntrySize);
        if (entry.size() < kEntrySize || i == room) {
            pass.guard.NoteResult(entry.size() < kEntrySize ? TZ_ERR_FILE_READ : TZ_ERR_FILE_FORMAT);
            return;
        }
        IndexEntry(pass, CByteReader(entry));
    }
}

void CIfvFile::IndexEntry(Pass& pass, CByteReader entry)
{
    const int64_t offset = entry.U32LE();
    const uint32_t length = entry.U32LE();
    const uint32_t time = entry.U32LE();
    if (!pass.guard.Admit(offset, length)) {
        return;
    }
    TZ_FRAME_INFO frame{};
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = entry.At(kEntryKindOffset).U32LE() == kKeyFrame ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    frame.encodeType = m_encodeType;
    frame.streamType = TZ_STREAM_IFV;
    frame.frameDataLen = frame.frameBodyLen = static_cast<int32_t>(length);
    frame.timeStamp = static_cast<int32_t>(m_timeDivisor == 0 ? 0 : time / m_timeDivisor);
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    if (m_loadFrames && length != 0 && !ReadFrameData(pass.reader, offset, frame)) {
        return;
    }
    frame.frameSeq = ++m_frameCount;
    if (pass.sink.OnIndex({offset, offset}, frame) < 0) {
        m_loadFrames = false;
    }
}

bool CIfvFile::ReadFrameData(CFileReader& reader, int64_t offset, TZ_FRAME_INFO& frame)
{
    m_frame.Clear();
    if (!reader.Read(offset, m_frame.Extend(static_cast<size_t>(frame.frameDataLen)))) {
        return false;
    }
    SetBytes(frame, m_frame.View());
    if (m_esParser) {
        m_esParser->ParseFrameInfo(m_frame.View(), frame);
    }
    return true;
}

Result CIfvFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    RereadCopies().Clear();
    if (frame.frameDataLen == 0) {
        return TZ_SUCCESS;
    }
    const auto copy = Reread(position.frameOffset, static_cast<size_t>(frame.frameDataLen));
    if (!copy) {
        return TZ_ERR_FILE_READ;
    }
    SetBytes(frame, *copy);
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
