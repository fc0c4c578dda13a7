#pragma once
// The date and time texts that name and fill dated files and logs.
#include <string>

namespace wl {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;
};

std::string dateText(const LocalDateTime& t);      // "12-07-2026" (mm-dd-yyyy)
std::string timeText(const LocalDateTime& t);      // "09:41:03"   (hh:mm:ss, 24 hours)
std::string monthDayText(const LocalDateTime& t);  // "1207"       (for accMMDD.txt, ResultLogMMDD.txt)

}  // namespace wl
