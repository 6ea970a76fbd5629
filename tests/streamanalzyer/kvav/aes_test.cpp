#include "streamanalzyer/kvav/aes.h"

#include <gtest/gtest.h>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

TEST(Aes, MatchesTheVectorsOfFips197AndLeavesATailAlone)
{
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f 101112131415161718191a1b1c1d1e1f");
    const Bytes tail = FromHex("01 02 03 04");
    const Bytes plain = Join({FromHex("00112233445566778899aabbccddeeff"), tail});
    const std::pair<size_t, const char*> kCases[] = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& [keyLength, cipher] : kCases) {
        CTZAes aes;
        ASSERT_TRUE(aes.SetKey(ByteSpan(key).first(keyLength)));
        Bytes bytes = plain;
        ASSERT_TRUE(aes.Encrypt(bytes));
        EXPECT_EQ(bytes, Join({FromHex(cipher), tail})) << keyLength;
        ASSERT_TRUE(aes.Decrypt(bytes));
        EXPECT_EQ(bytes, plain) << keyLength;
    }
}

TEST(Aes, ARefusedKeyRemovesThePresentOneOnlyAtSomeLengths)
{
    const std::pair<size_t, bool> kKeyStays[] = {{0, true},   {1, false},  {15, true},
                                                 {20, false}, {62, false}, {64, true}};
    for (const auto& [length, stays] : kKeyStays) {
        CTZAes aes;
        aes.SetKey(Noise(16));
        EXPECT_FALSE(aes.SetKey(Noise(length)));
        EXPECT_EQ(aes.IsKeySet(), stays) << length;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
