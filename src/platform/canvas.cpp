#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace wl {

namespace {

QPointF px(QPointF twips) { return twips / kTwipsPerPixel; }

void paintOp(QPainter& p, const CanvasOp& op) {
    QPen pen(op.color);
    pen.setWidth(op.width);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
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

}  // namespace

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent), background_(palette().color(QPalette::Window)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    updateGeometry();
    update();
}

void PictureCanvas::setBackgroundColor(QColor c) {
    background_ = c;
    update();
}

void PictureCanvas::drawLine(double x1, double y1, double x2, double y2, QColor color) {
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
    if (overlay_) overlay_(ops);
    return ops;
}

QSize PictureCanvas::sizeHint() const { return picture_.isNull() ? QSize(640, 480) : picture_.size(); }

void PictureCanvas::paintAll(QPainter& p) const {
    p.fillRect(QRect(QPoint(0, 0), size()), background_);
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    for (const CanvasOp& op : ops_) paintOp(p, op);
    for (const CanvasOp& op : overlayOps()) paintOp(p, op);
    for (const CanvasLine* line : lines_) {
        if (!line->isVisible()) continue;
        QPen pen(line->color());
        pen.setWidth(line->width());
        pen.setStyle(line->style());
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(px({line->X1(), line->Y1()}), px({line->X2(), line->Y2()}));
    }
}

QImage PictureCanvas::render() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    paintAll(p);
    return image;
}

void PictureCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAll(p);
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit mouseDown(toTwips(pos.x()), toTwips(pos.y()), event->button());
}

}  // namespace wl
