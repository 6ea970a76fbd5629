#pragma once

#include "support/sample.h"

namespace Korvane::Tessaro::Test {

// 2024-02-29 13:45:59
inline constexpr uint32_t kPackedDate = 24u << 26 | 2 << 22 | 29 << 17 | 13 << 12 | 45 << 6 | 59;

struct KvavFrame {
    static constexpr uint8_t kI = 0xFD;
    static constexpr uint8_t kP = 0xFC;
    static constexpr uint8_t kB = 0xFE;
    static constexpr uint8_t kAudio = 0xF0;
    static constexpr uint8_t kAuxiliary = 0xF1;

    uint8_t kind = kI;
    uint8_t subByte = 0;
    uint32_t sequence = 1;
    uint16_t timeStamp = 0;
    Bytes tags;
    Bytes body;

    Bytes Write() const;
};

// An H.264 picture with the tags that describe it.
KvavFrame KvavPicture(const Picture& picture, uint32_t sequence);

// The tag that announces a CRC-32 of the body.
Bytes KvavCrcTag(std::span<const uint8_t> body);

// The tag that announces AES over a part of the body.
Bytes KvavEncryptionTag(uint8_t offset, uint32_t length);

// Each picture, followed by a frame of G.711.
Sample WriteKvav(const Clip& clip, bool withCrc = true);

// Four blocks under one key, from NIST SP 800-38A, F.1.
struct AesExample {
    Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
    Bytes cipher = FromHex(
        "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"
        "43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4");
};

// Frames whose bodies begin with AesExample's cipher, encrypted over 64 bytes, until at least `size` bytes.
Bytes KvavEncryptedRecording(size_t size);

}  // namespace Korvane::Tessaro::Test
