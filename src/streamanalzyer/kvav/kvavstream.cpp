/*
 * Cuts a byte stream into KVAV frames and fills a record for each. ParseFrameHeader waits for the
 * header and then the whole frame, describes it, applies the last key frame's values and decrypts
 * a partly encrypted body; CheckFrame tests sequence, trailer, checksum and embedded picture. The
 * two share m_header and m_extSet, so CheckFrame has to follow ParseFrameHeader for the same
 * frame. ParseFrameInfo works from a record's own bytes and leaves those members alone.
 */
#include "streamanalzyer/kvav/kvavstream.h"

#include <algorithm>
#include <utility>

#include "base/codetable.h"
#include "base/datetime.h"
#include "streamanalzyer/kvav/checksum.h"

namespace Korvane::Tessaro {
namespace {

// A header is not looked at before this many bytes are there.
constexpr size_t kMinBuffered = 48;
constexpr size_t kFrameLengthLimit = 20 * kMiB;

constexpr uint8_t kEmbeddedPicture = 6;
constexpr CodePair kPictureKinds[] = {
    {FourCC("BMP "), TZ_SUBTYPE_BMP}, {FourCC("JPEG"), TZ_SUBTYPE_JPEG}, {FourCC("TEXT"), TZ_SUBTYPE_TEXT}};

enum ChecksumMethod : uint8_t { kWordSum, kXor, kCrc };

// The room test keeps BodyLength from wrapping below zero: with 10 extension bytes a frame needs
// at least 24 + 10 + 8 = 42.
bool IsBelievable(const KVAVHeader& header)
{
    return header.checksumHolds && header.frameLength < kFrameLengthLimit && header.HasRoomForItself();
}

bool CheckBodySum(const KVAVBodyChecksum& checksum, ByteSpan body)
{
    switch (checksum.method) {
        case kWordSum: return checksum.value == SumWords32LE(body);
        case kXor: return checksum.value == Xor8(body);
        case kCrc: return checksum.value == Crc32(body);
        // An unknown method cannot be computed, so only a stated value of 0 passes.
        default: return checksum.value == 0;
    }
}

// Narrows the body to the picture in it, unless the picture's length is wrong.
bool CheckPicture(TZ_FRAME_INFO& frame)
{
    CByteReader body(BodyOf(frame));
    const uint32_t kind = body.U32BE();
    const uint32_t crc = body.U32LE();
    const uint32_t length = body.U32LE();
    if (!body.Ok()) {
        return false;
    }
    // Set before the length is tested, so the sub-type stays even when the picture is refused.
    frame.frameSubType = MapCode(kPictureKinds, kind, frame.frameSubType);
    if (length != body.Remaining()) {
        return false;
    }
    // The body now starts behind the twelve bytes of kind, CRC and length, and stays so if the CRC
    // differs.
    SetBody(frame, body.Rest());
    return Crc32(body.Rest()) == crc;
}

}  // namespace

Result CKVAVStream::SetDecryptKey(int32_t keyType, ByteSpan key)
{
    // Another key type fails before SetKey is called, so a key already set stays in force.
    return keyType == TZ_ENCRYPT_AES && m_aes.SetKey(key) ? TZ_SUCCESS : TZ_ERR_NULL_PARAM;
}

bool CKVAVStream::IsStartCode(uint32_t word) const
{
    return word == kKVAVHeaderMagic || word == kKVAVTrailerMagic;
}

bool CKVAVStream::ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    // The trailer of a complete frame lies inside that frame's length, so one met as a start code
    // belongs to no frame and gets a record of its own.
    if (CurrentCode() == kKVAVTrailerMagic) {
        frame.valid = TZ_STATUS_STRAY_TRAILER;
        frame.frameDataLen = kCodeSize;
        return true;
    }
    if (!data.AwaitLookAhead(start, kMinBuffered)) {
        return false;
    }
    m_header = ReadKVAVHeader(data.GetData(start, kKVAVHeaderSize));
    if (!IsBelievable(m_header)) {
        return RejectHeader(frame);
    }
    // Has to come before the wait for the whole frame, which could not be met here.
    if (data.PassesEndOfFile(start, m_header.frameLength)) {
        // The file ends inside the frame, so its trailer will not come.
        RejectHeader(frame, LengthOfBadFrame(data, start));
        SetData(frame, data.GetData(start, static_cast<size_t>(frame.frameDataLen)));
        return true;
    }
    if (!data.Await(start, m_header.frameLength)) {
        return false;
    }
    Describe(data.GetData(start, m_header.frameLength), frame);
    ApplyKeyFrameInfo(frame);
    // The stream's bytes are read-only, so decryption works on a copy, to which the record is then
    // moved. Without a key the frame stays as it came.
    if (m_extSet.partEncrypted && frame.encryptType == TZ_ENCRYPT_AES && m_aes.IsKeySet()) {
        const MutableByteSpan copy = FrameCopies().Add(DataOf(frame));
        DecryptFrameBody(m_aes, frame, copy);
        RelocateFrame(frame, copy);
    }
    return true;
}

