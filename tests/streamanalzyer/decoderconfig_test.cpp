/*
 * Checks how AVC and HEVC decoder configuration records are split into parameter sets, comparing
 * the units as one run of bytes behind start codes.
 */
#include "streamanalzyer/decoderconfig.h"

#include <gtest/gtest.h>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

Bytes WithStartCodes(const std::vector<ByteSpan>& units)
{
    Bytes bytes;
    for (const ByteSpan unit : units) {
        AppendWithStartCode(bytes, unit);
    }
    return bytes;
}

TEST(DecoderConfig, GivesEveryAvcParameterSetThatIsWhole)
{
    // The low five bits of E2 count two SPS, and the later 02 counts two PPS; each unit follows
    // its 16-bit length.
    const Bytes record = FromHex("01 64 00 1F FF E2 0002 67AA 0001 67 02 0001 68 0003 68BBCC");
    const AvcConfig whole = ReadAvcConfig(record);
    EXPECT_EQ(WithStartCodes(whole.sps), FromHex("00000001 67AA 00000001 67"));
    EXPECT_EQ(WithStartCodes(whole.pps), FromHex("00000001 68 00000001 68BBCC"));
    EXPECT_FALSE(whole.lost);

    // One byte short, the last PPS has 2 of its stated 3 bytes; the units before it are still
    // given.
    const AvcConfig cut = ReadAvcConfig(Slice(record, 0, record.size() - 1));
    EXPECT_EQ(WithStartCodes(cut.pps), FromHex("00000001 68"));
    ASSERT_TRUE(cut.lost);
    EXPECT_EQ(cut.lost->length, 3u);
    EXPECT_EQ(cut.lost->bytesLeft, 2u);
}

TEST(DecoderConfig, GivesEveryUnitOfEveryHevcArray)
{
    const Bytes record = Join({Bytes(22), FromHex("02 A1 0002 0002 4201 0003 4201AA A2 0001 0002 4401")});
    const HevcConfig config = ReadHevcConfig(record);
    EXPECT_EQ(WithStartCodes(config.units), FromHex("00000001 4201 00000001 4201AA 00000001 4401"));
    EXPECT_FALSE(config.lost);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
