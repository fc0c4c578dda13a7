#pragma once
// Today's date and the time of day, which name and fill the dated files and
// logs. Tests fix it with a FixedClock (tests/support/test_doubles.h).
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

}  // namespace wl
