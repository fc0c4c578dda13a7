/*
 * Decides what one run of the program does from its arguments: runCommandLine matches the second
 * argument against a table of named commands built once by commands(), and runCommand parses that
 * command's options (unless it takes its arguments verbatim), checks how many positional arguments
 * it got and calls its run function. Otherwise only --help, --version and at most one named file
 * are accepted, and the file's suffix decides whether it is opened as a pass file, a setup file or
 * a video. Every path writes into one CommandLineResult: bytes for standard output and standard
 * error plus an exit code. flush() hands what is held to the writer and clears it, so output
 * appears before a long video read. The helpers readPass, outputsOf and the option lookups share
 * one pattern: on failure they append a line, set the exit code and return nothing, and the caller
 * just returns.
 */
#include "app/command_line.h"

#include "app/frame_export.h"
#include "model/auto_advance_note.h"
#include "core/signing.h"
#include "core/text_file.h"
#include "evidence/evidence_pages.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_lock.h"
#include "model/pass_replay.h"
#include "model/pass_verify.h"
#include "model/points_table.h"
#include "model/program_version.h"
#include "model/video_check.h"
#include "model/video_fingerprint.h"
#include "platform/signing_keys.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <functional>
#include <memory>
#include <vector>

namespace wl {

namespace {

// One command: `wakeline NAME ARGUMENTS`. Its positional arguments are named
// in `arguments` (the ones in upper case); options are QCommandLineOptions.
struct Command {
    // Compared exactly with the second argument; the first entry in the table with that name is
    // the one run.
    QString name;
    // Shown both in the usage and in the "NAME needs ARGUMENTS" error.
    QString arguments;  // as the usage shows them: "PASS --out DIR"
    QString summary;
    // Only their count is used when checking the arguments.
    QStringList positional;  // the names of its positional arguments, in order
    // A -h/--help option is added beside these for every command that is not verbatim.
    QList<QCommandLineOption> options;
    // Taken as they stand, not parsed for options (a frame number may be "-3").
    bool verbatim = false;
    // For a verbatim command the parser passed in has parsed nothing, so it has no options set.
    std::function<void(const QStringList& positional, const QCommandLineParser& parser, CommandLineResult& r)> run;
    // verify has PASS and VIDEO with optional 1, so it accepts one or two positional arguments.
    qsizetype optional = 0;  // how many of the last positional arguments may be left out
};

// Lines accumulate, so several calls leave several lines; the exit code is the one from the last
// call.
void fail(CommandLineResult& r, int code, const QString& line) {
    r.exitCode = code;
    r.err += QStringLiteral("wakeline: %1\n").arg(line).toLocal8Bit();
}

// Exit code 2 tells a misuse apart from work that failed (1); the full usage follows the line.
void usageError(CommandLineResult& r, const QString& line) {
    fail(r, 2, line);
    r.err += commandLineUsage().toLocal8Bit();
}

// A pass file read whole, or the one line that says why not (exit code 1).
// One that a program is measuring now is read as last saved, and said so.
// `text`, when given, receives its bytes.
std::optional<PassRecord> readPass(const QString& path, CommandLineResult& r, QByteArray* text = nullptr) {
    // When `text` is not null, the loader fills it with the file's bytes.
    const PassFileRead read = loadPassFile(path, text);
    if (!read.ok()) {
        fail(r, 1, describe(read.error, path));
        return std::nullopt;
    }
    const PassRecord& record = *read.record;
    const auto measuring = [](const MeasurementRun& run) { return run.status == MeasurementRun::Status::Measuring; };
    // Unfinished when the last run of either the measurements or the second official's
    // measurements is still Measuring; only then is the lock's holder looked up. The note is added
    // only when a holder is found, and the record is returned either way.
    const bool unfinished = (!record.measurements.empty() && measuring(record.measurements.back())) ||
                            (!record.secondMeasurements.empty() && measuring(record.secondMeasurements.back().run));
    if (unfinished)
        if (const auto holder = passHolder(path))
            r.err += QStringLiteral("wakeline: note: %1 is being measured by %2; this is the file as last saved.\n")
                         .arg(path, holder->describe())
                         .toLocal8Bit();
    return record;
}

// The progress of a long read on standard error, once it has taken a second:
// "wakeline: checking the video /p/a.avi: 40% of 8192 MB", every tenth.
DigestProgress progressOnStandardError(CommandLineResult& r, const QString& doing) {
    // Held by shared pointers so every copy of the returned callback sees one clock and one last
    // shown percentage, even though the lambda is not mutable.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto shown = std::make_shared<int>(-1);
    // `r` is captured by reference, so the callback must not be called after that result is gone.
    return [&r, doing, clock, shown](int done, int total) {
        // Nothing is printed during the first second, or while the total is unknown or zero.
        if (clock->elapsed() < 1000 || total <= 0) return;
        // Widened to 64 bits so done * 100 cannot overflow; 3277 of 8192 gives 40.
        const int percent = static_cast<int>(qint64{done} * 100 / total);
        // Prints the first time, then only when the tens digit changes: after 40, a 45 is skipped
        // and a 52 is printed.
        if (*shown >= 0 && percent / 10 == *shown / 10) return;
        *shown = percent;
        r.err += QStringLiteral("wakeline: %1: %2% of %3 MB\n").arg(doing).arg(percent).arg(total).toLocal8Bit();
        // Written out at once when a writer is set, so the line is seen while the read goes on.
        r.flush();
    };
}

std::optional<PassOutputs> outputsOf(const PassRecord& record, const QString& path, CommandLineResult& r) {
    // replayPass gives either the reason there are no results or the outputs.
    auto outputs = replayPass(record);
    if (const auto* why = std::get_if<QString>(&outputs)) {
        fail(r, 1, QStringLiteral("%1 has no results: %2.").arg(path, *why));
        return std::nullopt;
    }
    return std::get<PassOutputs>(std::move(outputs));
}

// The results come from the pass file alone; a video that is gone or has
// changed is worth a note all the same. What the command printed goes out
// first; the video is read only when its SHA-256 is not in the cache.
void noteVideo(const PassRecord& record, CommandLineResult& r) {
    // Written first so the command's output is not held back behind a read of the whole video.
    r.flush();
    VideoCheck check = VideoCheck::Same;
    // The quick check answers without reading the video when it can; otherwise the fingerprint
    // comes from the cache or from reading the video, with progress shown. Both branches overwrite
    // the initial Same.
    if (const auto quick = quickVideoCheck(record.video)) check = *quick;
    else
        check = compareVideo(record.video,
                             cachedFingerprint(record.video.path, nullptr,
                                               progressOnStandardError(
                                                   r, QStringLiteral("checking the video %1").arg(record.video.path))));
    const QString note = videoCheckNote(check, record.video);
    // An empty note means the video gave nothing worth saying.
    if (!note.isEmpty()) r.err += QStringLiteral("wakeline: note: %1.\n").arg(note).toLocal8Bit();
}

// The report's layout is fixed; how many points auto-advance recorded goes beside it.
void noteAutoAdvance(const PassRecord& record, CommandLineResult& r) {
    // With no runs there is no first run to note.
    if (record.measurements.empty()) return;
    const QString note = autoAdvanceNote(record.measurements.front());  // the run the report is of
    if (!note.isEmpty()) r.err += QStringLiteral("wakeline: note: %1\n").arg(note).toLocal8Bit();
}

QCommandLineOption outOption() {
    return QCommandLineOption(QStringLiteral("out"), QStringLiteral("The folder to write into."), QStringLiteral("DIR"));
}

// The folder that --out names, or none after telling that `command` needs it.
std::optional<QString> outFolder(const QString& command, const QCommandLineParser& p, CommandLineResult& r) {
    if (p.isSet(QStringLiteral("out"))) return p.value(QStringLiteral("out"));
    // A missing --out is a usage error (exit code 2), not a failed command.
    usageError(r, QStringLiteral("%1 needs --out DIR").arg(command));
    return std::nullopt;
}

// Fonts and painting need a GUI application; a command run from the shell
// has none, and needs no display for it.
std::unique_ptr<QGuiApplication> guiForPainting() {
    // Returns null when an application already exists, as in the GUI program; the existing one is
    // then used.
    if (QCoreApplication::instance()) return nullptr;
    // Static because a QGuiApplication needs argc and argv to stay valid for as long as it lives;
    // "-platform offscreen" keeps it from needing a display.
    static int argc = 3;
    static char name[] = "wakeline", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// `wakeline evidence PASS --out DIR`: the evidence PDF and the points' CSV file.
void writeEvidence(const QString& passPath, const QString& folder, CommandLineResult& r) {
    // The pass is read and replayed before any painting or folder creation, so a pass without
    // results writes nothing.
    const auto record = readPass(passPath, r);
    if (!record) return;
    if (!outputsOf(*record, passPath, r)) return;
    // Kept alive until this function returns, which covers gathering and writing the PDF.
    const auto gui = guiForPainting();
    EvidenceOptions options;
    options.progress = progressOnStandardError(r, QStringLiteral("reading the video %1").arg(record->video.path));
    options.signingKeyFolder = defaultSigningKeyFolder();
    auto gathered = gatherEvidence(*record, QFileInfo(passPath).absoluteFilePath(), options);
    if (const auto* why = std::get_if<QString>(&gathered)) return fail(r, 1, QStringLiteral("%1: %2").arg(passPath, *why));
    // The folder is made only after gathering succeeded.
    if (!QDir().mkpath(folder)) return fail(r, 1, QStringLiteral("Could not create the folder %1.").arg(folder));
    const Evidence& e = std::get<Evidence>(gathered);
    const QString pdf = QDir(folder).absoluteFilePath(evidenceFileName(passPath));
    const EvidencePdf written = writeEvidencePdf(e, pdf);
    if (!written.error.isEmpty()) return fail(r, 1, written.error);
    // completeBaseName drops only the last suffix: a pass file "run.v2.x" gives
    // "run.v2.points.csv".
    const QString csv = QDir(folder).absoluteFilePath(QFileInfo(passPath).completeBaseName() + QStringLiteral(".points.csv"));
    const std::filesystem::path csvPath = QFile::encodeName(csv).toStdString();
    // The points are those of the first measurement run, turned into the CSV with the pass's
    // calibration and written atomically.
    if (const FileError error = writeFileAtomically(csvPath, pointsCsvOf(record->measurements.front(),
                                                                         record->calibration));
        error != FileError::None)
        return fail(r, 1, QString::fromStdString(describe(error, csvPath)));
    // Standard output lists the PDF with its page count, the signature line when there is one,
    // then the CSV.
    r.out += QStringLiteral("%1 (%2 pages)\n").arg(pdf).arg(written.pages).toLocal8Bit();
    if (!written.signature.isEmpty()) r.out += (written.signature + '\n').toLocal8Bit();
    r.out += (csv + '\n').toLocal8Bit();
    // An unsigned evidence is a note on standard error, not a failure; the exit code is still 0.
    if (!e.signer) r.err += QStringLiteral("wakeline: note: the evidence is not signed: %1.\n").arg(e.signerState).toLocal8Bit();
    noteVideo(*record, r);
    // Success is set only after every step above has gone through.
    r.exitCode = 0;
}

const std::vector<Command>& commands() {
    // Built on first use by a lambda called at once; the order of the entries is the order of the
    // usage.
    static const std::vector<Command> table = [] {
        std::vector<Command> t;
        // Verbatim, so a frame number like "-3" is not taken for an option; all three arguments
        // must be given.
        t.push_back({QStringLiteral("--export-frame"), QStringLiteral("VIDEO N OUT.png"),
                     QStringLiteral("writes frame N of VIDEO (the first frame is 1), exactly as the player shows "
                                    "it at zoom 100, as OUT.png, OUT.jpg or OUT.bmp (the extension names the "
                                    "format)"),
                     {QStringLiteral("VIDEO"), QStringLiteral("N"), QStringLiteral("OUT.png")},
                     {},
                     true,
                     [](const QStringList& a, const QCommandLineParser&, CommandLineResult& r) {
                         // The frame number is handed over as the text given; its checking and the
                         // exit code come from exportFrame.
                         const FrameExport e = exportFrame(a[0], a[1], a[2]);
                         r.exitCode = e.exitCode;
                         if (e.exitCode != 0) r.err += (e.message + '\n').toLocal8Bit();
                     }});
        t.push_back({QStringLiteral("replay"), QStringLiteral("PASS --out DIR"),
                     QStringLiteral("writes every file the measured pass PASS wrote (deviation.txt or "
                                    "boatpath.txt, originalmeasurements.txt, steps.txt, the report, its result "
                                    "log entry and saved result file) again into the folder DIR, from the pass "
                                    "file alone"),
                     {QStringLiteral("PASS")},
                     {outOption()},
                     false,
                     [](const QStringList& a, const QCommandLineParser& p, CommandLineResult& r) {
                         // --out is checked before the pass file is read, so its absence never
                         // touches the file.
                         const auto folder = outFolder(QStringLiteral("replay"), p, r);
                         if (!folder) return;
                         const auto record = readPass(a[0], r);
                         if (!record) return;
                         const auto outputs = outputsOf(*record, a[0], r);
                         if (!outputs) return;
                         if (!QDir().mkpath(*folder))
                             return fail(r, 1, QStringLiteral("Could not create the folder %1.").arg(*folder));
                         // A returned reason means writing failed; the reason becomes the error
                         // line.
                         if (const auto why = writePassOutputs(*outputs, *folder)) return fail(r, 1, *why);
                         noteVideo(*record, r);
                         noteAutoAdvance(*record, r);
                         r.exitCode = 0;
                     }});
        t.push_back({QStringLiteral("report"), QStringLiteral("PASS"),
                     QStringLiteral("prints the report of the measured pass PASS, as the results screen showed it"),
                     {QStringLiteral("PASS")},
                     {},
                     false,
                     [](const QStringList& a, const QCommandLineParser&, CommandLineResult& r) {
                         const auto record = readPass(a[0], r);
                         if (!record) return;
                         const auto outputs = outputsOf(*record, a[0], r);
                         if (!outputs) return;
                         r.out += QByteArray::fromStdString(outputs->report);
                         noteVideo(*record, r);
                         noteAutoAdvance(*record, r);
                         r.exitCode = 0;
                     }});
        t.push_back({QStringLiteral("evidence"), QStringLiteral("PASS --out DIR"),
                     QStringLiteral("writes the evidence of the measured pass PASS for a record application into "
                                    "the folder DIR: a PDF of A4 pages (the details, the verdict, the report, the "
                                    "graph, the calibration, every measured frame, the video's identity and frame "
                                    "audit) and a CSV file of the recorded points"),
                     {QStringLiteral("PASS")},
                     {outOption()},
                     false,
                     [](const QStringList& a, const QCommandLineParser& p, CommandLineResult& r) {
                         if (const auto folder = outFolder(QStringLiteral("evidence"), p, r)) writeEvidence(a[0], *folder, r);
                     }});
        t.push_back({QStringLiteral("verify"), QStringLiteral("PASS [VIDEO] [--evidence PDF] [--key FINGERPRINT]"),
                     QStringLiteral("checks the signature of the pass file PASS and prints the fingerprint and name "
                                    "of the official who signed it, computes the SHA-256 of the video (VIDEO, or the "
                                    "one PASS names) and the results again from the pass file, and says in one line "
                                    "each whether they match what the pass file states; with --evidence, whether "
                                    "the evidence PDF is the one signed beside it (PDF.sig) with the same key and "
                                    "made from this pass file; with --key, whether that key signed the measurement (a "
                                    "second --key: the first re-measure, and so on). Then it says what that proves and "
                                    "what it cannot know. Exits with 0 when all match, 1 otherwise (also for a pass file "
                                    "that is not signed)"),
                     {QStringLiteral("PASS"), QStringLiteral("VIDEO")},
                     {QCommandLineOption(QStringLiteral("evidence"),
                                         QStringLiteral("The evidence PDF to check against its signature."),
                                         QStringLiteral("PDF")),
                      QCommandLineOption(QStringLiteral("key"), QStringLiteral("A key that must have signed the measurement; again, a re-measure."),
                                         QStringLiteral("FINGERPRINT"))},
                     false,
                     [](const QStringList& a, const QCommandLineParser& p, CommandLineResult& r) {
                         VerifyOptions options;
                         // value(1) is empty when VIDEO is left out, and then the pass file's own
                         // video path names the progress lines.
                         options.video = a.value(1);
                         options.evidence = p.value(QStringLiteral("evidence"));
                         // Keys keep their order: the first is for the measurement, the second for
                         // the first re-measure. The first key that is not a fingerprint stops
                         // with a usage error before the pass file is read.
                         for (const QString& key : p.values(QStringLiteral("key"))) {
                             const auto normal = normalFingerprint(key.toStdString());
                             if (!normal)
                                 return usageError(r, QStringLiteral("verify: --key %1 is not a key's fingerprint (32 "
                                                                     "hexadecimal digits, as the start screen shows it)")
                                                          .arg(key));
                             options.keys << QString::fromStdString(*normal);
                         }
                         QByteArray text;
                         // The raw bytes are kept because the signature is checked against the
                         // file as written.
                         const auto record = readPass(a[0], r, &text);
                         if (!record) return;
                         const QString video = options.video.isEmpty() ? record->video.path : options.video;
                         options.progress = progressOnStandardError(r, QStringLiteral("reading the video %1").arg(video));
                         const PassVerification v = verifyPass(*record, text, a[0], options);
                         r.out += v.text().toLocal8Bit();
                         // The verification text is printed either way; only whether it all holds
                         // sets the exit code.
                         r.exitCode = v.holds() ? 0 : 1;
                     },
                     1});
        t.push_back({QStringLiteral("compare"), QStringLiteral("PASS"),
                     QStringLiteral("prints the comparison of the measured pass PASS with a second official's blind "
                                    "re-measure of it: the differences per point and per buoy, the limits of "
                                    "agreement and both officials' verdicts"),
                     {QStringLiteral("PASS")},
                     {},
                     false,
                     [](const QStringList& a, const QCommandLineParser&, CommandLineResult& r) {
                         const auto record = readPass(a[0], r);
                         if (!record) return;
                         // comparePass gives either the reason there is nothing to compare or the
                         // comparison.
                         const auto compared = comparePass(*record);
                         if (const auto* why = std::get_if<QString>(&compared))
                             return fail(r, 1, QStringLiteral("%1 has nothing to compare: %2.").arg(a[0], *why));
                         r.out += QByteArray::fromStdString(std::get<PassComparison>(compared).text);
                         noteVideo(*record, r);
                         r.exitCode = 0;
                     }});
        return t;
    }();
    return table;
}

void runCommand(const Command& c, const QStringList& arguments, CommandLineResult& r) {
    QStringList positional;
    QCommandLineParser parser;
    if (c.verbatim) {
        // Everything after the program and command names: "wakeline --export-frame a.avi -3 f.png"
        // gives a.avi, -3 and f.png.
        positional = arguments.mid(2);
    } else {
        // A single dash word such as "-out" is read as "--out" rather than as the letters o, u, t.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(c.options);
        const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows the usage."));
        parser.addOption(help);
        QStringList rest = arguments;
        // The parser takes the first entry as the program's name, so removing the command's name
        // leaves the rest as the command's own arguments.
        rest.removeAt(1);  // the command's name
        // An unknown option or a missing option value ends here with exit code 2.
        if (!parser.parse(rest)) return usageError(r, QStringLiteral("%1: %2").arg(c.name, parser.errorText()));
        if (parser.isSet(help)) {
            r.out += commandLineUsage().toLocal8Bit();
            r.exitCode = 0;
            return;
        }
        positional = parser.positionalArguments();
    }
    // Counts outside positional.size() minus optional to positional.size() are refused: "evidence"
    // alone gives "evidence needs PASS --out DIR".
    if (positional.size() < c.positional.size() - c.optional || positional.size() > c.positional.size())
        return usageError(r, QStringLiteral("%1 needs %2").arg(c.name, c.arguments));
    // The parser is passed even when verbatim, though then nothing in it is set.
    c.run(positional, parser, r);
}

}  // namespace

// Commands appear twice in table order: first in the usage lines, then with their summaries.
QString commandLineUsage() {
    QString usage = QStringLiteral("Usage: wakeline [VIDEO]\n       wakeline PASS.%1\n").arg(QLatin1String(kPassFileSuffix));
    for (const Command& c : commands()) usage += QStringLiteral("       wakeline %1 %2\n").arg(c.name, c.arguments);
    usage += QStringLiteral("       wakeline --help | --version\n\n"
                            "Checks from an AVI recording of a slalom pass how straight the tow boat was driven.\n"
                            "VIDEO names the pass video on the start screen; a pass file PASS shows that\n"
                            "pass's results, or offers to resume it when it was not measured to its end.\n");
    for (const Command& c : commands()) usage += QStringLiteral("%1 %2.\n").arg(c.name, c.summary);
    return usage;
}

QString setupFileNotice(const QString& path) {
    // A missing file and one that is not a readable regular file (a folder, say) get different
    // messages; only a readable file is told how to load it.
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("The setup data file %1 does not exist. Wakeline starts with nothing named.").arg(path);
    if (!file.isFile() || !file.isReadable())
        return QStringLiteral("The setup data file %1 cannot be read. Wakeline starts with nothing named.").arg(path);
    return QStringLiteral("%1 is a setup data file. Name the pass video and choose its setup frame, then load "
                          "it on the setup screen with \"Load Setup Data File\".")
        .arg(path);
}

void CommandLineResult::flush() {
    // With no writer, or nothing held, nothing happens; otherwise what was held goes out once and
    // is cleared so a later flush does not repeat it.
    if (!write || (out.isEmpty() && err.isEmpty())) return;
    write(out, err);
    out.clear();
    err.clear();
}

CommandLineResult runCommandLine(const QStringList& arguments, CommandLineWriter write) {
    CommandLineResult r;
    r.write = std::move(write);
    // Only the second argument is looked at as a command's name; the first matching entry runs and
    // ends the parse.
    if (arguments.size() >= 2)
        for (const Command& c : commands())
            if (arguments[1] == c.name) {
                runCommand(c, arguments, r);
                return r;
            }

    // Outside the commands only help, version and positional arguments are known.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows the usage."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // The unknown option is shown with one dash when its name is one letter and two otherwise:
        // "-x", "--frob". The comma then returns `r`.
        return usageError(r, unknown.isEmpty() ? parser.errorText()
                                               : QStringLiteral("unknown option %1%2")
                                                     .arg(unknown.first().size() == 1 ? QStringLiteral("-")
                                                                                      : QStringLiteral("--"),
                                                          unknown.first())),
               r;
    }
    // Help is checked before version, so given both, the usage is printed.
    if (parser.isSet(help)) {
        r.out += commandLineUsage().toLocal8Bit();
        r.exitCode = 0;
        return r;
    }
    if (parser.isSet(version)) {
        r.out += QByteArray(kProgramVersion) + '\n';
        r.exitCode = 0;
        return r;
    }
    const QStringList named = parser.positionalArguments();
    // Two or more named files are a usage error.
    if (named.size() > 1) return usageError(r, QStringLiteral("only one video may be named")), r;
    if (named.isEmpty()) return r;
    // suffix() is what follows the last dot, lower-cased: "A.IPT" opens as a setup file, and
    // anything that is neither a pass nor a setup file, even with no suffix, is taken as a video.
    const QString suffix = QFileInfo(named.first()).suffix().toLower();
    if (suffix == QLatin1String(kPassFileSuffix)) r.launch.passFile = named.first();
    else if (suffix == QLatin1String("ipt")) r.launch.setupFile = named.first();
    else r.launch.video = named.first();
    return r;
}

}  // namespace wl
