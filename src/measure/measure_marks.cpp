/*
 * Turns the pass state's calibration into white canvas operations for the measurement screen. The
 * buoy marks are drawn straight from their stored image positions, as circles and then five-point
 * clusters. The course crosses are placed by mapping fixed course points through the transform
 * coefficients with courseToImage. The result is a plain list that the caller draws; nothing in
 * the state is changed.
 */
#include "measure/measure_marks.h"

#include "core/transform.h"

namespace wl {

namespace {

const QColor kMarkColour(255, 255, 255);  // &HFFFFFF

void addCross(std::vector<CanvasOp>& ops, const Coefficients& c, PlanePoint course, double size) {
    const auto image = courseToImage(c, course);
    // A point with no image position is skipped silently, so the list can hold fewer than 19
    // crosses.
    if (!image) return;
    const double x = image->x, y = image->y;
    // Each cross is two lines centred on the image point, each 2 x size long; with size 90 they
    // run from x-90 to x+90 and y-90 to y+90.
    ops.push_back({CanvasOp::Kind::Line, {x - size, y}, {x + size, y}, 0.0, kMarkColour, 1});
    ops.push_back({CanvasOp::Kind::Line, {x, y - size}, {x, y + size}, 0.0, kMarkColour, 1});
}

}  // namespace

std::vector<CanvasOp> measureMarks(const PassState& state, double crossSize) {
    std::vector<CanvasOp> ops;
    const double radius = 2 * crossSize;
    for (Corner corner : kCornerOrder) {
        const MarkPosition& m = state.mark(corner);
        ops.push_back({CanvasOp::Kind::Circle, {m.x, m.y}, {}, radius, kMarkColour, 1});
    }
    for (Corner corner : kCornerOrder) {
        const MarkPosition& m = state.mark(corner);
        for (const QPointF offset : {QPointF(0, 0), QPointF(0, 5), QPointF(0, -5), QPointF(5, 0), QPointF(-5, 0)})
            ops.push_back({CanvasOp::Kind::Point, QPointF(m.x, m.y) + offset, {}, 0.0, kMarkColour, 1});
    }

    // Only the crosses go through the transform; the circles and points above use the mark
    // positions as they are.
    const Coefficients& c = state.TransformCoefficients;
    // The side-line columns: 0.1, then 2.3 further, while not beyond 2.4.
    for (double x = 0.1; x <= 2.4; x += 2.3)
        for (double y = -27; y >= -232; y -= 41) addCross(ops, c, {x, y}, crossSize);
    // The centre-line crosses come after both side columns, so the list holds circles, then
    // points, then side crosses, then centre crosses.
    addCross(ops, c, {1.25, 0}, crossSize);
    for (double y = -27; y >= -232; y -= 41) addCross(ops, c, {1.25, y}, crossSize);
    return ops;
}

}  // namespace wl
