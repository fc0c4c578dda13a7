/*
 * Wraps a PictureCanvas in a scroll area under a row of zoom and loupe controls, with a Loupe on
 * the viewport that repaints the canvas magnified around the focus point. Every zoom request,
 * whether from buttons, keys, the wheel or restored state, goes through fit or zoomTo, which set
 * the canvas zoom and, in zoomTo, scroll so that a chosen image point stays where it is on the
 * screen. showZoom then refreshes the label and emits viewStateChanged. placeLoupe runs after
 * anything that moves the focus, the scroll, the window size or the loupe settings; it hides the
 * loupe or puts it at its pinned spot or in a chosen corner. An event filter on the viewport and
 * the canvas refits on resize, zooms on the wheel and repaints the loupe with the canvas.
 */
#include "platform/picture_view.h"

#include "platform/canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace wl {

// The magnified inset in a corner of the picture's window. It paints the
// canvas again at its own zoom, so the lines stand exactly where they are.
// Dragged, it stays where it is put; double-clicked, it finds its own place.
class Loupe final : public QWidget {
public:
    // Starts hidden at 220 by 220; placeLoupe sizes, moves and shows it.
    Loupe(PictureView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setObjectName(QStringLiteral("loupe"));
        setAccessibleName(QStringLiteral("Loupe"));
        setToolTip(QStringLiteral("Drag the loupe where it covers nothing you need; double-click it to let it "
                                  "find its own place again"));
        setCursor(Qt::OpenHandCursor);
        resize(220, 220);
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Kept in the loupe's own coordinates, so dragging keeps the same point of the loupe under
        // the cursor.
        grab_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!grab_ || !(event->buttons() & Qt::LeftButton)) return;
        // The viewport position less the grab offset is the new top-left; placeLoupe keeps it
        // inside the window.
        view_.pinLoupe(mapToParent(event->position().toPoint()) - *grab_);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        grab_.reset();
        setCursor(Qt::OpenHandCursor);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { view_.unpinLoupe(); }

    void paintEvent(QPaintEvent*) override {
        const auto focus = view_.focusPoint();
        // Without a focus point nothing is painted.
        if (!focus) return;
        QPainter p(this);
        // The 2-pixel inset leaves room for the 2-pixel border drawn last.
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        const double zoom = view_.loupeZoom();
        view_.canvas()->paintMagnified(p, inner, *focus, zoom, !view_.loupePixels());
        // At 4x the grid lines would stand only 4 widget pixels apart, so it starts at 8x.
        if (view_.loupePixels() && zoom >= 8) {
            // The picture's pixel grid, faintly.
            const double step = zoom;
            const QPointF centre = inner.center();
            // Widget x of a pixel border: the focus is a pixel centre shifted by its fraction.
            const QPointF focusPixel = *focus / kTwipsPerPixel;
            // x0 lies at the half-integer pixel coordinate at or below the focus: a focus at pixel
            // 10.3 gives 9.5, which is 0.8 × zoom widget pixels left of centre.
            const double x0 = centre.x() - (focusPixel.x() + 0.5 - std::floor(focusPixel.x() + 0.5)) * step;
            const double y0 = centre.y() - (focusPixel.y() + 0.5 - std::floor(focusPixel.y() + 0.5)) * step;
            p.setPen(QPen(QColor(0, 0, 0, 60), 0));
            // Steps back whole grid steps from x0 to the first line at or left of the inner edge,
            // then draws rightwards.
            for (double x = x0 - std::ceil((x0 - inner.left()) / step) * step; x < inner.right(); x += step)
                p.drawLine(QPointF(x, inner.top()), QPointF(x, inner.bottom()));
            for (double y = y0 - std::ceil((y0 - inner.top()) / step) * step; y < inner.bottom(); y += step)
                p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
        }
        p.setPen(QPen(QColor(255, 200, 0), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(Qt::white);
        const QString caption = QStringLiteral("%1x").arg(zoom);
        const QRectF captionBox(inner.left() + 2, inner.bottom() - 18, 40, 16);
        p.fillRect(captionBox, QColor(0, 0, 0, 150));
        p.drawText(captionBox, Qt::AlignCenter, caption);
    }

private:
    PictureView& view_;
    // Set only between a left-button press and its release.
    std::optional<QPoint> grab_;  // where the mouse took hold of it
};

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAccessibleName(tip);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);  // arrow keys stay with the screen
    return b;
}

}  // namespace

// Below 2x a coarse step is one whole pixel; otherwise the pixel is split into 4, doubled until at
// least twice the zoom, at most 64: zoom 6 gives 16 parts, zoom 1 with fine gives 4.
double fineStepTwips(double zoom, bool fine) {
    if (zoom < 2 && !fine) return kTwipsPerPixel;
    double parts = 4;
    while (parts < 2 * zoom && parts < 64) parts *= 2;
    return kTwipsPerPixel / parts;
}

