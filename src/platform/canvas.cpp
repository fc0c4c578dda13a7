/*
 * Paints a picture with drawn shapes, overlay shapes and movable lines at any zoom, into the
 * widget, an offscreen image or a magnified inset. Positions arrive in image units, kTwipsPerPixel
 * to a pixel; View::map turns them into widget space. paintAll is the one painting path: it fills
 * the clip, draws the picture, then ops_ and the overlay's ops, then each CanvasLine. Each change
 * to what is shown calls update().
 */
#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace wl {

namespace {

QPointF px(QPointF twips) { return twips / kTwipsPerPixel; }

// Whole pixels are exact multiples of kTwipsPerPixel: 45 is one, 50 is not.
bool wholePixel(double twips) { return std::fmod(twips, kTwipsPerPixel) == 0.0; }

// Image twips to widget space at a zoom, shifted by an offset (pixel centres meet).
struct View {
    double zoom = 1;
    QPointF offset;
    // The +0.5 puts an image pixel's centre on the centre of its zoomed cell: at zoom 2, twips 45
    // (pixel 3) maps to (3+0.5)*2 = 7, the middle of the block from 6 to 8.
    QPointF map(QPointF twips) const { return (px(twips) + QPointF(0.5, 0.5)) * zoom - offset; }
    bool identity() const { return zoom == 1.0 && offset.isNull(); }
};

QPen penOf(QColor colour, int width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// At zoom 1 the drawing stays exactly as it always was: aliased, on its pixels.
void paintOp(QPainter& p, const CanvasOp& op) {
    p.setPen(penOf(op.color, op.width));
    p.setBrush(Qt::NoBrush);
    switch (op.kind) {
        case CanvasOp::Kind::Line: p.drawLine(px(op.a), px(op.b)); break;
        case CanvasOp::Kind::Circle: {
            const double r = op.radius / kTwipsPerPixel;
            p.drawEllipse(px(op.a), r, r);
            break;
        }
        case CanvasOp::Kind::Point: {
            p.setPen(Qt::NoPen);
            p.fillRect(QRectF(px(op.a).x(), px(op.a).y(), 1, 1), op.color);
            break;
        }
    }
}

// At any other zoom: antialiased at the exact positions; widths stay screen pixels.
void paintOp(QPainter& p, const CanvasOp& op, const View& v) {
    p.setPen(penOf(op.color, op.width));
    p.setBrush(Qt::NoBrush);
    switch (op.kind) {
        case CanvasOp::Kind::Line: p.drawLine(v.map(op.a), v.map(op.b)); break;
        case CanvasOp::Kind::Circle: {
            // The radius converts to pixels and then scales, so a radius of 150 at zoom 2 is 20
            // screen pixels.
            const double r = op.radius / kTwipsPerPixel * v.zoom;
            p.drawEllipse(v.map(op.a), r, r);
            break;
        }
        case CanvasOp::Kind::Point: {
            const QPointF c = v.map(op.a);
            // A point covers its zoomed pixel, but never less than one screen pixel when zoomed
            // out.
            const double side = std::max(1.0, v.zoom);
            p.fillRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side), op.color);
            break;
        }
    }
}

}  // namespace

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent), background_(palette().color(QPalette::Window)) {
    // paintAll fills every clip with background_ before drawing, so Qt need not clear the widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    scaled_ = QImage();
    resize(sizeHint());
    updateGeometry();
    update();
    emit pictureChanged();
}

void PictureCanvas::setZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    // A non-finite zoom is ignored, one outside kMinZoom to kMaxZoom is clamped, and an unchanged
    // zoom emits nothing.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    resize(sizeHint());
    placeAnchoredChildren();
    updateGeometry();
    update();
    emit zoomChanged(zoom_);
}

QPointF PictureCanvas::toWidget(QPointF twips) const { return View{zoom_, {}}.map(twips); }

QPointF PictureCanvas::fromWidget(QPointF pixel) const {
    // Maps a widget pixel's centre back to image units, undoing View::map at no offset: at zoom 2,
    // pixel 3 gives (3.5/2-0.5)*15 = 18.75, which maps back to 3.5; at zoom 1, pixel 3 gives
    // exactly 45.
    return ((pixel + QPointF(0.5, 0.5)) / zoom_ - QPointF(0.5, 0.5)) * kTwipsPerPixel;
}

