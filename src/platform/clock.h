#pragma once
// Today's date and the time of day, which name and fill the dated files and
// logs. Tests fix it with FixedClock.
#include "core/date_time.h"

namespace wl {

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {2026, 12, 7, 9, 41, 3}) : time_(t) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime t) { time_ = t; }

private:
    LocalDateTime time_;
};

}  // namespace wl
