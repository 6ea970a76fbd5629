// AES in the processor's own instructions (AES-NI on x86), for the processors that have them.
#pragma once

#include "base/bytes.h"

namespace Korvane::Tessaro {

// Each whole 16-byte block in place (ECB), with a schedule of CTZAes: 4 × (rounds + 1) words, each holding
// its four key bytes in little-endian order; for decryption that of the equivalent inverse cipher
// (FIPS-197, 5.3.5). False, with nothing done, when the processor lacks the instructions.
bool EncryptWithInstructions(MutableByteSpan bytes, const uint32_t* keys, size_t rounds);
bool DecryptWithInstructions(MutableByteSpan bytes, const uint32_t* keys, size_t rounds);

}  // namespace Korvane::Tessaro
