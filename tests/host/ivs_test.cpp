/*
 * Builds analytics metadata with the support writers, parses it through the library, and compares
 * the collected records with what was written. One fixed buffer of two segments feeds both tests,
 * so the values expected in the first test depend on the input in the helper. The second test
 * repeats that parse inside a callback and on four threads at once, with one undisturbed parse as
 * the reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <thread>

#include "support/host.h"
#include "support/writers/ivs.h"

namespace Korvane::Tessaro::Test {
namespace {

// Order matters: the plate is object 0 and the vehicle object 1 of the first segment, and the
// boxes come last, so they arrive as the second delivery.
Bytes PlateAndVehicleSegments()
{
    const IvsSegmentB0 plates{
        .commonByte = 1,
        .commonData = {0xAA, 0xBB},
        .objects = {{.objectType = TZ_IVS_OBJECT_PLATE,
                     .value1 = 42,
                     .attributes = Join(
                         {IvsPlateText{.plateEncode = 1, .text = FromText("B-AB 123")}.Write(),
                          IvsPlateColor{.color = 0xFFFF00, .strCompany = {'A', 'C', 'M', 'E'}, .plateType = 2}
                              .Write()})},
                    {.objectType = TZ_IVS_OBJECT_VEHICLE,
                     .attributes = IvsVehicleColor{.color = 0xFF0000, .carModel = 4}.Write()}}};
    const IvsSegmentA0 boxes{.objects = {{.byte0 = 3, .values = {10, 20, 110, 220}, .words = {1, 2, 3}}}};
    return Join({plates.Write(), boxes.Write()});
}

TEST(AnalyticsMetadata, ReachTheHostAsRecords)
{
    const IvsParse parse = ParseIvs(PlateAndVehicleSegments(), TZ_IVS_PARSE_SEGMENTS);
    ASSERT_EQ(parse.result, TZ_SUCCESS);
    // One delivery stands for one segment, not for one object: the first segment holds two objects
    // and still arrives once.
    ASSERT_EQ(parse.deliveries.size(), 2u);

    ASSERT_EQ(parse.deliveries[0].recordType, TZ_IVS_RECORD_B0);
    const auto objects = parse.deliveries[0].Records<IVS_OBJECT_B0>();
    ASSERT_EQ(objects.size(), 2u);
    const IVS_PLATE_ATTRIBUTE& plate = objects[0].attribute.plate;
    EXPECT_EQ(objects[0].value1, 42u);
    EXPECT_EQ(objects[0].segment.objectCount, 2);
    EXPECT_EQ(objects[0].segment.commonData[1], 0xBB);
    // The text is bounded by plateInfoLen, here 8, rather than by a terminator.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(plate.plateInfo), plate.plateInfoLen),
              "B-AB 123");
    EXPECT_EQ(std::string_view(plate.strCompany, 4), "ACME");
    EXPECT_EQ(plate.color, 0xFFFF00u);
    EXPECT_EQ(plate.plateType, 2);
    EXPECT_EQ(objects[0].attributeValid, 1);
    EXPECT_EQ(objects[0].plateColorValid, 1);
    EXPECT_EQ(objects[1].attribute.vehicle.color, 0xFF0000u);
    EXPECT_EQ(objects[1].attribute.vehicle.carModel, 4);
    // The vehicle has a colour too, but that does not set the plate's flag.
    EXPECT_EQ(objects[1].plateColorValid, 0);

    ASSERT_EQ(parse.deliveries[1].recordType, TZ_IVS_RECORD_A0);
    const auto boxes = parse.deliveries[1].Records<IVS_OBJECT_A0>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].values[2], 110);
    EXPECT_EQ(boxes[0].words[2], 3u);

    const Bytes track = IvsTrackBlock{.objects = {{.id = 5, .points = {{1, 2, 3, 4}}}}}.Write();
    const IvsParse tracks = ParseIvs(track, TZ_IVS_PARSE_TRACK);
    ASSERT_EQ(tracks.deliveries.size(), 1u);
    const auto tracked = tracks.deliveries[0].Records<IVS_OBJECT>();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].objectId, 5u);
    EXPECT_EQ(tracked[0].points[0].value[3], 4);
    // A missing callback is refused even when the data is well formed.
    EXPECT_EQ(
        TZ_ParseIVS(track.data(), static_cast<uint32_t>(track.size()), TZ_IVS_PARSE_TRACK, nullptr, nullptr),
        TZ_ERR_NULL_PARAM);
}

// Nothing is shared between calls: a callback may parse again, and threads may parse at once.
struct NestedParse {
    const Bytes* segments;
    IvsParse inner;
};

// A callback that parses again before it returns. It has the library's calling convention, which a lambda
// cannot be given.
int32_t TZ_CALL ParseAgain(int32_t, void*, int32_t, void* user)
{
    auto& self = *static_cast<NestedParse*>(user);
    // The outer parse is still on the stack here, so state shared between calls would be
    // overwritten by this one.
    self.inner = ParseIvs(*self.segments, TZ_IVS_PARSE_SEGMENTS);
    return 0;
}

TEST(AnalyticsMetadata, AreParsedWithoutStateBetweenCalls)
{
    const Bytes segments = PlateAndVehicleSegments();
    const IvsParse expected = ParseIvs(segments, TZ_IVS_PARSE_SEGMENTS);

    NestedParse nested{&segments, {}};
    const Bytes track = IvsTrackBlock{.objects = {{.id = 5}}}.Write();
    EXPECT_EQ(TZ_ParseIVS(track.data(), static_cast<uint32_t>(track.size()), TZ_IVS_PARSE_TRACK, ParseAgain,
                          &nested),
              TZ_SUCCESS);
    EXPECT_EQ(nested.inner.deliveries, expected.deliveries);

    std::vector<std::thread> threads;
    // Each thread adds to its own element, so the count needs no lock. The vector must keep its
    // size while they run, since the threads hold references into it.
    std::vector<int> same(4, 0);
    for (int& count : same) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // A match adds 1 and a mismatch 0, so 200 equal results leave 200.
                count += ParseIvs(segments, TZ_IVS_PARSE_SEGMENTS).deliveries == expected.deliveries;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(same, std::vector<int>(4, 200));
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
