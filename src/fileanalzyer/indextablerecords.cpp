#include "fileanalzyer/indextablerecords.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "base/codetable.h"
#include "base/datetime.h"
#include "base/frameinfo.h"

namespace Korvane::Tessaro {
namespace {

constexpr CodePair kPictureFilters[] = {
    {TZ_SUBTYPE_I, TZ_FILTER_VIDEO_I}, {TZ_SUBTYPE_P, TZ_FILTER_VIDEO_P}, {TZ_SUBTYPE_B, TZ_FILTER_VIDEO_B}};
constexpr CodePair kOtherFilters[] = {{TZ_FRAME_AUDIO, TZ_FILTER_AUDIO}, {TZ_FRAME_DATA, TZ_FILTER_DATA}};

// A shape is looked for among this many descriptions, the newest first, before a new one is made for other
// bases: enough for the buffers that a pass fills in turn.
constexpr int kBasesTried = 4;

// Copies the fields of a record that are not pointers into `to`, which is zeroed: with 8-byte pointers a
// record has padding, which two copies of it need not share.
void CopyBesidePointers(const TZ_FRAME_INFO& from, TZ_FRAME_INFO& to)
{
    const auto copy = [&](size_t begin, size_t end) {
        std::memcpy(reinterpret_cast<char*>(&to) + begin, reinterpret_cast<const char*>(&from) + begin,
                    end - begin);
    };
    copy(0, offsetof(TZ_FRAME_INFO, frameBody));
    copy(offsetof(TZ_FRAME_INFO, frameBodyLen), offsetof(TZ_FRAME_INFO, frameBodyLen) + sizeof(int32_t));
    copy(offsetof(TZ_FRAME_INFO, frameDataLen), offsetof(TZ_FRAME_INFO, signatureEncryptAlgorithm) + 1);
    copy(offsetof(TZ_FRAME_INFO, rotationAngle), offsetof(TZ_FRAME_INFO, extB0Value) + sizeof(uint16_t));
    copy(offsetof(TZ_FRAME_INFO, audioExtRate), offsetof(TZ_FRAME_INFO, audioExtRate) + sizeof(int32_t));
    copy(offsetof(TZ_FRAME_INFO, codecExtraLen),
         offsetof(TZ_FRAME_INFO, reserved3) + sizeof(TZ_FRAME_INFO::reserved3));
    copy(offsetof(TZ_FRAME_INFO, extB2SeqOffset),
         offsetof(TZ_FRAME_INFO, reserved4) + sizeof(TZ_FRAME_INFO::reserved4));
}

// The part of the data before the body.
int64_t HeaderLength(int32_t dataLength, int32_t bodyLength)
{
    return int64_t{dataLength} - bodyLength;
}

// Keeps a distance when it fits a record.
bool Fit(int64_t distance, int32_t& kept)
{
    if (distance < INT32_MIN || distance > INT32_MAX) {
        return false;
    }
    kept = static_cast<int32_t>(distance);
    return true;
}

// A file may give any offsets, so their distances are taken modulo 2^64, as those of pointers are modulo
// their width.
int64_t Distance(int64_t to, int64_t from)
{
    return static_cast<int64_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from));
}

int64_t Move(int64_t from, int64_t distance)
{
    return static_cast<int64_t>(static_cast<uint64_t>(from) + static_cast<uint64_t>(distance));
}

uintptr_t AddressOf(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

template <typename T>
const T* PointerAt(uintptr_t address)
{
    return reinterpret_cast<const T*>(address);
}

}  // namespace

CIndexRecords::CIndexRecords()
    : m_seed(MixBits(AddressOf(this) ^
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())))
{
    static_assert(std::is_trivially_copyable_v<Description> && std::is_trivially_copyable_v<Record>);
}

int32_t CIndexRecords::FilterBitOf(const TZ_FRAME_INFO& frame)
{
    return frame.frameType == TZ_FRAME_VIDEO ? MapCode(kPictureFilters, frame.frameSubType)
                                             : MapCode(kOtherFilters, frame.frameType);
}

