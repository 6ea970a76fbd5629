/*
 * Indexes an ASF file in one pass and reads single frames again later. The pass reads the header,
 * then gets payloads one by one through OnPayload: audio payloads become records at once, video
 * payloads gather in m_object and m_objectBytes until the object number changes, and other streams
 * leave records of time. A finished video object goes through EmitMediaObject, which stores where
 * its payloads lie before the sink hears of it. GetFrameByIndex rebuilds a frame from that store.
 * The store and the codec header inserter are shared by both sides, so they are used under
 * m_frameLock.
 */
#include "fileanalzyer/asf/asffile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Korvane::Tessaro {
namespace {

// Must equal the initial m_frameRate in the class: SetFrameRate compares with it to see that no
// step between objects has been measured.
constexpr int32_t kUnknownFrameRate = -1;
constexpr double kMillisecondsPerSecond = 1000.0;

void SetCodecExtra(TZ_FRAME_INFO& frame, ByteSpan codecExtra)
{
    frame.codecExtraData = codecExtra.empty() ? nullptr : codecExtra.data();
    frame.codecExtraLen = static_cast<uint32_t>(codecExtra.size());
}

uint64_t SizeOf(const std::vector<ASF_PAYLOAD_INFO>& payloads)
{
    // Summed in 64 bits, so that adding up 32-bit lengths does not wrap.
    uint64_t size = 0;
    for (const ASF_PAYLOAD_INFO& payload : payloads) {
        size += payload.nPayloadLen;
    }
    return size;
}

}  // namespace

Result CASFFile::IndexFile(CFileReader& reader, IIndexCallBack& sink)
{
    m_sink = &sink;
    m_fileLength = reader.Length();
    // The header comes first, since the packet size and the stream numbers that OnPayload sorts by
    // are taken from it.
    const int64_t dataObject = m_header.ReadHeaderObject(reader);
    m_dataObjectParser.SetListener(*this);
    const Result result = m_dataObjectParser.ParseDataPackets(reader, dataObject, m_header.PacketSize());
    // A format error ends the pass without reporting the object under way or completing the
    // progress.
    if (result == TZ_ERR_FILE_FORMAT) {
        return result;
    }
    // Where the file ends too early, the object under way is reported only when it has all its bytes.
    const bool whole =
        !m_object.payloads.empty() && m_objectBytes.GetSize() == m_object.payloads.front().nMediaObjectSize;
    // An object is otherwise emitted when the next one begins, so the last needs this call. With a
    // stated size of 9000 and payloads of 4000 and 4000 in hand, a file that ends early leaves
    // 8000 bytes, and the object is dropped.
    if ((result == TZ_SUCCESS || whole) && !StopRequested()) {
        EmitMediaObject();
    }
    SetProgress(m_fileLength, m_fileLength);
    // A failure of the parser goes before m_result, which holds the first overflow met while
    // emitting.
    return result != TZ_SUCCESS ? result : m_result;
}

bool CASFFile::OnPacketEnd(int64_t end)
{
    SetProgress(end, m_fileLength);
    return !StopRequested();
}

void CASFFile::OnPayload(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes)
{
    // Zero means that the header named no audio stream, so a payload numbered 0 must not match it.
    if (m_header.AudioStream() != 0 && payload.nStreamNumber == m_header.AudioStream()) {
        IndexAudio(payload, bytes);
    } else if (payload.nStreamNumber == m_header.VideoStream()) {
        Gather(payload, bytes);
    } else {
        IndexOtherObject(payload);
    }
}

// Every payload is a frame, also when a media object spans several.
void CASFFile::IndexAudio(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes)
{
    TZ_FRAME_INFO frame{};
    frame.frameType = TZ_FRAME_AUDIO;
    SetBytes(frame, bytes);
    frame.frameSeq = m_audioSeq++;
    frame.timeStamp = static_cast<int32_t>(payload.nPresentationTime);
    m_header.SetAudioInfo(frame);
    // Nothing is stored for audio: the payload is one piece, and its position and length in the
    // record are enough for GetFrameByIndex.
    m_sink->OnIndex({payload.nPayloadPos, payload.nPayloadPos}, frame);
}

