// Ed25519 and SHA-256 as libsodium gives them, checked against published
// test vectors, and the fingerprint officials register.
#include "core/signing.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace wl {
namespace {

// The optional from fromHex is dereferenced unchecked, so the text must be exactly 64 valid hex
// digits, as every vector seed here is.
KeySeed seedOf(const std::string& hex) { return *fromHex<32>(hex); }

// RFC 8032, section 7.1: test vectors 1 and 2.
TEST(Signing, Rfc8032VectorsSignAndVerify) {
    // Each vector holds the 32-byte seed, the public key it must derive, the message and the
    // expected 64-byte signature, all keys and signatures as lowercase hex.
    struct Vector {
        const char* seed;
        const char* publicKey;
        std::string message;
        const char* signature;
    };
    const Vector vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", std::string(1, '\x72'),
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    };
    // Ed25519 signing is deterministic, so the same seed and message must give the vector's exact
    // signature. A changed message, or one bit flipped in byte 10 of the signature, must then fail
    // to verify.
    for (const Vector& v : vectors) {
        const KeyPair key(seedOf(v.seed));
        EXPECT_EQ(hexText(key.publicKey()), v.publicKey);
        const Signature s = sign(v.message, key);
        EXPECT_EQ(hexText(s), v.signature);
        EXPECT_TRUE(signatureHolds(v.message, s, key.publicKey()));
        EXPECT_FALSE(signatureHolds(v.message + "x", s, key.publicKey()));
        Signature altered = s;
        altered[10] ^= 1;
        EXPECT_FALSE(signatureHolds(v.message, altered, key.publicKey()));
    }
    // Another key's signature does not hold.
    const KeyPair one(seedOf(vectors[0].seed)), two(seedOf(vectors[1].seed));
    EXPECT_FALSE(signatureHolds("pass", sign("pass", one), two.publicKey()));
}

TEST(Signing, NewKeysDifferAndSignWhatTheyMean) {
    // Both pairs come from makeKeyPair, so equal public keys would mean the keys were not freshly
    // drawn.
    const KeyPair a = makeKeyPair(), b = makeKeyPair();
    EXPECT_NE(a.publicKey(), b.publicKey());
    EXPECT_TRUE(signatureHolds("the pass", sign("the pass", a), a.publicKey()));
    // The seed gives the pair back: what a key file keeps.
    EXPECT_EQ(KeyPair(a.seed()).publicKey(), a.publicKey());
}

TEST(Signing, Sha256OfKnownTexts) {
    // Digests of the empty text and of "abc" are compared as lowercase hex.
    EXPECT_EQ(hexText(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hexText(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Signing, HexadecimalRoundTripsAndRefusesAnythingElse) {
    // fromHex<N> needs exactly 2N digits and accepts upper or lower case, while hexText always
    // writes lowercase. A wrong length or a non-hex character gives an empty optional.
    const auto bytes = fromHex<4>("00ff7Fa0");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(hexText(*bytes), "00ff7fa0");
    EXPECT_FALSE(fromHex<4>("00ff7fa"));    // too short
    EXPECT_FALSE(fromHex<4>("00ff7fa0a"));  // too long
    EXPECT_FALSE(fromHex<4>("00ff7fg0"));   // not a digit
}

// The fingerprint is the first 16 bytes of the SHA-256 of the 32 raw public-key bytes. It is
// written as 32 uppercase hex digits in eight groups of four, with single spaces between groups.
TEST(Signing, TheFingerprintIsSixteenBytesOfTheKeysSha256InGroupsOfFour) {
    const KeyPair key(seedOf("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"));
    const std::string f = keyFingerprint(key.publicKey());
    EXPECT_TRUE(std::regex_match(f, std::regex("([0-9A-F]{4} ){7}[0-9A-F]{4}"))) << f;
    // The key array is viewed as a 32-byte std::string so that sha256 hashes the raw bytes, not
    // their hex text.
    const std::string digest = hexText(sha256(std::string(reinterpret_cast<const char*>(key.publicKey().data()), 32)));
    std::string compact = f;
    std::erase(compact, ' ');
    for (char& c : compact) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(compact, digest.substr(0, 32));

    // Typed any way, it reads as written; anything else does not.
    EXPECT_EQ(normalFingerprint(compact), f);
    std::string spaced = f;
    for (char& c : spaced) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(normalFingerprint(spaced), f);
    EXPECT_FALSE(normalFingerprint(compact.substr(0, 31)));
    EXPECT_FALSE(normalFingerprint(compact + "0"));
    EXPECT_FALSE(normalFingerprint("zz" + compact.substr(2)));
    EXPECT_FALSE(normalFingerprint(""));
}

}  // namespace
}  // namespace wl
