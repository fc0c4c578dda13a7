/*
 * Lays an Evidence record out on A4 pages and writes it as a PDF, signed beside it when the
 * evidence holds a signer. Each section builder appends fixed-height Blocks to a Flow in page
 * order (details, identity, calibration, graph, report, comparison, frames), and nothing is
 * painted while they are added. paintEvidence then gives every block a page, honouring page breaks
 * and keep-with-next chains and telling blocks that asked which page they landed on, and only
 * after that paints each page's head, foot and blocks. The comparison's page number reaches the
 * details section through a shared int that is set during pagination and read at paint time, so
 * pagination has to finish before any painting. writeEvidencePdf removes an old signature, writes
 * the PDF through QSaveFile, then hashes the bytes on disk and writes the new signature.
 */
#include "evidence/evidence_pages.h"

#include "core/statistics.h"
#include "evidence/frame_flags.h"
#include "model/evidence_signature.h"
#include "model/line_measurement.h"
#include "model/pass_details.h"
#include "model/program_version.h"
#include "platform/file_digest.h"
#include "platform/fixed_font.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace wl {

namespace {

// ------------------------------------------------------------------ layout units

// Millimetres to the device's units.
class Units {
public:
    // The factor is the device's vertical logical resolution divided by 25.4, and it serves both
    // axes; a writer at 300 dpi gives about 11.81 units per millimetre, so mm(15) is about 177
    // units.
    explicit Units(const QPaintDevice& device) : perMm_(device.logicalDpiY() / 25.4) {}
    double mm(double v) const { return v * perMm_; }

private:
    double perMm_;
};

// Something that takes `height` on a page and paints itself in the rectangle given.
struct Block {
    // In device units. The paginator stacks blocks by this value alone, and `paint` gets a
    // rectangle exactly this tall and as wide as the page body.
    double height = 0;
    std::function<void(QPainter&, const QRectF&)> paint;
    // Copied from the Flow's pending break when the block is added; pagination honours it only
    // when the current page already holds something.
    bool newPage = false;  // starts a page
    // Called during pagination, before anything is painted, with the 1-based number of the page
    // the block was put on.
    std::function<void(int)> placed;  // told the number of the page it lands on
    // Pagination sums this block with the ones after it while the flag holds, and moves the whole
    // run to a new page when it does not fit.
    bool keepWithNext = false;  // a heading: on the page of the block after it
};

// Red is used for measuring lines, buoy marks, flagged frames and warnings; yellow for the course
// overlay; grey for borders, rules and the foot line.
const QColor kLineColour(255, 40, 40);
const QColor kOverlayColour(255, 220, 0);
const QColor kGrey(110, 110, 110);

// The family is asked for by name, and the SansSerif hint lets the font system pick another sans
// font if that family is missing.
QFont bodyFont(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Any letter spacing turns ligatures off: "fi" stays two letters, so the
    // PDF's text is found by a search for "file" and copies as it reads.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return f;
}

// Only the size changes; the family comes from the platform's monospaced choice, which is what
// makes the width probe in Flow::monospaced hold.
QFont monoFont(double points) {
    QFont f = monospacedFont();
    f.setPointSizeF(points);
    return f;
}

QString directionText(BoatDirection d) {
    return d == BoatDirection::TowardCamera ? QStringLiteral("coming toward the camera")
                                            : QStringLiteral("going away from the camera");
}

// A value outside the three enumerators falls out of the switch and gives an empty string.
QString methodText(MeasurementMethod m) {
    switch (m) {
        case MeasurementMethod::FullRecordPath: return QStringLiteral("full record path");
        case MeasurementMethod::ShortRecordPath: return QStringLiteral("short record path");
        case MeasurementMethod::EveryFrame: return QStringLiteral("every frame");
    }
    return {};
}

// The gate buoys by their index (1 upper right, 2 lower right, 3 upper left,
// 4 lower left), in the order and with the names of the setup screen.
constexpr std::array<int, 4> kGateBuoysAsOnScreen{3, 1, 4, 2};
// `names` is indexed directly by buoy index 1 to 4, so slot 0 is only a placeholder and k must lie
// in 1..4; `capital` upper-cases just the first letter, e.g. gateBuoyName(3, true) gives "Upper
// left".
QString gateBuoyName(int k, bool capital) {
    static const char* names[] = {"", "upper right", "lower right", "upper left", "lower left"};
    QString name = QString::fromLatin1(names[k]);
    if (capital) name[0] = name[0].toUpper();
    return name;
}

// A value of only blanks counts as absent, but a value that has text is returned untrimmed, with
// its spaces kept.
QString orNone(const QString& s, const QString& none = QStringLiteral("(not given)")) {
    return s.trimmed().isEmpty() ? none : s;
}

// ------------------------------------------------------------------ the flow of blocks

class Flow {
public:
    // Keeps a reference to the device, so the device must outlive the Flow; every text height and
    // width is measured against this device's resolution.
    Flow(const QPaintDevice& device) : device_(device), u_(device) {}

    // Filled by the section builders and read by paintEvidence once every section has been added.
    std::vector<Block> blocks;

    // Every block is painted this wide, and wrapped text and the monospaced font's size are fitted
    // to it.
    double width() const { return device_.width(); }
    const QPaintDevice& device() const { return device_; }
    const Units& units() const { return u_; }

    // Only sets a flag; the next block added, even a spacer, carries the break and the flag is
    // cleared.
    void pageBreak() { breakNext_ = true; }

    void add(double height, std::function<void(QPainter&, const QRectF&)> paint) {
        // The aggregate leaves `placed` empty and `keepWithNext` false; both are set afterwards by
        // notePageOfLast and keepWithNext.
        blocks.push_back({height, std::move(paint), breakNext_, {}});
        breakNext_ = false;
    }

    // `page` is set to the number of the page the last block added lands on,
    // once the pages are laid out.
    void notePageOfLast(std::shared_ptr<int> page) {
        // Needs at least one block already added. The lambda owns a copy of the shared pointer, so
        // the int stays alive until pagination writes into it.
        blocks.back().placed = [page = std::move(page)](int n) { *page = n; };
    }

    // A block that paints nothing; it takes its height even when it falls at the top of a page,
    // because only zero-height blocks are dropped there.
    void space(double mm) { add(u_.mm(mm), [](QPainter&, const QRectF&) {}); }

    // The last block added goes onto the page of the block after it.
    void keepWithNext() { blocks.back().keepWithNext = true; }

    void heading(const QString& text) {
        // The 2 mm spacer is not kept with the heading, so it may stay on the previous page while
        // the heading moves on.
        space(2);
        const QFont font = bodyFont(13, true);
        // The heading's own block is its line height plus 2 mm, which leaves a gap below the text
        // before whatever it heads.
        const double h = QFontMetricsF(font, &device_).height() + u_.mm(2);
        add(h, [font, text](QPainter& p, const QRectF& r) {
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
        });
        // Keeps the heading from being left alone at the foot of a page with its content starting
        // on the next.
        keepWithNext();
    }

