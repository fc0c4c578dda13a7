/*
 * Wraps libsodium for Ed25519 key pairs, detached signatures and SHA-256, and adds hexadecimal
 * text and key fingerprints. Each function that calls libsodium runs initialise first, so callers
 * need no set-up order. A KeyPair derives both halves from a 32-byte seed and wipes seed and
 * secret when destroyed. Fingerprints hash the public key and show the first 16 digest bytes,
 * grouped; normalFingerprint brings typed input to that same form so the two compare as plain
 * strings.
 */
#include "core/signing.h"

#include <sodium.h>

#include <cstdlib>

namespace wl {

namespace {

// libsodium must be set up once before its first use; it is safe to ask again
// from any thread.
void initialise() {
    // The function-local static runs sodium_init exactly once, even with concurrent first calls;
    // later calls only read the stored result.
    static const bool ready = sodium_init() >= 0;
    if (!ready) std::abort();  // no random source: nothing could be signed safely
}

const auto* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

KeyPair::KeyPair(const KeySeed& seed) : seed_(seed) {
    initialise();
    crypto_sign_seed_keypair(public_.data(), secret_.data(), seed_.data());
}

KeyPair::~KeyPair() {
    sodium_memzero(seed_.data(), seed_.size());
    // The public half is left as it is.
    sodium_memzero(secret_.data(), secret_.size());
}

KeyPair::KeyPair(const KeyPair& other) = default;
KeyPair& KeyPair::operator=(const KeyPair& other) = default;

KeyPair makeKeyPair() {
    initialise();
    KeySeed seed{};
    randombytes_buf(seed.data(), seed.size());
    KeyPair pair(seed);
    // The local seed copy is wiped once the pair holds its own; the returned pair still carries
    // the seed.
    sodium_memzero(seed.data(), seed.size());
    return pair;
}

Signature sign(std::string_view message, const KeyPair& key) {
    initialise();
    Signature s{};
    // The null length pointer is accepted for detached signatures, which are always 64 bytes.
    crypto_sign_detached(s.data(), nullptr, bytesOf(message), message.size(), key.secret().data());
    return s;
}

bool signatureHolds(std::string_view message, const Signature& signature, const PublicKey& key) {
    initialise();
    // Zero means the signature verifies; every other result maps to false.
    return crypto_sign_verify_detached(signature.data(), bytesOf(message), message.size(), key.data()) == 0;
}

Sha256 sha256(std::string_view bytes) {
    initialise();
    Sha256 out{};
    crypto_hash_sha256(out.data(), bytesOf(bytes), bytes.size());
    return out;
}

std::string hexText(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first: the byte 0x3F becomes "3f".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool fromHex(std::string_view text, std::uint8_t* out, std::size_t count) {
    // The length is checked before any byte is written, but a bad digit found later leaves out
    // partly written.
    if (text.size() != 2 * count) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const int high = value(text[2 * i]), low = value(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // For "3F": 3 * 16 + 15 = 63.
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

namespace {
constexpr std::size_t kFingerprintBytes = 16;

std::string grouped(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        // A blank before every fourth digit after the first turns 32 digits into eight groups of
        // four; a-f are raised to upper case.
        if (i > 0 && i % 4 == 0) out += ' ';
        out += static_cast<char>(hex[i] >= 'a' && hex[i] <= 'f' ? hex[i] - 'a' + 'A' : hex[i]);
    }
    return out;
}
}  // namespace

std::string keyFingerprint(const PublicKey& key) {
    const Sha256 digest = sha256(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
    // Only the first 16 of the 32 digest bytes are kept, which gives 32 hexadecimal digits.
    return grouped(hexText(digest.data(), kFingerprintBytes));
}

std::optional<std::string> normalFingerprint(std::string_view typed) {
    std::string hex;
    for (char c : typed) {
        // Separators are dropped wherever they stand, so "3f2a-9c1e..." and "3F2A9C1E..."
        // normalise alike.
        if (c == ' ' || c == '\t' || c == ':' || c == '-') continue;
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return std::nullopt;
        hex += c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (hex.size() != 2 * kFingerprintBytes) return std::nullopt;
    return grouped(hex);
}

}  // namespace wl
