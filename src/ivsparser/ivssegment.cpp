#include "ivsparser/ivssegment.h"

#include <algorithm>
#include <cstddef>

#include "base/bytereader.h"
#include "ivsparser/ivsattribute.h"

namespace Korvane::Tessaro {

static_assert(sizeof(IVS_OBJECT_A0) == 24);
static_assert(offsetof(IVS_OBJECT_A0, values) == 4 && offsetof(IVS_OBJECT_A0, words) == 12);
static_assert(sizeof(IVS_SEGMENT_B0_HEAD) == 32 && offsetof(IVS_SEGMENT_B0_HEAD, commonData) == 4);
static_assert(sizeof(IVS_OBJECT_B0) == 2104);
static_assert(offsetof(IVS_OBJECT_B0, value1) == 32 && offsetof(IVS_OBJECT_B0, value2) == 36);
static_assert(offsetof(IVS_OBJECT_B0, values) == 40 && offsetof(IVS_OBJECT_B0, objectType) == 48);
static_assert(offsetof(IVS_OBJECT_B0, byte20) == 49 && offsetof(IVS_OBJECT_B0, byte21) == 50);
static_assert(offsetof(IVS_OBJECT_B0, attributeValid) == 56 &&
              offsetof(IVS_OBJECT_B0, plateColorValid) == 57);
static_assert(offsetof(IVS_OBJECT_B0, attribute) == 60 && offsetof(IVS_OBJECT_B0, reserved3) == 336);

namespace {

constexpr size_t kSegmentHeadSize = 4;

enum : uint8_t { kSegmentA0 = 0xA0, kSegmentB0 = 0xB0 };

constexpr size_t kA0ObjectsOffset = 8;
constexpr size_t kA0ObjectSize = 24;
constexpr size_t kB0ObjectsOffset = 32;

// Where the objects of an 0xA0 segment end, from its first byte.
size_t A0SegmentEnd(ByteSpan segment)
{
    return kA0ObjectsOffset + CByteReader(segment).At(4).U8() * kA0ObjectSize;
}

IVS_OBJECT_A0 ReadA0Object(CByteReader reader)
{
    IVS_OBJECT_A0 record{};
    record.byte0 = reader.U8();
    record.byte1 = reader.U8();
    reader.Skip(2);
    for (uint16_t& value : record.values) {
        value = reader.U16LE();
    }
    for (uint32_t& word : record.words) {
        word = reader.U32LE();
    }
    return record;
}

std::optional<IVS_SEGMENT_B0_HEAD> ReadB0Head(CByteReader reader)
{
    IVS_SEGMENT_B0_HEAD head{};
    reader.At(4);
    head.commonByte = reader.U8();
    head.objectCount = reader.U8();
    const ByteSpan common = reader.Bytes(sizeof(head.commonData));
    reader.At(kB0ObjectsOffset);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    std::copy(common.begin(), common.end(), head.commonData);
    return head;
}

// Fills the record from one object, whose bytes are all there; false when its length cannot hold its head.
bool ReadB0Object(ByteSpan object, IVS_OBJECT_B0& record)
{
    CByteReader reader(object);
    record.objectType = reader.U8();
    reader.Skip(3);
    record.value1 = reader.U32LE();
    record.value2 = reader.U32LE();
    for (uint16_t& value : record.values) {
        value = reader.U16LE();
    }
    record.byte20 = reader.U8();
    record.byte21 = reader.U8();
    reader.Skip(2);
    if (!reader.Ok()) {
        return false;
    }
    // A broken attribute block ends this object's attributes, not the segment.
    ParseAttribute(record.objectType, reader.Rest(), record);
    return true;
}

}  // namespace

Result ParseIVSTrackEx2(ByteSpan data, const IVSSink& sink)
{
    size_t position = 0;
    while (position + kSegmentHeadSize < data.size()) {
        const ByteSpan segment = data.subspan(position);
        CByteReader head(segment);
        const uint8_t type = head.U8();
        head.Skip(1);
        const size_t length = head.U16LE();
        if (type != kSegmentA0 && type != kSegmentB0) {
            TZ_LOG_ERROR("ParseIVSTrackEx2 invailed segment type = {%d, %d}! \n", type,
                         static_cast<int>(length));
            return TZ_ERR_IVS_DATA;
        }
        // A length of 0 would never advance.
        if (length == 0 || length > segment.size()) {
            TZ_LOG_ERROR("ParseIVSTrackEx2 segment data is not enough! {%d, %d, %d}\n", type,
                         static_cast<int>(length), static_cast<int>(segment.size()));
            return TZ_ERR_IVS_DATA;
        }
        const Result result = type == kSegmentA0 ? ParseIVSTrackA0(segment, length, sink)
                                                 : ParseIVSTrackB0(segment, length, sink);
        if (result != TZ_SUCCESS) {
            return result;
        }
        position += type == kSegmentA0 ? std::max(length, A0SegmentEnd(segment)) : length;
    }
    return TZ_SUCCESS;
}

Result ParseIVSTrackA0(ByteSpan segment, size_t segmentLength, const IVSSink& sink)
{
    CByteReader reader(segment);
    reader.At(4);
    const size_t count = reader.U8();
    const size_t infoLength = reader.U8();
    if (count == 0 && reader.Ok()) {
        std::vector<IVS_OBJECT_A0> none;
        sink.Deliver(TZ_IVS_RECORD_A0, none);
        return TZ_SUCCESS;
    }
    CByteReader objects = reader.At(kA0ObjectsOffset).Sub(count * kA0ObjectSize);
    if (count * infoLength == 0 || count * infoLength != segmentLength || !objects.Ok()) {
        TZ_LOG_ERROR(
            "ParseIVSTrackA0 object data is not enough! objCount = %d, objInfoLen = %d, dataLen = %d\n",
            static_cast<int>(count), static_cast<int>(infoLength), static_cast<int>(segmentLength));
        return TZ_ERR_IVS_DATA;
    }
    auto records = AllocateRecords<IVS_OBJECT_A0>(count, "ParseIVSTrackA0");
    if (!records) {
        return TZ_ERR_OUT_OF_MEMORY;
    }
    for (IVS_OBJECT_A0& record : *records) {
        record = ReadA0Object(objects.Sub(kA0ObjectSize));
    }
    TZ_LOG_DEBUG("ParseIVSTrackA0 CallBack(%d, %p, %d, %p)\n", TZ_IVS_RECORD_A0,
                 static_cast<void*>(records->data()), static_cast<int>(count * kA0ObjectSize), sink.user);
    sink.Deliver(TZ_IVS_RECORD_A0, *records);
    return TZ_SUCCESS;
}

Result ParseIVSTrackB0(ByteSpan segment, size_t segmentLength, const IVSSink& sink)
{
    TZ_LOG_DEBUG("[ParseIVSTrackB0] Enter %p, %d\n", static_cast<const void*>(segment.data()),
                 static_cast<int>(segmentLength));
    CByteReader reader(segment);
    const std::optional<IVS_SEGMENT_B0_HEAD> head = ReadB0Head(reader);
    if (!head) {
        TZ_LOG_ERROR("[ParseIVSTrackB0] data is not enough! dataLen = %d\n",
                     static_cast<int>(segment.size()));
        return TZ_ERR_IVS_DATA;
    }
    auto records = AllocateRecords<IVS_OBJECT_B0>(head->objectCount, "ParseIVSTrackB0");
    if (!records) {
        return TZ_ERR_OUT_OF_MEMORY;
    }
    reader.At(kB0ObjectsOffset);
    for (IVS_OBJECT_B0& record : *records) {
        record.segment = *head;
        const size_t length = CByteReader(reader.Rest()).Skip(2).U16LE();
        const ByteSpan object = reader.Bytes(length);
        if (!reader.Ok() || !ReadB0Object(object, record)) {
            TZ_LOG_ERROR("[ParseIVSTrackB0] object data is not enough! object %d of %d, objLen = %d\n",
                         static_cast<int>(&record - records->data()), head->objectCount,
                         static_cast<int>(length));
            return TZ_ERR_IVS_DATA;
        }
    }
    sink.Deliver(TZ_IVS_RECORD_B0, *records);
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
