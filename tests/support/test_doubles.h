#pragma once
// Stand-ins for the platform services in tests, benchmarks and the screenshot
// tool: a clock fixed at a chosen moment, a clipboard in memory and arrow keys
// held, released and tapped by hand. The scripted dialogs and the recording
// player have headers of their own.
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"

#include <array>

namespace wl {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {2026, 12, 7, 9, 41, 3}) : time_(t) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime t) { time_ = t; }

private:
    LocalDateTime time_;
};

class MemoryClipboard final : public Clipboard {
public:
    void clear() override { picture_ = QImage(); }
    void setPicture(const QImage& picture) override { picture_ = picture; }
    QImage picture() const override { return picture_; }

private:
    QImage picture_;
};

class ScriptedKeys final : public KeyState {
public:
    bool poll(ArrowKey key) override {
        const auto i = static_cast<std::size_t>(key);
        const bool result = down_[i] || tapped_[i];
        tapped_[i] = false;
        return result;
    }
    void hold(ArrowKey key) { down_[static_cast<std::size_t>(key)] = true; }
    void release(ArrowKey key) { down_[static_cast<std::size_t>(key)] = false; }
    void tap(ArrowKey key) { tapped_[static_cast<std::size_t>(key)] = true; }
    void releaseAll() {
        down_ = {};
        tapped_ = {};
    }

private:
    std::array<bool, 4> down_{};
    std::array<bool, 4> tapped_{};
};

}  // namespace wl
