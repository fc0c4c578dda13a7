/*
 * Shows a pass's two measurements, by two officials, side by side and draws both paths on one
 * graph. The Compare constructor lays out a title, a pass-file label, a verdict panel, a read-only
 * monospaced comparison text, a short list of points for a second look, the PathsGraph on the
 * right and a Return button. showComparison then fills the labels, text, list and graph from one
 * PassComparison. The graph keeps its own copy and repaints from it. Return, the Escape key and
 * the title bar's close all go through cmdReturn_Click, which leaves the closing to the session.
 */
#include "compare/compare.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "platform/fixed_font.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace wl {

namespace {

// Multiplies by 100 before formatting, so a difference of 0.034 m is shown as the formatFixed text
// of 3.4.
QString cm(double metres) { return QString::fromStdString(formatFixed(metres * 100, 1, 1)); }

// Course length in metres that the graph's height spans. A position of 0 lands on the area's top
// and 259 on its bottom.
constexpr double kCourse = 259;
// The x mapping puts ±0.30 m at the area's two edges, so the graph spans 0.60 m across.
constexpr double kWidth = 0.30;  // metres each side of the centre line drawn
// Buoy stations in metres from the y = 0 end, 41 m apart.
constexpr std::array<double, 6> kBuoyStations{27, 68, 109, 150, 191, 232};

}  // namespace