void PictureCanvas::setOverlaysVisible(bool visible) {
    if (overlaysVisible_ == visible) return;
    overlaysVisible_ = visible;
    update();
}

PictureCanvas::~PictureCanvas() {
    // Anchored children are deleted by the QWidget base after anchored_ is gone; without this,
    // their destroyed signal would run a lambda that erases from it.
    for (const auto& [child, at] : anchored_) disconnect(child, nullptr, this, nullptr);
}

void PictureCanvas::anchorChild(QWidget* child, QPointF at) {
    // Each child is kept once: anchoring it again only moves its anchor, and its destroyed
    // connection is made only the first time.
    auto it = std::find_if(anchored_.begin(), anchored_.end(), [child](const auto& a) { return a.first == child; });
    if (it == anchored_.end()) {
        anchored_.emplace_back(child, at);
        connect(child, &QObject::destroyed, this, [this, child] {
            std::erase_if(anchored_, [child](const auto& a) { return a.first == child; });
        });
    } else {
        it->second = at;
    }
    placeAnchoredChildren();
}

void PictureCanvas::placeAnchoredChildren() {
    // Far beyond any picture: keeps a wild position within what a widget can hold.
    constexpr double kFarthest = 100000;
    for (const auto& [child, at] : anchored_) {
        // The child's top-left sits on the pixel's corner, not its centre, scaled by the zoom:
        // twips (150, 300) at zoom 2 gives (20, 40).
        const QPointF top = QPointF(px(at).x() * zoom_, px(at).y() * zoom_);
        child->move(static_cast<int>(std::lround(std::clamp(top.x(), -kFarthest, kFarthest))),
                    static_cast<int>(std::lround(std::clamp(top.y(), -kFarthest, kFarthest))));
    }
}

void PictureCanvas::setBackgroundColor(QColor c) {
    background_ = c;
    update();
}

void PictureCanvas::drawLine(double x1, double y1, double x2, double y2, QColor color) {
    // Each op keeps the width set when it was drawn; later changes to drawWidth_ do not alter it.
    ops_.push_back({CanvasOp::Kind::Line, {x1, y1}, {x2, y2}, 0.0, color, drawWidth_});
    update();
}

void PictureCanvas::drawCircle(double cx, double cy, double radius, QColor color) {
    ops_.push_back({CanvasOp::Kind::Circle, {cx, cy}, {}, radius, color, drawWidth_});
    update();
}

void PictureCanvas::drawPoint(double x, double y, QColor color) {
    ops_.push_back({CanvasOp::Kind::Point, {x, y}, {}, 0.0, color, drawWidth_});
    update();
}

void PictureCanvas::clearDrawing() {
    ops_.clear();
    update();
}

CanvasLine* PictureCanvas::addLine(const QString& objectName) {
    auto* line = new CanvasLine(this);
    line->setObjectName(objectName);
    connect(line, &CanvasLine::changed, this, qOverload<>(&QWidget::update));
    lines_.push_back(line);
    return line;
}

void PictureCanvas::setOverlay(std::function<void(std::vector<CanvasOp>&)> overlay) {
    overlay_ = std::move(overlay);
    update();
}

std::vector<CanvasOp> PictureCanvas::overlayOps() const {
    std::vector<CanvasOp> ops;
    // The overlay callback runs on every paint and fills a fresh list, so its shapes follow
    // whatever state it reads.
    if (overlay_) overlay_(ops);
    return ops;
}

QSize PictureCanvas::sizeHint() const {
    const QSize own = picture_.isNull() ? QSize(640, 480) : picture_.size();
    if (zoom_ == 1.0) return own;
    // A hair below the product, so a zoom made to fit a width never asks for one pixel more.
    auto side = [this](int pixels) { return std::max(1, static_cast<int>(std::ceil(pixels * zoom_ - 1e-6))); };
    // A floating product such as 700.0000001 gives 700 rather than 701, and no side falls below 1.
    return {side(own.width()), side(own.height())};
}

