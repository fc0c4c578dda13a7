#pragma once
// The arrow keys as the measurement screen polls them every 50 ms. A press
// counts once, at the first poll after it, however short or long the tap; a
// key held past kRepeatDelayMs then counts at every poll until it is released.
// Ctrl held with an arrow asks for the fine step (fine()).
#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <functional>

namespace wl {

enum class ArrowKey { Left = 0, Up = 1, Right = 2, Down = 3 };

class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool poll(ArrowKey key) = 0;
    // True while the fine-step modifier (Ctrl) was held with the last arrow pressed.
    virtual bool fine() const { return false; }
};

inline constexpr int kRepeatDelayMs = 300;

// The real key state: an application-wide event filter that watches the arrow
// keys of every window of the program. While `swallow` answers true (the
// measurement screen is the active window) arrow key events stop here, so they
// move only the measuring line and never an option button or a text box.
class ArrowKeyTracker final : public QObject, public KeyState {
    Q_OBJECT
public:
    // `now` gives milliseconds of a steady clock (tests give their own).
    explicit ArrowKeyTracker(QObject* parent = nullptr, std::function<qint64()> now = {});
    ~ArrowKeyTracker() override;
    bool poll(ArrowKey key) override;
    bool fine() const override { return fine_; }
    void setSwallow(std::function<bool()> swallow) { swallow_ = std::move(swallow); }
    void releaseAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<bool, 4> down_{};
    std::array<bool, 4> pressedSincePoll_{};
    std::array<qint64, 4> pressedAt_{};
    bool fine_ = false;
    std::function<bool()> swallow_;
    std::function<qint64()> now_;
    QElapsedTimer clock_;
};

}  // namespace wl
