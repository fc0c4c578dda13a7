#pragma once
// Ed25519 signatures and SHA-256, from libsodium: what signs a pass file and
// its evidence (docs/signing.md).
//
//   const KeyPair key = makeKeyPair();
//   const Signature s = sign(message, key);
//   signatureHolds(message, s, key.publicKey());   // true
//   keyFingerprint(key.publicKey());                // "3F2A 9C1E 77B0 12AD 5E6F 0011 2233 4455"
//
// The fingerprint is what an official registers with a federation and what
// the screens and the evidence show: the first 16 bytes of the SHA-256 of the
// public key, upper-case hexadecimal in eight groups of four.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wl {

using PublicKey = std::array<std::uint8_t, 32>;
using KeySeed = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;
using Sha256 = std::array<std::uint8_t, 32>;

// A key pair. Its secret half is wiped when the object goes.
class KeyPair {
public:
    // The pair that grows from `seed` (the same seed gives the same pair).
    explicit KeyPair(const KeySeed& seed);
    ~KeyPair();
    KeyPair(const KeyPair& other);
    KeyPair& operator=(const KeyPair& other);

    const PublicKey& publicKey() const { return public_; }
    const KeySeed& seed() const { return seed_; }
    // libsodium's form of the secret key: the seed, then the public key.
    const std::array<std::uint8_t, 64>& secret() const { return secret_; }

private:
    KeySeed seed_{};
    PublicKey public_{};
    std::array<std::uint8_t, 64> secret_{};
};

// A new pair from the system's random source.
KeyPair makeKeyPair();

Signature sign(std::string_view message, const KeyPair& key);
bool signatureHolds(std::string_view message, const Signature& signature, const PublicKey& key);

Sha256 sha256(std::string_view bytes);

// Lower-case hexadecimal, and back (either case; nothing else, exactly N bytes).
std::string hexText(const std::uint8_t* bytes, std::size_t count);
template <std::size_t N>
std::string hexText(const std::array<std::uint8_t, N>& bytes) {
    return hexText(bytes.data(), N);
}
bool fromHex(std::string_view text, std::uint8_t* out, std::size_t count);
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> fromHex(std::string_view text) {
    std::array<std::uint8_t, N> out{};
    if (!fromHex(text, out.data(), N)) return std::nullopt;
    return out;
}

std::string keyFingerprint(const PublicKey& key);
// A fingerprint as an official may type it (any case, blanks or none) in the
// form keyFingerprint writes; none when it is not 32 hexadecimal digits.
std::optional<std::string> normalFingerprint(std::string_view typed);

}  // namespace wl
