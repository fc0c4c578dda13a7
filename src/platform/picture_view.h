#pragma once
// The picture of the calibration and measurement screens as the operator
// looks at it: a PictureCanvas in a scroll area that fits the picture to the
// window or shows it at 1:1 or at any zoom, with a row of zoom controls and a
// loupe. Zoom and pan only repaint the cached picture; nothing stored or
// computed depends on them (positions stay image twips of the picture).
//
//   "Fit" (btnZoomFit, key F)      the whole picture in the window, kept so
//                                  when the window changes size
//   "1:1" (btnZoomActual, key 1)   one picture pixel to one screen pixel
//   "-" / "+" (btnZoomOut/In,      the next zoom step, around the mouse for
//    keys - and +, mouse wheel)    the wheel, around the focus point otherwise
//   "Loupe" (chkLoupe, key L)      a magnified inset (4x to 16x, cboLoupe)
//                                  around the focus point, smooth or with its
//                                  pixels as squares ("Pixels", chkLoupePixels)
//
// The loupe sits in a corner of the window that leaves the focus point and
// what the screen names (setKeepClear: the boat, the other gate buoys) clear,
// and stays there while it can (platform/loupe_place.h). The official can drag
// it anywhere; it then stays where it was put until it is double-clicked or
// turned off.
#include "platform/loupe_place.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace wl {

class PictureCanvas;

// The step of one arrow press on a picture shown at `zoom`, in image twips:
// one pixel (15 twips) below 2x without the fine modifier; otherwise a power
// of two fraction of a pixel, 1/4 or finer, at most half a screen pixel
// (1/4 at 2x, 1/8 at 3x and 4x, 1/16 at 8x, 1/32 at 16x). The fractions are
// exact in binary, so positions built from them stay exact.
double fineStepTwips(double zoom, bool fine);
// `twips` on the grid of that step (a click or a drag lands on it).
double onStepGrid(double twips, double step);

// How the picture is looked at: fitted or at a zoom, and the loupe.
struct PictureViewState {
    bool fit = true;
    double zoom = 1;
    bool loupe = false;
    double loupeZoom = 8;
    bool loupePixels = false;
    bool operator==(const PictureViewState&) const = default;
};

class PictureView final : public QWidget {
    Q_OBJECT
public:
    // Takes `canvas` into its scroll area, which is named `areaName`.
    PictureView(PictureCanvas* canvas, const QString& areaName, QWidget* parent = nullptr);

    // The canvas goes with the view's children, after this object is no
    // longer a PictureView: its `destroyed` must not reach this one then.
    ~PictureView() override;

    PictureCanvas* canvas() const { return canvas_; }
    QScrollArea* area() const { return area_; }
    // The row of controls above the picture; a screen may add its own.
    QHBoxLayout* controlRow() const { return row_; }

    bool fitting() const { return fit_; }
    void fit();
    void actualSize();
    void zoomIn();
    void zoomOut();
    // A zoom keeping the widget point `anchor` of the viewport where it is.
    void zoomTo(double zoom, std::optional<QPoint> anchor = std::nullopt);
    // The zoom that shows the whole picture in the window.
    double fitZoom() const;

    // The point the loupe shows and zooming keeps in view, image twips.
    void setFocusPoint(std::optional<QPointF> twips);
    std::optional<QPointF> focusPoint() const { return focus_; }
    // Scrolls so that image twips `at` show, with `margin` pixels around.
    void ensureVisible(QPointF at, int margin = 60);

    bool loupeOn() const;
    double loupeZoom() const;
    bool loupePixels() const;

    // What the loupe should leave in view besides the focus point: rectangles
    // of image twips (a point is a rectangle of no size), asked at each placing.
    void setKeepClear(std::function<std::vector<QRectF>()> regions);
    // The loupe dragged to `topLeft` of the picture's window: it stays there.
    void pinLoupe(QPoint topLeft);
    // Back to a corner of its own choosing.
    void unpinLoupe();
    bool loupePinned() const { return loupePinned_.has_value(); }

    PictureViewState viewState() const;
    // Fit or the zoom (around the focus point), and the loupe as they were.
    void restoreViewState(const PictureViewState& state);

    // The steps of the zoom controls, smallest first.
    static const std::vector<double>& zoomSteps();

signals:
    void zoomChanged(double zoom);
    // The zoom, Fit or the loupe's settings changed.
    void viewStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showZoom();
    void placeLoupe();

    PictureCanvas* canvas_;
    QScrollArea* area_;
    QHBoxLayout* row_;
    QToolButton* btnZoomFit;
    QToolButton* btnZoomActual;
    QToolButton* btnZoomOut;
    QToolButton* btnZoomIn;
    QLabel* lblZoom;
    QCheckBox* chkLoupe;
    QComboBox* cboLoupe;
    QCheckBox* chkLoupePixels;
    class Loupe* loupe_;
    bool fit_ = true;
    std::optional<QPointF> focus_;
    std::function<std::vector<QRectF>()> keepClear_;
    LoupeCorner loupeCorner_ = LoupeCorner::TopRight;
    std::optional<QPoint> loupePinned_;
};

}  // namespace wl
