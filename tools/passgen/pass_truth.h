#pragma once
// What a generated pass really is: the settings it was made with, its camera,
// the gate buoys' image positions, the exact image-to-course transform and
// the boat's course position on every frame; and the two files that carry it,
// the truth file and the setup data file.
//
// The course model: the entrance gate at distance 0, the exit gate at 259 m;
// coming toward the camera the entrance is the far gate (course y = -d),
// going away it is the near gate (course y = d - 259). The boat's centre
// moves at one constant speed, at the entrance gate on the entrance frame and
// at the exit gate on the exit frame, and keeps that speed before and after.
// Its course x is 1.25 plus the deviation: a smooth curve of the distance
// (two slow swings and an offset) plus a small noise (a smooth random curve
// with knots every 4 m), all drawn from the seed; their amplitudes add up to at
// most 0.235 m, so the deviation can never leave +-0.24 m.
//
// On top of that curve a pass may swing toward each skier buoy in turn
// (`buoySwing`, metres): A · cos(π (d - 27) / 41), signed so that it points to
// buoy 1 at 27 m, faded in over the first and out over the last 15 m of the
// course. It makes passes whose buoy deviations reach the limits.
//
// Camera shake: on a share of the frames (`shakeShare`, drawn from the seed)
// the camera is turned so that the picture moves by `shakePixels` in a random
// direction (pinhole_camera.h, shakeHomography); the other frames are still.
//
// Truth file (NAME.truth.txt, CR LF lines, fields separated by one blank,
// numbers in their shortest form that reads back to the same double):
//
//   Wakeline pass truth 2
//   video NAME.avi
//   direction toward|away
//   fps 25
//   size 640 480                                  width and height, pixels
//   frames 490                                    frames in the video (frame 1 is the first)
//   entrance 40                                   the frame of the entrance gate
//   exit 450                                      the frame of the exit gate
//   speed 0.6317073170731707                      metres per frame
//   seed 1
//   codec mjpeg|mpeg4
//   lens standard|wide
//   swing 0                                       metres toward each buoy
//   shake 0 0.5                                   pixels, share of the frames shaken
//   camera 1.25 -409 2 0.0069 29440 319.5 239.5   x y z (m), pitch (rad), focal, cx, cy (px)
//   buoy 1 X Y x y                                gate buoy 1 upper right: image twips, course m
//   buoy 2 X Y x y                                lower right
//   buoy 3 X Y x y                                upper left
//   buoy 4 X Y x y                                lower left
//   guide 1 X Y x y ... guide 12 X Y x y          boat guide buoys: 1..6 the right ones (x = 0.1),
//                                                 7..12 the left ones (x = 2.4), each by station
//                                                 from the y = 0 end
//   skier 1 X Y x y ... skier 6 X Y x y           skier buoys by station from the y = 0 end
//   coefficients c1 c2 c3 c4 c5 c6 c7 c8          image twips -> course (core/transform.h)
//   columns frame x deviation distance y X Y dX dY
//   frame 1 1.1574 -0.0926 -24.64 24.64 4803 2261 0 0   one line per frame, in the order of "columns"
//   ...
//
// Image positions are twips at zoom 100: 15 x the pixel position, pixel (i, j)
// having its centre at (i, j), so the nearest pixel of twips (X, Y) is
// (round(X / 15), round(Y / 15)). A buoy's position is where it meets the
// water, straight below its centre; the boat's (X, Y) is its centre on the
// water, the foot of the pylon. The buoys' positions and the coefficients are
// the still camera's; a frame's (X, Y) is where that frame shows the boat, and
// (dX, dY) is the frame's shake in pixels (0 0 on a still frame).
#include "core/pass_options.h"  // kCourseLength
#include "core/setup_file.h"
#include "passgen/pinhole_camera.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

enum class PassDirection { Toward, Away };
enum class PassCodec { Mjpeg, Mpeg4 };

inline constexpr double kCourseCentreX = 1.25;
inline constexpr double kMaxDeviation = 0.24;  // the curve never leaves +-this (the swing comes on top)