    // Wrapped text, one block a line so that it can run onto the next page.
    void paragraph(const QString& text, double points = 9.5, bool bold = false, QColor colour = Qt::black) {
        // One block per wrapped line, each one line-spacing high; paragraphs get no space between
        // them unless a caller adds space().
        const QFont font = bodyFont(points, bold);
        const QFontMetricsF m(font, &device_);
        for (const QString& line : wrap(text, m)) {
            add(m.lineSpacing(), [font, line, colour](QPainter& p, const QRectF& r) {
                p.setFont(font);
                p.setPen(colour);
                p.drawText(r, Qt::AlignLeft | Qt::AlignTop, line);
            });
        }
    }

    // "Name:  value" rows, the names in one column.
    void table(const std::vector<std::pair<QString, QString>>& rows) {
        // The name column is measured once for the whole table: the widest bold name plus 4 mm.
        // Every row's value starts at that x, and values wrap to the width that remains.
        const QFont nameFont = bodyFont(9.5, true), valueFont = bodyFont(9.5);
        const QFontMetricsF m(valueFont, &device_);
        double nameWidth = 0;
        for (const auto& row : rows) nameWidth = std::max(nameWidth, QFontMetricsF(nameFont, &device_).horizontalAdvance(row.first));
        nameWidth += u_.mm(4);
        for (const auto& [name, value] : rows) {
            const QStringList lines = wrap(value, m, width() - nameWidth);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // A value that wraps onto several lines shows its name only beside the first of
                // them.
                const QString shownName = i == 0 ? name : QString();
                const QString line = lines[i];
                // Captures by value, because the block is painted after this function and its loop
                // variables are gone.
                add(m.lineSpacing(), [=](QPainter& p, const QRectF& r) {
                    p.setPen(Qt::black);
                    p.setFont(nameFont);
                    p.drawText(QRectF(r.left(), r.top(), nameWidth, r.height()), Qt::AlignLeft | Qt::AlignTop, shownName);
                    p.setFont(valueFont);
                    p.drawText(QRectF(r.left() + nameWidth, r.top(), r.width() - nameWidth, r.height()),
                               Qt::AlignLeft | Qt::AlignTop, line);
                });
            }
        }
    }

    // Text laid out in columns (the report), in a font small enough for its widest line;
    // the lines `marked` says so of in bold red.
    void monospaced(const std::string& text, std::function<bool(const QString&)> marked = {}) {
        // CR LF is turned into LF and one trailing line end is dropped, so the text does not end
        // in an empty block.
        QString all = QString::fromStdString(text);
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (all.endsWith('\n')) all.chop(1);
        const QStringList lines = all.split('\n');
        // Starts at 1 so that empty text still gives a one-character probe for the width loop.
        qsizetype widest = 1;
        for (const QString& l : lines) widest = std::max(widest, l.size());
        double points = 9;
        QFont font = monoFont(points);
        // Shrinks in half points from 9, stopping at 5, until a row of '0' as long as the widest
        // line fits the width; with a monospaced font this one width stands for every line. If 9
        // pt is too wide it tries 8.5, then 8, and so on, and at 5 it stops even if the text is
        // still too wide.
        while (points > 5 && QFontMetricsF(font, &device_).horizontalAdvance(QString(widest, QLatin1Char('0'))) > width()) {
            points -= 0.5;
            font = monoFont(points);
        }
        const double h = QFontMetricsF(font, &device_).lineSpacing();
        for (const QString& line : lines) {
            // An empty std::function tests false, so without `marked` no line is marked.
            const bool mark = marked && marked(line);
            add(h, [font, line, mark](QPainter& p, const QRectF& r) {
                QFont shown = font;
                // Only the weight and colour change per line; the size stays the one fitted to the
                // regular weight.
                shown.setBold(mark);
                p.setFont(shown);
                p.setPen(mark ? kLineColour : QColor(Qt::black));
                p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, line);
            });
        }
    }

private:
    // Paragraphs split on '\n' and words on single spaces. A word wider than `available` stays
    // whole on a line of its own, and an empty paragraph gives one empty line, so blank lines keep
    // their height. For example, if "a b" fits and "a b c" does not, "a b" is emitted and the next
    // line starts with "c".
    QStringList wrap(const QString& text, const QFontMetricsF& m, double available = -1) const {
        if (available < 0) available = width();
        QStringList out;
        for (const QString& paragraphText : text.split('\n')) {
            QString line;
            for (const QString& word : paragraphText.split(' ')) {
                const QString candidate = line.isEmpty() ? word : line + ' ' + word;
                // The first word of a line is always taken, which is why one overlong word cannot
                // loop or vanish.
                if (!line.isEmpty() && m.horizontalAdvance(candidate) > available) {
                    out << line;
                    line = word;
                } else {
                    line = candidate;
                }
            }
            out << line;
        }
        return out;
    }

    const QPaintDevice& device_;
    Units u_;
    // The pending page break that add() hands to the next block.
    bool breakNext_ = false;
};

// ------------------------------------------------------------------ pictures

constexpr double kTwipsPerPixel = 15;

// Positions in the pass are kept in twips; dividing by 15 gives pixels, so 1500 twips is pixel
// 100.
QPointF pixelOf(PlanePoint twips) { return {twips.x / kTwipsPerPixel, twips.y / kTwipsPerPixel}; }