void CKVAVStream::Describe(ByteSpan bytes, TZ_FRAME_INFO& frame)
{
    // The order matters: the B2 tag subtracts from frameSeq, so that is set before ParseExtension,
    // and encryptLen takes the body length that SetBody has entered.
    ClassifyKVAVFrame(m_header, frame);
    frame.frameSeq = static_cast<int32_t>(m_header.sequence);
    frame.timeStamp = m_header.timeStamp;
    SetDate(frame, PackedTimeToDateTime(m_header.packedDate));
    SetData(frame, bytes);
    SetBody(frame, bytes.subspan(m_header.BodyOffset(), m_header.BodyLength()));
    m_extSet = ParseExtension(bytes.subspan(kKVAVHeaderSize, m_header.extensionLength), frame);
    frame.streamType = m_extSet.scalable ? TZ_STREAM_SVC : TZ_STREAM_KVAV;
    if (m_extSet.wholeBodyEncrypted) {
        frame.encryptLen = frame.frameBodyLen;
    }
}

void CKVAVStream::ApplyKeyFrameInfo(TZ_FRAME_INFO& frame)
{
    if (frame.frameType != TZ_FRAME_VIDEO) {
        return;
    }
    switch (frame.frameSubType) {
        case TZ_SUBTYPE_I:
        case TZ_SUBTYPE_I_VARIANT_1:
        case TZ_SUBTYPE_I_VARIANT_2: m_frameHelper.SaveKeyFrame(frame); break;
        case TZ_SUBTYPE_P:
        case TZ_SUBTYPE_P_VARIANT:
        case TZ_SUBTYPE_B:
            m_frameHelper.InheritFromKeyFrame(frame);
            // The exact rate comes from the key frame even if this frame has a rate tag of its
            // own.
            frame.rateValue = m_frameHelper.KeyFrame().rateValue;
            frame.rateDenominator = m_frameHelper.KeyFrame().rateDenominator;
            break;
        default: break;
    }
}

void CKVAVStream::CheckFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame)
{
    // Comes first, so that a record for lost frames goes out ahead of this frame, whatever the
    // tests below find.
    if (frame.frameType == TZ_FRAME_VIDEO) {
        CheckSequence(data, frame);
    }
    CByteReader trailer(DataOf(frame).last(kKVAVTrailerSize));
    const bool plain = frame.encryptType == TZ_ENCRYPT_NONE;
    // The first failing test sets the status. The reads depend on their order too: the length is
    // read right behind the magic. The body checksum precedes CheckPicture because it covers the
    // whole body, which CheckPicture narrows.
    if (trailer.U32BE() != kKVAVTrailerMagic) {
        frame.valid = TZ_STATUS_BAD_FRAME;
        frame.frameDataLen = static_cast<int32_t>(LengthOfBadFrame(data, start));
    } else if (trailer.U32LE() != m_header.frameLength) {
        frame.valid = TZ_STATUS_INCOMPLETE;
    } else if (plain && m_extSet.bodyChecksum && !CheckBodySum(*m_extSet.bodyChecksum, BodyOf(frame))) {
        frame.valid = TZ_STATUS_BODY_CHECK;
    } else if (m_header.subByte == kEmbeddedPicture && !CheckPicture(frame)) {
        frame.valid = TZ_STATUS_BAD_PICTURE;
    }
}

