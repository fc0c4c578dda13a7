#pragma once
// The drawing surface of the calibration, measurement and results screens: a
// background picture shown from the top left, drawing over it (lines, circles
// and single points in colours and widths), line controls that keep their own
// position and style, and mouse clicks - all in image twips, 15 to a pixel of
// the picture, origin top left, y downward.
//
// The picture is shown at a zoom (1 is its own size); nothing stored or
// computed depends on it. Image space and widget space meet at pixel centres:
// the image position t twips is the centre of picture pixel t / 15, which a
// zoom z shows at widget x (t / 15 + 0.5) * z. A pixel-aligned line at zoom 1
// is drawn exactly as before (aliased, on its pixel); a line between pixels,
// or any line at another zoom, is drawn antialiased at its exact position.
//
// Drawing is retained: every primitive is kept in ops() until clearDrawing(),
// so the picture survives repaints and tests can read exactly what was drawn.
// An overlay callback adds primitives that are recomputed at every repaint
// (the measurement screen's buoy and course marks).
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <vector>

namespace wl {

inline constexpr double kTwipsPerPixel = 15.0;

struct CanvasOp {
    enum class Kind { Line, Circle, Point };
    Kind kind = Kind::Line;
    QPointF a;            // line start, circle centre, point
    QPointF b;            // line end
    double radius = 0.0;  // circle radius
    QColor color;
    int width = 1;        // drawing width in screen pixels
    bool operator==(const CanvasOp&) const = default;
};

// A line control: a line with its own end points, colour, width, style and
// visibility, drawn over everything else (lnMeasure, lnHorizPos, ...).
class CanvasLine final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    // Each setter emits changed() only when the value changes, so a timer
    // that sets a line to where it already is causes no repaint.
    void setX1(double v) { set(x1_, v); }
    void setY1(double v) { set(y1_, v); }
    void setX2(double v) { set(x2_, v); }
    void setY2(double v) { set(y2_, v); }
    void setPoints(double x1, double y1, double x2, double y2) {
        if (x1_ == x1 && y1_ == y1 && x2_ == x2 && y2_ == y2) return;
        x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
        emit changed();
    }
    QColor color() const { return color_; }
    void setColor(QColor c) { set(color_, c); }
    int width() const { return width_; }
    void setWidth(int w) { set(width_, w); }
    Qt::PenStyle style() const { return style_; }
    void setStyle(Qt::PenStyle s) { set(style_, s); }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { set(visible_, v); }
    // Whether the loupe draws it too (a twin line a pixel beside the measuring
    // line helps the eye at the picture's size, but magnified it is a second line).
    bool inLoupe() const { return inLoupe_; }
    void setInLoupe(bool v) { set(inLoupe_, v); }

signals:
    void changed();

private:
    template <typename T>
    void set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        emit changed();
    }

    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QColor color_ = Qt::white;
    int width_ = 1;
    Qt::PenStyle style_ = Qt::SolidLine;
    bool visible_ = true;
    bool inLoupe_ = true;
};

class PictureCanvas final : public QWidget {
    Q_OBJECT
public:
    // The anchored children go with the widget's children, after this
    // object's members: their `destroyed` must not reach it then.
    ~PictureCanvas() override;
    explicit PictureCanvas(QWidget* parent = nullptr);

    static double toPixels(double twips) { return twips / kTwipsPerPixel; }
    static double toTwips(double pixels) { return pixels * kTwipsPerPixel; }

    // The zoom the picture is shown at; the canvas takes the picture's size
    // times the zoom. Kept between kMinZoom and kMaxZoom.
    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 32;
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Image twips to widget pixels (continuous, a pixel centre at .5) and back
    // from a widget pixel position (a mouse position, the pixel's index).
    QPointF toWidget(QPointF twips) const;
    QPointF fromWidget(QPointF widgetPixel) const;
    // The retained drawing and the overlay can be hidden; line controls stay.
    void setOverlaysVisible(bool visible);
    bool overlaysVisible() const { return overlaysVisible_; }
    // Paints the canvas as shown at `zoom`, the image twips `centre` at
    // `target`'s centre, into `target` (the loupe). `smooth` interpolates the
    // picture; otherwise its pixels show as squares.
    void paintMagnified(class QPainter& p, const QRectF& target, QPointF centre, double zoom, bool smooth) const;
    // A child widget kept with its top left on image twips `at` when the zoom changes.
    void anchorChild(QWidget* child, QPointF at);

    void setPicture(const QImage& picture);
    void clearPicture() { setPicture(QImage()); }
    const QImage& picture() const { return picture_; }
    void setBackgroundColor(QColor c);

    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels) { drawWidth_ = pixels; }
    void drawLine(double x1, double y1, double x2, double y2, QColor color);
    void drawCircle(double cx, double cy, double radius, QColor color);
    void drawPoint(double x, double y, QColor color);
    void clearDrawing();
    const std::vector<CanvasOp>& ops() const { return ops_; }

    CanvasLine* addLine(const QString& objectName);
    const std::vector<CanvasLine*>& lines() const { return lines_; }

    // Called at every repaint; what it appends is drawn after the retained
    // drawing and before the line controls, and is not kept.
    void setOverlay(std::function<void(std::vector<CanvasOp>&)> overlay);
    std::vector<CanvasOp> overlayOps() const;

    // The canvas as shown: picture, drawing, overlay and lines.
    QImage render() const;

    QSize sizeHint() const override;

signals:
    void mouseDown(double xTwips, double yTwips, Qt::MouseButton button);
    // The mouse moves with the left button held (after a mouseDown).
    void mouseDrag(double xTwips, double yTwips);
    void zoomChanged(double zoom);
    // A new picture was set (of another size, perhaps).
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Paints in widget space at `zoom`, shifted by `offset` widget pixels;
    // `magnified`: for the loupe, without the lines it does not draw.
    void paintAll(class QPainter& p, double zoom, QPointF offset, bool smooth, const QRectF& clip,
                  bool magnified = false) const;
    void placeAnchoredChildren();

    QImage picture_;
    QColor background_;
    int drawWidth_ = 1;
    std::vector<CanvasOp> ops_;
    std::vector<CanvasLine*> lines_;
    std::function<void(std::vector<CanvasOp>&)> overlay_;
    double zoom_ = 1.0;
    bool overlaysVisible_ = true;
    mutable QImage scaled_;  // the picture at a zoom below 1, made once per zoom
    mutable double scaledZoom_ = 0;
    std::vector<std::pair<QWidget*, QPointF>> anchored_;
};

}  // namespace wl
