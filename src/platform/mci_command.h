#pragma once
// The player's text command language. Every command is one row of a table
// (words, arguments, whether " wait" may follow); one parser turns a text into
// a checked command or into an error text naming the command, the argument and
// the reason. Players answer commands they cannot parse with that error text.
//
//   play from <frame> to <frame> [wait]   show frames from..to in order (backwards when from > to);
//                                         with "wait" return when the last one is shown
//   seek to <frame>                       show one frame
//   stop                                  stop playing
//   set speed <n> [wait]                  1000 is normal speed
//   status speed [wait]                   -> "1000"
//   status position [wait]                -> "345", the frame shown
//   status length [wait]                  -> "1500", the number of frames
//
// Numbers may carry the leading blank of number text ("play from  345 to  345").
// Frames are whole numbers after rounding halves to even.
//
// runMciCommand runs a command on the typed player interface (player_control.h):
// the frame selection window's command box and the command strings that its
// steps and playback sequences send go through it.
#include <QString>
#include <QStringList>
#include <variant>

namespace wl {

enum class MciVerb { PlayFromTo, SeekTo, Stop, SetSpeed, StatusSpeed, StatusPosition, StatusLength };

struct MciCommand {
    MciVerb verb;
    int a = 0;          // from / seek frame / speed
    int b = 0;          // to
    bool wait = false;
};

struct MciError {
    QString text;  // "Command play: argument 'from' can't be parsed: 'x' is not a number"
};

std::variant<MciCommand, MciError> parseMciCommand(const QString& text);

// The usage lines of every command, for the help of the free command box.
QStringList mciCommandUsage();

class PlayerControl;

// Runs one command and returns its answer: the status asked for, the error
// text of a command that cannot be parsed or run, or the player's error after
// a play or seek (empty when the frame is shown). A " wait" play returns when
// its last frame is shown (or it is stopped or replaced), processing the
// interface's events meanwhile.
QString runMciCommand(PlayerControl& player, const QString& command);

}  // namespace wl
