/*
 * Checks the byte and bit readers and the searches for start codes and other prefixes. The readers
 * must return 0 for a read past the end and remember the failure, so that a parser can read
 * several fields and ask Ok once. The searches are compared with plain loops that try each
 * position in turn, over repeatable generated bytes. The same comparison is then made through the
 * parse buffer with the bytes split in two, since a match may lie across the join.
 */
#include <gtest/gtest.h>

#include "base/bitreader.h"
#include "base/bytereader.h"
#include "base/logicdata.h"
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
    // The remaining bytes 07 F8 give 0xF807, which is 63495 - 65536 = -2041 as a signed value.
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
    // Going back to a valid position reads real data again, but the earlier failure stays
    // recorded.
    EXPECT_EQ(reader.At(1).U8(), 2);
    EXPECT_FALSE(reader.Ok());
    // A length this large would wrap around if it were simply added to the position.
    EXPECT_FALSE(CByteReader(bytes).Skip(1).Sub(UINT64_MAX).Ok());
    // Cut to 32 bits, this distance would be 0 and the skip would wrongly succeed.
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
    // The second copy of the same four codes, read as signed: 0, 1, 2, 3 map to 0, 1, -1, 2.
    for (const int32_t expected : {0, 1, -1, 2}) {
        EXPECT_EQ(reader.ReadSE(), expected);
    }
    // This single bit moves the next read to bit 25, so the 32-bit value straddles five bytes.
    EXPECT_TRUE(reader.ReadBit());
    EXPECT_EQ(reader.ReadBits(32), 0xDEADBEEF);
    EXPECT_TRUE(reader.Ok());
    // 57 bits were written, which leaves 7 bits of padding in the eighth byte, one too few.
    EXPECT_EQ(reader.ReadBits(8), 0u);
    EXPECT_FALSE(reader.Ok());
}

TEST(BitReader, FailsOnACodeThatNeverEnds)
{
    // The largest value whose code has 31 leading zeros; the next one would need 32.
    const Bytes longest = BitWriter().UE(UINT32_MAX - 1).Take();
    EXPECT_EQ(CBitReader(longest).ReadUE(), UINT32_MAX - 1);

    // 800 zero bits with no 1 to end the run: the reader must give up and report failure.
    const Bytes zeros(100);
    CBitReader reader(zeros);
    EXPECT_EQ(reader.ReadUE(), 0u);
    EXPECT_FALSE(reader.Ok());
}

TEST(StartCodeSearch, FindsACodeAtEveryPlaceAndNoneThatIsCutOff)
{
    constexpr size_t kSize = 100;
    // The only nonzero byte is the 01 of the prefix, so place is the sole match. A search from one
    // byte later, or in a span that ends before the 01, must find nothing.
    for (size_t place = 0; place + kPrefixSize <= kSize; ++place) {
        Bytes bytes(kSize);
        bytes[place + 2] = 1;
        EXPECT_EQ(FindStartCode(bytes), place);
        EXPECT_EQ(FindStartCode(bytes, place + 1), kNotFound);
        EXPECT_EQ(FindStartCode(ByteSpan(bytes).first(place + 2)), kNotFound);
        // A word needs a fourth byte: at place 97 the prefix still fits in the 100 bytes, but the
        // word does not.
        EXPECT_EQ(FindWord(bytes, 0, StartCode(0)), place + kPrefixSize < kSize ? place : kNotFound);
    }
}

// Filler with a few of the prefixes planted at random places, some whole and some cut short.
Bytes BytesAround(Prefixes prefixes, size_t size, uint32_t seed)
{
    Bytes bytes = Filler(size, seed);
    const Bytes dice = Noise(size, seed + 1);
    for (size_t i = 0; i + 3 < size; i += 4) {
        // About one group of four dice bytes in sixteen plants something; the other three bytes
        // choose the prefix, the place and a length of 0 to 3.
        if (dice[i] % 16 == 0) {
            const uint32_t prefix = prefixes[dice[i + 1] % prefixes.size()];
            // Scales a byte to the buffer: at most 255 * size / 256, which is always below size.
            // The loop below also stops at the end of the buffer.
            const size_t at = dice[i + 2] * size / 256;
            for (size_t j = 0; j < std::min<size_t>(dice[i + 3] % 4, size - at); ++j) {
                bytes[at + j] = static_cast<uint8_t>(prefix >> (8 * (kPrefixSize - 1 - j)));
            }
        }
    }
    return bytes;
}