void CIndexRecords::Split(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame, Parts& parts)
{
    std::memset(&parts, 0, sizeof(parts));
    Shape& shape = parts.shape;
    CopyBesidePointers(frame, shape.frame);
    shape.frame.frameBodyLen = 0;
    shape.frame.frameDataLen = 0;
    shape.frame.timeStamp = 0;
    shape.frame.frameSeq = 0;

    const uintptr_t data = AddressOf(frame.frameData);
    shape.hasData = frame.frameData != nullptr;
    shape.hasBody = frame.frameBody != nullptr;
    const std::array<const void*, kPointers> pointers = {frame.signatureEncDecData, frame.extB0Data,
                                                         frame.extB1Text, frame.codecExtraData};
    for (size_t n = 0; n < kPointers; ++n) {
        const uintptr_t address = AddressOf(pointers[n]);
        const bool inFrame = OffsetInFrame(frame, pointers[n]) != kNotFound;
        shape.pointerForms[n] = address == 0 ? kNull : inFrame ? kFromData : kAddress;
        shape.pointers[n] = address == 0 ? 0 : inFrame ? address - data : address;
    }

    const std::optional<int64_t> date = CalendarMilliseconds(DateOf(frame));
    shape.dateInRecord = date.has_value();
    if (shape.dateInRecord) {
        SetDate(shape.frame, {});
    }
    const int64_t bodyFromFrameOffset = Distance(position.bodyOffset, position.frameOffset);
    shape.bodyOffsetFromLengths = bodyFromFrameOffset == HeaderLength(frame.frameDataLen, frame.frameBodyLen);
    shape.bodyFromFrameOffset = shape.bodyOffsetFromLengths ? 0 : bodyFromFrameOffset;

    parts.values = {position.frameOffset, data, AddressOf(frame.frameBody), date.value_or(0)};
    parts.record.dataLength = frame.frameDataLen;
    parts.record.bodyLength = frame.frameBodyLen;
    parts.record.timeStamp = frame.timeStamp;
    parts.record.sequence = frame.frameSeq;
}

uint64_t CIndexRecords::HashOf(const Shape& shape) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&shape);
    uint64_t hash = m_seed;
    for (size_t at = 0; at < sizeof(Shape); at += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, std::min(sizeof(word), sizeof(Shape) - at));
        hash = (hash ^ word) * 0x9E3779B97F4A7C15;
        hash ^= hash >> 29;
    }
    return MixBits(hash);
}

bool CIndexRecords::Measure(const Bases& bases, const Bases& values, Record& record)
{
    return Fit(Distance(values.frameOffset, bases.frameOffset), record.frameOffset) &&
           Fit(static_cast<intptr_t>(values.data - bases.data), record.data) &&
           Fit(static_cast<intptr_t>(values.body - bases.body), record.body) &&
           Fit(values.date - bases.date, record.date);
}

uint32_t CIndexRecords::FindDescription(const Parts& parts, uint64_t hash, uint32_t& newest) const
{
    newest = m_shapes.Find(hash, [&](uint32_t n) {
        const Description& description = m_descriptions[n];
        return description.hash == hash && std::memcmp(&description.shape, &parts.shape, sizeof(Shape)) == 0;
    });
    uint32_t n = newest;
    for (int tried = 0; n != CHashSlots::kNone && tried < kBasesTried; ++tried) {
        Record record = parts.record;
        if (Measure(m_descriptions[n].bases, parts.values, record)) {
            return n;
        }
        n = m_descriptions[n].older;
    }
    return CHashSlots::kNone;
}

uint32_t CIndexRecords::FindRecent(const Parts& parts) const
{
    for (const uint32_t n : m_recent) {
        Record record = parts.record;
        if (n != CHashSlots::kNone &&
            std::memcmp(&m_descriptions[n].shape, &parts.shape, sizeof(Shape)) == 0 &&
            Measure(m_descriptions[n].bases, parts.values, record)) {
            return n;
        }
    }
    return CHashSlots::kNone;
}