// A frame without its trailer was cut short or overwritten, so the frames behind the cut may lie inside the
// length it claims. It ends at the first header there that can be believed, or that is not yet all there to
// be judged, and at the end of a file; the parse goes on from that header.
size_t CKVAVStream::LengthOfBadFrame(CLogicData& data, size_t start) const
{
    const size_t end = std::min(start + m_header.frameLength, data.EndOfFilePosition());
    // If a frame claims 1000 bytes and a believable header starts at 300, the result is 300. A
    // magic that proves false is passed by one byte and the search goes on.
    for (size_t at = start + kCodeSize; (at = data.FindWord(at, kKVAVHeaderMagic)) < end; ++at) {
        const ByteSpan header = data.GetData(at, kKVAVHeaderSize);
        if (header.empty() || IsBelievable(ReadKVAVHeader(header))) {
            return at - start;
        }
    }
    return end - start;
}

// A number may repeat; a gap gets a record of its own.
void CKVAVStream::CheckSequence(CLogicData& data, const TZ_FRAME_INFO& frame)
{
    const uint32_t last = std::exchange(m_lastVideoSeq, m_header.sequence);
    // After 5, a 7 reports 6 as lost, and a 9 gives a single record with number 8. The difference
    // is unsigned, so a number that goes back also counts as a gap.
    if (last != kNoSequence && m_header.sequence - last > 1) {
        TZ_FRAME_INFO gap{};
        gap.frameType = frame.frameType;
        gap.frameSeq = static_cast<int32_t>(m_header.sequence - 1);
        gap.valid = TZ_STATUS_FRAMES_LOST;
        EmitAhead(data, gap);
    }
}

Result CKVAVStream::ParseFrameInfo(TZ_FRAME_INFO& frame)
{
    const ByteSpan bytes = DataOf(frame);
    const KVAVHeader header = ReadKVAVHeader(bytes);
    // Does not ask for a valid checksum, but makes sure that the extension area is there and that
    // BodyLength cannot wrap. The body may still be cut short, hence Slice below.
    if (header.magic != kKVAVHeaderMagic || bytes.size() < header.BodyOffset() ||
        !header.HasRoomForItself() || header.frameLength > INT32_MAX) {
        return TZ_ERR_NULL_PARAM;
    }
    ClassifyKVAVFrame(header, frame);
    ParseExtension(bytes.subspan(kKVAVHeaderSize, header.extensionLength), frame);
    SetBody(frame, Slice(bytes, header.BodyOffset(), header.BodyLength()));
    return TZ_SUCCESS;
}

// The body is taken from the header, since the record's may have been narrowed to an embedded picture.
void CKVAVStream::DecryptFrameBody(const IEncrypt& cipher, const TZ_FRAME_INFO& frame, MutableByteSpan copy)
{
    const size_t begin = ReadKVAVHeader(copy).BodyOffset() + frame.encryptOffset;
    const auto length = static_cast<uint32_t>(frame.encryptLen);
    // The sum is taken in 64 bits so that it cannot wrap where size_t has 32. A negative
    // encryptLen turns into at least 2^31 and fails the test, which leaves the copy unchanged.
    if (frame.encryptType == TZ_ENCRYPT_AES && uint64_t{begin} + length + kKVAVTrailerSize <= copy.size()) {
        // Only whole blocks change: of 100 bytes, the first 96 are decrypted and the last 4 stay.
        cipher.Decrypt(copy.subspan(begin, length));
    }
}

}  // namespace Korvane::Tessaro
