/*
 * Reduces a span of bytes to an 8-bit sum, a 32-bit word sum, an XOR or a CRC-32. The functions
 * share nothing but constant tables built at compile time. Crc32 first offers its input to
 * FoldCrc32Blocks; what that does not take goes through the tables, sixteen bytes at a time and
 * then singly.
 */
#include "streamanalzyer/kvav/checksum.h"

#include <array>
#include <functional>
#include <numeric>

#include "streamanalzyer/kvav/crcinstructions.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

// Table n holds the CRC of a byte followed by n zero bytes, so a step's lookups do not wait for each other.
constexpr size_t kCrcStep = kCrcFoldBlock;
constexpr auto kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, kCrcStep> tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        // The register runs on from table to table, so each one adds eight more shifts, the effect
        // of one more zero byte.
        for (auto& table : tables) {
            for (int bit = 0; bit < 8; ++bit) {
                crc = crc >> 1 ^ (crc & 1 ? kReflectedPolynomial : 0);
            }
            table[byte] = crc;
        }
    }
    return tables;
}();

// The register after kCrcStep more bytes.
uint32_t CrcStep(uint32_t crc, const uint8_t* bytes)
{
    uint32_t next = 0;
    // Byte 0 has fifteen bytes behind it and so uses table 15, while byte 15 uses table 0. The old
    // register reaches only the first four bytes.
    for (size_t i = kCrcStep; i-- > 0;) {
        const uint32_t pending = i < sizeof(crc) ? crc >> (8 * i) : 0;
        next ^= kCrcTables[kCrcStep - 1 - i][(bytes[i] ^ pending) & 0xFF];
    }
    return next;
}

}  // namespace

uint8_t Sum8(ByteSpan bytes)
{
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

uint32_t SumWords32LE(ByteSpan bytes)
{
    uint32_t sum = 0;
    for (; bytes.size() >= sizeof(sum); bytes = bytes.subspan(sizeof(sum))) {
        sum += LoadU32LE(bytes.data());
    }
    // The bytes 01 00 00 00 02 give 1 + 2 = 3.
    for (size_t i = 0; i < bytes.size(); ++i) {
        sum += uint32_t{bytes[i]} << (8 * i);
    }
    return sum;
}

uint8_t Xor8(ByteSpan bytes)
{
    return bytes.size() < 2
               ? 0
               : std::accumulate(bytes.begin(), bytes.end(), uint8_t{0}, std::bit_xor<uint8_t>());
}

uint32_t Crc32(ByteSpan bytes, CrcEngine engine)
{
    uint32_t crc = UINT32_MAX;
    if (const auto folded = engine == CrcEngine::kFastest ? FoldCrc32Blocks(crc, bytes) : std::nullopt) {
        // The folded block already contains the register, so this step starts from 0. Fewer than
        // sixteen bytes are left afterwards.
        crc = CrcStep(0, folded->data());
        bytes = bytes.subspan(bytes.size() / kCrcFoldBlock * kCrcFoldBlock);
    }
    for (; bytes.size() >= kCrcStep; bytes = bytes.subspan(kCrcStep)) {
        crc = CrcStep(crc, bytes.data());
    }
    for (const uint8_t byte : bytes) {
        crc = crc >> 8 ^ kCrcTables[0][(crc ^ byte) & 0xFF];
    }
    return ~crc;
}

}  // namespace Korvane::Tessaro
