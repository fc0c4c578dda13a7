#pragma once
// The image-to-course transform: one plane projective map between the setup
// picture and the water surface, solved from the four gate buoys.
//
// Spaces
//   Image   twips (15 to a screen pixel), origin at the top left of the setup
//           picture, X to the right, Y downward. Buoy marks, mouse clicks and
//           measuring lines live here.
//   Course  metres on the water, x across the course, y along it. With the
//           default gate survey the upper (far) gate lies at y = 0, the lower
//           (near) gate at y = -259, the right buoys at x = 0 and the left
//           ones at x = 2.5.
//
// Model, with (X, Y) an image position and (x, y) its course position:
//
//        D = 1 + c4·X + c5·Y
//        x = (c1 + c2·X + c3·Y) / D
//        y = (c6 + c7·X + c8·Y) / D
//
// i.e. the homogeneous matrix H maps (X, Y, 1) to (x·D, y·D, D):
//
//        | x·D |   | c2  c3  c1 |   | X |
//        | y·D | = | c7  c8  c6 | · | Y |
//        |  D  |   | c4  c5  1  |   | 1 |
//
// The way back multiplies by the adjugate of H (its inverse times det H):
//
//        W      = (c2·c8 - c3·c7) + x·(c5·c7 - c4·c8) + y·(c3·c4 - c2·c5)
//        X      = [(c3·c6 - c1·c8) + x·(c8 - c5·c6) + y·(c1·c5 - c3)] / W
//        Y      = [(c1·c7 - c2·c6) + x·(c4·c6 - c7) + y·(c2 - c1·c4)] / W
//
// D = 0 is the vanishing line of the water plane in the picture; W = 0 is the
// course line that the picture shows at infinity. Neither has a counterpart:
// the operations report that instead of dividing by zero.
//
// Coefficient order c1..c8 is fixed: it is the order of the setup data file
// and of grid records. Everything here is plain double arithmetic, evaluated
// in the order written (the build forbids fused multiply-add), so the same
// marks give the same coefficient bits, and the same 15-digit file text, on
// every machine.
#include "core/indexed.h"
#include "core/pass_state.h"

#include <array>
#include <optional>

namespace wl {

using Coefficients = Indexed<double, 1, 8>;  // c1..c8, the type of PassState::TransformCoefficients

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlanePoint&) const = default;
};

// --- Solving ------------------------------------------------------------------
//
// The system has one row pair per gate buoy k = 1..4, image (Xk, Yk) from
// BuoyImageX/Y[k], course (xk, yk) from BuoySurveyX/Y[k]; each row is
// "course coordinate × D = numerator" moved to one side:
//
//   row     c1  c2  c3    c4       c5      c6  c7  c8  | rhs
//   k        1  Xk  Yk  -Xk·xk   -Yk·xk    0   0   0   | xk
//   k+4      0   0   0  -Xk·yk   -Yk·yk    1  Xk  Yk   | yk
//
// It is reduced by Gauss-Jordan elimination, column by column: the pivot is the
// first row from the diagonal down whose entry is not exactly 0 (no tolerance,
// no search for the largest), rows are swapped even when they are the same,
// the pivot row is multiplied by f = 1/pivot, and every other row i gets
// row j × (-a(i,j)) added. Column 9 then holds c1..c8.
//
// Before that, the marks and the survey positions are tested exactly (in exact
// rational arithmetic on their decimal values): two equal positions, or three
// on one straight line, admit no projective map, yet rounding leftovers could
// turn into pivots and "solve" them into a transform that sends a buoy to
// infinity. Such layouts are answered as having no unique solution without
// starting the elimination.
enum class SolveOutcome {
    Solved,
    CoincidentMarks,    // two buoy marks at the same image position
    CollinearMarks,     // three buoy marks on one straight line
    CoincidentSurvey,   // two buoys at the same survey position
    CollinearSurvey,    // three survey positions on one straight line
    NoPivot,            // a column of the elimination ran out of non-zero pivots
    NotFinite,          // a position or a solved coefficient is not a finite number
};

struct TransformSolution {
    SolveOutcome outcome = SolveOutcome::NoPivot;
    Coefficients coefficients;  // c1..c8 when solved; all 0 otherwise
    int failedColumn = 0;       // NoPivot: the column whose pivot search found only zeros
    // Coincident...: the two gate buoys (1..4) at one position; Collinear...:
    // the three on one line; the rest 0.
    std::array<int, 3> buoys{};
    bool solved() const { return outcome == SolveOutcome::Solved; }
};

// Solves from BuoyImageX/Y and BuoySurveyX/Y at indices 1..4 and, when solved,
// makes the result the active TransformCoefficients. Every other outcome means
// "no unique solution" to the operator and leaves TransformCoefficients as they
// were: a half-reduced system is not a calibration, and keeping the previous
// coefficients means that a failed solve can never put meaningless
// coefficients into a grid record or a saved file.
TransformSolution SolveTransform(PassState& state);

// The same solve from positions alone: [k - 1] is gate buoy k.
TransformSolution solveTransform(const std::array<PlanePoint, 4>& image, const std::array<PlanePoint, 4>& course);

// --- Mapping ------------------------------------------------------------------

// D = 1 + c4·X + c5·Y and W as above.
double imageDenominator(const Coefficients& c, PlanePoint image);
double courseDenominator(const Coefficients& c, PlanePoint course);

// The maps themselves; nullopt when the denominator is 0 or the result is not
// a finite number (a point so close to the vanishing line that it overflows).
std::optional<PlanePoint> imageToCourse(const Coefficients& c, PlanePoint image);
std::optional<PlanePoint> courseToImage(const Coefficients& c, PlanePoint course);

// det H, computed along its first row. Zero (or not finite) when H sends the
// whole picture onto one line or point of the course: such coefficients (all
// eight 0, say) map nothing, and no measuring line can be placed with them.
double transformDeterminant(const Coefficients& c);
bool mapsThePlane(const Coefficients& c);

}  // namespace wl
