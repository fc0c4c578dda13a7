/*
 * Gives each Player its typed PlayerControl. The Player constructor creates a WidgetPlayerControl
 * as a QObject child of the widget. That control forwards every typed call to the widget's own
 * virtual methods, and it re-emits the widget's PositionChange and playEnded as positionChanged
 * and playEnded. SendMCIString runs a text command through runMciCommand on that same control, so
 * the text commands and the typed callers drive one player.
 */
#include "platform/player.h"

#include "platform/mci_command.h"
#include "platform/player_control.h"

namespace wl {

namespace {

// The typed interface of a player widget: each call goes to the widget, and
// its notifications come back as the interface's signals.
class WidgetPlayerControl final : public PlayerControl {
public:
    // The control is a child of `player`, so it is deleted with it and the stored reference stays
    // valid for the control's whole life.
    explicit WidgetPlayerControl(Player& player) : PlayerControl(&player), player_(player) {
        connect(&player, &Player::PositionChange, this, &PlayerControl::positionChanged);
        connect(&player, &Player::playEnded, this, &PlayerControl::playEnded);
    }

    bool open(const QString& path) override {
        player_.setFileName(path);
        // Setting the empty path closes the file, which counts as success. Any other path counts
        // as opened only when the player then reports a file name. For example, a missing file
        // leaves FileName empty, so this returns false and error() gives openError.
        return path.isEmpty() || !player_.FileName().isEmpty();
    }
    QString fileName() const override { return player_.FileName(); }
    QString error() const override {
        // A failed opening is reported first; only when opening went well does the last frame's
        // decoding error show.
        const QString opening = player_.openError();
        return opening.isEmpty() ? player_.frameError() : opening;
    }
    int frameCount() const override { return player_.frameCount(); }
    // With no frames the rate is 0, as the interface promises for "no file", whatever
    // framesPerSecond would say.
    double frameRate() const override { return player_.frameCount() > 0 ? player_.framesPerSecond() : 0.0; }
    QString codecName() const override { return player_.codecName(); }
    int position() const override { return player_.position(); }
    void showFrame(int frame) override { player_.seekFrame(frame); }
    int play(int from, int to) override { return player_.playRange(from, to); }
    int playUnwatched(int from, int to) override { return player_.playUnwatchedRange(from, to); }
    bool isPlaying() const override { return player_.isPlaying(); }
    void stop() override { player_.Stop(); }
    int speed() const override { return player_.Speed(); }
    void setSpeed(int speed) override { player_.setSpeed(speed); }
    void prefetch(int frame) override { player_.prefetch(frame); }

private:
    Player& player_;
};

}  // namespace

// control_ is made here, before any subclass runs, so control() can be used as soon as the object
// exists.
Player::Player(QWidget* parent) : QWidget(parent), control_(new WidgetPlayerControl(*this)) {}

Player::~Player() = default;

QString Player::SendMCIString(const QString& command) { return runMciCommand(control(), command); }

}  // namespace wl
