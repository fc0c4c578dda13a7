#pragma once
// What a signature of a pass file covers, found in the file's bytes alone
// (docs/pass-file.md, docs/signing.md).
//
// A pass file is one JSON object. A signature covers the file's bytes as they
// stand, less the member "signatures" (where the signatures are kept) and,
// for the first official's signature, less the member "secondMeasurements"
// (re-measures added later by other officials); the signature of re-measure n
// covers the re-measures up to its own. A member is cut out with the
// separator that joins it to the next one (to the one before when it is the
// last), so what is left is exactly the text the program writes without it:
//
//   {                                {
//       "a": 1,                          "a": 1,
//       "signatures": [ ... ],    ->     "version": 1
//       "version": 1                 }
//   }
//
// and trailing elements of an array are cut from the end of the last one kept.
// Nothing here reads numbers or parses values: only the structure is followed,
// so every byte outside the cut spans is covered, whatever it says.
//
// The bytes are taken whole through their SHA-256, and each top-level member
// of them through the SHA-256 of its value's bytes, so that a signature that
// no longer matches can say which parts changed.
#include "core/signing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wl {

// One member of the top-level object.
struct JsonMember {
    std::string key;              // the bytes between the key's quotes, escapes as written
    std::size_t keyBegin = 0;     // its opening quote
    std::size_t valueBegin = 0;   // the value's first byte
    std::size_t valueEnd = 0;     // one past its last byte
    // When the value is an array: each element's [begin, end).
    std::vector<std::pair<std::size_t, std::size_t>> elements;
};

// The members of a text that is one JSON object, in the order written; none
// when it is not one (unbalanced brackets, an unterminated string, text after
// the object, nesting deeper than any pass file has).
std::optional<std::vector<JsonMember>> topLevelMembers(std::string_view text);

inline constexpr std::string_view kSignaturesKey = "signatures";
inline constexpr std::string_view kRemeasuresKey = "secondMeasurements";

// Why a text has no signed portion.
enum class PortionFault {
    None,
    NotAnObject,      // not one JSON object
    RepeatedKey,      // a top-level key written twice (`key`)
    MissingRemeasure, // fewer re-measures than the signature covers
};

struct SignedPortion {
    PortionFault fault = PortionFault::None;
    std::string key;    // RepeatedKey: the key
    std::string bytes;  // the bytes covered
    bool ok() const { return fault == PortionFault::None; }
};

// The bytes a signature covering the first `remeasures` re-measures covers.
SignedPortion signedPortion(std::string_view text, int remeasures);

// The SHA-256 of each top-level member's value in `portion`, by key, in the
// order of the keys' bytes.
using Sections = std::vector<std::pair<std::string, Sha256>>;
Sections sectionsOf(std::string_view portion);

// The text that is signed for a pass file: one line each, line feeds,
//
//   Wakeline pass signature 1
//   official: Ada Official
//   public-key: <64 hexadecimal digits>
//   signed: 2026-12-13T14:35:00
//   remeasures: 0
//   sha256: <of the covered bytes>
//   section calibration: <of its value>
//   ...                               (every section, in the order of the keys' bytes)
//
// Texts that hold a line end or other control character are no part of a
// signature (the writer replaces them; a reader refuses them).
struct PassSignatureFields {
    std::string official;
    PublicKey publicKey{};
    std::string signedAt;  // yyyy-mm-ddThh:mm:ss
    int remeasures = 0;
    Sha256 sha256{};
    Sections sections;
};
std::string passSignatureMessage(const PassSignatureFields& fields);

// Whether a text can stand on a line of a signed message.
bool isSignableText(std::string_view text);

}  // namespace wl