// Every stream numbers its media objects apart, so that those of another stream neither join a picture nor
// end it. Such an object is a record of its time alone.
void CASFFile::IndexOtherObject(const ASF_PAYLOAD_INFO& payload)
{
    const std::pair object(payload.nStreamNumber, static_cast<uint8_t>(payload.nMediaObjectNumber));
    // Only the latest pair is remembered, so a run of equal pairs folds into one record: (3, 7),
    // (3, 7), (3, 8) gives two.
    if (m_otherObject == object) {
        return;
    }
    m_otherObject = object;
    TZ_FRAME_INFO frame{};
    frame.timeStamp = static_cast<int32_t>(payload.nPresentationTime);
    frame.frameRate = m_frameRate;
    m_sink->OnIndex({payload.nPayloadPos, payload.nPayloadPos}, frame);
}

// Media object numbers are compared in their low eight bits, which is all that some writers keep.
void CASFFile::Gather(const ASF_PAYLOAD_INFO& payload, ByteSpan bytes)
{
    // Numbers 0x1FF and 0x200 compare as 0xFF and 0x00, so the step past a multiple of 256 still
    // counts as a change.
    const auto number = static_cast<uint8_t>(payload.nMediaObjectNumber);
    if (!m_firstPayloadSeen) {
        m_firstPayloadSeen = true;
        m_objectTime = payload.nPresentationTime;
        m_lastObjectNumber = number;
    } else if (number != m_lastObjectNumber) {
        m_lastObjectNumber = number;
        // The order matters. The rate is measured first, so that the finished object carries the
        // step to its successor, and m_objectTime changes last, because both calls still need the
        // time of the finished object.
        UpdateFrameRate(payload.nPresentationTime);
        EmitMediaObject();
        m_objectTime = payload.nPresentationTime;
    }
    // The first payload decides for the whole object.
    if (m_object.payloads.empty()) {
        m_object.keyFrame = payload.nKeyFrame != 0;
    }
    // Leaves room for what the inserter may put in front of the picture. The inner min keeps the
    // unsigned subtraction from wrapping: a prefix limit above kMaxFrameSize gives a limit of 0.
    const size_t limit = kMaxFrameSize - std::min(kMaxFrameSize, m_inserter.PrefixLimit());
    // Once set, the flag drops the remaining payloads of this object too; EmitMediaObject resets
    // it for the next.
    if (m_objectTooLarge || m_objectBytes.GetSize() + bytes.size() > limit) {
        m_objectTooLarge = true;
        return;
    }
    m_objectBytes.Append(bytes);
    m_object.payloads.push_back(payload);
}

// From the times of two media objects in a row; one that goes back gives 0.
void CASFFile::UpdateFrameRate(uint32_t nextObjectTime)
{
    // Times of 1000 and 1040 give a step of 40 and a rate of 25. Going back from 1040 to 1000
    // wraps to a step near 2^32, which rounds to 0. Equal times keep the earlier rate and avoid a
    // division by zero.
    if (const uint32_t step = nextObjectTime - m_objectTime; step != 0) {
        m_frameRate = static_cast<int32_t>(std::lround(kMillisecondsPerSecond / step));
    }
}

void CASFFile::EmitMediaObject()
{
    // An object whose first payload was already too large has no payloads, so the flag has to be
    // tested as well.
    if (m_object.payloads.empty() && !m_objectTooLarge) {
        return;
    }
    // Leaves m_object empty, ready for the payload that Gather adds next.
    MediaObject object = std::exchange(m_object, {});
    if (std::exchange(m_objectTooLarge, false)) {
        m_objectBytes.Clear();
        // The object is dropped without a record or a sequence number and indexing goes on; only
        // the first error is kept.
        m_result = m_result == TZ_SUCCESS ? TZ_ERR_BUFFER_OVERFLOW : m_result;
        return;
    }
    const int64_t offset = object.payloads.front().nPayloadPos;
    TZ_FRAME_INFO frame = DescribeMediaObject(object);
    // Copies made for the previous record go now, so the sink can rely on a record's bytes only
    // during OnIndex.
    m_indexCopies.Clear();
    m_nested.Recycle();
    const ByteSpan stored = m_objectBytes.View();
    object.nestedFormat = NestedFormat(stored);
    ByteSpan picture;
    {
        // Re-reads may run beside the pass. Storing the object before OnIndex lets a re-read find
        // it as soon as its record is known.
        const CTZAutoMutexLock lock(m_frameLock);
        m_inserter.Remember(offset, stored, object.keyFrame);
        picture = m_inserter.Insert(offset, stored, object.keyFrame, m_indexCopies);
        Store(object);
    }
    SetBytes(frame, picture);
    // Needs the bytes set above, as the rate of a key frame may be parsed from its body.
    SetFrameRate(frame);
    const bool reported = Unwrap(object.nestedFormat, frame);
    SetCodecExtra(frame, m_header.CodecPrivate());
    // A refused object has been stored and numbered already, so the reported sequence numbers can
    // have gaps.
    if (reported) {
        m_sink->OnIndex({offset, offset}, frame);
    }
    m_objectBytes.Clear();
}

