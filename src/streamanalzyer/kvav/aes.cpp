#include "streamanalzyer/kvav/aes.h"

#include <bit>

#include "streamanalzyer/kvav/aesinstructions.h"

namespace Korvane::Tessaro {
namespace {

constexpr size_t kBlockSize = 16;
constexpr size_t kColumns = 4;
constexpr size_t kKeyLengthLimit = 64;

// A column of the state is a little-endian word: row 0 is its lowest byte.
using State = std::array<uint32_t, kColumns>;
using SBox = std::array<uint8_t, 256>;

// Multiplication in GF(2^8) (FIPS-197, 4.2).
constexpr uint8_t Multiply(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (; b != 0; b >>= 1) {
        product ^= b & 1 ? a : 0;
        a = a << 1 ^ (a & 0x80 ? 0x11B : 0);
    }
    return static_cast<uint8_t>(product);
}

// FIPS-197, 5.1.1. 3 generates the field and 0xF6 is its inverse, so their powers pair each byte with its
// own.
constexpr SBox kSBox = [] {
    SBox box{0x63};
    uint8_t value = 1;
    uint8_t inverse = 1;
    do {
        box[value] = inverse ^ std::rotl(inverse, 1) ^ std::rotl(inverse, 2) ^ std::rotl(inverse, 3) ^
                     std::rotl(inverse, 4) ^ 0x63;
        value = Multiply(value, 3);
        inverse = Multiply(inverse, 0xF6);
    } while (value != 1);
    return box;
}();

constexpr SBox kInverseSBox = [] {
    SBox box{};
    for (size_t i = 0; i < box.size(); ++i) {
        box[kSBox[i]] = static_cast<uint8_t>(i);
    }
    return box;
}();

// One direction of the cipher. mix[row][byte] is what a byte in that row adds to its column in a round:
// SubBytes and MixColumns in one lookup.
struct Direction {
    constexpr Direction(const SBox& substitution, std::array<uint8_t, kColumns> factors, size_t shift)
        : box(substitution), rowShift(shift)
    {
        for (size_t byte = 0; byte < box.size(); ++byte) {
            uint32_t column = 0;
            for (size_t row = 0; row < kColumns; ++row) {
                column |= uint32_t{Multiply(box[byte], factors[row])} << (8 * row);
            }
            for (size_t row = 0; row < kColumns; ++row) {
                mix[row][byte] = std::rotl(column, static_cast<int>(8 * row));
            }
        }
    }

    SBox box;
    size_t rowShift;  // row r takes its byte from this many times r columns on
    std::array<std::array<uint32_t, 256>, kColumns> mix{};
};

constexpr Direction kForward(kSBox, {2, 1, 1, 3}, 1);
constexpr Direction kInverse(kInverseSBox, {14, 9, 13, 11}, kColumns - 1);

constexpr uint8_t Row(uint32_t column, size_t row)
{
    return static_cast<uint8_t>(column >> (8 * row));
}

// ShiftRows, then `lookup` for each byte, then AddRoundKey.
template <const Direction& kDirection, typename Lookup>
State Round(const State& state, const uint32_t* roundKey, Lookup lookup)
{
    const auto column = [&](size_t index) {
        const auto part = [&](size_t row) {
            return lookup(row, Row(state[(index + row * kDirection.rowShift) % kColumns], row));
        };
        return part(0) ^ part(1) ^ part(2) ^ part(3) ^ roundKey[index];
    };
    return {column(0), column(1), column(2), column(3)};
}

template <const Direction& kDirection>
void TransformBlocks(MutableByteSpan bytes, const uint32_t* keys, size_t rounds)
{
    const auto mix = [](size_t row, uint8_t byte) { return kDirection.mix[row][byte]; };
    const auto substitute = [](size_t row, uint8_t byte) {
        return uint32_t{kDirection.box[byte]} << (8 * row);
    };
    for (; bytes.size() >= kBlockSize; bytes = bytes.subspan(kBlockSize)) {
        State state;
        for (size_t i = 0; i < kColumns; ++i) {
            state[i] = LoadU32LE(&bytes[kColumns * i]) ^ keys[i];
        }
        for (size_t round = 1; round < rounds; ++round) {
            state = Round<kDirection>(state, keys + kColumns * round, mix);
        }
        state = Round<kDirection>(state, keys + kColumns * rounds, substitute);
        for (size_t i = 0; i < kBlockSize; ++i) {
            bytes[i] = Row(state[i / kColumns], i % kColumns);
        }
    }
}

uint32_t SubWord(uint32_t word)
{
    uint32_t result = 0;
    for (size_t row = 0; row < kColumns; ++row) {
        result |= uint32_t{kSBox[Row(word, row)]} << (8 * row);
    }
    return result;
}

uint32_t InverseMixColumn(uint32_t column)
{
    uint32_t result = 0;
    for (size_t row = 0; row < kColumns; ++row) {
        result ^= kInverse.mix[row][kSBox[Row(column, row)]];
    }
    return result;
}

}  // namespace

bool CTZAes::SetKey(ByteSpan key)
{
    const size_t length = key.size();
    if (length == 16 || length == 24 || length == 32) {
        ExpandKey(key);
        return true;
    }
    if (length == 1 || (length != 0 && length < kKeyLengthLimit && length % 2 == 0)) {
        m_rounds = 0;
    }
    return false;
}

// FIPS-197, 5.2, and for the equivalent inverse cipher 5.3.5.
void CTZAes::ExpandKey(ByteSpan key)
{
    const size_t keyWords = key.size() / sizeof(uint32_t);
    m_rounds = keyWords + 6;
    const size_t words = kColumns * (m_rounds + 1);
    for (size_t i = 0; i < keyWords; ++i) {
        m_encryptKeys[i] = LoadU32LE(&key[sizeof(uint32_t) * i]);
    }
    uint8_t roundConstant = 1;
    for (size_t i = keyWords; i < words; ++i) {
        uint32_t word = m_encryptKeys[i - 1];
        if (i % keyWords == 0) {
            word = SubWord(std::rotr(word, 8)) ^ roundConstant;
            roundConstant = Multiply(roundConstant, 2);
        } else if (keyWords > 6 && i % keyWords == 4) {
            word = SubWord(word);
        }
        m_encryptKeys[i] = m_encryptKeys[i - keyWords] ^ word;
    }
    for (size_t i = 0; i < words; ++i) {
        const size_t round = i / kColumns;
        const uint32_t word = m_encryptKeys[kColumns * (m_rounds - round) + i % kColumns];
        m_decryptKeys[i] = round == 0 || round == m_rounds ? word : InverseMixColumn(word);
    }
}

bool CTZAes::Encrypt(MutableByteSpan bytes) const
{
    if (!IsKeySet()) {
        return false;
    }
    if (m_engine == Engine::kPortable || !EncryptWithInstructions(bytes, m_encryptKeys.data(), m_rounds)) {
        TransformBlocks<kForward>(bytes, m_encryptKeys.data(), m_rounds);
    }
    return true;
}

bool CTZAes::Decrypt(MutableByteSpan bytes) const
{
    if (!IsKeySet()) {
        return false;
    }
    if (m_engine == Engine::kPortable || !DecryptWithInstructions(bytes, m_decryptKeys.data(), m_rounds)) {
        TransformBlocks<kInverse>(bytes, m_decryptKeys.data(), m_rounds);
    }
    return true;
}

}  // namespace Korvane::Tessaro