// Rounds to the nearest multiple: 37 on a step of 15 gives 30.
double onStepGrid(double twips, double step) { return std::round(twips / step) * step; }

// Ascending; zoomIn and zoomOut depend on that order.
const std::vector<double>& PictureView::zoomSteps() {
    static const std::vector<double> steps{0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32};
    return steps;
}

PictureView::PictureView(PictureCanvas* canvas, const QString& areaName, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
    setObjectName(areaName + QStringLiteral("View"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    row_ = new QHBoxLayout;
    row_->setSpacing(4);
    column->addLayout(row_);
    area_ = new QScrollArea(this);
    area_->setObjectName(areaName);
    area_->setWidget(canvas_);
    // Not resizable, so the canvas keeps the size of its zoom and the scroll bars appear when it
    // is larger than the window.
    area_->setWidgetResizable(false);
    area_->setAlignment(Qt::AlignCenter);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setBackgroundRole(QPalette::Dark);
    area_->setMinimumSize(160, 120);
    column->addWidget(area_, 1);
    // A child of the viewport, so it keeps its place in the window while the picture scrolls
    // beneath it.
    loupe_ = new Loupe(*this, area_->viewport());
    area_->viewport()->installEventFilter(this);
    canvas_->installEventFilter(this);
    // Scrolling moves the focus within the viewport, so the loupe's corner is chosen again.
    connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PictureView::placeLoupe);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PictureView::placeLoupe);
    buildControls();
    // Zoom changes from anywhere, the canvas included, update the label and the loupe and are
    // passed on.
    connect(canvas_, &PictureCanvas::zoomChanged, this, [this](double z) {
        showZoom();
        placeLoupe();
        emit zoomChanged(z);
    });
    showZoom();
}

void PictureView::buildControls() {
    btnZoomFit = toolButton(this, "btnZoomFit", QStringLiteral("Fit"), QStringLiteral("Fit the picture to the window (F)"));
    btnZoomFit->setCheckable(true);
    btnZoomFit->setChecked(true);
    btnZoomActual = toolButton(this, "btnZoomActual", QStringLiteral("1:1"), QStringLiteral("Show the picture at its own size (1)"));
    btnZoomOut = toolButton(this, "btnZoomOut", QStringLiteral("\u2212"), QStringLiteral("Zoom out (-, mouse wheel)"));
    btnZoomIn = toolButton(this, "btnZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in (+, mouse wheel)"));
    lblZoom = new QLabel(this);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setMinimumWidth(48);
    chkLoupe = new QCheckBox(QStringLiteral("Loupe"), this);
    chkLoupe->setObjectName(QStringLiteral("chkLoupe"));
    chkLoupe->setAccessibleName(QStringLiteral("Loupe"));
    chkLoupe->setToolTip(QStringLiteral("A magnified inset around the line or the mark being placed (L)"));
    chkLoupe->setFocusPolicy(Qt::NoFocus);
    cboLoupe = new QComboBox(this);
    cboLoupe->setObjectName(QStringLiteral("cboLoupe"));
    cboLoupe->setAccessibleName(QStringLiteral("Loupe magnification"));
    cboLoupe->setFocusPolicy(Qt::NoFocus);
    for (int z : {4, 8, 12, 16}) cboLoupe->addItem(QStringLiteral("%1x").arg(z), z);
    // Index 1 is 8x; the item data is the integer magnification.
    cboLoupe->setCurrentIndex(1);
    chkLoupePixels = new QCheckBox(QStringLiteral("Pixels"), this);
    chkLoupePixels->setObjectName(QStringLiteral("chkLoupePixels"));
    chkLoupePixels->setAccessibleName(QStringLiteral("Pixels"));
    chkLoupePixels->setToolTip(QStringLiteral("Show the picture's pixels in the loupe as they are, unsmoothed"));
    chkLoupePixels->setFocusPolicy(Qt::NoFocus);

    row_->addWidget(btnZoomFit);
    row_->addWidget(btnZoomActual);
    row_->addWidget(btnZoomOut);
    row_->addWidget(btnZoomIn);
    row_->addWidget(lblZoom);
    row_->addSpacing(12);
    row_->addWidget(chkLoupe);
    row_->addWidget(cboLoupe);
    row_->addWidget(chkLoupePixels);
    row_->addStretch(1);

    connect(btnZoomFit, &QToolButton::clicked, this, &PictureView::fit);
    connect(btnZoomActual, &QToolButton::clicked, this, &PictureView::actualSize);
    connect(btnZoomOut, &QToolButton::clicked, this, &PictureView::zoomOut);
    connect(btnZoomIn, &QToolButton::clicked, this, &PictureView::zoomIn);
    connect(chkLoupe, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) loupePinned_.reset();  // turned on again, it finds its own place
        placeLoupe();
        emit viewStateChanged();
    });
    connect(cboLoupe, &QComboBox::currentIndexChanged, this, [this] {
        loupe_->update();
        emit viewStateChanged();
    });
    connect(chkLoupePixels, &QCheckBox::toggled, this, [this] {
        loupe_->update();
        emit viewStateChanged();
    });
    // In fit mode a picture of another size is fitted again.
    connect(canvas_, &PictureCanvas::pictureChanged, this, [this] {
        if (fit_) fit();
    });
    // Once the canvas is gone, viewState and placeLoupe stop using it.
    connect(canvas_, &QObject::destroyed, this, [this] { canvas_ = nullptr; });

    // Keys for the whole window; a text box keeps the characters typed into it.
    auto key = [this](const QKeySequence& k, auto slot) {
        auto* s = new QShortcut(k, this, slot);
        s->setContext(Qt::WindowShortcut);
    };
    key(QKeySequence(Qt::Key_F), [this] { fit(); });
    key(QKeySequence(Qt::Key_1), [this] { actualSize(); });
    key(QKeySequence(Qt::Key_Plus), [this] { zoomIn(); });
    // "=" also zooms in, so zooming in works without Shift where "+" shares the "=" key.
    key(QKeySequence(Qt::Key_Equal), [this] { zoomIn(); });
    key(QKeySequence(Qt::Key_Minus), [this] { zoomOut(); });
    key(QKeySequence(Qt::Key_L), [this] { chkLoupe->toggle(); });
}

