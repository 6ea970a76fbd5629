/*
 * Checks CTZAes against the published FIPS 197 vectors, its treatment of refused keys, and the
 * agreement of its default engine with the portable one. A key has to be set before Encrypt and
 * Decrypt, which work in place on the whole 16-byte blocks and leave a shorter rest as it was.
 */
#include "streamanalzyer/kvav/aes.h"

#include <gtest/gtest.h>

#include "support/bytewriter.h"

namespace Korvane::Tessaro::Test {
namespace {

TEST(Aes, MatchesTheVectorsOfFips197AndLeavesATailAlone)
{
    // One buffer serves all three key sizes, because the example keys of 16, 24 and 32 bytes are
    // prefixes of each other.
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
    // The lengths follow no single range: 0, 15 and 64 leave the old key in place, while 1, 20 and
    // 62 remove it. Callers cannot assume that a failed SetKey changed nothing.
    const std::pair<size_t, bool> kKeyStays[] = {{0, true},   {1, false},  {15, true},
                                                 {20, false}, {62, false}, {64, true}};
    for (const auto& [length, stays] : kKeyStays) {
        // A new object for each length, since a key removed in one case would be absent in the
        // next.
        CTZAes aes;
        aes.SetKey(Noise(16));
        EXPECT_FALSE(aes.SetKey(Noise(length)));
        EXPECT_EQ(aes.IsKeySet(), stays) << length;
    }
}

// The processor's instructions, where this machine has them, against the portable rounds: every key length,
// runs of blocks around the width that the instructions work at, tails, and blocks at every alignment.
TEST(Aes, TheProcessorsInstructionsAndThePortableRoundsGiveTheSameBytes)
{
    const Bytes fipsKey = FromHex("000102030405060708090a0b0c0d0e0f 101112131415161718191a1b1c1d1e1f");
    const Bytes fipsPlain = FromHex("00112233445566778899aabbccddeeff");
    const std::pair<size_t, const char*> kFips197[] = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    // 128 bytes are 8 blocks; its neighbours add or remove a tail, and 4096 + 5 leaves 5 bytes
    // over.
    const size_t kLengths[] = {0, 15, 16, 17, 127, 128, 129, 143, 144, 1000, 4096 + 5};
    const auto unaligned = [](Bytes& bytes, size_t skip) { return MutableByteSpan(bytes).subspan(skip); };
    uint32_t seed = 1;
    for (const auto& [keyLength, cipher] : kFips197) {
        // The portable engine is first held against the published vectors, so that its later
        // agreement with the other engine means more than a shared mistake. Setting the noise key
        // then replaces the example key.
        CTZAes portable(CTZAes::Engine::kPortable);
        ASSERT_TRUE(portable.SetKey(ByteSpan(fipsKey).first(keyLength)));
        Bytes block = fipsPlain;
        ASSERT_TRUE(portable.Encrypt(block));
        EXPECT_EQ(block, FromHex(cipher)) << keyLength;

        const Bytes key = Noise(keyLength, ++seed);
        CTZAes fastest;
        ASSERT_TRUE(fastest.SetKey(key));
        ASSERT_TRUE(portable.SetKey(key));
        for (const size_t length : kLengths) {
            for (const size_t alignment : {0, 1, 7}) {
                // The skipped bytes in front belong to the compared buffers too, so a write ahead
                // of the span would show.
                const Bytes plain = Noise(alignment + length, ++seed);
                Bytes fast = plain;
                Bytes slow = plain;
                ASSERT_TRUE(fastest.Encrypt(unaligned(fast, alignment)));
                ASSERT_TRUE(portable.Encrypt(unaligned(slow, alignment)));
                EXPECT_EQ(fast, slow) << keyLength << " " << length << " " << alignment;
                // Below 16 bytes there is no whole block and nothing may change; from 16 on the
                // bytes must differ, which catches an Encrypt that does nothing.
                EXPECT_EQ(length < 16, fast == plain) << keyLength << " " << length;
                ASSERT_TRUE(fastest.Decrypt(unaligned(fast, alignment)));
                ASSERT_TRUE(portable.Decrypt(unaligned(slow, alignment)));
                EXPECT_EQ(fast, plain) << keyLength << " " << length << " " << alignment;
                EXPECT_EQ(slow, plain) << keyLength << " " << length << " " << alignment;
            }
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
