#pragma once
// The arrow keys as the measurement screen polls them every 50 ms: a key
// counts when it is down now or was pressed since the last poll of that key.
#include <QObject>
#include <array>
#include <functional>

namespace wl {

enum class ArrowKey { Left = 0, Up = 1, Right = 2, Down = 3 };

class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool poll(ArrowKey key) = 0;
};

// The real key state: an application-wide event filter that watches the arrow
// keys of every window of the program. While `swallow` answers true (the
// measurement screen is the active window) arrow key events stop here, so they
// move only the measuring line and never an option button or a text box.
class ArrowKeyTracker final : public QObject, public KeyState {
    Q_OBJECT
public:
    explicit ArrowKeyTracker(QObject* parent = nullptr);
    ~ArrowKeyTracker() override;
    bool poll(ArrowKey key) override;
    void setSwallow(std::function<bool()> swallow) { swallow_ = std::move(swallow); }
    void releaseAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<bool, 4> down_{};
    std::array<bool, 4> pressedSincePoll_{};
    std::function<bool()> swallow_;
};

}  // namespace wl
