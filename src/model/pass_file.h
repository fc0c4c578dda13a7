#pragma once
// The pass file: JSON in UTF-8, format "wakeline-pass", version 1
// (docs/pass-file.md). Writing gives the whole text; reading checks every
// value before it hands a record back, so a damaged or foreign file never
// becomes half a pass, and says in one line what is wrong and where.
//
// Readers ignore keys they do not know, so later versions of the program may
// add optional keys (uncertainty, check buoys, camera drift, an audit of the
// frames) without a new version number.
#include "model/pass_record.h"
#include "model/pass_signature.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace wl {

QByteArray passFileText(const PassRecord& record);

struct PassFileError {
    enum class Kind {
        CannotRead,     // the file is missing or cannot be read
        TooLarge,       // far larger than any pass file
        NotJson,        // not JSON, or cut off
        NotAPassFile,   // JSON, but not of format "wakeline-pass"
        NewerVersion,   // a version this program does not read
        Missing,        // a required key is missing
        WrongType,      // a value of the wrong kind (text for a number, ...)
        OutOfRange,     // a number that cannot be right (not finite, too large, a frame outside the video)
        Inconsistent,   // values that contradict each other
    };
    Kind kind = Kind::NotJson;
    QString where;   // the key, as a path: "measurements[0].points[3].frame"
    QString detail;  // what was found, or why
};

// One line for the operator: "Could not open /p/a.wlpass: measurements[0].points[3].frame
// is 9000, but the video has 490 frames."
QString describe(const PassFileError& error, const QString& path);

struct PassFileRead {
    std::optional<PassRecord> record;
    PassFileError error;  // when there is no record
    bool ok() const { return record.has_value(); }
};

inline constexpr qint64 kMaxPassFileBytes = 64 * 1024 * 1024;

PassFileRead parsePassFile(const QByteArray& text);
// `text`, when given, receives the bytes read (what a signature check needs).
PassFileRead loadPassFile(const QString& path, QByteArray* text = nullptr);

// Writes the record to `path` atomically (a temporary file that takes the
// target's place only when complete), signed by `signer` when it has a key
// (pass_signature.h). Empty, or the operator's words for why not.
QString savePassFile(const QString& path, const PassRecord& record, const PassSigner& signer = {});

// A save, with why it failed in a few words for a lasting line: "the folder
// is full", "the folder is read-only", "a folder has taken its name".
struct PassFileSave {
    QString reason;   // empty when saved
    QString message;  // "Could not save the pass file /a/b.wlpass: the folder is full."
    bool ok() const { return message.isEmpty(); }
};
PassFileSave storePassFile(const QString& path, const PassRecord& record, const PassSigner& signer = {});
inline const QString kFolderFull = QStringLiteral("the folder is full");
inline const QString kFolderReadOnly = QStringLiteral("the folder is read-only");

// The pass files of a folder that hold a measurement that was never finished
// nor set aside, the newest first (at most `newest` files are read).
struct UnfinishedPass {
    QString path;
    PassRecord record;
    int recorded = 0;  // points recorded
    int planned = 0;   // points of its plan
};
std::vector<UnfinishedPass> findUnfinishedPasses(const QString& folder, int newest = 20);

// "Anna Smith, 12-13-2026 14:32, 23 of 80 points recorded"
QString describeUnfinished(const UnfinishedPass& pass);

}  // namespace wl