struct PassSettings {
    PassDirection direction = PassDirection::Toward;
    int fps = 25;
    QSize size{640, 480};
    int entranceFrame = 40;
    int exitFrame = 450;
    int frameCount = 490;
    std::uint32_t seed = 1;
    PassCodec codec = PassCodec::Mjpeg;
    PassLens lens = PassLens::Standard;
    double buoySwing = 0;     // metres, 0 .. 1
    double shakePixels = 0;   // 0 .. 20
    double shakeShare = 0.5;  // 0 .. 1
    bool operator==(const PassSettings&) const = default;
};

// Empty when the settings can be generated, else why not (one sentence).
QString checkPassSettings(const PassSettings& settings);

// The boat on one frame.
struct BoatTruth {
    int frame = 0;
    double x = 0;                   // course x of the boat's centre, metres
    double deviation = 0;           // x - 1.25; positive = larger course x = left in the picture
    double distance = 0;            // from the entrance gate along the course (negative before it)
    double y = 0;                   // course y: -distance coming toward the camera, distance - 259 going away
    double imageX = 0, imageY = 0;  // the centre on the water as this frame shows it, twips
    double shakeX = 0, shakeY = 0;  // the frame's shake, pixels
    bool shaken() const { return shakeX != 0 || shakeY != 0; }
    bool operator==(const BoatTruth&) const = default;
};

// A buoy other than the gate buoys: where it lies and where the still camera shows it.
struct CourseBuoyTruth {
    PlanePoint course;              // metres
    double imageX = 0, imageY = 0;  // twips
    bool operator==(const CourseBuoyTruth&) const = default;
};

struct PassTruth {
    PassSettings settings;
    PinholeCamera camera;
    double speed = 0;  // metres per frame
    // [k - 1] is gate buoy k: 1 upper right, 2 lower right, 3 upper left, 4 lower left.
    std::array<GateBuoyValues, 4> gateBuoys{};
    std::vector<CourseBuoyTruth> guideBuoys;  // 12: the right ones by station from the y = 0 end, then the left
    std::vector<CourseBuoyTruth> skierBuoys;  // 6, by station from the y = 0 end
    Coefficients coefficients;    // image twips -> course, c1..c8
    std::vector<BoatTruth> boat;  // [n - 1] is frame n

    const GateBuoyValues& gateBuoy(int k) const { return gateBuoys.at(static_cast<std::size_t>(k - 1)); }
    const BoatTruth& frame(int n) const { return boat.at(static_cast<std::size_t>(n - 1)); }
    // Where frame n shows a point of the water, twips (its shake included);
    // nullopt when the point is not in front of the camera.
    std::optional<PlanePoint> imageOf(int n, PlanePoint course) const;
};

// The truth of a pass, computed from its settings alone (no picture is drawn).
// The settings must pass checkPassSettings.
PassTruth passTruth(const PassSettings& settings);

// The smooth deviation curve at a distance from the entrance gate, for a seed.
double passDeviation(std::uint32_t seed, double distance);
// The boat's deviation: the curve plus the swing toward the buoys.
double boatDeviation(const PassSettings& settings, double distance);
// The frame's shake in pixels, (0, 0) on a still frame.
QPointF frameShake(const PassSettings& settings, int n);

// The course y of a distance from the entrance gate in a direction.
double courseYOfDistance(PassDirection direction, double distance);

// The truth file: its text, and reading it back.
inline constexpr std::string_view kTruthHeader = "Wakeline pass truth 2";
std::string truthFileText(const PassTruth& truth, std::string_view videoName);
struct TruthFileRead {
    std::optional<PassTruth> truth;
    std::string videoName;
    std::string error;  // when truth is empty: "line 7: ..."
};
TruthFileRead parseTruthFile(std::string_view text);

// The setup data file for the camera: the gate buoys, the exact coefficients,
// the jump point at the camera's foot (the point on the water below it, on the
// centre line behind the near gate) and the trailing values 10, 2, 1. Its
// description holds no comma and no double quote, which a reader splitting
// fields at commas would take apart.
SetupData passSetupData(const PassTruth& truth, const std::string& path);

QString directionName(PassDirection direction);  // "toward", "away"
QString codecName(PassCodec codec);              // "mjpeg", "mpeg4"
QString lensName(PassLens lens);                 // "standard", "wide"

}  // namespace wl
