#pragma once
// The shared pass state: the one instance of every value the screens exchange,
// from program start to program end. Members carry the names the screens and
// files use; arrays have fixed index ranges (both ends included) and start at 0.
// Whoever changes a calibration value sets SetupValid to 0; whoever starts a
// measurement sets MeasurementDone to 0 and to 1 only when it has run to its end.
#include "core/indexed.h"

#include <array>
#include <cstdint>
#include <string>

namespace wl {

// Gate buoy index order wherever the four gate buoys are held by index.
enum GateBuoy : int { UpperRight = 1, LowerRight = 2, UpperLeft = 3, LowerLeft = 4 };

// Corner order of the buoy marks as drawn (BuoyMark), which is also the order
// in which marks are moved and redrawn.
enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
inline constexpr std::array<Corner, 4> kCornerOrder{Corner::UpperLeft, Corner::UpperRight, Corner::LowerLeft,
                                                    Corner::LowerRight};
// The gate buoy index of each corner: upper left 3, upper right 1, lower left 4, lower right 2.
constexpr int gateBuoyOf(Corner c) {
    constexpr int index[] = {UpperLeft, UpperRight, LowerLeft, LowerRight};
    return index[static_cast<int>(c)];
}

struct MarkPosition {
    double x = 0.0;  // twips
    double y = 0.0;
    bool operator==(const MarkPosition&) const = default;
};

// Fields 0..40 of one stored calibration (grid slot):
//   4(k-1)+3 .. 4(k-1)+6  buoy k: image x, image y (twips), survey x, survey y (metres)
//   19..26 c1..c8;  27, 28 the stored jump point;  29..31 three trailing values.
using GridRecord = Indexed<double, 0, 40>;
namespace grid_field {
constexpr int buoyImageX(int k) { return 4 * (k - 1) + 3; }
constexpr int buoyImageY(int k) { return 4 * (k - 1) + 4; }
constexpr int buoySurveyX(int k) { return 4 * (k - 1) + 5; }
constexpr int buoySurveyY(int k) { return 4 * (k - 1) + 6; }
constexpr int coefficient(int i) { return 18 + i; }  // c1 -> 19 ... c8 -> 26
constexpr int kJumpX = 27, kJumpY = 28;
constexpr int kTrailing1 = 29, kTrailing2 = 30, kTrailing3 = 31;
}  // namespace grid_field

inline constexpr int kMaxSamples = 1500;       // SampleFrame, SampleDistance, Deviation: 0..1500
inline constexpr int kMaxBuoySamples = 50;     // BuoyDeviation, BuoyPosition: [b][0..50]

struct PassState {
    // --- program context ------------------------------------------------------
    std::string ApplicationFolder;  // folder for icons, logs and data files
    std::string ScreenWidthText;    // screen width in pixels, as number text
    std::string PictureFolder;      // starting folder of the setup picture dialog (never set)

    // --- pass set-up ----------------------------------------------------------
    double LineLength = 12.5;       // effective line length, metres
    double RunFrames = 0;           // ending frame - starting frame + 1
    double SampleCount = 0;
    Indexed<double, 0, kMaxSamples> SampleFrame;
    Indexed<double, 0, kMaxSamples> SampleDistance;  // metres from the entrance gate
    double PlayerPosition = 0;      // last position reported by the player (1 when fSelect loads)

    // --- calibration ----------------------------------------------------------
    Indexed<double, 0, 30> BuoyImageX, BuoyImageY;    // twips, 1..4 used
    Indexed<double, 0, 30> BuoySurveyX, BuoySurveyY;  // metres, 1..4 used
    std::array<MarkPosition, 4> BuoyMark{};           // by Corner
    MarkPosition& mark(Corner c) { return BuoyMark[static_cast<std::size_t>(c)]; }
    const MarkPosition& mark(Corner c) const { return BuoyMark[static_cast<std::size_t>(c)]; }
    double JumpSurveyX = 0, JumpSurveyY = 0;              // working copy, as typed
    double StoredJumpSurveyX = 0, StoredJumpSurveyY = 0;  // stored copy, for records and files
    Indexed<double, 1, 8> TransformCoefficients;          // c1..c8
    Indexed<GridRecord, 0, 3> GridStore;
    Indexed<bool, 1, 3> GridSolved;
    Indexed<std::string, 0, 3> GridFileName, GridDescription;
    double CurrentGrid = 0;  // 1 when the calibration screen loads
    double GridCount = 0;    // 1 when the calibration screen loads and on every setup load
    double SetupValid = 0;   // 1.0 while the active calibration is solved and unchanged
    double FrontRatio = 0, BackRatio = 0;  // percent of the screen width
    double CrossRadius = 0;                 // twips

    // --- measurement ----------------------------------------------------------
    std::int16_t MeasureResult = 0;   // 0 none, 1 record, 2 resample, 3 abort
    std::int16_t FocusAfterMove = 0;
    Indexed<double, 0, kMaxSamples> Deviation;  // by sample index, or by frame number
    Indexed<double, 0, 6> BuoySampleCount;
    Indexed<Indexed<double, 0, kMaxBuoySamples>, 0, 6> BuoyDeviation, BuoyPosition;
    std::int16_t CurrentBuoy = 0;
    std::int16_t StartFrame = 0, EndFrame = 0, FrameStep = 0;
    std::int16_t FramesMeasured = 0, MaxDeviationFrame = 0;
    double MeanAbsDeviation = 0, MaxAbsDeviation = 0;
    double MeasurementDone = 0;

    // --- results --------------------------------------------------------------
    double FitMeanDeviation = 0, FitMaxDeviation = 0;
    double LeftShare = 0, CenterShare = 0, RightShare = 0;
    std::string ResultLogName;
    double GraphPosition = 0;
};

}  // namespace wl
