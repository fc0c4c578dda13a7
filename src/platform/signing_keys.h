#pragma once
// Each official's signing key pair (core/signing.h), kept in the user's
// configuration folder, one file per official:
//
//   $XDG_CONFIG_HOME/Wakeline/keys/Ada_Official-1f3c9a2b.key   (by default under ~/.config)
//
// the folder readable by the user alone (0700), the file too (0600). A key
// file is five lines of text:
//
//   Wakeline signing key 1
//   official: Ada Official
//   made: 2026-12-13T14:32:05
//   public-key: <64 hexadecimal digits>
//   seed: <64 hexadecimal digits, the secret>
//
// A key is made the first time its official signs (findOrMakeSigningKey), and
// never replaced by the program: a key file that cannot be read, is damaged,
// or can be read by other users is reported in words and left as it is, for
// the official to mend (a new key would have a fingerprint the federation does
// not know).
#include "core/signing.h"

#include <QString>
#include <memory>

namespace wl {

struct SigningKey {
    QString official;  // as the key file names the official
    KeyPair pair;
    QString path;      // the key file
    QString fingerprint() const { return QString::fromStdString(keyFingerprint(pair.publicKey())); }
};

struct SigningKeyLookup {
    std::shared_ptr<const SigningKey> key;  // none: see `problem`
    QString problem;  // why there is no key, in the operator's words; empty when there simply is none yet
    bool made = false;  // the key was made just now
};

// $XDG_CONFIG_HOME/Wakeline/keys (by default ~/.config/Wakeline/keys).
QString defaultSigningKeyFolder();

// The key file of `official` (a name as typed; blanks at the ends ignored) in `folder`.
QString signingKeyFile(const QString& folder, const QString& official);

// The official's key as it is; no key (and no problem) when none was made yet.
SigningKeyLookup findSigningKey(const QString& folder, const QString& official);

// The official's key, made now when there is none (`madeAt` goes into the
// file). Two programs making the same official's key at once end with the
// same key.
SigningKeyLookup findOrMakeSigningKey(const QString& folder, const QString& official, const QString& madeAt);

}  // namespace wl
