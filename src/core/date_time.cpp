/*
 * Formats a date or time as fixed-width, zero-padded text through snprintf into a small buffer.
 */
#include "core/date_time.h"

#include <cstdio>

namespace wl {
namespace {
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buf[32];
    // snprintf cuts the text to the buffer and always ends it with a null, so each result is at
    // most 31 characters.
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}
}  // namespace

std::string dateText(const LocalDateTime& t) { return format("%02d-%02d-%04d", t.month, t.day, t.year); }
std::string timeText(const LocalDateTime& t) { return format("%02d:%02d:%02d", t.hour, t.minute, t.second); }
std::string monthDayText(const LocalDateTime& t) { return format("%02d%02d", t.month, t.day); }

}  // namespace wl
