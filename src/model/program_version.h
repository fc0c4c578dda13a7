#pragma once
// The program's name and version as the start screen's caption, --version and
// every pass file show it.
namespace wl {

inline constexpr const char* kProgramVersion = "Wakeline Version 20.0";

}  // namespace wl
