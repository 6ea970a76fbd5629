/*
 * Builds analytics blocks with writers, parses them with ParseIvs and compares the delivered
 * records byte for byte with records filled in by hand. Parse type 0 reads plain track blocks, 1
 * extended track blocks and 2 a run of segments, where each good segment gives one delivery. The
 * Expected helpers start from zeroed records, and the Add helpers put in the attributes that a
 * case should yield. Later tests cover refused input, limits, data cut at every length and the log
 * texts.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "hestra/log.h"
#include "support/host.h"
#include "support/writers/ivs.h"

namespace Korvane::Tessaro::Test {
namespace {

// Clears the padding between fields as well, which plain initialisation need not do. The
// comparison covers every byte of a record, so stray padding would show up as a difference. It
// suits only plain structs that may be overwritten with memset.
template <typename Record>
Record Zeroed()
{
    Record record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// Copies the whole object representation, padding included, so both sides of a comparison must
// have been zeroed before their fields were set.
template <typename Record>
Bytes BytesOf(const Record& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(bytes, bytes + sizeof(record));
}

// The offset of the first byte in which the records differ, so that a failure points into the layout; -1 when
// they are the same.
template <typename Record>
ptrdiff_t FirstDifference(const Record& actual, const Record& expected)
{
    const Bytes a = BytesOf(actual);
    const Bytes b = BytesOf(expected);
    const auto where = std::mismatch(a.begin(), a.end(), b.begin());
    // Both vectors have the size of one record, so reaching the end of the first means that they
    // are equal. Records that first differ in their fifth byte give 4.
    return where.first == a.end() ? -1 : where.first - a.begin();
}

// Checks the record type and byte count as delivered, then each record. The count is asserted
// before the loop because the loop indexes both vectors; that assertion leaves only this helper,
// and the calling test runs on.
template <typename Record>
void ExpectRecords(const IvsDelivery& delivery, int32_t recordType, const std::vector<Record>& expected)
{
    EXPECT_EQ(delivery.recordType, recordType);
    EXPECT_EQ(delivery.byteCount, static_cast<int32_t>(expected.size() * sizeof(Record)));
    const std::vector<Record> actual = delivery.Records<Record>();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(FirstDifference(actual[i], expected[i]), -1) << "record " << i;
    }
}

// The deliveries expected for input without objects: the record type still names the layout, and
// the byte count is 0.
const IvsDelivery kNoRecords0{TZ_IVS_RECORD_OBJECT, true, 0, {}};
const IvsDelivery kNoRecords1{TZ_IVS_RECORD_OBJECT_EX, true, 0, {}};
const IvsDelivery kNoRecordsA0{TZ_IVS_RECORD_A0, true, 0, {}};
const IvsDelivery kNoRecordsB0{TZ_IVS_RECORD_B0, true, 0, {}};

// Makes every point different, so that a swapped or shifted coordinate is noticed. Point 0 is 1,
// 2, 3, 0xFFF4; point 1 is 0x101, 0x102, 0x103, 0x00F4, where the last sum of 0x100F4 is cut to
// sixteen bits.
std::vector<IvsPoint> Points(size_t count)
{
    std::vector<IvsPoint> points;
    for (size_t i = 0; i < count; ++i) {
        const auto base = static_cast<uint16_t>(0x100 * i);
        points.push_back({static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                          static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 0xFFF4)});
    }
    return points;
}

// Writes at most TZ_IVS_MAX_POINTS points and leaves the other slots as they are. They are zero
// because the callers pass a record from Zeroed.
void CopyPoints(const IvsTrackObject& object, IVS_POINT* points)
{
    for (size_t i = 0; i < std::min<size_t>(object.points.size(), TZ_IVS_MAX_POINTS); ++i) {
        std::copy(object.points[i].begin(), object.points[i].end(), points[i].value);
    }
}

// The records as the layout tables describe them.
IVS_OBJECT ExpectedObject(const IvsTrackObject& object)
{
    auto record = Zeroed<IVS_OBJECT>();
    record.objectId = object.id;
    // Only state 3 makes a plain record inactive, whereas an extended record is active for states
    // 0 to 2. The object with id 9 and state 4 is therefore active here and inactive there.
    record.active = object.state != 3;
    CopyPoints(object, record.points);
    // The announced count is passed on without a cap: 12 for the object that has ten points
    // written. The extended record caps it at TZ_IVS_MAX_POINTS.
    record.pointCount = object.PointCount();
    return record;
}

// The index is the object's position in its block, and the common byte belongs to the block, so
// neither can be taken from the object. Leave the extension null for an object that should have
// none applied.
IVS_OBJECT_EX ExpectedObjectEx(const IvsTrackObject& object, uint32_t index, uint8_t commonByte,
                               const IvsTrackExtension* extension = nullptr)
{
    auto record = Zeroed<IVS_OBJECT_EX>();
    record.headByte10 = object.headByte10;
    record.objectId = object.id;
    record.active = object.state < 3;
    CopyPoints(object, record.points);
    record.pointCount = std::min<uint32_t>(object.PointCount(), TZ_IVS_MAX_POINTS);
    record.state = object.state;
    record.index = index;
    record.commonByte = commonByte;
    record.headByte6 = object.headByte6;
    record.headByte11 = object.headByte11;
    // An object without an extension has 0xFFFF in the first value and zeros in the rest of ext.
    // This has to be set before the extension is copied, or it would overwrite the extension's own
    // first value.
    record.ext.value1To3[0] = 0xFFFF;
    if (extension) {
        // The length is stored as the block announces it, so a padded extension of 40 bytes
        // reports 40 although no more fields are filled.
        record.ext.length = extension->length;
        std::copy_n(extension->values1To3.begin(), 3, record.ext.value1To3);
        std::copy_n(extension->bytes.begin(), 2, record.ext.bytes);
        std::copy_n(extension->values4To8.begin(), 5, record.ext.value4To8);
        record.ext.value9 = extension->value9;
    }
    return record;
}

IVS_OBJECT_A0 ExpectedA0(const IvsA0Object& object)
{
    auto record = Zeroed<IVS_OBJECT_A0>();
    record.byte0 = object.byte0;
    record.byte1 = object.byte1;
    std::copy_n(object.values.begin(), 4, record.values);
    std::copy_n(object.words.begin(), 3, record.words);
    return record;
}

// Without attributes; the tests add those they expect.
IVS_OBJECT_B0 ExpectedB0(const IvsSegmentB0& segment, const IvsB0Object& object)
{
    auto record = Zeroed<IVS_OBJECT_B0>();
    record.segment.commonByte = segment.commonByte;
    // The segment's head is repeated in every record of that segment. A count set on purpose wins
    // over the number of objects actually in the list.
    record.segment.objectCount = segment.objectCount.value_or(static_cast<uint8_t>(segment.objects.size()));
    std::copy_n(segment.commonData.begin(), 20, record.segment.commonData);
    record.value1 = object.value1;
    record.value2 = object.value2;
    std::copy_n(object.values.begin(), 4, record.values);
    record.objectType = object.objectType;
    record.byte20 = object.byte20;
    record.byte21 = object.byte21;
    return record;
}

// Colour and position blocks fill different fields of the same vehicle attribute and set the same
// flag. Either one makes the attribute valid, and they can be added in any order.
void AddVehicleColor(IVS_OBJECT_B0& record, const IvsVehicleColor& block)
{
    IVS_VEHICLE_ATTRIBUTE& vehicle = record.attribute.vehicle;
    vehicle.colorVailed = block.colorVailed;
    vehicle.color = block.color;
    vehicle.carModel = block.carModel;
    vehicle.carlogo = block.carlogo;
    vehicle.carSeries = block.carSeries;
    record.attributeValid = 1;
}

void AddVehiclePosition(IVS_OBJECT_B0& record, const IvsVehiclePosition& block)
{
    IVS_VEHICLE_ATTRIBUTE& vehicle = record.attribute.vehicle;
    std::copy_n(block.mainPosition.begin(), 4, vehicle.mainPosition);
    std::copy_n(block.coPosition.begin(), 4, vehicle.coPosition);
    vehicle.safetyBelt = block.safetyBelt;
    vehicle.sunVisor = block.sunVisor;
    record.attributeValid = 1;
}

// The copy is bounded only by the text itself, so a test must choose a text that fits plateInfo.
// Bytes behind it stay zero.
void AddPlateText(IVS_OBJECT_B0& record, const IvsPlateText& block)
{
    IVS_PLATE_ATTRIBUTE& plate = record.attribute.plate;
    plate.plateEncode = block.plateEncode;
    plate.plateInfoLen = static_cast<uint8_t>(block.text.size());
    std::copy(block.text.begin(), block.text.end(), plate.plateInfo);
    record.attributeValid = 1;
}

// Colour has a flag of its own. A plate with only a colour block has plateColorValid set and
// attributeValid still 0.
void AddPlateColor(IVS_OBJECT_B0& record, const IvsPlateColor& block)
{
    IVS_PLATE_ATTRIBUTE& plate = record.attribute.plate;
    plate.colorVailed = block.colorVailed;
    plate.color = block.color;
    std::copy_n(block.strCompany.begin(), 4, plate.strCompany);
    plate.plateType = block.plateType;
    record.plateColorValid = 1;
}

// ---- Track blocks ----

const std::vector<IvsTrackObject> kTrackObjects = {
    {.id = 0x11223344,
     .state = 3,
     .headByte6 = 6,
     .headByte10 = 10,
     .headByte11 = 11,
     .extensionWords = {0xEEEEEEEE, 0xDDDDDDDD},
     .points = Points(2)},
    // Twelve points announced, ten written: the next object follows the tenth.
    {.id = 7,
     .state = 2,
     .headByte6 = 0x66,
     .headByte10 = 0xAA,
     .headByte11 = 0xBB,
     .points = Points(10),
     .pointCount = 12},
    {.id = 0xFFFFFFFF, .state = 0, .points = Points(1)},
    {.id = 9, .state = 4},
};

TEST(IvsTrack, FillsEveryFieldOfThePlainRecord)
{
    const IvsParse parse = ParseIvs(IvsTrackBlock{.version = 1, .objects = kTrackObjects}.Write(), 0);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 1u);
    std::vector<IVS_OBJECT> expected;
    for (const IvsTrackObject& object : kTrackObjects) {
        expected.push_back(ExpectedObject(object));
    }
    ExpectRecords(parse.deliveries[0], TZ_IVS_RECORD_OBJECT, expected);
    // States the 12 as a number, because the expected record takes its count from the same
    // PointCount() that describes the input.
    EXPECT_EQ(parse.deliveries[0].Records<IVS_OBJECT>()[1].pointCount, 12u);
}

TEST(IvsTrack, FillsEveryFieldOfTheExtendedRecord)
{
    // Without extension blocks both versions must give the same records; the version alone changes
    // nothing in them.
    for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
        const IvsParse parse = ParseIvs(
            IvsTrackBlock{.version = version, .commonByte = 0xC5, .objects = kTrackObjects}.Write(), 1);
        ASSERT_EQ(parse.result, TZ_SUCCESS) << version;
        ASSERT_EQ(parse.deliveries.size(), 1u);
        std::vector<IVS_OBJECT_EX> expected;
        for (size_t i = 0; i < kTrackObjects.size(); ++i) {
            expected.push_back(ExpectedObjectEx(kTrackObjects[i], static_cast<uint32_t>(i), 0xC5));
        }
        ExpectRecords(parse.deliveries[0], TZ_IVS_RECORD_OBJECT_EX, expected);
    }
}

// Extensions are matched by object id and not by position. Object 7 is named twice and must take
// all its values from the later block, so value9 is 0x01020304 and not 99. The block for id 12345
// fits no object and is passed over without an error.
TEST(IvsTrack, TakesTheLastExtensionBlockOfEachObject)
{
    const IvsTrackExtension first{.objectId = 7, .values1To3 = {1, 2, 3}, .value9 = 99};
    // With a length of 40, the blocks behind this one are found only if the reader steps by the
    // announced length and not by a fixed size.
    const IvsTrackExtension padded{.length = 40,
                                   .objectId = 0xFFFFFFFF,
                                   .values1To3 = {0x1111, 0x2222, 0x3333},
                                   .bytes = {0x44, 0x55},
                                   .values4To8 = {4, 5, 6, 7, 8},
                                   .value9 = 0x99999999};
    const IvsTrackExtension stranger{.objectId = 12345, .values1To3 = {9, 9, 9}};
    const IvsTrackExtension last{.objectId = 7,
                                 .values1To3 = {0xFFFE, 0, 1},
                                 .bytes = {1, 2},
                                 .values4To8 = {10, 20, 30, 40, 50},
                                 .value9 = 0x01020304};
    IvsTrackBlock block{
        .version = 2, .objects = kTrackObjects, .extensions = {first, padded, stranger, last}};

    const IvsParse parse = ParseIvs(block.Write(), 1);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 1u);
    // Objects 0 and 3 are named by no extension, so they keep the 0xFFFF default.
    ExpectRecords(
        parse.deliveries[0], TZ_IVS_RECORD_OBJECT_EX,
        std::vector{ExpectedObjectEx(kTrackObjects[0], 0, 0), ExpectedObjectEx(kTrackObjects[1], 1, 0, &last),
                    ExpectedObjectEx(kTrackObjects[2], 2, 0, &padded),
                    ExpectedObjectEx(kTrackObjects[3], 3, 0)});

    // Version 1 has no extensions, whatever follows the objects.
    block.version = 1;
    const IvsParse plain = ParseIvs(block.Write(), 1);
    ASSERT_EQ(plain.deliveries.size(), 1u);
    // The last block for this object would have put 0xFFFE here, so 0xFFFF shows that no extension
    // was applied.
    EXPECT_EQ(plain.deliveries[0].Records<IVS_OBJECT_EX>()[1].ext.value1To3[0], 0xFFFF);
}

// A length of zero gives no step to the next block, so the list ends there. The value stays 1:
// neither the empty block's 2 nor the 3 behind it is applied, and the parse still succeeds.
TEST(IvsTrack, StopsAtAnExtensionBlockOfLengthZero)
{
    const IvsTrackExtension applied{.objectId = 7, .value9 = 1};
    const IvsTrackExtension empty{.length = 0, .objectId = 7, .value9 = 2};
    const IvsTrackExtension behind{.objectId = 7, .value9 = 3};
    const IvsParse parse = ParseIvs(
        IvsTrackBlock{.version = 2, .objects = kTrackObjects, .extensions = {applied, empty, behind}}.Write(),
        1);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 1u);
    EXPECT_EQ(parse.deliveries[0].Records<IVS_OBJECT_EX>()[1].ext.value9, 1u);
}

// ---- Segment blocks ----

const IvsA0Object kA0First{
    .byte0 = 0xA1, .byte1 = 0xA2, .values = {1, 2, 0xFFFF, 0x8000}, .words = {1, 2, 3}};
const IvsA0Object kA0Second{.byte0 = 5, .values = {7, 8, 9, 10}, .words = {0xFFFFFFFF, 0, 0x80000000}};

TEST(IvsSegment, FillsTheRecordsOfAnA0Segment)
{
    const IvsParse parse = ParseIvs(IvsSegmentA0{.objects = {kA0First, kA0Second}}.Write(), 2);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 1u);
    ExpectRecords(parse.deliveries[0], TZ_IVS_RECORD_A0,
                  std::vector{ExpectedA0(kA0First), ExpectedA0(kA0Second)});
}

TEST(IvsSegment, FillsVehicleAndPlateRecords)
{
    const IvsVehicleColor color{
        .colorVailed = 1, .color = 0x00FF8040, .carModel = 3, .carlogo = 0x1234, .carSeries = 0x89ABCDEF};
    const IvsVehiclePosition position{
        .mainPosition = {1, 2, 3, 4}, .coPosition = {5, 6, 7, 0xFFFF}, .safetyBelt = 1, .sunVisor = 2};
    const IvsPlateText text{.plateEncode = 2, .text = FromText("AB-1234")};
    const IvsPlateColor plateColor{
        .colorVailed = 1, .color = 0x00FFFF00, .strCompany = {'K', 'R', 'V', 'N'}, .plateType = 0x0102};
    const IvsSegmentB0 segment{
        .commonByte = 0x5A,
        .commonData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
        .objects = {
            {.objectType = TZ_IVS_OBJECT_VEHICLE,
             .value1 = 0x01020304,
             .value2 = 0xF0F0F0F0,
             .values = {10, 20, 30, 40},
             .byte20 = 0x20,
             .byte21 = 0x21,
             .attributes = Join({color.Write(), position.Write()})},
            {.objectType = TZ_IVS_OBJECT_PLATE,
             .value1 = 5,
             .attributes = Join({text.Write(), plateColor.Write()})},
            {.objectType = TZ_IVS_OBJECT_PLATE, .value2 = 6},
        }};

    const IvsParse parse = ParseIvs(segment.Write(), 2);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 1u);
    std::vector<IVS_OBJECT_B0> expected;
    // The third object has no attribute blocks and gets no Add call below, so its whole attribute
    // area and both valid flags must stay zero.
    for (const IvsB0Object& object : segment.objects) {
        expected.push_back(ExpectedB0(segment, object));
    }
    AddVehicleColor(expected[0], color);
    AddVehiclePosition(expected[0], position);
    AddPlateText(expected[1], text);
    AddPlateColor(expected[1], plateColor);
    ExpectRecords(parse.deliveries[0], TZ_IVS_RECORD_B0, expected);
}

// A broken block ends the attributes of its object; the blocks before it stay, and the segment succeeds.
TEST(IvsSegment, StopsAnObjectsAttributesAtABrokenBlock)
{
    const IvsVehicleColor color{.color = 0x123456, .carModel = 9};
    const IvsVehiclePosition position{.mainPosition = {1, 2, 3, 4}, .safetyBelt = 1};
    const IvsPlateText text{.plateEncode = 1, .text = FromText("XY")};
    const IvsPlateColor plateColor{.color = 77, .strCompany = {'A', 'B', 'C', 'D'}};
    Bytes shortColor = color.Write();
    // Byte 1 holds the block's length. One byte is removed along with it, so the position block
    // still begins where the length says, and only the wrong size can end the attributes.
    shortColor[1] = 15;
    shortColor.pop_back();
    Bytes longText = text.Write();
    // Byte 3 holds the text's length, which is 2 for XY. With 3 the text would reach one byte past
    // its block, and then nothing of the block is taken, not even plateEncode.
    longText[3] = 3;  // a text longer than its block

    struct Case {
        const char* name;
        uint8_t objectType;
        Bytes attributes;
        // Changes a record that starts without attributes into the one the case should yield. An
        // empty body means that no block was accepted.
        std::function<void(IVS_OBJECT_B0& record)> expect;
    };
    const Case cases[] = {
        {"a colour block of 15 bytes", TZ_IVS_OBJECT_VEHICLE, Join({shortColor, position.Write()}),
         [](IVS_OBJECT_B0&) {}},
        {"a plate block in a vehicle", TZ_IVS_OBJECT_VEHICLE,
         Join({color.Write(), plateColor.Write(), position.Write()}),
         [&](IVS_OBJECT_B0& record) { AddVehicleColor(record, color); }},
        {"a vehicle block in a plate", TZ_IVS_OBJECT_PLATE,
         Join({text.Write(), color.Write(), plateColor.Write()}),
         [&](IVS_OBJECT_B0& record) { AddPlateText(record, text); }},
        {"a text longer than its block", TZ_IVS_OBJECT_PLATE, Join({longText, plateColor.Write()}),
         [](IVS_OBJECT_B0&) {}},
        {"a block of length 0", TZ_IVS_OBJECT_PLATE, Join({IvsAttribute(0x82, {}, 0), plateColor.Write()}),
         [](IVS_OBJECT_B0&) {}},
        {"a block longer than its object", TZ_IVS_OBJECT_VEHICLE,
         Join({position.Write(), IvsAttribute(0x80, Bytes(10), 16)}),
         [&](IVS_OBJECT_B0& record) { AddVehiclePosition(record, position); }},
        {"a single byte", TZ_IVS_OBJECT_PLATE, Join({plateColor.Write(), {0x82}}),
         [&](IVS_OBJECT_B0& record) { AddPlateColor(record, plateColor); }},
        {"an unknown object type", 0xB3, position.Write(), [](IVS_OBJECT_B0&) {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The second object follows the damaged one in every case. It is found only if the reader
        // moves on by the object's length and not from the point where the attributes broke off.
        const IvsSegmentB0 segment{.objects = {{.objectType = test.objectType, .attributes = test.attributes},
                                               {.objectType = TZ_IVS_OBJECT_VEHICLE, .value1 = 1}}};
        const IvsParse parse = ParseIvs(segment.Write(), 2);
        ASSERT_EQ(parse.result, TZ_SUCCESS);
        ASSERT_EQ(parse.deliveries.size(), 1u);
        std::vector expected = {ExpectedB0(segment, segment.objects[0]),
                                ExpectedB0(segment, segment.objects[1])};
        test.expect(expected[0]);
        ExpectRecords(parse.deliveries[0], TZ_IVS_RECORD_B0, expected);
    }
}

TEST(IvsSegment, DeliversEachSegmentInOrder)
{
    const Bytes vehicles = IvsSegmentB0{.objects = {{.value1 = 1}}}.Write();
    const Bytes none = IvsSegmentB0{}.Write();
    const Bytes a0 = IvsSegmentA0{.objects = {kA0First, kA0Second}}.Write();
    const Bytes noA0 = IvsSegmentA0{.length = 8}.Write();
    // Segments without objects still call back, so five segments give five deliveries and none may
    // be skipped or merged.
    const IvsParse parse = ParseIvs(Join({vehicles, a0, none, noA0, a0}), 2);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    ASSERT_EQ(parse.deliveries.size(), 5u);
    EXPECT_EQ(parse.deliveries[0].recordType, TZ_IVS_RECORD_B0);
    EXPECT_EQ(parse.deliveries[0].Records<IVS_OBJECT_B0>().at(0).value1, 1u);
    ExpectRecords(parse.deliveries[1], TZ_IVS_RECORD_A0,
                  std::vector{ExpectedA0(kA0First), ExpectedA0(kA0Second)});
    EXPECT_EQ(parse.deliveries[2], kNoRecordsB0);
    EXPECT_EQ(parse.deliveries[3], kNoRecordsA0);
    // The same A0 bytes give an equal delivery in second and in last place, so nothing carries
    // over from the segments between.
    EXPECT_EQ(parse.deliveries[4], parse.deliveries[1]);
}

TEST(IvsSegment, FailsAtASegmentOfUnknownTypeAfterTheGoodOnes)
{
    // The length 08 00, low byte first, matches the eight bytes that are there, which leaves only
    // the type byte C0 to be refused.
    const Bytes unknown = FromHex("C0 00 0800 0000 0000");
    for (const Bytes& good : {IvsSegmentA0{.objects = {kA0First}}.Write(), IvsSegmentB0{}.Write()}) {
        const IvsParse parse = ParseIvs(Join({good, unknown, good}), 2);
        EXPECT_EQ(parse.result, TZ_ERR_IVS_DATA);
        // The segment before the unknown one has already been delivered when the error comes back,
        // and the one behind it is never reached. A host can therefore receive records from a call
        // that fails.
        EXPECT_EQ(parse.deliveries, ParseIvs(good, 2).deliveries);
        EXPECT_EQ(parse.deliveries.size(), 1u);
    }
}

// ---- Results ----

Bytes ManyObjects(uint16_t version, size_t count)
{
    return IvsTrackBlock{.version = version,
                         .objects = std::vector<IvsTrackObject>(count, {.points = Points(1)})}
        .Write();
}

TEST(IvsParse, RejectsWhatItCannotParseAndDeliversNothing)
{
    Bytes a0Count = IvsSegmentA0{.objects = {kA0First, kA0Second}}.Write();
    a0Count[2] = 56;  // the segment's length counts the head as well
    // The first object is sound and the second is too short. The segment is still delivered not at
    // all, so its objects must be checked before the callback.
    const Bytes b0ShortObject = IvsSegmentB0{.objects = {{}, {.length = 20}}}.Write();

    struct Case {
        const char* name;
        int32_t parseType;
        Bytes data;
        int32_t result;
    };
    // Several cases fix the order of the checks. The plain layout judges the version before it
    // needs the count, so 0200 is a version error and 0100 a data error. The extended layout wants
    // its four-byte head first, so version 3 in three bytes is a data error. A count of 201 is
    // refused before any object is read, even when none is there.
    const Case cases[] = {
        {"an unknown parse type", 3, ManyObjects(1, 1), TZ_ERR_IVS_PARSE_TYPE},
        {"a negative parse type", -1, ManyObjects(1, 1), TZ_ERR_IVS_PARSE_TYPE},
        {"version 2 of the plain layout", 0, ManyObjects(2, 1), TZ_ERR_IVS_VERSION},
        {"version 0 of the extended layout", 1, ManyObjects(0, 1), TZ_ERR_IVS_VERSION},
        {"version 3 of the extended layout", 1, ManyObjects(3, 1), TZ_ERR_IVS_VERSION},
        {"201 objects in the extended layout", 1, ManyObjects(1, 201), TZ_ERR_IVS_OBJECT_COUNT},
        {"201 objects announced", 1, IvsTrackBlock{.objectCount = 201}.Write(), TZ_ERR_IVS_OBJECT_COUNT},
        {"a plain head without its count", 0, FromHex("0100"), TZ_ERR_IVS_DATA},
        {"version 2 in a plain head of 2 bytes", 0, FromHex("0200"), TZ_ERR_IVS_VERSION},
        {"an object in a plain head of 3 bytes", 0, FromHex("0100 01"), TZ_ERR_IVS_DATA},
        {"an extended head of 3 bytes", 1, FromHex("0100 00"), TZ_ERR_IVS_DATA},
        {"version 3 in an extended head of 3 bytes", 1, FromHex("0300 00"), TZ_ERR_IVS_DATA},
        {"a plain object more than is there", 0, IvsTrackBlock{.objects = {{}}, .objectCount = 2}.Write(),
         TZ_ERR_IVS_DATA},
        {"an extended object more than is there", 1, IvsTrackBlock{.objects = {{}}, .objectCount = 2}.Write(),
         TZ_ERR_IVS_DATA},
        {"a segment of length 0", 2, IvsSegmentB0{.length = 0}.Write(), TZ_ERR_IVS_DATA},
        {"a segment longer than the data", 2, IvsSegmentB0{.length = 33}.Write(), TZ_ERR_IVS_DATA},
        {"an A0 length other than its objects'", 2, a0Count, TZ_ERR_IVS_DATA},
        {"an A0 object length of 0", 2,
         IvsSegmentA0{.objects = {kA0First}, .objectLength = 0, .length = 24}.Write(), TZ_ERR_IVS_DATA},
        {"a B0 object shorter than its head", 2, b0ShortObject, TZ_ERR_IVS_DATA},
        {"a B0 object beyond the data", 2, IvsSegmentB0{.objects = {{.length = 25}}}.Write(),
         TZ_ERR_IVS_DATA},
        {"a B0 object more than is there", 2, IvsSegmentB0{.objects = {{}}, .objectCount = 2}.Write(),
         TZ_ERR_IVS_DATA},
        {"an unknown segment type", 2, FromHex("A1 00 0800 0000 0000"), TZ_ERR_IVS_DATA},
    };
    for (const Case& test : cases) {
        const IvsParse parse = ParseIvs(test.data, test.parseType);
        EXPECT_EQ(parse.result, test.result) << test.name;
        EXPECT_TRUE(parse.deliveries.empty()) << test.name;
    }
}

// The extended layout stops at 200 objects, and 201 are refused in the test above. The plain
// layout takes 255, the most that its one-byte count can express.
TEST(IvsParse, TakesTheMostObjectsThatEachLayoutAllows)
{
    const IvsParse extended = ParseIvs(ManyObjects(2, 200), 1);
    EXPECT_EQ(extended.result, TZ_SUCCESS);
    ASSERT_EQ(extended.deliveries.size(), 1u);
    EXPECT_EQ(extended.deliveries[0].Records<IVS_OBJECT_EX>().size(), 200u);
    EXPECT_EQ(extended.deliveries[0].Records<IVS_OBJECT_EX>()[199].index, 199u);

    const IvsParse plain = ParseIvs(ManyObjects(1, 255), 0);
    EXPECT_EQ(plain.result, TZ_SUCCESS);
    ASSERT_EQ(plain.deliveries.size(), 1u);
    EXPECT_EQ(plain.deliveries[0].Records<IVS_OBJECT>().size(), 255u);
}

// A track block with a count of zero is a success with one callback that carries no records. That
// differs from a very short run of segments, which succeeds without any callback.
TEST(IvsParse, CallsBackWithNoRecordsForABlockWithoutObjects)
{
    EXPECT_EQ(ParseIvs(IvsTrackBlock{.version = 1}.Write(), 0).deliveries, std::vector{kNoRecords0});
    // The plain layout never reads byte 3.
    EXPECT_EQ(ParseIvs(FromHex("0100 00"), 0).deliveries, std::vector{kNoRecords0});
    EXPECT_EQ(ParseIvs(IvsTrackBlock{.version = 2}.Write(), 1).deliveries, std::vector{kNoRecords1});
}

TEST(IvsParse, CallsNothingForFourBytesOrLessOfSegments)
{
    // Starts at 1 because a length of 0 is refused as a null parameter.
    for (const size_t length : {1, 2, 3, 4}) {
        const IvsParse parse = ParseIvs(Bytes(length, 0xA0), 2);
        EXPECT_EQ(parse.result, TZ_SUCCESS) << length;
        EXPECT_TRUE(parse.deliveries.empty()) << length;
    }
}

// A block cut anywhere fails or gives what lay wholly before the cut; the sanitizers watch the reads.
TEST(IvsParse, FailsOrDeliversAWholePartWhereverTheDataEnds)
{
    const IvsPlateText text{.text = FromText("PLATE")};
    const IvsSegmentB0 plates{
        .objects = {
            {.objectType = TZ_IVS_OBJECT_PLATE, .attributes = Join({text.Write(), IvsPlateColor{}.Write()})},
            {.objectType = TZ_IVS_OBJECT_VEHICLE, .attributes = IvsVehiclePosition{}.Write()}}};
    const Bytes segments = Join(
        {plates.Write(), IvsSegmentB0{}.Write(), IvsSegmentA0{.objects = {kA0First, kA0Second}}.Write()});
    const Bytes track = IvsTrackBlock{.objects = kTrackObjects}.Write();
    for (const auto& [parseType, data] : {std::pair{0, track}, std::pair{2, segments}}) {
        const IvsParse whole = ParseIvs(data, parseType);
        ASSERT_EQ(whole.result, TZ_SUCCESS);
        for (size_t length = 1; length < data.size(); ++length) {
            const IvsParse cut = ParseIvs(std::span(data).first(length), parseType);
            // Both results are possible: a cut between two segments leaves only whole ones, while
            // a cut inside one may be a data error.
            ASSERT_TRUE(cut.result == TZ_SUCCESS || cut.result == TZ_ERR_IVS_DATA) << length;
            ASSERT_LE(cut.deliveries.size(), whole.deliveries.size());
            // What a cut block delivers must be the beginning of what the whole block delivers.
            // This form of std::equal does not check the second range's length, so the size
            // assertion above has to come first.
            EXPECT_TRUE(std::equal(cut.deliveries.begin(), cut.deliveries.end(), whole.deliveries.begin()))
                << parseType << " cut at " << length;
            // A track block makes a single delivery that needs every object, so no shorter piece
            // of it can succeed.
            if (parseType == 0) {
                EXPECT_EQ(cut.result, TZ_ERR_IVS_DATA);
            }
        }
    }

    // The objects of an extended block must be whole; its extensions need not. An extension is read as 28
    // bytes whatever its length, here 12.
    const Bytes extended = IvsTrackBlock{.version = 2,
                                         .objects = kTrackObjects,
                                         .extensions = {{.objectId = 7, .value9 = 1},
                                                        {.length = 12, .objectId = 9, .value9 = 2}}}
                               .Write();
    // Both extensions are written as 28 bytes, although the second announces 12, so the objects
    // end 56 bytes before the end.
    const size_t objectsEnd = extended.size() - 56;
    for (size_t length = 1; length < extended.size(); ++length) {
        const IvsParse cut = ParseIvs(std::span(extended).first(length), 1);
        if (length < objectsEnd) {
            EXPECT_EQ(cut.result, TZ_ERR_IVS_DATA) << length;
            EXPECT_TRUE(cut.deliveries.empty()) << length;
            continue;
        }
        ASSERT_EQ(cut.result, TZ_SUCCESS) << length;
        ASSERT_EQ(cut.deliveries.size(), 1u);
        const auto records = cut.deliveries[0].Records<IVS_OBJECT_EX>();
        ASSERT_EQ(records.size(), kTrackObjects.size());
        // The first extension counts only once all its 28 bytes are present; a part of it is
        // ignored without an error.
        EXPECT_EQ(records[1].ext.value9, length >= objectsEnd + 28 ? 1u : 0u) << length;
        // The loop stops one byte short of the full block, so the second extension has at most 27
        // of its 28 bytes. It is never applied, even when the 12 bytes it announces are all there.
        EXPECT_EQ(records[3].ext.value9, 0u) << length;
    }
}

// With the library's calling convention, which a lambda cannot be given.
int32_t TZ_CALL IgnoreRecords(int32_t, void*, int32_t, void*)
{
    return 0;
}

TEST(IvsParse, RefusesNullArguments)
{
    const Bytes block = ManyObjects(1, 1);
    // Each call has one bad argument and the others fit parse type 0, so no other check can
    // explain the result. A length of zero counts as a missing block.
    EXPECT_EQ(TZ_ParseIVS(nullptr, 8, 0, IgnoreRecords, nullptr), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(TZ_ParseIVS(block.data(), 0, 0, IgnoreRecords, nullptr), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(TZ_ParseIVS(block.data(), static_cast<uint32_t>(block.size()), 0, nullptr, nullptr),
              TZ_ERR_NULL_PARAM);
}

// ---- Log ----

std::string g_log;

TEST(IvsParse, LogsTheCompanyAsItsFourCharacters)
{
    g_log.clear();
    // The lambda captures nothing, so it collects the lines in a global string.
    Hestra::setLogSink([](Hestra::LogLevel, const char* line) { g_log += line; });
    const IvsPlateColor color{.strCompany = {'W', 'X', 'Y', 'Z'}, .plateType = 0x3231};
    ParseIvs(
        IvsSegmentB0{.objects = {{.objectType = TZ_IVS_OBJECT_PLATE, .attributes = color.Write()}}}.Write(),
        2);
    ParseIvs(ManyObjects(1, 201), 1);
    // The sink is taken out before the checks, so that tests run later do not go on adding to
    // g_log.
    Hestra::setLogSink(nullptr);

    // The texts must match the library's output letter for letter, spelling and the space before
    // the line break included. The plate type 0x3231 is logged in decimal as 12849, and the four
    // company bytes appear as characters.
    for (const char* text : {"[ParseAttribute83] arrtibute83.strCompany = WXYZ \n",
                             "[ParseAttribute83] arrtibute83.plateType = 12849 \n",
                             "[ParseIVSTrack] object num is invailed! nIvsObjNum = 201\n"}) {
        // Searches within the collected log because other lines may stand around the expected
        // ones.
        EXPECT_NE(g_log.find(text), std::string::npos) << text << " is not in " << g_log;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