// With no picture a 640 by 480 one is assumed; a 1280 by 720 picture in 800 by 600 of room gives
// min(0.625, 0.833) = 0.625.
double PictureView::fitZoom() const {
    const QSize picture = canvas_->picture().isNull() ? QSize(640, 480) : canvas_->picture().size();
    const QSize room = area_->maximumViewportSize();
    if (picture.isEmpty() || room.isEmpty()) return 1;
    return std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
}

void PictureView::fit() {
    fit_ = true;
    btnZoomFit->setChecked(true);
    canvas_->setZoom(fitZoom());
    showZoom();
}

void PictureView::zoomTo(double zoom, std::optional<QPoint> anchor) {
    fit_ = false;
    btnZoomFit->setChecked(false);
    // Keep the image point under the anchor (or the focus point, or the
    // middle of the window) where it is on the screen.
    QScrollBar* h = area_->horizontalScrollBar();
    QScrollBar* v = area_->verticalScrollBar();
    QPoint at = anchor.value_or(QPoint(area_->viewport()->width() / 2, area_->viewport()->height() / 2));
    QPointF image = canvas_->fromWidget(canvas_->mapFrom(area_->viewport(), at));
    // Without an anchor the zoom centres on the focus point, its screen position clamped into the
    // window, so a focus scrolled off is drawn to the nearest edge.
    if (!anchor && focus_) {
        image = *focus_;
        at = canvas_->mapTo(area_->viewport(), canvas_->toWidget(image).toPoint());
        at.setX(std::clamp(at.x(), 0, area_->viewport()->width()));
        at.setY(std::clamp(at.y(), 0, area_->viewport()->height()));
    }
    canvas_->setZoom(zoom);
    // The scroll value is the point's new widget position less its screen position: the point at
    // 400 after zooming with an anchor at 100 scrolls to 300.
    const QPointF now = canvas_->toWidget(image);
    h->setValue(static_cast<int>(std::lround(now.x() - at.x())));
    v->setValue(static_cast<int>(std::lround(now.y() - at.y())));
    showZoom();
}

void PictureView::actualSize() { zoomTo(1); }

// The first step more than 0.1% above the zoom, so a zoom on a step, give or take rounding, goes
// to the next; at 32 nothing happens.
void PictureView::zoomIn() {
    const double z = canvas_->zoom();
    for (double step : zoomSteps())
        if (step > z * 1.001) return zoomTo(step);
}

void PictureView::zoomOut() {
    const double z = canvas_->zoom();
    const auto& steps = zoomSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < z / 1.001) return zoomTo(*it);
}

void PictureView::showZoom() {
    // A zoom of 0.625 reads "63%".
    lblZoom->setText(QStringLiteral("%1%").arg(std::lround(canvas_->zoom() * 100)));
    btnZoomFit->setChecked(fit_);
    emit viewStateChanged();
}

void PictureView::setFocusPoint(std::optional<QPointF> twips) {
    focus_ = twips;
    placeLoupe();
}

void PictureView::ensureVisible(QPointF at, int margin) {
    const QPointF w = canvas_->toWidget(at);
    area_->ensureVisible(static_cast<int>(std::lround(w.x())), static_cast<int>(std::lround(w.y())), margin, margin);
}