TZ_FRAME_INFO CASFFile::DescribeMediaObject(const MediaObject& object)
{
    TZ_FRAME_INFO frame{};
    frame.timeStamp = static_cast<int32_t>(m_objectTime);
    frame.frameType = TZ_FRAME_VIDEO;
    frame.frameSubType = object.keyFrame ? TZ_SUBTYPE_I : TZ_SUBTYPE_P;
    m_header.SetVideoInfo(frame);
    // Created once, from the encode type that SetVideoInfo has just filled in; SetFrameRate copes
    // with having no parser.
    if (!m_esParser) {
        m_esParser = CreateESParser(frame.encodeType);
    }
    frame.streamType = TZ_STREAM_ASF;
    frame.frameSeq = m_videoSeq++;
    frame.deinterlace = TZ_DEINTERLACE_DEFAULT;
    return frame;
}

// Until two media objects have shown the rate, a key frame may tell it.
void CASFFile::SetFrameRate(TZ_FRAME_INFO& frame)
{
    if (frame.frameSubType == TZ_SUBTYPE_P) {
        frame.frameRate = m_frameRate == kUnknownFrameRate ? kDefaultFrameRate : m_frameRate;
        return;
    }
    frame.frameRate = m_frameRate;
    if (m_frameRate == kUnknownFrameRate && m_esParser && frame.frameBodyLen > 0) {
        // Parsed into a copy, so that the rate is all that the parser can change in the frame.
        TZ_FRAME_INFO parsed = frame;
        m_esParser->ParseFrameInfo(BodyOf(frame), parsed);
        frame.frameRate = parsed.frameRate;
    }
}

// Decided by the first media object that tells, and kept for the file.
int32_t CASFFile::NestedFormat(ByteSpan data)
{
    if (m_innerFormat != TZ_STREAM_UNKNOWN) {
        return m_innerFormat;
    }
    switch (m_header.VideoEncodeType()) {
        // Detection may leave the format unknown; the next object then tries again.
        case TZ_VIDEO_HKH4: m_innerFormat = DetectHikKind(data); break;
        case TZ_VIDEO_N264: m_innerFormat = TZ_STREAM_LIYUAN; break;
        default: m_innerFormat = TZ_STREAM_ASF; break;
    }
    return m_innerFormat;
}

bool CASFFile::Unwrap(int32_t nestedFormat, TZ_FRAME_INFO& frame)
{
    const bool accepted = m_nested.Unwrap(nestedFormat, frame);
    // Hik PS data without a body yields no frame of its own, so it is not reported.
    const bool onlyPsHeaders = nestedFormat == TZ_STREAM_HIK_PS && frame.frameBodyLen == 0;
    return accepted && !onlyPsHeaders;
}