void CIndexRecords::Append(const FRAME_POS_INFO& position, const TZ_FRAME_INFO& frame)
{
    // Numbers are 32 bits, and the largest means none.
    if (m_records.Size() >= CHashSlots::kNone || m_descriptions.Size() >= CHashSlots::kNone) {
        throw std::bad_alloc();
    }
    Parts parts;
    Split(position, frame, parts);
    uint32_t number = FindRecent(parts);
    uint64_t hash = 0;
    uint32_t newest = CHashSlots::kNone;
    if (number == CHashSlots::kNone) {
        hash = HashOf(parts.shape);
        number = FindDescription(parts, hash, newest);
    }

    // What may fail comes first.
    m_records.ReserveOneMore();
    if (number == CHashSlots::kNone) {
        m_descriptions.ReserveOneMore();
        if (newest == CHashSlots::kNone) {
            m_shapes.ReserveOneMore([this](uint32_t n) { return m_descriptions[n].hash; });
        }
        Description description;
        std::memset(&description, 0, sizeof(description));
        std::memcpy(&description.shape, &parts.shape, sizeof(Shape));
        description.bases = parts.values;
        description.hash = hash;
        description.older = newest;
        description.filterBit = FilterBitOf(frame);
        number = static_cast<uint32_t>(m_descriptions.Size());
        m_descriptions.PushBack(description);
        if (newest == CHashSlots::kNone) {
            m_shapes.Insert(hash, number);
        } else {
            m_shapes.Replace(hash, newest, number);
        }
    }
    Measure(m_descriptions[number].bases, parts.values, parts.record);
    parts.record.description = number;
    m_records.PushBack(parts.record);
    // The newest first; the oldest goes.
    const auto found = std::ranges::find(m_recent, number);
    const auto moved = found == m_recent.end() ? found - 1 : found;
    std::rotate(m_recent.begin(), moved, moved + 1);
    m_recent.front() = number;
}

void CIndexRecords::Clear() noexcept
{
    m_records.Clear();
    m_descriptions.Clear();
    m_shapes.Clear();
    m_recent.fill(CHashSlots::kNone);
}

int64_t CIndexRecords::FrameOffsetAt(size_t n) const
{
    const Record& record = m_records[n];
    return Move(m_descriptions[record.description].bases.frameOffset, record.frameOffset);
}

FILE_INDEX_INFO CIndexRecords::At(size_t n) const
{
    const Record& record = m_records[n];
    const Description& description = m_descriptions[record.description];
    const Shape& shape = description.shape;
    FILE_INDEX_INFO info{};
    info.frame = shape.frame;
    TZ_FRAME_INFO& frame = info.frame;
    frame.frameDataLen = record.dataLength;
    frame.frameBodyLen = record.bodyLength;
    frame.timeStamp = record.timeStamp;
    frame.frameSeq = record.sequence;

    const auto moved = [](bool present, uintptr_t base, int32_t distance) {
        return present ? base + static_cast<uintptr_t>(static_cast<intptr_t>(distance)) : 0;
    };
    const uintptr_t data = moved(shape.hasData, description.bases.data, record.data);
    const auto pointer = [&](Pointer which) -> uintptr_t {
        switch (shape.pointerForms[which]) {
            case kNull: return 0;
            case kFromData: return data + shape.pointers[which];
            default: return shape.pointers[which];
        }
    };
    frame.frameData = PointerAt<uint8_t>(data);
    frame.frameBody = PointerAt<uint8_t>(moved(shape.hasBody, description.bases.body, record.body));
    frame.signatureEncDecData = PointerAt<uint8_t>(pointer(kSignature));
    frame.extB0Data = PointerAt<uint8_t>(pointer(kExtB0));
    frame.extB1Text = PointerAt<char>(pointer(kExtB1));
    frame.codecExtraData = PointerAt<uint8_t>(pointer(kCodecExtra));
    if (shape.dateInRecord) {
        SetDate(frame, CalendarDate(description.bases.date + record.date));
    }

    info.position.frameOffset = Move(description.bases.frameOffset, record.frameOffset);
    info.position.bodyOffset =
        Move(info.position.frameOffset, shape.bodyOffsetFromLengths
                                            ? HeaderLength(record.dataLength, record.bodyLength)
                                            : shape.bodyFromFrameOffset);
    return info;
}

}  // namespace Korvane::Tessaro
