#pragma once
// The command line. Every command is one row of a table (commands() in
// command_line.cpp): its name, its arguments, a line of help and its handler;
// the usage text is printed from the same table, so adding a command is
// adding a row.
//
//   wakeline [VIDEO | PASS]                 start the windows (a .wlpass file opens that pass)
//   wakeline --export-frame VIDEO N OUT.png write frame N of VIDEO as a picture (.png, .jpg, .bmp)
//   wakeline replay PASS --out DIR          write every output file of the pass again
//   wakeline report PASS                    print the pass's report
//   wakeline evidence PASS --out DIR        write the evidence PDF and the points' CSV file into DIR
//   wakeline verify PASS [VIDEO] [--evidence PDF] [--key FINGERPRINT]
//                                           check the signature, the video and the results against
//                                           the pass file, and the evidence against its signature
//   wakeline --help | --version
//
// Exit codes: 0 done, 1 a file could not be read or written (one line on
// standard error says which and why) or, for verify, something does not
// match, 2 the command line itself is wrong.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace wl {

// What the windows start with.
struct Launch {
    QString video;      // named on the start screen
    QString passFile;   // opened with "Open Pass"
    QString setupFile;  // a setup data file named on the command line
};

// Writes to standard output and standard error at once.
using CommandLineWriter = std::function<void(const QByteArray& out, const QByteArray& err)>;

struct CommandLineResult {
    std::optional<int> exitCode;  // the command ran (or was refused): exit with this
    Launch launch;                // otherwise: start the windows so
    QByteArray out, err;          // what goes to standard output and standard error
    // With a writer, flush() writes what out and err hold so far and empties
    // them: a command prints its report before it reads the video for a note,
    // and shows its progress as it goes. Without one, all waits for the end.
    CommandLineWriter write;
    void flush();
};

// Parses `arguments` (the program name first) and runs any command that
// needs no window; `write`, when given, receives output as it comes.
CommandLineResult runCommandLine(const QStringList& arguments, CommandLineWriter write = {});

// What the start screen says about the setup data file `path` named on the
// command line: how to load it, or that it does not exist or cannot be read.
QString setupFileNotice(const QString& path);

// The usage text, from the table of commands.
QString commandLineUsage();

}  // namespace wl