// Under the frame lock. Payloads come in file order, so the frame offset of an object lies beyond those
// before it. A failed allocation throws and keeps nothing.
void CASFFile::Store(const MediaObject& object)
{
    const int64_t offset = object.payloads.front().nPayloadPos;
    // Keeps the offsets strictly ascending, which the binary search in StoredAt depends on.
    if (!m_storedObjects.empty() && offset <= m_storedObjects.back().offset) {
        return;
    }
    const auto makeRoom = [](auto& stored, size_t count) {
        if (stored.capacity() - stored.size() < count) {
            stored.reserve(std::max(stored.size() + count, 2 * stored.capacity()));
        }
    };
    // Both tables get their room before either changes, so the push_backs below cannot throw and
    // leave an object without its payloads. Growing to at least twice the capacity keeps
    // reallocations rare.
    makeRoom(m_laterPayloads, object.payloads.size() - 1);
    makeRoom(m_storedObjects, 1);
    const bool nestingKnown = object.nestedFormat != TZ_STREAM_UNKNOWN;
    if (nestingKnown) {
        // One value serves the whole file, since NestedFormat does not change once it is known.
        m_storedNesting = object.nestedFormat;
    }
    // Must come before the loop, as the present size of m_laterPayloads is where this object's
    // other payloads begin. Objects of 3, 1 and 2 payloads begin at 0, 2 and 2, and the table ends
    // at 3.
    m_storedObjects.push_back({offset, object.payloads.front().nPayloadLen & StoredObject::kLengthMask,
                               object.keyFrame, nestingKnown, static_cast<uint32_t>(m_laterPayloads.size())});
    for (size_t n = 1; n < object.payloads.size(); ++n) {
        m_laterPayloads.push_back({object.payloads[n].nPayloadPos, object.payloads[n].nPayloadLen});
    }
}

// What a re-read needs: the payloads' places and lengths, and how the frame was made.
std::optional<CASFFile::MediaObject> CASFFile::StoredAt(int64_t offset) const
{
    const CTZAutoMutexLock lock(m_frameLock);
    const auto found = std::ranges::lower_bound(m_storedObjects, offset, {}, &StoredObject::offset);
    if (found == m_storedObjects.end() || found->offset != offset) {
        return std::nullopt;
    }
    MediaObject object;
    object.keyFrame = found->keyFrame != 0;
    object.nestedFormat = found->nestingKnown != 0 ? m_storedNesting : TZ_STREAM_UNKNOWN;
    // An object with a single payload begins where the next one does, which gives an empty range
    // and one payload in the result.
    const size_t end = found + 1 == m_storedObjects.end() ? m_laterPayloads.size() : found[1].laterPayloads;
    object.payloads.resize(1 + end - found->laterPayloads);
    object.payloads.front().nPayloadPos = offset;
    object.payloads.front().nPayloadLen = found->firstLength;
    for (size_t n = found->laterPayloads; n < end; ++n) {
        object.payloads[1 + n - found->laterPayloads].nPayloadPos = m_laterPayloads[n].position;
        object.payloads[1 + n - found->laterPayloads].nPayloadLen = m_laterPayloads[n].length;
    }
    return object;
}

Result CASFFile::GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame)
{
    // Ends the life of the bytes handed out by the previous re-read.
    RereadCopies().Clear();
    // Saved before SetBytes replaces the lengths; the rereader needs the body length found while
    // indexing.
    const int32_t indexedBodyLength = frame.frameBodyLen;
    ClearPointers(frame);
    const std::optional<MediaObject> object = StoredAt(position.frameOffset);
    if (!object) {
        // An audio payload, or a record without bytes.
        if (frame.frameDataLen <= 0) {
            return TZ_SUCCESS;
        }
        const auto copy = Reread(position.frameOffset, static_cast<size_t>(frame.frameDataLen));
        if (!copy) {
            return TZ_ERR_FILE_READ;
        }
        SetBytes(frame, *copy);
        return TZ_SUCCESS;
    }

    const MutableByteSpan stored = RereadCopies().Allocate(static_cast<size_t>(SizeOf(object->payloads)));
    size_t filled = 0;
    // The payloads lie apart in the file, so each is read from its own place and joined to the
    // last. One short read fails the whole frame.
    for (const ASF_PAYLOAD_INFO& payload : object->payloads) {
        if (!OwnFile().Read(payload.nPayloadPos, stored.subspan(filled, payload.nPayloadLen))) {
            return TZ_ERR_FILE_READ;
        }
        filled += payload.nPayloadLen;
    }
    ByteSpan picture;
    {
        const CTZAutoMutexLock lock(m_frameLock);
        // Inserts by the same offset and key flag as the pass did, under the lock because the pass
        // may be using the inserter.
        picture = m_inserter.Insert(position.frameOffset, stored, object->keyFrame, RereadCopies());
    }
    SetBytes(frame, picture);
    SetBody(frame, m_rereader.Body(object->nestedFormat, picture, indexedBodyLength));
    SetCodecExtra(frame, RereadCopies().Add(m_header.CodecPrivate()));
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
