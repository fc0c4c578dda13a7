#pragma once
// Signing a pass file, and checking its signatures (docs/signing.md).
//
// Every save of a measurement signs the file with the key of the official
// measuring (the second official's during a blind re-measure): the signature
// covers the bytes written, less the signatures themselves and less the
// re-measures added after it (core/signed_text.h). The file is written whole
// and atomically with its signatures, so a kill at any moment leaves the last
// complete file with signatures that hold over it, or an earlier one.
//
// A save never writes a signature that does not hold over what it writes:
// the signatures a file was read with are kept only while they still hold
// (the first official's keeps holding while a second official adds a
// re-measure; any other change drops it), and a save without a key writes
// the file unsigned.
#include "model/pass_record.h"
#include "platform/signing_keys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace wl {

// Who signs a save, and when.
struct PassSigner {
    std::shared_ptr<const SigningKey> key;  // none: no new signature
    LocalDateTime time;
};

// The file text of `record`, with the signatures that hold over it: those it
// carries that still hold, and one by `signer` (when it has a key) covering
// the record's re-measures, which replaces a carried one of the same cover.
QByteArray signedPassFileText(const PassRecord& record, const PassSigner& signer);

// One signature of a file, checked against the file's bytes.
struct SignatureCheck {
    enum class State {
        Holds,      // made by its key over exactly the bytes it covers
        Changed,    // made by its key, but the bytes changed after signing (`changed` names where)
        NotValid,   // not its key's signature of what it states: the signature itself was altered or made up
        Uncovered,  // what it covers cannot be found (`changed` says why)
    };
    PassSignature signature;
    State state = State::NotValid;
    QStringList changed;  // Changed: the top-level keys that differ ("measurements", "video (added)")
    bool holds() const { return state == State::Holds; }
    QString fingerprint() const;
    // "signed by key 3F2A ... (Ada Official) on 12-13-2026 14:35:00"
    QString signer() const;
};

std::vector<SignatureCheck> checkPassSignatures(const QByteArray& fileText, const std::vector<PassSignature>& signatures);

// The signature of the first official (covering no re-measure) that holds; none when there is none.
const SignatureCheck* firstOfficialSignature(const std::vector<SignatureCheck>& checks);

// The SHA-256 of bytes, lower-case hexadecimal: a pass file's identity in the evidence.
QString sha256Text(const QByteArray& bytes);

// A text as it can stand on one line of a signed statement: control characters become blanks.
QString signableLine(const QString& text);

}  // namespace wl
