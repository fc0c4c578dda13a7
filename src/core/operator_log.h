#pragma once
// The operator logs: plain text records of the operator's work across runs,
// only ever appended to and never read back by the program.
//
//   RecordLog.txt   a banner each time a run opens the frame selection window
//   StartTimes.txt  one line each time the operator confirms a starting frame
#include "core/date_time.h"

#include <string>
#include <string_view>

namespace wl {

inline constexpr std::string_view kRecordLogName = "RecordLog.txt";
inline constexpr std::string_view kStartTimesName = "StartTimes.txt";

// The seven CR LF lines of the run banner:
//    " " / 37 asterisks / " " / "Wakeline - Starting Session" /
//    "12-07-2026  09:41:03" / " " / "Skier Name, Start Frame, Filename"
std::string recordLogBanner(const LocalDateTime& now);

// "10:15:42  J. Doe Start at:  1034 File: /passes/pass12.avi" and CR LF. The
// frame is the current frame box's text exactly as the box holds it.
std::string startTimeLine(const LocalDateTime& now, std::string_view skierName, std::string_view frameText,
                          std::string_view videoFile);

}  // namespace wl
