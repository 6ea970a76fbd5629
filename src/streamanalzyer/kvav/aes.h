#pragma once

#include <array>

#include "base/bytes.h"

namespace Korvane::Tessaro {

// A block cipher that works in place on each whole block by itself (ECB) and leaves a shorter tail alone.
class IEncrypt {
public:
    virtual ~IEncrypt() = default;

    virtual bool IsKeySet() const = 0;
    virtual bool SetKey(ByteSpan key) = 0;

    // False, with nothing changed, when no key is set.
    virtual bool Encrypt(MutableByteSpan bytes) const = 0;
    virtual bool Decrypt(MutableByteSpan bytes) const = 0;
};

// AES (FIPS-197). It keeps no state but the key schedule. By default it uses the processor's AES
// instructions where there are any; the portable rounds give the same bytes.
class CTZAes final : public IEncrypt {
public:
    enum class Engine { kFastest, kPortable };

    explicit CTZAes(Engine engine = Engine::kFastest) : m_engine(engine) {}

    bool IsKeySet() const override { return m_rounds != 0; }

    // Takes 16, 24 or 32 bytes. A refused key of one byte, or of an even length from 2 to 62, also removes
    // the present one; any other leaves it in force.
    bool SetKey(ByteSpan key) override;

    bool Encrypt(MutableByteSpan bytes) const override;
    bool Decrypt(MutableByteSpan bytes) const override;

private:
    static constexpr size_t kMaxRounds = 14;
    using Schedule = std::array<uint32_t, 4 * (kMaxRounds + 1)>;

    void ExpandKey(ByteSpan key);

    Engine m_engine;
    size_t m_rounds = 0;
    Schedule m_encryptKeys{};
    Schedule m_decryptKeys{};
};

}  // namespace Korvane::Tessaro
