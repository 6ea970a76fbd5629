/*
 * Checks the growing byte buffer and the parse buffer that presents kept bytes and a new block as
 * one sequence. The buffer tests pin down its capacity steps and how long taken bytes stay
 * readable: until Recycle, even if the buffer grows. The parse buffer tests follow the cycle of
 * SetData, reads and Consume, in which unconsumed bytes carry over to the next block.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "base/logicdata.h"
#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

Bytes Copy(ByteSpan bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

TEST(DynamicBuffer, DoublesThenGrowsInStepsAndReachesALargeSizeAtOnce)
{
    CDynamicBuffer buffer;
    std::set<size_t> capacities;
    while (buffer.GetSize() < 390000) {
        buffer.Extend(10000);
        capacities.insert(buffer.GetCapacity());
    }
    // Capacity doubles from 16384 to 262144, then grows by 65536: 270000 bytes need 327680 and
    // 330000 need 393216.
    EXPECT_EQ(capacities, (std::set<size_t>{16384, 32768, 65536, 131072, 262144, 327680, 393216}));

    buffer.Clear();
    buffer.Extend(20 * kMiB + 1);
    // One byte beyond 20 MiB takes one more step of 65536, reached in a single call.
    EXPECT_EQ(buffer.GetCapacity(), 20 * kMiB + 65536);
}

TEST(DynamicBuffer, KeepsTakenBytesReadableWhileItGrows)
{
    CDynamicBuffer buffer;
    std::vector<ByteSpan> taken;
    // Sizes run from 2000 to 256000 bytes, 510000 in all, so the buffer has to grow while earlier
    // spans are still held.
    for (uint32_t i = 1; i <= 8; ++i) {
        buffer.Append(Noise(1000 << i, i));
        taken.push_back(buffer.Take());
    }
    for (uint32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(Copy(taken[i - 1]), Noise(1000 << i, i));
    }
}

// Growth in place, and growth beside bytes that were taken in the call before and may no longer be read.
TEST(DynamicBuffer, KeepsItsBytesWhenItGrowsWithNothingPinned)
{
    const Bytes first = Noise(1000, 1);
    const Bytes large = Noise(3 * kMiB, 2);
    for (const size_t taken : {size_t{0}, size_t{300}}) {
        CDynamicBuffer buffer;
        buffer.Append(first);
        buffer.Take(taken);
        buffer.Recycle();
        buffer.Append(large);
        Bytes expected(first.begin() + static_cast<ptrdiff_t>(taken), first.end());
        expected.insert(expected.end(), large.begin(), large.end());
        EXPECT_EQ(Copy(buffer.View()), expected) << taken << " bytes taken";
    }
}

TEST(LogicData, AddressesKeptBytesAndTheBlockAsOneSequence)
{
    const Bytes first = FromHex("AA BB CC 00 00");
    const Bytes second = FromHex("01 B3 10 20 30 40");
    CLogicData data;
    data.SetData(first);
    data.Consume(2);
    EXPECT_EQ(Copy(data.GetRemain()), FromHex("CC 00 00"));

    data.SetData(second);
    // The sequence is now CC 00 00 followed by the block, so the code starts in kept bytes and
    // ends in new ones.
    EXPECT_EQ(data.FindStartCode(0), 1u);
    EXPECT_EQ(data.WordAt(1), StartCode(0xB3));
    EXPECT_EQ(Copy(data.GetData(1, 4)), FromHex("00 00 01 B3"));
    // Three bytes were kept, so position 5 is index 2 of the block.
    EXPECT_EQ(data.GetData(5, 4).data(), &second[2]) << "the rest of the block is used in place";
    // Positions 6 to 9 would need ten bytes and there are nine; the answer is empty, not
    // shortened.
    EXPECT_TRUE(data.GetData(6, 4).empty());
    EXPECT_EQ(data.Size(), 9u);

    data.Consume(data.Size());
    // The 2 bytes consumed first plus these 9 make 11.
    EXPECT_EQ(data.OffsetOf(0), 11) << "offsets stay true when nothing is kept";
}

TEST(LogicData, CopiesALongFrameABoundedNumberOfTimes)
{
    const Bytes block = Noise(1400);
    CLogicData data;
    const uint8_t* place = nullptr;
    size_t bytesMoved = 0;
    while (data.Size() < 4 * kMiB) {
        data.SetData(block);
        data.GetData(0, 24);
        data.Consume(0);
        // A new address counts as a move of everything held. Some 2,996 blocks go in, so copying
        // on each one would far exceed the bound.
        if (std::exchange(place, data.GetRemain().data()) != data.GetRemain().data()) {
            bytesMoved += data.Size();
        }
    }
    EXPECT_LT(bytesMoved, 6 * data.Size());
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