// The reference for the fast search: builds the three bytes at each position, highest first, and
// compares them with every prefix. A start beyond the end gives kNotFound.
size_t FindPlaceByPlace(ByteSpan bytes, size_t from, Prefixes prefixes)
{
    for (size_t at = from; at + kPrefixSize <= bytes.size(); ++at) {
        const uint32_t found = uint32_t{bytes[at]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
        if (std::ranges::find(prefixes, found) != prefixes.end()) {
            return at;
        }
    }
    return kNotFound;
}

// Prefixes that share bytes, and prefixes with zeros elsewhere than 00 00 01 has them.
constexpr uint32_t kThreePrefixes[] = {PrefixOf(FourCC("00dc")), PrefixOf(FourCC("01dc")),
                                       PrefixOf(FourCC("03wb"))};
constexpr uint32_t kTwoPrefixes[] = {PrefixOf(FourCC("JVS ")), PrefixOf(FourCC("SKIP"))};
constexpr uint32_t kMixedPrefixes[] = {kStartCodePrefix, 0x00004B, 0x4B0000};
const Prefixes kPrefixSets[] = {kStartCodePrefixes, kThreePrefixes, kTwoPrefixes, kMixedPrefixes};

TEST(StartCodeSearch, FindsWhatAPlaceByPlaceSearchFinds)
{
    for (const Prefixes prefixes : kPrefixSets) {
        for (uint32_t seed = 1; seed <= 120; ++seed) {
            // Most sizes equal the seed, so very short inputs are covered; every seventh seed
            // gives a longer one, up to 595 bytes for seed 119.
            const Bytes bytes = BytesAround(prefixes, seed % 7 == 0 ? seed * 5 : seed % 150, seed);
            // Runs to one past the size, so that starting at the end and beyond it must also give
            // kNotFound.
            for (size_t from = 0; from <= bytes.size() + 1; ++from) {
                ASSERT_EQ(FindPrefix(bytes, from, prefixes), FindPlaceByPlace(bytes, from, prefixes))
                    << "seed " << seed << ", " << bytes.size() << " bytes from " << from;
            }
        }
    }
}

// The same with the bytes split between what an earlier call kept and the block, at every place.
TEST(StartCodeSearch, FindsCodesAcrossTheSeamOfTheParseBuffer)
{
    for (const Prefixes prefixes : kPrefixSets) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            const Bytes bytes = BytesAround(prefixes, 90 + seed, seed);
            // Seam 0 leaves everything in the block, and the last seam leaves the block empty.
            for (size_t seam = 0; seam <= bytes.size(); ++seam) {
                CLogicData data;
                data.SetData(ByteSpan(bytes).first(seam));
                // Consumes nothing, so the whole first part is kept and joined to the block set
                // next.
                data.Consume(0);
                data.SetData(ByteSpan(bytes).subspan(seam));
                for (size_t from = 0; from <= bytes.size(); from += 3) {
                    ASSERT_EQ(data.FindPrefix(from, prefixes), FindPlaceByPlace(bytes, from, prefixes))
                        << "seed " << seed << ", seam " << seam << ", from " << from;
                }
            }
        }
    }
}

// Words of one prefix, as a search for a few of them meets them: among many others with the same prefix.
constexpr uint32_t kWantedWords[] = {StartCode(0x00), StartCode(0xB3), StartCode(0xB8)};
// These share their first three bytes with the wanted words, so a prefix match alone must not
// count as a hit; the fourth byte decides.
constexpr uint32_t kOtherWords[] = {StartCode(0x01), StartCode(0x02), StartCode(0xAF), StartCode(0xB5)};

// Filler with whole and cut-short words of both kinds, densely enough that a step of the search holds
// several.
Bytes BytesWithWords(size_t size, uint32_t seed)
{
    Bytes bytes = Filler(size, seed);
    const Bytes dice = Noise(size, seed + 1);
    for (size_t i = 0; i + 3 < size; i += 4) {
        if (dice[i] % 4 == 0) {
            const uint32_t word = dice[i + 1] % 3 == 0 ? kWantedWords[dice[i + 1] % std::size(kWantedWords)]
                                                       : kOtherWords[dice[i + 1] % std::size(kOtherWords)];
            const size_t at = dice[i + 2] * size / 256;
            // One planted word in about eight loses its last byte, leaving a prefix followed by
            // whatever was there.
            for (size_t j = 0; j < std::min<size_t>(dice[i + 3] % 8 == 0 ? 3 : 4, size - at); ++j) {
                bytes[at + j] = static_cast<uint8_t>(word >> (8 * (3 - j)));
            }
        }
    }
    return bytes;
}

// The reference for FindAnyWord: loads four bytes at each position, so a word cut off by the end
// is never a match.
size_t FindWordPlaceByPlace(ByteSpan bytes, size_t from)
{
    for (size_t at = from; at + sizeof(uint32_t) <= bytes.size(); ++at) {
        if (std::ranges::find(kWantedWords, LoadU32BE(&bytes[at])) != std::end(kWantedWords)) {
            return at;
        }
    }
    return kNotFound;
}

TEST(StartCodeSearch, FindsTheWordsThatAPlaceByPlaceSearchFinds)
{
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        const Bytes bytes = BytesWithWords(seed % 7 == 0 ? seed * 5 : seed % 150, seed);
        for (size_t from = 0; from <= bytes.size() + 1; ++from) {
            ASSERT_EQ(FindAnyWord(bytes, from, kWantedWords), FindWordPlaceByPlace(bytes, from))
                << "seed " << seed << ", " << bytes.size() << " bytes from " << from;
        }
        // The step between seams is 1 to 5, depending on the seed, while every start position is
        // tried for each seam.
        for (uint32_t seam = 0; seam <= bytes.size(); seam += 1 + seed % 5) {
            CLogicData data;
            data.SetData(ByteSpan(bytes).first(seam));
            data.Consume(0);
            data.SetData(ByteSpan(bytes).subspan(seam));
            for (size_t from = 0; from <= bytes.size(); ++from) {
                ASSERT_EQ(data.FindAnyWord(from, kWantedWords), FindWordPlaceByPlace(bytes, from))
                    << "seed " << seed << ", seam " << seam << ", from " << from;
            }
        }
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
