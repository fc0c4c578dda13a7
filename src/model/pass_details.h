#pragma once
// What the operator enters on the start screen and picks on the frame
// selection window: the pass details, the options that decide how the pass is
// measured and reported, and the setup, starting and ending frames.
#include "core/pass_options.h"

#include <QString>
#include <array>

namespace wl {

// The line length options Option1..Option10: the caption the operator picks
// and the effective length that the sample plan uses (LineLength). From
// "12.00" down the two differ: every stored length is above the 11.5 m a
// buoy lies off the centre line.
struct LineLengthOption {
    const char* caption;
    double stored;  // metres
};
inline constexpr std::array<LineLengthOption, 10> kLineLengthOptions{{{"18.25", 18.25},
                                                                      {"16.00", 16.0},
                                                                      {"14.25", 14.25},
                                                                      {"13.00", 13.0},
                                                                      {"12.00", 12.75},
                                                                      {"11.25", 12.5},
                                                                      {"10.75", 12.25},
                                                                      {"10.25", 12.0},
                                                                      {"9.75", 11.75},
                                                                      {"9.25", 11.65}}};
// "11.25", stored 12.5: the option selected when the start screen opens.
inline constexpr int kDefaultLineLengthOption = 6;

// The frame interval options Option11..Option14 ("1", "2", "3", "6"): the frame
// step of the every-frame method.
inline constexpr std::array<int, 4> kFrameIntervals{1, 2, 3, 6};

// The start screen's texts, each named after the box that holds it.
enum class DetailText { SkierName, Tournament, Location, Date, Boat, Driver, Official, VideoFile };

struct PassDetails {
    QString skierName, tournament, location, date, boat, driver;
    QString official;   // who measures; the pass file keeps it with the measurement
    QString videoFile;  // the video's path as named on the start screen ("File Name")
    int lineLengthOption = kDefaultLineLengthOption;  // 1..10 for Option1..Option10; 0 when none is selected
    BoatDirection direction = BoatDirection::TowardCamera;
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    int frameInterval = 1;  // 1, 2, 3 or 6; 0 when none is selected

    QString& text(DetailText field);
    const QString& text(DetailText field) const;
    bool operator==(const PassDetails&) const = default;
};

// The three frames of the frame selection window, exactly as its boxes hold
// them (a frame taken from a position notification carries the leading blank
// of number text, " 345"). They are read as numbers where a number is needed.
enum class FrameRole { Setup, Start, End };

struct FrameChoice {
    QString setup, start, end;

    QString& text(FrameRole role);
    const QString& text(FrameRole role) const;
    // Both limits of the measurement are set (neither box is empty).
    bool limitsSet() const { return !start.isEmpty() && !end.isEmpty(); }
    bool operator==(const FrameChoice&) const = default;
};

}  // namespace wl
