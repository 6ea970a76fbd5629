#include <gtest/gtest.h>

#include "base/bitreader.h"
#include "base/bytereader.h"
#include "base/startcode.h"
#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

TEST(ByteReader, ReadsBothByteOrders)
{
    const Bytes bytes = FromHex("01 02 03 04 05 06 07 F8");
    CByteReader reader(bytes);
    EXPECT_EQ(reader.U24BE(), 0x010203u);
    EXPECT_EQ(reader.U24LE(), 0x060504u);
    EXPECT_EQ(reader.S16LE(), -2041);
    EXPECT_EQ(reader.At(0).U64LE(), 0xF807060504030201u);
    EXPECT_EQ(reader.At(0).U64BE(), 0x01020304050607F8u);
    EXPECT_TRUE(reader.Ok());
}

TEST(ByteReader, RemembersAReadPastTheEnd)
{
    const Bytes bytes = FromHex("01 02 03");
    CByteReader reader(bytes);
    EXPECT_EQ(reader.U32BE(), 0u);
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_EQ(reader.At(1).U8(), 2);
    EXPECT_FALSE(reader.Ok());
    EXPECT_FALSE(CByteReader(bytes).Skip(1).Sub(UINT64_MAX).Ok());
    EXPECT_FALSE(CByteReader(bytes).Skip(uint64_t{1} << 32).Ok());
}

TEST(BitReader, ReadsFieldsAndExpGolombCodesAtAnyAlignment)
{
    // 1 010 011 00100, twice, then 32 bits.
    const Bytes bytes = BitWriter().Bits(0xA64, 12).Bits(0xA64, 12).Bit(true).Bits(0xDEADBEEF, 32).Take();
    CBitReader reader(bytes);
    for (const uint32_t expected : {0, 1, 2, 3}) {
        EXPECT_EQ(reader.ReadUE(), expected);
    }
    for (const int32_t expected : {0, 1, -1, 2}) {
        EXPECT_EQ(reader.ReadSE(), expected);
    }
    EXPECT_TRUE(reader.ReadBit());
    EXPECT_EQ(reader.ReadBits(32), 0xDEADBEEF);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.ReadBits(8), 0u);
    EXPECT_FALSE(reader.Ok());
}

TEST(BitReader, FailsOnACodeThatNeverEnds)
{
    const Bytes longest = BitWriter().UE(UINT32_MAX - 1).Take();
    EXPECT_EQ(CBitReader(longest).ReadUE(), UINT32_MAX - 1);

    const Bytes zeros(100);
    CBitReader reader(zeros);
    EXPECT_EQ(reader.ReadUE(), 0u);
    EXPECT_FALSE(reader.Ok());
}

TEST(StartCodeSearch, FindsACodeAtEveryPlaceAndNoneThatIsCutOff)
{
    constexpr size_t kSize = 100;
    for (size_t place = 0; place + kPrefixSize <= kSize; ++place) {
        Bytes bytes(kSize);
        bytes[place + 2] = 1;
        EXPECT_EQ(FindStartCode(bytes), place);
        EXPECT_EQ(FindStartCode(bytes, place + 1), kNotFound);
        EXPECT_EQ(FindStartCode(ByteSpan(bytes).first(place + 2)), kNotFound);
        EXPECT_EQ(FindWord(bytes, 0, StartCode(0)), place + kPrefixSize < kSize ? place : kNotFound);
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
