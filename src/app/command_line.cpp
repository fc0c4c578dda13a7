#include "app/command_line.h"

#include "app/frame_export.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "model/program_version.h"
#include "model/video_check.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <vector>

namespace wl {

namespace {

// One command: `wakeline NAME ARGUMENTS`. Its positional arguments are named
// in `arguments` (the ones in upper case); options are QCommandLineOptions.
struct Command {
    QString name;
    QString arguments;  // as the usage shows them: "PASS --out DIR"
    QString summary;
    QStringList positional;  // the names of its positional arguments, in order
    QList<QCommandLineOption> options;
    // Taken as they stand, not parsed for options (a frame number may be "-3").
    bool verbatim = false;
    std::function<void(const QStringList& positional, const QCommandLineParser& parser, CommandLineResult& r)> run;
};

void fail(CommandLineResult& r, int code, const QString& line) {
    r.exitCode = code;
    r.err += QStringLiteral("wakeline: %1\n").arg(line).toLocal8Bit();
}

void usageError(CommandLineResult& r, const QString& line) {
    fail(r, 2, line);
    r.err += commandLineUsage().toLocal8Bit();
}

// A pass file read whole, or the one line that says why not (exit code 1).
std::optional<PassRecord> readPass(const QString& path, CommandLineResult& r) {
    const PassFileRead read = loadPassFile(path);
    if (!read.ok()) {
        fail(r, 1, describe(read.error, path));
        return std::nullopt;
    }
    return *read.record;
}

std::optional<PassOutputs> outputsOf(const PassRecord& record, const QString& path, CommandLineResult& r) {
    auto outputs = replayPass(record);
    if (const auto* why = std::get_if<QString>(&outputs)) {
        fail(r, 1, QStringLiteral("%1 has no results: %2.").arg(path, *why));
        return std::nullopt;
    }
    return std::get<PassOutputs>(std::move(outputs));
}

// The results come from the pass file alone; a video that is gone or has
// changed is worth a note all the same.
void noteVideo(const PassRecord& record, CommandLineResult& r) {
    VideoCheck check = VideoCheck::Same;
    if (const auto quick = quickVideoCheck(record.video)) check = *quick;
    else check = compareVideo(record.video, fingerprintFile(record.video.path));
    const QString note = videoCheckNote(check, record.video);
    if (!note.isEmpty()) r.err += QStringLiteral("wakeline: note: %1.\n").arg(note).toLocal8Bit();
}

const std::vector<Command>& commands() {
    static const std::vector<Command> table = [] {
        std::vector<Command> t;
        t.push_back({QStringLiteral("--export-frame"), QStringLiteral("VIDEO N OUT.png"),
                     QStringLiteral("writes frame N of VIDEO (the first frame is 1), exactly as the player shows "
                                    "it at zoom 100, as the PNG file OUT.png"),
                     {QStringLiteral("VIDEO"), QStringLiteral("N"), QStringLiteral("OUT.png")},
                     {},
                     true,
                     [](const QStringList& a, const QCommandLineParser&, CommandLineResult& r) {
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
                     {QCommandLineOption(QStringLiteral("out"), QStringLiteral("The folder to write into."),
                                         QStringLiteral("DIR"))},
                     false,
                     [](const QStringList& a, const QCommandLineParser& p, CommandLineResult& r) {
                         if (!p.isSet(QStringLiteral("out")))
                             return usageError(r, QStringLiteral("replay needs --out DIR"));
                         const auto record = readPass(a[0], r);
                         if (!record) return;
                         const auto outputs = outputsOf(*record, a[0], r);
                         if (!outputs) return;
                         const QString folder = p.value(QStringLiteral("out"));
                         if (!QDir().mkpath(folder))
                             return fail(r, 1, QStringLiteral("Could not create the folder %1.").arg(folder));
                         if (const auto why = writePassOutputs(*outputs, folder)) return fail(r, 1, *why);
                         noteVideo(*record, r);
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
                         r.exitCode = 0;
                     }});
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
        positional = arguments.mid(2);
    } else {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(c.options);
        const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows the usage."));
        parser.addOption(help);
        QStringList rest = arguments;
        rest.removeAt(1);  // the command's name
        if (!parser.parse(rest)) return usageError(r, QStringLiteral("%1: %2").arg(c.name, parser.errorText()));
        if (parser.isSet(help)) {
            r.out += commandLineUsage().toLocal8Bit();
            r.exitCode = 0;
            return;
        }
        positional = parser.positionalArguments();
    }
    if (positional.size() != c.positional.size())
        return usageError(r, QStringLiteral("%1 needs %2").arg(c.name, c.arguments));
    c.run(positional, parser, r);
}

}  // namespace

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

CommandLineResult runCommandLine(const QStringList& arguments) {
    CommandLineResult r;
    if (arguments.size() >= 2)
        for (const Command& c : commands())
            if (arguments[1] == c.name) {
                runCommand(c, arguments, r);
                return r;
            }

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows the usage."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return usageError(r, unknown.isEmpty() ? parser.errorText()
                                               : QStringLiteral("unknown option %1%2")
                                                     .arg(unknown.first().size() == 1 ? QStringLiteral("-")
                                                                                      : QStringLiteral("--"),
                                                          unknown.first())),
               r;
    }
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
    if (named.size() > 1) return usageError(r, QStringLiteral("only one video may be named")), r;
    if (named.isEmpty()) return r;
    const QString suffix = QFileInfo(named.first()).suffix().toLower();
    if (suffix == QLatin1String(kPassFileSuffix)) r.launch.passFile = named.first();
    else if (suffix == QLatin1String("ipt")) r.launch.setupFile = named.first();
    else r.launch.video = named.first();
    return r;
}

}  // namespace wl