// The picture scaled into `target`, keeping its proportions; the rectangle it took.
QRectF fitted(const QSizeF& picture, const QRectF& target) {
    // The scale is the smaller of the two ratios, so the whole picture fits. A 1920×1080 picture
    // in a 500×300 target uses 0.26 and gives 500×281.25; a 1080×1920 one uses 0.15625 and gives
    // 168.75×300, moved 165.6 to the right.
    const double s = std::min(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF size = picture * s;
    // Centred across the target but kept at its top edge.
    return {target.left() + (target.width() - size.width()) / 2, target.top(), size.width(), size.height()};
}

// A frame with the measuring line drawn over it, its pixels mapped into `area`.
void paintMeasuredFrame(QPainter& p, const QImage& image, const QRectF& area, PlanePoint line, const QRectF& source) {
    p.save();
    // Smoothing is used only when shrinking, so the magnified crop shows its pixels as they are.
    p.setRenderHint(QPainter::SmoothPixmapTransform, source.width() > area.width());
    p.drawImage(area, image, source);
    // The clip keeps the line and tick inside the picture; restore() lifts it before the grey
    // border is drawn, so the border is not clipped.
    p.setClipRect(area);
    const double sx = area.width() / source.width(), sy = area.height() / source.height();
    const QPointF at = pixelOf(line);
    // The +0.5 puts the line at the centre of its pixel. For a crop with source.left 100 shown at
    // sx 2.5, pixel x 160 lands (160 − 100 + 0.5) × 2.5 = 151.25 units from the area's left edge.
    const QPointF mapped(area.left() + (at.x() - source.left() + 0.5) * sx, area.top() + (at.y() - source.top() + 0.5) * sy);
    QPen pen(kLineColour);
    // The pen grows with the magnification but stays between 1 and 3 units, so the line neither
    // disappears nor hides the pixels it marks.
    pen.setWidthF(std::max(1.0, std::min(sx, 3.0)));
    p.setPen(pen);
    p.drawLine(QPointF(mapped.x(), area.top()), QPointF(mapped.x(), area.bottom()));
    // The horizontal tick runs a twentieth of the area's width to each side of the point, marking
    // its height on the vertical line.
    const double tick = area.width() / 20;
    p.drawLine(QPointF(mapped.x() - tick, mapped.y()), QPointF(mapped.x() + tick, mapped.y()));
    p.restore();
    p.setPen(kGrey);
    p.drawRect(area);
}

// The square around the point that the crop magnifies, inside the picture.
QRectF cropAround(const QImage& image, PlanePoint line) {
    // The crop is 120 by 90 pixels, or the whole width or height when the picture is smaller.
    const double w = std::min(120.0, static_cast<double>(image.width()));
    const double h = std::min(90.0, static_cast<double>(image.height()));
    const QPointF c = pixelOf(line);
    // Clamped so the crop stays inside the picture: in a 1920-wide frame a point at x 30 would
    // start at −30 and starts at 0 instead.
    const double x = std::clamp(c.x() - w / 2, 0.0, image.width() - w);
    const double y = std::clamp(c.y() - h / 2, 0.0, image.height() - h);
    // Floored to whole pixels, so the rectangle copied in addFrames and the source rectangle
    // painted from cover the same pixels.
    return {std::floor(x), std::floor(y), w, h};
}

// The setup picture with the four gate buoy marks and the course drawn over it.
void paintCalibration(QPainter& p, const QImage& image, const QRectF& area, const CalibrationValues& values) {
    const QRectF source(0, 0, image.width(), image.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(area, image, source);
    p.setClipRect(area);
    // One scale, taken from the width, serves both axes, because the area comes from fitted() and
    // keeps the picture's proportions.
    const double s = area.width() / image.width();
    const auto toArea = [&](PlanePoint twips) {
        const QPointF px = pixelOf(twips);
        return QPointF(area.left() + (px.x() + 0.5) * s, area.top() + (px.y() + 0.5) * s);
    };
    const Coefficients& c = values.coefficients;
    // The course: the boat path's corridor (course x 0, 1.25, 2.5) between the gates.
    const double yFar = values.buoy(1).surveyY, yNear = values.buoy(2).surveyY;
    QPen course(kOverlayColour);
    course.setWidthF(std::max(1.0, s * 1.5));
    for (const double x : {0.0, kCentreLineX, 2.5}) {
        course.setStyle(x == kCentreLineX ? Qt::DashLine : Qt::SolidLine);
        p.setPen(course);
        QPolygonF path;
        // Each line is sampled at 41 points through courseToImage, so the drawn path follows the
        // mapping between the gates rather than one straight segment; a sample the mapping gives
        // no image point for is skipped and its neighbours are joined.
        constexpr int kSteps = 40;
        for (int i = 0; i <= kSteps; ++i) {
            const double y = yFar + (yNear - yFar) * i / kSteps;
            if (const auto at = courseToImage(c, {x, y})) path << toArea(*at);
        }
        p.drawPolyline(path);
    }
    // The marks, named as the setup screen names the gate buoys.
    QFont font = bodyFont(8, true);
    p.setFont(font);
    for (const int k : kGateBuoysAsOnScreen) {
        const QPointF m = toArea({values.buoy(k).imageX, values.buoy(k).imageY});
        QPen mark(kLineColour);
        mark.setWidthF(std::max(1.0, s * 1.5));
        p.setPen(mark);
        // The radius is at least 4 units, or 6 picture pixels at the shown scale; the cross arms
        // reach 1.6 radii and the name starts 1.8 radii away.
        const double r = std::max(4.0, s * 6);
        p.drawEllipse(m, r, r);
        p.drawLine(m - QPointF(r * 1.6, 0), m + QPointF(r * 1.6, 0));
        p.drawLine(m - QPointF(0, r * 1.6), m + QPointF(0, r * 1.6));
        // Beside the mark, on the side away from the course.
        const QString name = gateBuoyName(k, false);
        // Buoys 3 and 4 get their names to the left, ending just before the mark; buoys 1 and 2
        // get theirs to the right.
        const bool left = k == 3 || k == 4;
        const double w = QFontMetricsF(font, p.device()).horizontalAdvance(name);
        p.drawText(m + QPointF(left ? -r * 1.8 - w : r * 1.8, -r * 1.2), name);
    }
    p.restore();
    p.setPen(kGrey);
    p.drawRect(area);
}

// Where a deviation and a course position lie on the deviation graph.
struct GraphScale {
    double top = 0, bottom = 0, centre = 0, half = 0;
    // A deviation of 0.20 m moves a full `half` from the centre, to the left when positive: with
    // half = 45 mm, +0.10 m lands 22.5 mm left of centre.
    double x(double deviation) const { return centre - deviation / 0.20 * half; }  // positive to the left
    // Course position 0 m is at the top and 259 m at the bottom, so 129.5 m lands halfway down.
    double y(double position) const { return top + position / 259.0 * (bottom - top); }
    QPointF at(double deviation, double position) const { return {x(deviation), y(position)}; }
};

// The deviation graph's frame: +-20 cm across, the course down, a tick at each
// buoy on the side toward that skier buoy.
GraphScale paintGraphAxes(QPainter& p, const QRectF& area, BoatDirection direction, const Units& u) {
    const QFont small = bodyFont(8);
    const QFontMetricsF m(small, p.device());
    // 8 mm is left above the plot for the vertical axis title, and 16 mm below it for the cm
    // numbers and the horizontal axis title.
    const double top = area.top() + u.mm(8), bottom = area.bottom() - u.mm(16);
    // `half` is a fixed 45 mm, so the ±20 cm frame is always 90 mm wide, whatever the area's
    // width.
    const double centre = area.center().x(), half = u.mm(45);
    // These lambdas repeat GraphScale's formulas, and the returned GraphScale has to match them or
    // the paths would not sit on these axes; keep both in step.
    const auto xOf = [&](double deviation) { return centre - deviation / 0.20 * half; };  // positive to the left
    const auto yOf = [&](double position) { return top + position / 259.0 * (bottom - top); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(small);
    p.setPen(QPen(Qt::black, u.mm(0.25)));
    p.drawRect(QRectF(QPointF(xOf(0.20), top), QPointF(xOf(-0.20), bottom)));
    p.drawLine(QPointF(centre, top), QPointF(centre, bottom));
    QPen dotted(Qt::black, u.mm(0.2), Qt::DotLine);
    p.setPen(dotted);
    for (const double d : {0.10, -0.10}) p.drawLine(QPointF(xOf(d), top), QPointF(xOf(d), bottom));
    p.setPen(QPen(Qt::black, u.mm(0.25)));
    // The axis: numbers in cm under each line.
    for (const int cm : {20, 10, 0, -10, -20}) {
        // Numbers are shown without sign; the axis title says which side is larger course x.
        const QString t = QString::number(std::abs(cm));
        const double x = xOf(cm / 100.0);
        p.drawText(QRectF(x - u.mm(6), bottom + u.mm(1), u.mm(12), m.height()), Qt::AlignHCenter, t);
    }
    p.drawText(QRectF(area.left(), bottom + u.mm(1) + m.height(), area.width(), m.height()), Qt::AlignHCenter,
               QStringLiteral("deviation from the course centre line, cm (larger course x to the left)"));
    // The vertical axis: course position, metres from the far gate.
    for (const int metres : {0, 50, 100, 150, 200, 259}) {
        const double y = yOf(metres);
        p.drawText(QRectF(xOf(0.20) - u.mm(14), y - m.height() / 2, u.mm(12), m.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(metres) + QStringLiteral(" m"));
    }
    p.drawText(QRectF(area.left(), top - u.mm(7), area.width(), m.height()), Qt::AlignLeft,
               QStringLiteral("course position, metres from the far gate"));
    // Buoy ticks: the buoys on the left (1, 3, 5 coming toward the camera) run out to the left.
    const std::array<int, 6> numbers = buoyLabelNumbers(direction);
    // These positions use their own scale: (t − 300) / (6135 − 300) of the plot's height, so the
    // first tick at 900 lands (900 − 300) / 5835 ≈ 10.3% of the way down.
    const std::array<double, 6> tickY{900, 1830, 2760, 3675, 4605, 5520};  // the results screen's, twips
    QFont bold = bodyFont(8, true);
    for (std::size_t i = 0; i < 6; ++i) {
        const double y = top + (tickY[i] - 300) / (6135 - 300) * (bottom - top);
        // Even indices tick to the left. A left tick runs from the right edge (−20 cm) to 10 mm
        // beyond the left edge (+20 cm), and its two-line label sits in a 29 mm box just past that
        // end; odd indices mirror this.
        const bool left = i % 2 == 0;
        const double from = left ? xOf(-0.20) : xOf(0.20), to = left ? xOf(0.20) - u.mm(10) : xOf(-0.20) + u.mm(10);
        p.setPen(QPen(Qt::black, u.mm(0.25)));
        p.drawLine(QPointF(from, y), QPointF(to, y));
        p.setFont(bold);
        const QString label = QStringLiteral("buoy %1").arg(numbers[i]);
        const QRectF box = left ? QRectF(to - u.mm(30), y - m.height(), u.mm(29), m.height() * 2)
                                : QRectF(to + u.mm(1), y - m.height(), u.mm(29), m.height() * 2);
        p.drawText(box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   label + QStringLiteral("\ntoward buoy"));
        p.setFont(small);
    }
    p.restore();
    return {top, bottom, centre, half};
}

// The deviation graph with the measured path.
void paintGraph(QPainter& p, const QRectF& area, const Evidence& e, const Units& u) {
    // Needs at least one measurement; the first one's direction picks the tick labels and where
    // the path starts.
    const BoatDirection direction = e.record.measurements.front().direction;
    const GraphScale s = paintGraphAxes(p, area, direction, u);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pathPen(Qt::black, u.mm(0.35));
    p.setPen(pathPen);
    // The path is drawn from the centre line at the top when the boat comes toward the camera and
    // at the bottom otherwise, then through the graph points in their stored order.
    QPointF previous = direction == BoatDirection::TowardCamera ? QPointF(s.centre, s.top) : QPointF(s.centre, s.bottom);
    for (const GraphPoint& g : e.graph) {
        // Unlike the comparison graph, deviations are not clamped here, so one beyond ±20 cm is
        // drawn outside the frame.
        const QPointF at = s.at(g.deviation, g.position);
        p.drawLine(previous, at);
        previous = at;
    }
    p.setBrush(kLineColour);
    p.setPen(Qt::NoPen);
    for (const GraphPoint& g : e.graph) p.drawEllipse(s.at(g.deviation, g.position), u.mm(0.6), u.mm(0.6));
    p.restore();
}

// The comparison's colours: the first official black and solid, the second
// blue and dashed, the points for a second look circled red (as on the
// comparison screen).
const QColor kSecondColour(0, 90, 255);

// Both officials' paths on the deviation graph's frame.
void paintComparisonGraph(QPainter& p, const QRectF& area, const PassComparison& c, const Units& u) {
    const GraphScale s = paintGraphAxes(p, area, c.direction, u);
    const bool toward = c.direction == BoatDirection::TowardCamera;
    // Distances become graph positions: kept as they are toward the camera, reversed otherwise, so
    // going away a distance of 59 m is drawn at 200 m.
    const auto position = [&](double distance) { return toward ? distance : 259.0 - distance; };
    // A deviation beyond the graph's ±20 cm is drawn on its edge.
    const auto at = [&](double deviation, double distance) {
        return s.at(std::clamp(deviation, -0.20, 0.20), position(distance));
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const auto path = [&](bool second) {
        QPolygonF line;
        // Both paths use the comparison's points in order; each point holds the first and second
        // official's deviation at one distance.
        for (const PointComparison& pc : c.comparison.points)
            line << at(second ? pc.second : pc.first, pc.distance);
        return line;
    };
    p.setPen(QPen(Qt::black, u.mm(0.35)));
    p.drawPolyline(path(false));
    p.setPen(QPen(kSecondColour, u.mm(0.35), Qt::DashLine));
    p.drawPolyline(path(true));
    p.setPen(Qt::NoPen);
    for (const PointComparison& pc : c.comparison.points) {
        p.setBrush(Qt::black);
        p.drawEllipse(at(pc.first, pc.distance), u.mm(0.5), u.mm(0.5));
        p.setBrush(kSecondColour);
        p.drawEllipse(at(pc.second, pc.distance), u.mm(0.5), u.mm(0.5));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kLineColour, u.mm(0.3)));
    // Red circles go around both officials' points of each pair that beyondUncertainty returns,
    // drawn over the smaller dots.
    for (const PointComparison* pc : c.comparison.beyondUncertainty()) {
        p.drawEllipse(at(pc->first, pc->distance), u.mm(1.4), u.mm(1.4));
        p.drawEllipse(at(pc->second, pc->distance), u.mm(1.4), u.mm(1.4));
    }
    p.restore();
}

// ------------------------------------------------------------------ the sections

// The comparison text's lines (CR LF ends gone).
QStringList comparisonLines(const PassComparison& c) {
    // Every CR is removed, not only those before LF; text ending in a line end gives an empty last
    // line.
    QString text = QString::fromStdString(c.text);
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

// The comparison text's own sentence on the verdicts: whether the officials
// agree, or that no overall verdict is given, or that a full path has none.
QString verdictSentence(const PassComparison& c) {
    // The first line that starts with either prefix is the verdict sentence; with none it is
    // empty, and the paragraphs built from it become one empty line.
    for (const QString& line : comparisonLines(c))
        if (line.startsWith(QLatin1String("The officials ")) || line.startsWith(QLatin1String("Full path: "))) return line;
    return {};
}

QString officialName(const std::string& name) {
    // An empty name is shown as "the operator".
    return name.empty() ? QStringLiteral("the operator") : QString::fromStdString(name);
}

// Where the overall verdict is stated: the second official's verdict beside it,
// and where the two disagree, that there is no overall verdict; the page of
// the comparison is filled in once the pages are laid out.
void addSecondOfficialNote(Flow& f, const Evidence& e, const std::shared_ptr<int>& comparisonPage) {
    // Without a comparison, a note appears only when secondState explains why a second measurement
    // was not compared; otherwise nothing is added.
    if (!e.comparison) {
        if (!e.secondState.isEmpty())
            f.paragraph(QStringLiteral("The pass file holds a second official's re-measure, but it is not compared: %1.")
                            .arg(e.secondState));
        return;
    }
    const PassComparison& c = *e.comparison;
    const Comparison& k = c.comparison;
    // Verdicts can disagree only when the comparison carries a record check; without one neither
    // official's verdict is printed here.
    const bool disagree = k.recordCheck && !k.verdictsAgree();
    f.space(2);
    if (k.recordCheck) {
        f.paragraph(QStringLiteral("First official, %1: %2")
                        .arg(officialName(c.names.first), QString::fromStdString(k.firstVerdict)));
        f.paragraph(QStringLiteral("Second official, %1 (blind re-measure): %2")
                        .arg(officialName(c.names.second), QString::fromStdString(k.secondVerdict)),
                    9.5, disagree, disagree ? kLineColour : QColor(Qt::black));
    }
    // A disagreement makes the sentence larger and red, so it stands beside the first official's
    // verdict in the uncertainty section.
    f.paragraph(verdictSentence(c), disagree ? 11 : 9.5, true, disagree ? kLineColour : QColor(Qt::black));
    const QFont font = bodyFont(9.5);
    const double h = QFontMetricsF(font, &f.device()).lineSpacing();
    // The page number is read when the block is painted, after pagination has set it through
    // addComparison's notePageOfLast; the shared pointer captured by value keeps it alive.
    f.add(h, [font, comparisonPage](QPainter& p, const QRectF& r) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Both officials' measurements are compared on page %1.").arg(*comparisonPage));
    });
}

QString passDate(const Evidence& e) {
    // The date typed into the details wins, trimmed; otherwise the first measurement's start date
    // is used.
    if (!e.record.details.date.trimmed().isEmpty()) return e.record.details.date.trimmed();
    return QString::fromStdString(dateText(e.record.measurements.front().started));
}

void addDetails(Flow& f, const Evidence& e, const std::shared_ptr<int>& comparisonPage) {
    const PassDetails& d = e.record.details;
    const MeasurementRun& run = e.record.measurements.front();
    f.heading(QStringLiteral("Evidence of a measured pass"));
    // Options 1 to 10 index kLineLengthOptions from 0, so option 3 shows the caption at index 2
    // followed by " m off"; any other value, 0 included, shows "(none chosen)".
    const QString line = d.lineLengthOption >= 1 && d.lineLengthOption <= 10
                             ? QString::fromLatin1(kLineLengthOptions[static_cast<std::size_t>(d.lineLengthOption - 1)].caption) +
                                   QStringLiteral(" m off")
                             : QStringLiteral("(none chosen)");
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Skier"), orNone(d.skierName)},
        {QStringLiteral("Tournament"), orNone(d.tournament)},
        {QStringLiteral("Location"), orNone(d.location)},
        {QStringLiteral("Date"), orNone(d.date)},
        {QStringLiteral("Boat"), orNone(d.boat)},
        {QStringLiteral("Driver"), orNone(d.driver)},
        {QStringLiteral("Line length"), line},
        {QStringLiteral("Pass"), QStringLiteral("boat %1, measured on the %2").arg(directionText(run.direction), methodText(run.method))},
        {QStringLiteral("Official"), orNone(run.official, QStringLiteral("(the pass file names none)"))},
        {QStringLiteral("Measured"), QStringLiteral("%1 %2 to %3, %4 points")
                                        .arg(QString::fromStdString(dateText(run.started)),
                                             QString::fromStdString(timeText(run.started)),
                                             run.ended ? QString::fromStdString(timeText(*run.ended)) : QStringLiteral("?"))
                                        .arg(run.points.size())},
        {QStringLiteral("Evidence made"), QStringLiteral("%1 %2 by %3")
                                             .arg(QString::fromStdString(dateText(e.made)),
                                                  QString::fromStdString(timeText(e.made)),
                                                  QLatin1String(kProgramVersion))}};
    // Index 9 is right after "Official" (Skier is 0, Official is 8); a row added before Official
    // must move this index too.
    if (e.comparison)  // after "Official"
        rows.insert(rows.begin() + 9, {QStringLiteral("Second official"),
                                       QStringLiteral("%1, blind re-measure (frames %2)")
                                           .arg(officialName(e.comparison->names.second),
                                                e.comparison->names.shuffled ? QStringLiteral("shuffled")
                                                                             : QStringLiteral("in order"))});
    f.table(rows);
    f.heading(QStringLiteral("Uncertainty and verdict"));
    if (e.uncertainty.empty())
        f.paragraph(QStringLiteral("The calibration gives no uncertainty: its gate buoys have no unique solution."));
    else
        f.monospaced(e.uncertainty.substr(e.uncertainty.find_first_not_of("\r\n")));
    addSecondOfficialNote(f, e, comparisonPage);
}

void addIdentity(Flow& f, const Evidence& e) {
    const VideoIdentity& v = e.record.video;
    const MeasurementRun& run = e.record.measurements.front();
    f.pageBreak();
    f.heading(QStringLiteral("The video, the frames and the files"));
    // `Checked` names the video read only when it is not the file the pass names; otherwise it
    // shows the state alone.
    f.table({{QStringLiteral("Video file"), v.path},
             {QStringLiteral("Size"), v.size >= 0 ? QStringLiteral("%L1 bytes").arg(v.size) : QStringLiteral("(unknown)")},
             {QStringLiteral("SHA-256"), orNone(v.sha256, QStringLiteral("(not in the pass file)"))},
             {QStringLiteral("Checked"), e.videoPath == v.path ? e.videoState
                                                               : QStringLiteral("%1: %2").arg(e.videoPath, e.videoState)},
             {QStringLiteral("Codec"), orNone(v.codec)},
             {QStringLiteral("Frames"), QString::number(v.frameCount)},
             {QStringLiteral("Frame rate"), QStringLiteral("%1 frames per second").arg(v.frameRate, 0, 'g', 6)},
             {QStringLiteral("Frame audit"), e.auditLine},
             {QStringLiteral("Setup frame"), orNone(e.record.frames.setup.trimmed())},
             {QStringLiteral("Starting frame"), orNone(e.record.frames.start.trimmed())},
             {QStringLiteral("Ending frame"), orNone(e.record.frames.end.trimmed())},
             {QStringLiteral("Setup file"), orNone(QString::fromStdString(e.record.calibration.fileName),
                                                   QStringLiteral("(none)"))},
             {QStringLiteral("Setup file SHA-256"), e.setupFileSha256.isEmpty() ? e.setupFileState : e.setupFileSha256},
             {QStringLiteral("Auto-advance"), e.anyAutoAdvance ? QStringLiteral("recorded %1 of the %2 points")
                                                                     .arg(std::count_if(run.points.begin(), run.points.end(),
                                                                                        [](const RecordedPoint& p) { return p.autoAdvance; }))
                                                                     .arg(run.points.size())
                                                               : QStringLiteral("recorded no point")},
             {QStringLiteral("Program"), QLatin1String(kProgramVersion)},
             {QStringLiteral("Pass file"), e.passPath},
             {QStringLiteral("Pass file SHA-256"), orNone(e.passSha256, QStringLiteral("(the file could not be read again)"))},
             {QStringLiteral("Pass signature"), e.signatureState()},
             {QStringLiteral("Evidence signature"),
              e.signer ? QStringLiteral("signed with the same key: the file of this PDF's name followed by .sig, beside it")
                       : QStringLiteral("not signed: %1").arg(e.signerState)}});
    // Every measuring frame the audit flags, also those not pictured.
    QStringList flagged;
    // Without an audit nothing can be flagged, and the sentence below then says the frames could
    // not be checked.
    if (e.audit)
        for (const FlaggedPoint& p : flaggedMeasuringFrames(run, *e.audit)) flagged << p.line();
    f.space(2);
    if (flagged.isEmpty()) {
        // "No duplicate or gap" is claimed only for a complete audit; an audit that did not
        // complete, or none at all, gives the "could not be checked" sentence.
        f.paragraph(e.audit && e.audit->outcome == AuditOutcome::Complete
                        ? QStringLiteral("No measuring frame is a duplicate or follows a gap.")
                        : QStringLiteral("The measuring frames could not be checked: the video could not be audited."));
    } else {
        f.paragraph(QStringLiteral("Measuring frames flagged by the frame audit:"), 9.5, true, kLineColour);
        // Marks only the title's last wrapped line, so the title moves with the first flagged
        // frame instead of closing a page.
        f.keepWithNext();
        for (const QString& s : flagged) f.paragraph(s, 9.5, false, kLineColour);
    }
}

void addCalibration(Flow& f, const Evidence& e) {
    // Each of these sections starts on a fresh page; only the details section shares the first
    // page with nothing before it.
    f.pageBreak();
    f.heading(QStringLiteral("Calibration"));
    f.paragraph(QStringLiteral("The setup frame (frame %1) with the four gate buoy marks (red, named as on the setup "
                               "screen) and the boat path's corridor between the gates (yellow, the centre line dashed).")
                    .arg(e.record.frames.setup.trimmed()));
    f.space(2);
    if (e.setupPicture.isNull()) {
        f.paragraph(QStringLiteral("The setup frame could not be read from the video."), 9.5, true, kLineColour);
    } else {
        const QImage image = e.setupPicture;
        const CalibrationValues values = e.record.calibration.values;
        // The block is the full body width and as tall as the picture's proportions need: a
        // 1920×1080 frame on a 180 mm width takes 101.25 mm.
        const double h = f.width() * image.height() / image.width();
        // The picture and calibration values are copied into the lambda, because painting happens
        // after this function returns.
        f.add(h, [image, values](QPainter& p, const QRectF& r) {
            paintCalibration(p, image, fitted(image.size(), r), values);
        });
    }
    f.space(2);
    const CalibrationValues& v = e.record.calibration.values;
    // Positions are pixels of the picture captured for calibrating and
    // measuring, which is the video's own picture unless a capture size
    // stretched it: then the marks and lines drawn here are not at their places.
    if (!e.setupPicture.isNull()) {
        bool outside = false;
        for (int k = 1; k <= 4; ++k) {
            const QPointF at = pixelOf({v.buoy(k).imageX, v.buoy(k).imageY});
            // A mark counts as inside when its pixel centre lies within half a pixel of the
            // picture's edges, from −0.5 to width − 0.5.
            outside = outside || at.x() < -0.5 || at.y() < -0.5 || at.x() > e.setupPicture.width() - 0.5 ||
                      at.y() > e.setupPicture.height() - 0.5;
        }
        if (outside)
            f.paragraph(QStringLiteral("A gate buoy mark lies outside the video's picture: the frames were captured at "
                                       "another size than the video's own, so the marks and lines drawn on the "
                                       "pictures of this evidence are not at their places."),
                        9.5, true, kLineColour);
    }
    std::vector<std::pair<QString, QString>> rows;
    // Rows follow the setup screen's order: upper left, upper right, lower left, lower right.
    for (const int k : kGateBuoysAsOnScreen)
        rows.push_back({gateBuoyName(k, true) + QStringLiteral(" gate buoy"),
                        QStringLiteral("mark at pixel %1, %2; surveyed at x %3 m, y %4 m")
                            .arg(v.buoy(k).imageX / kTwipsPerPixel, 0, 'g', 6)
                            .arg(v.buoy(k).imageY / kTwipsPerPixel, 0, 'g', 6)
                            .arg(v.buoy(k).surveyX, 0, 'g', 6)
                            .arg(v.buoy(k).surveyY, 0, 'g', 6)});
    rows.push_back({QStringLiteral("Description"), orNone(QString::fromStdString(e.record.calibration.description))});
    f.table(rows);
    f.space(2);
    for (const QString& line : e.accuracy) f.paragraph(line);
}

void addGraph(Flow& f, const Evidence& e) {
    f.pageBreak();
    f.heading(QStringLiteral("Deviation graph"));
    f.paragraph(QStringLiteral("The measured path (black, each point red) between ±20 cm of the course centre line; "
                               "the dotted lines are ±10 cm. Each buoy's tick points to the side toward that skier "
                               "buoy: a point on that side deviates toward the buoy."));
    const Units& u = f.units();
    // Captures the evidence by reference, so it must outlive the painting, as it does inside
    // paintEvidence; the Units are copied. The graph takes a fixed 200 mm.
    f.add(u.mm(200), [&e, u](QPainter& p, const QRectF& r) { paintGraph(p, r, e, u); });
}

void addReport(Flow& f, const Evidence& e) {
    f.pageBreak();
    f.heading(QStringLiteral("Report"));
    f.monospaced(e.report);
}

// The first measurement beside the second official's blind re-measure: both
// verdicts (and where they disagree, that no overall verdict is given), the
// comparison text as `wakeline compare` prints it, and both paths on the graph.
// `page` is set to the page it starts on.
void addComparison(Flow& f, const Evidence& e, const std::shared_ptr<int>& page) {
    // Without a comparison nothing is added and the shared page stays 0, but then
    // addSecondOfficialNote prints no page reference either.
    if (!e.comparison) return;
    const PassComparison& c = *e.comparison;
    const Comparison& k = c.comparison;
    const bool disagree = k.recordCheck && !k.verdictsAgree();
    f.pageBreak();
    f.heading(QStringLiteral("Comparison of Two Officials"));
    // Placed right after the heading, so the number recorded is the heading's page, which
    // keepWithNext makes the page its text starts on.
    f.notePageOfLast(page);
    f.paragraph(QStringLiteral("A second official measured the same frames of the same video with the same calibration, "
                               "blind: the first official's line was hidden until the re-measure was finished."));
    f.space(2);
    if (k.recordCheck)
        f.table({{QStringLiteral("First official"), QStringLiteral("%1: %2").arg(officialName(c.names.first),
                                                                              QString::fromStdString(k.firstVerdict))},
                 {QStringLiteral("Second official"), QStringLiteral("%1: %2").arg(officialName(c.names.second),
                                                                               QString::fromStdString(k.secondVerdict))}});
    f.space(1);
    f.paragraph(verdictSentence(c), disagree ? 11 : 9.5, true, disagree ? kLineColour : QColor(Qt::black));
    f.space(3);
    // The text as `wakeline compare` prints it, its title given by the heading;
    // a disagreement marked as on the comparison screen.
    QStringList lines = comparisonLines(c);
    // The text's first line is its title, which the heading above already shows.
    if (!lines.isEmpty()) lines.removeFirst();
    const QString sentence = verdictSentence(c);
    f.monospaced(lines.join(QStringLiteral("\n")).toStdString(),
                 [disagree, sentence](const QString& line) { return disagree && line == sentence; });

    f.pageBreak();
    f.heading(QStringLiteral("Paths of both officials"));
    f.paragraph(QStringLiteral("Black, solid: %1 (first official). Blue, dashed: %2 (second official). Red circles: "
                               "the points that differ by more than their uncertainty, for a second look. Deviations "
                               "between ±20 cm of the course centre line, a larger one on the edge; the dotted lines "
                               "are ±10 cm.")
                    .arg(officialName(c.names.first), officialName(c.names.second)));
    const Units& u = f.units();
    // `c` refers into the evidence, which outlives painting as in addGraph.
    f.add(u.mm(200), [&c, u](QPainter& p, const QRectF& r) { paintComparisonGraph(p, r, c, u); });
}

void addFrames(Flow& f, const Evidence& e) {
    f.pageBreak();
    f.heading(QStringLiteral("Measured frames"));
    QString intro = QStringLiteral("Each measuring frame with the measuring line (red) where it was recorded, and "
                                   "beside it the picture around the line magnified.");
    // Only an every-frame pass leaves frames out; the total shown is pictured plus left out, e.g.
    // 24 of 60.
    if (e.framesLeftOut > 0)
        intro += QStringLiteral(" %1 of the %2 measured frames are shown, evenly spread over the pass.")
                     .arg(e.frames.size())
                     .arg(e.frames.size() + static_cast<std::size_t>(e.framesLeftOut));
    f.paragraph(intro);
    const Units& u = f.units();
    int lastBuoy = -1;
    for (const EvidenceFrame& frame : e.frames) {
        const RecordedPoint& p = frame.point;
        // A buoy subheading appears when the buoy changes to a positive one; lastBuoy follows buoy
        // 0 too, so buoys 1, 1, 0, 1 print "Buoy 1" before the first point and again before the
        // fourth.
        if (p.buoy != lastBuoy && p.buoy > 0) {
            f.space(1);
            f.paragraph(QStringLiteral("Buoy %1").arg(p.buoy), 11, true);
            f.keepWithNext();
        }
        lastBuoy = p.buoy;
        QString caption = QStringLiteral("Point %1, frame %2: deviation %3 m, line at pixel %4, %5, course %6 m, %7 m%8")
                              .arg(p.number)
                              .arg(p.frame, 0, 'g', 10)
                              .arg(p.deviation, 0, 'f', 2)
                              .arg(p.line.x / kTwipsPerPixel, 0, 'g', 6)
                              .arg(p.line.y / kTwipsPerPixel, 0, 'g', 6)
                              .arg(p.course.x, 0, 'f', 3)
                              .arg(p.course.y, 0, 'f', 2)
                              .arg(p.autoAdvance ? QStringLiteral(", auto-advance") : QString());
        const QFont captionFont = bodyFont(8.5, true);
        const double lineHeight = QFontMetricsF(captionFont, &f.device()).lineSpacing();
        const QString flag = frame.flag;
        // Caption and flag take one line each; the red flag line exists only for a duplicate frame
        // or one after a gap.
        const double textHeight = lineHeight * (flag.isEmpty() ? 1 : 2);
        const auto paintCaption = [=](QPainter& painter, const QRectF& r) {
            painter.setFont(captionFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(r.left(), r.top(), r.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, caption);
            if (flag.isEmpty()) return;
            painter.setPen(kLineColour);
            painter.drawText(QRectF(r.left(), r.top() + lineHeight, r.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                             flag);
        };
        // An unreadable frame keeps its caption and gets a red note instead of pictures.
        if (frame.picture.isNull()) {
            f.add(textHeight, paintCaption);
            f.paragraph(QStringLiteral("The frame could not be read from the video."), 8.5, false, kLineColour);
            continue;
        }
        const QImage image = frame.picture;
        // The full frame gets 92 mm, the crop gets the rest of the width after a 5 mm gap.
        const double wide = u.mm(92), crop = f.width() - wide - u.mm(5);
        // Picture height is capped at 69 mm: a 16:9 frame needs 51.75 mm, a 4:3 one exactly 69 mm,
        // and a taller one is shrunk by fitted().
        const double h = std::min(wide * image.height() / image.width(), u.mm(69));
        const QRectF square = cropAround(image, p.line);
        // The copy is used only for its size when fitting; the crop is painted from the full image
        // with `square` as source, so the measuring line maps into it.
        const QImage magnified = image.copy(square.toRect());
        // Each frame is one block, caption and both pictures plus 3 mm of space, so pagination
        // never splits them.
        f.add(textHeight + h + u.mm(3), [=](QPainter& painter, const QRectF& whole) {
            paintCaption(painter, whole);
            const QRectF r(whole.left(), whole.top() + textHeight, whole.width(), whole.height() - textHeight);
            const QRectF left = fitted(image.size(), QRectF(r.left(), r.top(), wide, h));
            paintMeasuredFrame(painter, image, left, p.line, QRectF(0, 0, image.width(), image.height()));
            const QRectF right = fitted(magnified.size(), QRectF(r.left() + wide + u.mm(5), r.top(), crop, h));
            paintMeasuredFrame(painter, image, right, p.line, square);
        });
    }
}

// The running head and foot of a page.
void paintPageFrame(QPainter& p, const QRectF& page, const Evidence& e, int number, int pages, const Units& u) {
    // The head line and the two foot lines are painted outside the body, in the 9 mm and 13 mm
    // that paintEvidence keeps free.
    const QFont font = bodyFont(8.5);
    const QFontMetricsF m(font, p.device());
    p.setFont(font);
    p.setPen(Qt::black);
    const QRectF head(page.left(), page.top(), page.width(), m.height());
    p.drawText(head, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Skier: %1    Date: %2").arg(orNone(e.record.details.skierName), passDate(e)));
    p.drawText(head, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(number).arg(pages));
    p.setPen(QPen(kGrey, u.mm(0.2)));
    p.drawLine(QPointF(page.left(), head.bottom() + u.mm(1)), QPointF(page.right(), head.bottom() + u.mm(1)));
    const QRectF foot(page.left(), page.bottom() - m.height(), page.width(), m.height());
    // Who signed the pass, on every page.
    const QRectF signature(page.left(), foot.top() - m.height(), page.width(), m.height());
    p.drawLine(QPointF(page.left(), signature.top() - u.mm(1)), QPointF(page.right(), signature.top() - u.mm(1)));
    p.setPen(Qt::black);
    p.drawText(signature, Qt::AlignLeft | Qt::AlignVCenter, e.signatureFoot());
    p.setPen(kGrey);
    p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1 - %2").arg(QLatin1String(kProgramVersion), QFileInfo(e.passPath).fileName()));
    p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Skier: %1  Date: %2  Page %3").arg(orNone(e.record.details.skierName), passDate(e)).arg(number));
}

}  // namespace

void setEvidencePageLayout(QPagedPaintDevice& device) {
    // A4 portrait with 15 mm side margins and 12 mm top and bottom; the device's width and height
    // then cover the page inside these margins.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                     QPageLayout::Millimeter));
}

// Builds every section into one flow, lays the blocks out on pages, then paints them; returns the
// number of pages.
int paintEvidence(const Evidence& e, QPagedPaintDevice& device) {
    Flow flow(device);
    // Starts at 0 and is set during pagination when a comparison section exists.
    auto comparisonPage = std::make_shared<int>(0);
    addDetails(flow, e, comparisonPage);
    addIdentity(flow, e);
    addCalibration(flow, e);
    addGraph(flow, e);
    addReport(flow, e);
    addComparison(flow, e, comparisonPage);
    addFrames(flow, e);

    const Units& u = flow.units();
    const QRectF page(0, 0, device.width(), device.height());
    const double headRoom = u.mm(9);
    const double footRoom = u.mm(13);  // two lines: the signature, then the program and the page
    // The body is the page less 9 mm for the head and 13 mm for the two foot lines; blocks are
    // placed only inside it.
    const QRectF body(page.left(), page.top() + headRoom, page.width(), page.height() - headRoom - footRoom);

    // Pages first: each block on the page where it fits, a block taller than a page alone on its own.
    std::vector<std::vector<std::pair<const Block*, double>>> pages(1);
    double y = 0;
    const std::vector<Block>& blocks = flow.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // A heading goes with the start of what it heads: it and the blocks it
        // keeps with, up to the first that it does not, on one page.
        double together = b.height;
        // From a keep-with-next block the run grows with each following block while the flag
        // holds, stopping before a block that starts a page.
        for (std::size_t j = i; j + 1 < blocks.size() && blocks[j].keepWithNext && !blocks[j + 1].newPage; ++j)
            together += blocks[j + 1].height;
        // A run taller than a page counts as the block alone, so a long chain cannot push blocks
        // onto pages forever.
        if (together > body.height()) together = b.height;
        // A page is ended only when it already holds something, so a break at the top of an empty
        // page adds no blank page; a block taller than the body is put at the top of its own page
        // anyway.
        const bool full = y > 0 && (b.newPage || y + together > body.height());
        if (full) {
            pages.emplace_back();
            y = 0;
        }
        // A zero-height block at the top of a page is dropped, and its `placed` callback is not
        // called.
        if (y == 0 && b.height == 0) continue;
        // pages.size() counts the current page, so the number given is 1-based.
        if (b.placed) b.placed(static_cast<int>(pages.size()));
        pages.back().push_back({&b, y});
        y += b.height;
    }

    // Painting starts only now, after every `placed` callback has run, so the comparison page
    // number is known to the first page.
    QPainter painter(&device);
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) device.newPage();
        paintPageFrame(painter, page, e, i + 1, count, u);
        for (const auto& [block, top] : pages[static_cast<std::size_t>(i)])
            block->paint(painter, QRectF(body.left(), body.top() + top, body.width(), block->height));
    }
    // Ends the painter on the device; the count is the number of pages painted.
    painter.end();
    return count;
}

EvidencePdf writeEvidencePdf(const Evidence& e, const QString& path) {
    // A signature of an earlier PDF of this name goes first: a kill before the
    // new one is written leaves a PDF that reads as not signed, never one
    // with a signature of other bytes beside it.
    const QString sigPath = evidenceSignaturePath(path);
    // If the old signature cannot be removed, nothing is written at all and pages stays 0.
    if (QFile old(sigPath); old.exists() && !old.remove())
        return {0, QStringLiteral("%1 cannot be replaced: %2. The evidence was not saved.").arg(sigPath, old.errorString())};
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure leaves
    // any earlier PDF as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {0, QStringLiteral("%1 cannot be written: %2. The evidence was not saved.").arg(path, file.errorString())};
    EvidencePdf out;
    {
        // The writer is scoped so it is gone before the file is flushed and committed.
        QPdfWriter writer(&file);
        // At 300 dpi a millimetre is about 11.81 device units, which is the factor Units uses
        // here.
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Evidence of a measured pass: %1, %2").arg(e.record.details.skierName, passDate(e)));
        writer.setCreator(QLatin1String(kProgramVersion));
        setEvidencePageLayout(writer);
        out.pages = paintEvidence(e, writer);
    }
    // Flushed first: QSaveFile commits a file whose buffered writes failed (a full disk).
    if (!file.flush() || !file.commit())
        return {0, QStringLiteral("%1 cannot be written: %2. The evidence was not saved.").arg(path, file.errorString())};
    // Without a signer the PDF stands unsigned, with no error set.
    if (!e.signer) return out;

    // The bytes as they are on disk are the bytes signed.
    const FileDigest pdf = sha256OfFile(path);
    if (!pdf.ok()) {
        out.error = QStringLiteral("The evidence %1 was saved, but it could not be signed: %2").arg(path, describeDigestError(pdf.error, path));
        return out;
    }
    // Only the file names of the PDF and the pass go into the signature, not their folders,
    // together with both digests, the key and the time the evidence was made.
    const EvidenceSignature signature = signEvidence(QFileInfo(path).fileName(), pdf.sha256, QFileInfo(e.passPath).fileName(),
                                                     e.passSha256, *e.signer, e.made);
    QSaveFile sig(sigPath);
    const QByteArray text = evidenceSignatureText(signature);
    // A write that comes up short counts as a failure; the PDF stays saved, an error is set and no
    // signature path is returned.
    if (!sig.open(QIODevice::WriteOnly) || sig.write(text) != text.size() || !sig.commit()) {
        out.error = QStringLiteral("The evidence %1 was saved, but its signature %2 could not be written: %3.")
                        .arg(path, sigPath, sig.errorString());
        return out;
    }
    out.signature = sigPath;
    return out;
}

QString evidenceFileName(const QString& passPath) {
    // completeBaseName drops the folder and only the last suffix, so "run.2.pass" becomes
    // "run.2.evidence.pdf".
    return QFileInfo(passPath).completeBaseName() + QStringLiteral(".evidence.pdf");
}

}  // namespace wl