void PictureCanvas::paintAll(QPainter& p, double zoom, QPointF offset, bool smooth, const QRectF& clip,
                             bool magnified) const {
    const View view{zoom, offset};
    p.fillRect(clip, background_);
    if (!picture_.isNull()) {
        if (view.identity()) {
            p.drawImage(0, 0, picture_);
        } else if (zoom < 1 && offset.isNull()) {
            // Made smaller once per zoom, so painting is a plain copy.
            if (scaledZoom_ != zoom || scaled_.isNull()) {
                scaled_ = picture_.scaled(sizeHint(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                scaledZoom_ = zoom;
            }
            p.drawImage(0, 0, scaled_);
        } else {
            // Only the part of the picture that the clip shows is scaled.
            const QRectF shown = QRectF(clip.translated(offset).topLeft() / zoom, clip.size() / zoom)
                                     .adjusted(-2, -2, 2, 2)
                                     .intersected(QRectF(picture_.rect()));
            // shown is widened by two image pixels on each side so smoothing at the clip's edges
            // has neighbours; rounded out and cut to the picture it gives the source, and an empty
            // source draws nothing.
            const QRect source = shown.toAlignedRect().intersected(picture_.rect());
            if (!source.isEmpty()) {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                // The target is the source rectangle in zoomed widget space less the offset, so
                // the drawn part lines up with View::map.
                p.drawImage(QRectF(QPointF(source.topLeft()) * zoom - offset, QSizeF(source.size()) * zoom), picture_,
                            source);
                p.restore();
            }
        }
    }
    if (overlaysVisible_) {
        if (view.identity()) {
            for (const CanvasOp& op : ops_) paintOp(p, op);
            for (const CanvasOp& op : overlayOps()) paintOp(p, op);
        } else {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            for (const CanvasOp& op : ops_) paintOp(p, op, view);
            for (const CanvasOp& op : overlayOps()) paintOp(p, op, view);
            p.restore();
        }
    }
    // Lines are drawn even when overlays are hidden; an inset shows only the lines marked for the
    // loupe.
    for (const CanvasLine* line : lines_) {
        if (!line->isVisible() || (magnified && !line->inLoupe())) continue;
        p.setPen(penOf(line->color(), line->width(), line->style()));
        const bool aligned = wholePixel(line->X1()) && wholePixel(line->Y1()) && wholePixel(line->X2()) &&
                             wholePixel(line->Y2());
        // Only an unzoomed view with endpoints on whole pixels draws the line aliased at pixel
        // corners; any other line is antialiased through View::map.
        if (view.identity() && aligned) {
            p.drawLine(px({line->X1(), line->Y1()}), px({line->X2(), line->Y2()}));
        } else {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.drawLine(view.map({line->X1(), line->Y1()}), view.map({line->X2(), line->Y2()}));
            p.restore();
        }
    }
}

void PictureCanvas::paintMagnified(QPainter& p, const QRectF& target, QPointF centre, double zoom, bool smooth) const {
    p.save();
    p.setClipRect(target);
    p.translate(target.topLeft());
    // The offset puts centre in the middle of target: a 200 by 200 target, centre (150, 150) and
    // zoom 4 give map 42 and offset -58, so that pixel's centre lands at 100.
    const QPointF offset = View{zoom, {}}.map(centre) - QPointF(target.width() / 2, target.height() / 2);
    paintAll(p, zoom, offset, smooth, QRectF(QPointF(0, 0), target.size()), true);
    p.restore();
}

QImage PictureCanvas::render() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    paintAll(p, zoom_, {}, true, QRectF(image.rect()));
    return image;
}

void PictureCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    paintAll(p, zoom_, {}, true, QRectF(event->rect()));
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
    // Press and drag positions go out in image units through fromWidget; a move without the left
    // button held reports nothing.
    const QPointF at = fromWidget(event->position());
    emit mouseDown(at.x(), at.y(), event->button());
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = fromWidget(event->position());
    emit mouseDrag(at.x(), at.y());
}

}  // namespace wl
