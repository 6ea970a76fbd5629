#include "streamanalzyer/kvav/checksum.h"

#include <gtest/gtest.h>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

// Bit by bit, so that it shares nothing with the library's tables or instructions.
uint32_t ReferenceCrc32(ByteSpan bytes)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc >> 1 ^ (crc & 1) * 0xEDB88320;
        }
    }
    return ~crc;
}

TEST(Crc32, MatchesTheCheckValueOfTheStandard)
{
    for (const CrcEngine engine : {CrcEngine::kFastest, CrcEngine::kPortable}) {
        EXPECT_EQ(Crc32(AsBytes("123456789"), engine), 0xCBF43926u);
        EXPECT_EQ(Crc32({}, engine), 0u);
    }
}

// Both ways, against the reference: every length around the block sizes that the tables and the
// carry-less instructions work in, long runs, and every alignment of the start.
TEST(Crc32, BothWaysAgreeWithTheBitwiseDefinitionAtAnyLengthAndAlignment)
{
    const Bytes noise = Noise(70000 + 16, 7);
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 300; ++length) {
        lengths.push_back(length);
    }
    for (const size_t length : {1023, 1024, 1400, 65536, 65536 + 13, 70000}) {
        lengths.push_back(length);
    }
    for (const size_t length : lengths) {
        for (size_t alignment = 0; alignment<16; alignment += length> 300 ? 5 : 1) {
            const ByteSpan bytes = ByteSpan(noise).subspan(alignment, length);
            const uint32_t expected = ReferenceCrc32(bytes);
            EXPECT_EQ(Crc32(bytes), expected) << length << " at " << alignment;
            EXPECT_EQ(Crc32(bytes, CrcEngine::kPortable), expected) << length << " at " << alignment;
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