// Both officials' paths: deviation across (positive to the left, as on the
// results screen), the course from the y = 0 end down, the buoys marked.
class PathsGraph final : public QWidget {
public:
    // Fixed width and expanding height, so that extra window width goes to the text column on the
    // left.
    explicit PathsGraph(QWidget* parent) : QWidget(parent) {
        setMinimumSize(300, 460);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    // Keeps a copy of the comparison for paintEvent. update() only schedules the repaint.
    void setComparison(const PassComparison& c) {
        comparison_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        // Margins of 34 on each side leave room for the buoy numbers. The 24 at the top and 28 at
        // the bottom leave room for the number labels and the scale text.
        const QRectF area = QRectF(rect()).adjusted(34, 24, -34, -28);
        // Positive deviations go left of centre. With an area 232 wide, v = 0.15 m lands 0.15 /
        // 0.30 · 116 = 58 px left of the centre line.
        const auto x = [&](double v) { return area.center().x() - v / kWidth * area.width() / 2; };
        const auto y = [&](double position) { return area.top() + position / kCourse * area.height(); };
        const bool toward = comparison_.direction == BoatDirection::TowardCamera;
        // Toward the camera, a distance is already a position from the y = 0 end. Otherwise it is
        // mirrored, so a distance of 27 is drawn at 232.
        const auto position = [&](double distance) { return toward ? distance : kCourse - distance; };

        p.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        // Dotted guides at ±10 and ±20 cm, which match the scale text drawn below the area.
        for (double v : {-0.2, -0.1, 0.1, 0.2}) p.drawLine(QPointF(x(v), area.top()), QPointF(x(v), area.bottom()));
        p.setPen(QPen(Qt::darkGray, 1));
        p.drawLine(QPointF(x(0), area.top()), QPointF(x(0), area.bottom()));
        p.drawRect(QRectF(QPointF(x(0.2), area.top()), QPointF(x(-0.2), area.bottom())));
        // Buoys: 1, 3, 5 on one side, 2, 4, 6 on the other; numbered from the
        // end the boat comes from.
        for (int i = 0; i < 6; ++i) {
            // Toward the camera, the station at 27 is buoy 1. Going away, it is buoy 6. Odd buoys
            // are always drawn on the left.
            const int buoy = toward ? i + 1 : 6 - i;
            const double yy = y(kBuoyStations[static_cast<std::size_t>(i)]);
            const bool left = buoy % 2 == 1;
            const double edge = left ? x(0.2) : x(-0.2);
            const double outer = left ? area.left() - 4 : area.right() + 4;
            p.drawLine(QPointF(edge, yy), QPointF(outer, yy));
            // Left numbers sit in the left margin at x 0. Right numbers sit 6 px beyond the area.
            // Each is drawn in a 28 × 16 box just above its tick.
            p.drawText(QRectF(left ? 0 : area.right() + 6, yy - 18, 28, 16),
                       Qt::AlignCenter, QString::number(buoy));
        }
        p.drawText(QRectF(area.left(), area.bottom() + 4, area.width(), 20), Qt::AlignCenter,
                   QStringLiteral("20   10    0   10   20 cm"));

        // Joins the points in their stored order, starting with moveTo. With no points the path is
        // empty and nothing is drawn.
        const auto path = [&](bool second) {
            QPainterPath line;
            bool first = true;
            for (const PointComparison& pc : comparison_.comparison.points) {
                const QPointF point(x(second ? pc.second : pc.first), y(position(pc.distance)));
                if (first) line.moveTo(point);
                else line.lineTo(point);
                first = false;
            }
            return line;
        };
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPath(path(false));
        p.setPen(QPen(QColor(0, 90, 255), 1.5, Qt::DashLine));
        p.drawPath(path(true));
        p.setPen(QPen(Qt::red, 1.5));
        // For each point beyond its uncertainty, both officials' positions at that distance are
        // circled with a radius of 4 px.
        for (const PointComparison* pc : comparison_.comparison.beyondUncertainty()) {
            const double yy = y(position(pc->distance));
            p.drawEllipse(QPointF(x(pc->first), yy), 4, 4);
            p.drawEllipse(QPointF(x(pc->second), yy), 4, 4);
        }
    }

private:
    PassComparison comparison_;
};

Compare::Compare(Session& session) : ScreenWindow(session, QStringLiteral("Compare"), OnClose::Leave) {
    setWindowTitle(QStringLiteral("Comparison of Two Officials"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    Label1 = makeLabel(central, QStringLiteral("Label1"), QStringLiteral("Comparison of Two Officials"));
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    lblPassFile = makeLabel(central, QStringLiteral("lblPassFile"), QString());
    lblPassFile->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblPassFile);
    lblVerdicts = makeLabel(central, QStringLiteral("lblVerdicts"), QString());
    lblVerdicts->setWordWrap(true);
    lblVerdicts->setTextFormat(Qt::PlainText);
    lblVerdicts->setFrameShape(QFrame::StyledPanel);
    lblVerdicts->setMargin(6);
    layout->addWidget(lblVerdicts);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    txtComparison = named(new QPlainTextEdit(central), QStringLiteral("txtComparison"),
                          QStringLiteral("Comparison of Two Officials"));
    txtComparison->setReadOnly(true);
    txtComparison->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtComparison->setFont(monospacedFont());
    // Wide enough for 66 characters of the monospaced font, because wrapping is off and the
    // comparison lines are meant to show unbroken.
    txtComparison->setMinimumWidth(txtComparison->fontMetrics().horizontalAdvance(QString(66, QLatin1Char('0'))));
    left->addWidget(txtComparison, 1);
    left->addWidget(makeLabel(central, QStringLiteral("lblSecondLook"),
                              QStringLiteral("Points that differ by more than their uncertainty - for a second look:")));
    lstSecondLook = named(new QListWidget(central), QStringLiteral("lstSecondLook"),
                          QStringLiteral("Points that differ by more than their uncertainty"));
    lstSecondLook->setFont(monospacedFont());
    // Room for about five rows. Longer lists scroll.
    lstSecondLook->setMaximumHeight(lstSecondLook->fontMetrics().height() * 5 + 8);
    left->addWidget(lstSecondLook, 0);
    // The left column takes stretch 1 and the graph column takes 0, so resizing widens only the
    // text.
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    picPaths = new PathsGraph(central);
    picPaths->setObjectName(QStringLiteral("picPaths"));
    picPaths->setAccessibleName(QStringLiteral("Paths of both officials"));
    right->addWidget(picPaths, 1);
    lblLegend = makeLabel(central, QStringLiteral("lblLegend"), QString());
    lblLegend->setWordWrap(true);
    lblLegend->setMaximumWidth(300);
    right->addWidget(lblLegend);
    columns->addLayout(right, 0);
    layout->addLayout(columns, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdReturn = makeButton(central, QStringLiteral("cmdReturn"), QStringLiteral("Return"));
    cmdReturn->setMinimumWidth(120);
    buttons->addWidget(cmdReturn);
    layout->addLayout(buttons);
    connect(cmdReturn, &QPushButton::clicked, this, &Compare::cmdReturn_Click);
    // Escape leaves as "Return" does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Compare::cmdReturn_Click);

    setCentralWidget(central);
    resize(1100, 700);
}

// An empty first name is shown as "the operator". The second name is used as it is.
void Compare::showComparison(const PassComparison& c, const QString& path) {
    const Comparison& k = c.comparison;
    const QString first = c.names.first.empty() ? QStringLiteral("the operator") : QString::fromStdString(c.names.first);
    const QString second = QString::fromStdString(c.names.second);
    lblPassFile->setText(QStringLiteral("Pass file: %1").arg(QFileInfo(path).fileName()));
    // Verdicts are compared only for a record check. The style sheet is set or cleared on every
    // call, so red from an earlier disagreement does not carry over.
    if (k.recordCheck) {
        const QString both = QStringLiteral("First official (%1): %2\nSecond official (%3): %4\n")
                                 .arg(first, QString::fromStdString(k.firstVerdict), second,
                                      QString::fromStdString(k.secondVerdict));
        lblVerdicts->setText(both + (k.verdictsAgree()
                                         ? QStringLiteral("The officials agree.")
                                         : QStringLiteral("The officials disagree: no overall verdict is given.")));
        lblVerdicts->setStyleSheet(k.verdictsAgree() ? QString() : QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    } else {
        lblVerdicts->setText(QStringLiteral("Full path: the report sets no limits, so there are no verdicts to compare."));
        lblVerdicts->setStyleSheet({});
    }
    // Carriage returns are stripped so that CR LF text does not show stray characters in the
    // plain-text view.
    txtComparison->setPlainText(QString::fromStdString(c.text).remove(QLatin1Char('\r')));
    // Cleared first, so showing a second comparison does not append to the first.
    lstSecondLook->clear();
    // Example: "Point 7, frame 120, 109.0 m: 6.2 cm (first 3.1, second -3.1, U 4.0 cm)". U shows
    // "-" when a point has no expanded uncertainty.
    for (const PointComparison* p : k.beyondUncertainty())
        lstSecondLook->addItem(QStringLiteral("Point %1, frame %2, %3 m: %4 cm (first %5, second %6, U %7 cm)")
                                   .arg(p->number)
                                   .arg(QString::fromStdString(plainNumberText(p->frame)))
                                   .arg(QString::fromStdString(formatFixed(p->distance, 1, 1)))
                                   .arg(cm(p->difference), cm(p->first), cm(p->second),
                                        p->expanded ? cm(*p->expanded) : QStringLiteral("-")));
    // The list is never left empty: this line stands in when no point differs by more than its
    // uncertainty.
    if (lstSecondLook->count() == 0) lstSecondLook->addItem(QStringLiteral("None: every point agrees within its uncertainty."));
    // Each path by its official, and by the order they measured (their names may be the same).
    lblLegend->setText(QStringLiteral("Black, solid: %1 (first official)\nBlue, dashed: %2 (second official)\n"
                                      "Red circles: points for a second look")
                           .arg(first, second));
    // Updated last, after the text it illustrates.
    picPaths->setComparison(c);
}

void Compare::cmdReturn_Click() { session().closeComparison(); }

}  // namespace wl
