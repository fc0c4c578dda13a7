/*
 * Builds the texts appended to the operator logs: a session banner stamped with the current date
 * and time, and one time-stamped line per confirmed starting frame.
 */
#include "core/operator_log.h"

#include "core/text_file.h"

namespace wl {

std::string recordLogBanner(const LocalDateTime& now) {
    TextLines text;
    text.line(" ")
        .line(std::string(37, '*'))
        .line(" ")
        .line("Wakeline - Starting Session")
        .line(dateText(now) + "  " + timeText(now))
        .line(" ")
        .line("Skier Name, Start Frame, Filename");
    return text.str();
}

std::string startTimeLine(const LocalDateTime& now, std::string_view skierName, std::string_view frameText,
                          std::string_view videoFile) {
    std::string line = timeText(now);
    // Fields are joined in a fixed order with no quoting, so a name or file containing the
    // separator words is written as given.
    line.append("  ").append(skierName).append(" Start at: ").append(frameText).append(" File: ").append(videoFile);
    return TextLines().line(line).str();
}

}  // namespace wl