bool PictureView::loupeOn() const { return chkLoupe->isChecked(); }
// The combo's data is an int; it is read back as a double.
double PictureView::loupeZoom() const { return cboLoupe->currentData().toDouble(); }
bool PictureView::loupePixels() const { return chkLoupePixels->isChecked(); }

void PictureView::setKeepClear(std::function<std::vector<QRectF>()> regions) {
    keepClear_ = std::move(regions);
    placeLoupe();
}

// Kept unclamped, in viewport coordinates; placeLoupe clamps it each time.
void PictureView::pinLoupe(QPoint topLeft) {
    loupePinned_ = topLeft;
    placeLoupe();
}

void PictureView::unpinLoupe() {
    loupePinned_.reset();
    placeLoupe();
}

PictureViewState PictureView::viewState() const {
    // Without a canvas the zoom reads as 1.
    return {fit_, canvas_ ? canvas_->zoom() : 1.0, loupeOn(), loupeZoom(), loupePixels()};
}

void PictureView::restoreViewState(const PictureViewState& state) {
    // A magnification not in the combo leaves the current one; 8.0 finds index 1.
    const int loupeIndex = cboLoupe->findData(static_cast<int>(std::lround(state.loupeZoom)));
    if (loupeIndex >= 0) cboLoupe->setCurrentIndex(loupeIndex);
    chkLoupePixels->setChecked(state.loupePixels);
    // Toggling the checkbox runs placeLoupe, after the magnification and pixel settings are
    // already restored.
    chkLoupe->setChecked(state.loupe);
    if (state.fit) fit();
    else if (std::isfinite(state.zoom)) zoomTo(std::clamp(state.zoom, PictureCanvas::kMinZoom, PictureCanvas::kMaxZoom));
}

void PictureView::placeLoupe() {
    if (!loupeOn() || !focus_ || !canvas_) {
        loupe_->hide();
        return;
    }
    const QWidget* vp = area_->viewport();
    // Half the shorter side of the window, between 120 and 260: 600 by 400 gives 200, 1000 by 900
    // gives 260.
    const int side = std::clamp(std::min(vp->width(), vp->height()) / 2, 120, 260);
    loupe_->resize(side, side);
    if (loupePinned_) {
        // Where the official put it, kept inside the window.
        loupe_->move(std::clamp(loupePinned_->x(), 0, std::max(0, vp->width() - side)),
                     std::clamp(loupePinned_->y(), 0, std::max(0, vp->height() - side)));
    } else {
        // A corner clear of the focus point and of what the screen names.
        const auto toViewport = [&](const QRectF& twips) {
            // Converts a rectangle in twips to viewport pixels through the canvas's widget
            // position in the viewport.
            const QPointF a = canvas_->toWidget(twips.topLeft()), b = canvas_->toWidget(twips.bottomRight());
            return QRectF(QPointF(canvas_->mapTo(vp, QPoint(0, 0))) + a, QSizeF(b.x() - a.x(), b.y() - a.y()));
        };
        // The focus goes in as a zero-size rectangle.
        std::vector<QRectF> clear{toViewport(QRectF(*focus_, QSizeF()))};
        if (keepClear_)
            for (const QRectF& r : keepClear_()) clear.push_back(toViewport(r));
        // The margin is a sixth of the side but at least 24 pixels (33 for a 200-pixel loupe); the
        // previous corner is passed in.
        loupeCorner_ = chooseLoupeCorner(vp->size(), side, clear, std::max(24, side / 6), loupeCorner_);
        loupe_->move(loupeTopLeft(vp->size(), side, loupeCorner_));
    }
    loupe_->show();
    // Raised above the canvas, which shares the viewport as its parent.
    loupe_->raise();
    loupe_->update();
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
    // The loupe follows every repaint of the canvas (a line moved, a mark drawn).
    if (watched == canvas_ && event->type() == QEvent::Paint && loupe_->isVisible()) loupe_->update();
    if (watched == area_->viewport()) {
        if (event->type() == QEvent::Resize) {
            if (fit_) fit();
            placeLoupe();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y();
            // A purely horizontal wheel is left to the scroll area.
            if (delta == 0) return false;
            const double z = canvas_->zoom();
            // Each 120-unit notch multiplies the zoom by 1.25; two notches give 1.5625, and
            // negative deltas divide.
            const double factor = std::pow(1.25, delta / 120.0);
            zoomTo(std::clamp(z * factor, PictureCanvas::kMinZoom, PictureCanvas::kMaxZoom),
                   wheel->position().toPoint());
            // Consumed, so the scroll area does not also scroll.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PictureView::~PictureView() {
    // Cuts every connection from the canvas to this view, destroyed included, so none of its
    // signals reach a view being torn down.
    if (canvas_) disconnect(canvas_, nullptr, this, nullptr);
}

}  // namespace wl
