/*
 * Parses short text commands against a fixed table of patterns and runs them on a PlayerControl.
 * parseMciCommand collapses and lowercases the text and finds the row whose first and second words
 * match. It walks that row's pattern word by word, reading numbers into a and then b, and accepts
 * a trailing "wait" where the row allows one. runMciCommand answers with the player's error text,
 * a status number or an empty string. With "wait", play blocks in a local event loop until this
 * playback ends or the player is destroyed.
 */
#include "platform/mci_command.h"

#include "core/number_text.h"
#include "platform/player_control.h"

#include <QEventLoop>
#include <QPointer>

#include <array>
#include <optional>

namespace wl {
namespace {

// One row per command: the fixed words, then the names of its numeric
// arguments in order, each introduced by the word before it in `words`.
// A pattern word "#" stands for a number.
struct Row {
    MciVerb verb;
    const char* pattern;  // words separated by blanks; "#" is a number
    // mayWait says whether a trailing "wait" is accepted; usage is the line mciCommandUsage lists.
    bool mayWait;
    const char* usage;
};

// Rows sharing a verb differ in their second word, so the second-word check picks a single row,
// and the first row that passes it decides the result.
constexpr std::array<Row, 7> kCommands{{
    {MciVerb::PlayFromTo, "play from # to #", true, "play from <frame> to <frame> [wait]"},
    {MciVerb::SeekTo, "seek to #", false, "seek to <frame>"},
    {MciVerb::Stop, "stop", false, "stop"},
    {MciVerb::SetSpeed, "set speed #", true, "set speed <n> [wait]"},
    {MciVerb::StatusSpeed, "status speed", true, "status speed [wait]"},
    {MciVerb::StatusPosition, "status position", true, "status position [wait]"},
    {MciVerb::StatusLength, "status length", true, "status length [wait]"},
}};

std::optional<int> wholeNumber(const QString& token) {
    const auto value = readWholeNumber(token.toStdString());
    if (!value) return std::nullopt;
    // Values outside plus or minus 2147483647 after rounding half to even are rejected rather than
    // wrapped.
    const double r = roundHalfEven(*value);
    if (r < -2147483647.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

std::variant<MciCommand, MciError> parseMciCommand(const QString& text) {
    // Blanks are collapsed and the text lowercased, so "PLAY  From 1 TO 9" matches the play row.
    const QStringList tokens = text.simplified().toLower().split(' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty()) return MciError{QStringLiteral("Empty command")};

    bool verbKnown = false;
    for (const Row& row : kCommands) {
        const QStringList pattern = QString::fromLatin1(row.pattern).split(' ');
        if (tokens.first() != pattern.first()) continue;
        verbKnown = true;
        // The second word tells the rows of one verb apart (status speed / status position).
        if (pattern.size() > 1 && pattern[1] != "#" && (tokens.size() < 2 || tokens[1] != pattern[1])) continue;

        MciCommand command{row.verb};
        int numbers = 0;
        int i = 0;
        for (; i < pattern.size(); ++i) {
            // An argument is named by the word that introduces it ("from", "to", "speed").
            const QString name = pattern[i] == "#" && i > 0 ? pattern[i - 1] : pattern[i];
            if (i >= tokens.size())
                return MciError{QStringLiteral("Command %1: argument '%2' is missing").arg(pattern.first(), name)};
            // The first number fills a and the second fills b: "play from 10 to 20" gives a 10 and
            // b 20.
            if (pattern[i] == "#") {
                const auto n = wholeNumber(tokens[i]);
                if (!n)
                    return MciError{QStringLiteral("Command %1: argument '%2' can't be parsed: '%3' is not a number")
                                        .arg(pattern.first(), name, tokens[i])};
                (numbers++ == 0 ? command.a : command.b) = *n;
            } else if (tokens[i] != pattern[i]) {
                return MciError{QStringLiteral("Command %1: expected '%2' but found '%3'")
                                    .arg(pattern.first(), pattern[i], tokens[i])};
            }
        }
        // "wait" is taken only right after the whole pattern, and any other leftover word is an
        // error.
        if (i < tokens.size() && row.mayWait && tokens[i] == "wait") {
            command.wait = true;
            ++i;
        }
        if (i < tokens.size())
            return MciError{QStringLiteral("Command %1: unexpected '%2' after the command")
                                .arg(pattern.first(), tokens.mid(i).join(' '))};
        return command;
    }
    // verbKnown tells a known first word with no matching form apart from an unknown command.
    if (verbKnown)
        return MciError{QStringLiteral("Command %1: unknown form '%2'").arg(tokens.first(), text.simplified())};
    return MciError{QStringLiteral("Unknown command '%1'").arg(tokens.first())};
}

QStringList mciCommandUsage() {
    QStringList lines;
    for (const Row& row : kCommands) lines << QString::fromLatin1(row.usage);
    return lines;
}

QString runMciCommand(PlayerControl& player, const QString& text) {
    const auto parsed = parseMciCommand(text);
    if (const auto* e = std::get_if<MciError>(&parsed)) return e->text;
    const MciCommand& c = std::get<MciCommand>(parsed);
    const auto noVideo = [](const char* verb) {
        return QStringLiteral("Command %1: no video is open").arg(QLatin1String(verb));
    };
    switch (c.verb) {
        case MciVerb::PlayFromTo: {
            if (player.frameCount() <= 0) return noVideo("play");
            // play's return value is compared with playEnded's argument. The loop quits only when
            // that argument is at least the returned value, so ends reported with smaller values
            // do not end the wait.
            const int play = player.play(c.a, c.b);
            if (c.wait && player.isPlaying()) {
                // The QPointer shows whether the player was destroyed during the loop, so it is
                // not touched afterwards.
                QPointer<PlayerControl> alive(&player);
                QEventLoop loop;
                QObject::connect(&player, &PlayerControl::playEnded, &loop, [&loop, play](int ended) {
                    if (ended >= play) loop.quit();
                });
                // Quitting on destroyed keeps the loop from waiting for a playEnded that can no
                // longer come.
                QObject::connect(&player, &QObject::destroyed, &loop, &QEventLoop::quit);
                loop.exec();
                if (!alive) return {};  // the player went while playing
            }
            return player.error();
        }
        case MciVerb::SeekTo:
            if (player.frameCount() <= 0) return noVideo("seek");
            player.showFrame(c.a);
            return player.error();
        case MciVerb::Stop: player.stop(); return {};
        case MciVerb::SetSpeed:
            // Negative speeds are refused, while 0 is passed on.
            if (c.a < 0) return QStringLiteral("Command set: argument 'speed' must be 0 or more, not %1").arg(c.a);
            player.setSpeed(c.a);
            return {};
        case MciVerb::StatusSpeed: return QString::number(player.speed());
        case MciVerb::StatusPosition: return QString::number(player.position());
        case MciVerb::StatusLength: return QString::number(player.frameCount());
    }
    return {};
}

}  // namespace wl
