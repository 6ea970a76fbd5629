#include "ivsparser/ivstrack.h"

#include <algorithm>
#include <cstddef>

#include "base/bytereader.h"

namespace Korvane::Tessaro {

static_assert(sizeof(IVS_POINT) == 8);
static_assert(sizeof(IVS_OBJECT) == 92);
static_assert(offsetof(IVS_OBJECT, active) == 4 && offsetof(IVS_OBJECT, points) == 8);
static_assert(offsetof(IVS_OBJECT, pointCount) == 88);
static_assert(sizeof(IVS_TRACK_EXT) == 24);
static_assert(offsetof(IVS_TRACK_EXT, value1To3) == 2 && offsetof(IVS_TRACK_EXT, bytes) == 8);
static_assert(offsetof(IVS_TRACK_EXT, value4To8) == 10 && offsetof(IVS_TRACK_EXT, value9) == 20);
static_assert(sizeof(IVS_OBJECT_EX) == 232);
static_assert(offsetof(IVS_OBJECT_EX, objectId) == 4 && offsetof(IVS_OBJECT_EX, active) == 8);
static_assert(offsetof(IVS_OBJECT_EX, points) == 12 && offsetof(IVS_OBJECT_EX, pointCount) == 92);
static_assert(offsetof(IVS_OBJECT_EX, state) == 96 && offsetof(IVS_OBJECT_EX, index) == 100);
static_assert(offsetof(IVS_OBJECT_EX, commonByte) == 104 && offsetof(IVS_OBJECT_EX, headByte6) == 105);
static_assert(offsetof(IVS_OBJECT_EX, headByte11) == 106 && offsetof(IVS_OBJECT_EX, ext) == 108);
static_assert(offsetof(IVS_OBJECT_EX, reserved2) == 132);

namespace {

// The extended layout refuses blocks of more objects.
constexpr size_t kMaxExObjects = 200;

// A state of 3 or more marks an object that is no longer tracked; the plain layout tests for 3 alone.
constexpr uint8_t kStateEnded = 3;

// An extension block is read whole from its start, whatever its length field says.
constexpr size_t kExtensionSize = 28;

// What a record without an extension block holds in its value 1.
constexpr uint16_t kNoExtension = 0xFFFF;

enum : uint16_t { kVersion1 = 1, kVersion2 = 2 };

struct BlockHead {
    uint16_t version;
    uint8_t objectCount;
    uint8_t commonByte;
};

// What an object carries, in either layout.
struct TrackObject {
    uint32_t objectId;
    uint8_t state;
    uint8_t pointCount;  // as announced
    uint8_t headByte6;
    uint8_t headByte10;
    uint8_t headByte11;
    size_t pointsRead;
    IVS_POINT points[TZ_IVS_MAX_POINTS];
};

// The two layouts of a track block. The plain one reads its version, then its object count, and never byte 3;
// the extended one wants its whole head before it looks at it.
struct Layout {
    const char* name;  // in the log
    uint16_t newestVersion;
    bool wholeHeadFirst;
};

constexpr Layout kPlainLayout{"ParseIVSTrack", kVersion1, false};
constexpr Layout kExtendedLayout{"ParseIVSTrackEx", kVersion2, true};

constexpr size_t kBlockHeadSize = 4;

Result ReadBlockHead(CByteReader& reader, const Layout& layout, BlockHead& head)
{
    const size_t length = reader.Remaining();
    const auto tooShort = [&] {
        TZ_LOG_ERROR("[%s] data is not enough! %d\n", layout.name, static_cast<int>(length));
        return TZ_ERR_IVS_DATA;
    };
    if (layout.wholeHeadFirst && length < kBlockHeadSize) {
        return tooShort();
    }
    head.version = reader.U16LE();
    if (!reader.Ok()) {
        return tooShort();
    }
    if (head.version < kVersion1 || head.version > layout.newestVersion) {
        TZ_LOG_ERROR("[%s] version is invailed! version = %d\n", layout.name, head.version);
        return TZ_ERR_IVS_VERSION;
    }
    head.objectCount = reader.U8();
    if (!reader.Ok()) {
        return tooShort();
    }
    // Missing only in a plain block of three bytes, which then has room for no object.
    head.commonByte = reader.U8();
    return TZ_SUCCESS;
}

std::optional<TrackObject> ReadTrackObject(CByteReader& reader)
{
    TrackObject object{};
    object.objectId = reader.U32LE();
    object.state = reader.U8();
    object.pointCount = reader.U8();
    object.headByte6 = reader.U8();
    const uint8_t extensionWords = reader.U8();
    reader.Skip(2);
    object.headByte10 = reader.U8();
    object.headByte11 = reader.U8();
    reader.Skip(4 * uint64_t{extensionWords});
    object.pointsRead = std::min<size_t>(object.pointCount, TZ_IVS_MAX_POINTS);
    for (size_t i = 0; i < object.pointsRead; ++i) {
        for (uint16_t& value : object.points[i].value) {
            value = reader.U16LE();
        }
    }
    return reader.Ok() ? std::optional(object) : std::nullopt;
}

// Reads the objects of a block, or nothing when the data ends before the last of them.
template <typename Record, typename Fill>
std::optional<std::vector<Record>> ReadObjects(CByteReader& reader, size_t count, const char* parse,
                                               Fill fill)
{
    auto records = AllocateRecords<Record>(count, parse);
    for (size_t i = 0; records && i < count; ++i) {
        const std::optional<TrackObject> object = ReadTrackObject(reader);
        if (!object) {
            TZ_LOG_ERROR("[%s] object data is not enough! object %d of %d, dataLen = %d\n", parse,
                         static_cast<int>(i), static_cast<int>(count), static_cast<int>(reader.Position()));
            return std::nullopt;
        }
        fill((*records)[i], *object, i);
    }
    return records;
}

void FillObject(IVS_OBJECT& record, const TrackObject& object)
{
    record.objectId = object.objectId;
    record.active = object.state != kStateEnded;
    std::copy_n(object.points, object.pointsRead, record.points);
    record.pointCount = object.pointCount;
}

void FillObjectEx(IVS_OBJECT_EX& record, const TrackObject& object, size_t index, uint8_t commonByte)
{
    record.headByte10 = object.headByte10;
    record.objectId = object.objectId;
    record.active = object.state < kStateEnded;
    std::copy_n(object.points, object.pointsRead, record.points);
    record.pointCount = static_cast<uint32_t>(object.pointsRead);
    record.state = object.state;
    record.index = static_cast<uint32_t>(index);
    record.commonByte = commonByte;
    record.headByte6 = object.headByte6;
    record.headByte11 = object.headByte11;
    record.ext.value1To3[0] = kNoExtension;
}

// The first 28 bytes of an extension block, which lie in the data.
std::pair<uint32_t, IVS_TRACK_EXT> ReadExtension(ByteSpan block)
{
    CByteReader reader(block);
    IVS_TRACK_EXT ext{};
    ext.length = reader.U16LE();
    const uint32_t objectId = reader.U32LE();
    for (uint16_t& value : ext.value1To3) {
        value = reader.U16LE();
    }
    for (uint8_t& byte : ext.bytes) {
        byte = reader.U8();
    }
    for (uint16_t& value : ext.value4To8) {
        value = reader.U16LE();
    }
    ext.value9 = reader.U32LE();
    return {objectId, ext};
}

// Walks the extension blocks behind the objects. Later blocks for an object replace earlier ones. A block
// that does not fit in the data, or of length 0, ends the walk; what was applied stays.
void ApplyExtensions(ByteSpan blocks, std::vector<IVS_OBJECT_EX>& records)
{
    TZ_LOG_DEBUG("[ParseIVSTrackEx] parse Track Extension \n");
    size_t position = 0;
    while (position + 2 < blocks.size()) {
        const ByteSpan rest = blocks.subspan(position);
        const size_t length = CByteReader(rest).U16LE();
        if (length == 0 || length > rest.size() || rest.size() < kExtensionSize) {
            return;
        }
        const auto [objectId, ext] = ReadExtension(rest.first(kExtensionSize));
        for (IVS_OBJECT_EX& record : records) {
            if (record.objectId == objectId) {
                record.ext = ext;
            }
        }
        position += length;
    }
}

}  // namespace

Result ParseIVSTrack(ByteSpan data, const IVSSink& sink)
{
    CByteReader reader(data);
    BlockHead head;
    if (const Result result = ReadBlockHead(reader, kPlainLayout, head); result != TZ_SUCCESS) {
        return result;
    }
    auto records = ReadObjects<IVS_OBJECT>(
        reader, head.objectCount, kPlainLayout.name,
        [](IVS_OBJECT& record, const TrackObject& object, size_t) { FillObject(record, object); });
    if (!records) {
        return reader.Ok() ? TZ_ERR_OUT_OF_MEMORY : TZ_ERR_IVS_DATA;
    }
    sink.Deliver(TZ_IVS_RECORD_OBJECT, *records);
    return TZ_SUCCESS;
}

Result ParseIVSTrackEx(ByteSpan data, const IVSSink& sink)
{
    CByteReader reader(data);
    BlockHead head;
    if (const Result result = ReadBlockHead(reader, kExtendedLayout, head); result != TZ_SUCCESS) {
        return result;
    }
    TZ_LOG_DEBUG("[ParseIVSTrackEx] nIvsObjNum = %d \n", head.objectCount);
    if (head.objectCount > kMaxExObjects) {
        // The text of the plain layout, which the extended one shares.
        TZ_LOG_ERROR("[ParseIVSTrack] object num is invailed! nIvsObjNum = %d\n", head.objectCount);
        return TZ_ERR_IVS_OBJECT_COUNT;
    }
    auto records =
        ReadObjects<IVS_OBJECT_EX>(reader, head.objectCount, kExtendedLayout.name,
                                   [&](IVS_OBJECT_EX& record, const TrackObject& object, size_t index) {
                                       FillObjectEx(record, object, index, head.commonByte);
                                   });
    if (!records) {
        return reader.Ok() ? TZ_ERR_OUT_OF_MEMORY : TZ_ERR_IVS_DATA;
    }
    if (head.version == kVersion2 && !records->empty()) {
        ApplyExtensions(reader.Rest(), *records);
    }
    sink.Deliver(TZ_IVS_RECORD_OBJECT_EX, *records);
    return TZ_SUCCESS;
}

}  // namespace Korvane::Tessaro
