// wakeline-screenshots OUTDIR [VIDEO [OTHER_VIDEO]]
// Opens the screens in typical states on the current display (run it under
// xvfb-run) and writes one PNG per screen into OUTDIR, for looking at the
// layout without clicking through a pass.
#include "calibration_helpers.h"
#include "test_session.h"
#include "start/form1.h"
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "compare/compare.h"
#include "model/pass_comparison.h"
#include "core/number_text.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "platform/canvas.h"
#include "results/results.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "recording_player.h"
#include "scripted_dialogs.h"
#include "test_doubles.h"
#include "model/pass_file.h"
#include "evidence/evidence_pages.h"
#include "platform/signing_keys.h"
#include "model/video_fingerprint.h"
#include "sample_pass.h"
#include "platform/video_player.h"
#include "passgen/pass_truth.h"
#include "model/measurement_loop.h"
#include "core/measurement_record.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <array>
#include <cmath>
#include <memory>
#include <cstdio>

using wl::test::child;

namespace {

// The part of the display the windows may take (the whole of it without a desktop panel).
QRect availableScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The size of the display (under xvfb-run, the size of its screen).
QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1366, 768);
}

// The window, and with WAKELINE_SCREENSHOTS_SCREEN set the whole screen beside
// it (NAME_screen.png: the window manager's frames and the window's place).
void save(QWidget& w, const QString& path) {
    w.show();
    w.raise();
    QTest::qWait(400);
    if (!w.grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
    if (qEnvironmentVariableIsSet("WAKELINE_SCREENSHOTS_SCREEN"))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString(path).replace(QStringLiteral(".png"), QStringLiteral("_screen.png")));
}

// Gate buoy marks of a made-up setup frame, in pixels, by corner (upper left,
// upper right, lower left, lower right).
using GateBuoys = std::array<QPointF, 4>;
// A camera on a high tower at the lower gate's end of the course.
constexpr GateBuoys kTowerCamera{{{318, 96}, {482, 96}, {110, 520}, {690, 520}}};
// A camera low on the shore: the far end of the course is a few pixels wide.
constexpr GateBuoys kShoreCamera{{{352, 62}, {368, 62}, {100, 440}, {620, 440}}};

// A lake seen from the camera: far shore, water, the four gate buoys and the
// twelve guide buoys where the same perspective puts them.
QImage lakePicture(QSize size, const GateBuoys& kGateBuoys) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, picture.height());
    water.setColorAt(0.0, QColor(150, 178, 190));
    water.setColorAt(0.2, QColor(92, 135, 156));
    water.setColorAt(1.0, QColor(28, 74, 98));
    p.fillRect(picture.rect(), water);
    p.fillRect(QRect(0, 0, picture.width(), 46), QColor(64, 92, 58));
    p.fillRect(QRect(0, 40, picture.width(), 6), QColor(120, 132, 110));
    QRandomGenerator ripples(7);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (int i = 0; i < 700; ++i) {
        const double y = 50 + std::pow(ripples.generateDouble(), 1.6) * (picture.height() - 50);
        const double x = ripples.generateDouble() * picture.width();
        const double len = 3 + y / 40;
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }

    wl::PassState s;
    const int index[] = {wl::UpperLeft, wl::UpperRight, wl::LowerLeft, wl::LowerRight};
    const double surveyX[] = {2.5, 0, 2.5, 0}, surveyY[] = {0, 0, -259, -259};
    for (int c = 0; c < 4; ++c) {
        s.BuoyImageX[index[c]] = kGateBuoys[c].x() * 15;
        s.BuoyImageY[index[c]] = kGateBuoys[c].y() * 15;
        s.BuoySurveyX[index[c]] = surveyX[c];
        s.BuoySurveyY[index[c]] = surveyY[c];
    }
    if (!wl::SolveTransform(s).solved()) return picture;
    auto buoy = [&](double x, double y, QColor colour) {
        const auto image = wl::courseToImage(s.TransformCoefficients, {x, y});
        if (!image) return;
        const QPointF at(image->x / 15, image->y / 15);
        const double r = 1.5 + 5.0 * (at.y() - 40) / (picture.height() - 40);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawEllipse(at + QPointF(0, r * 0.6), r * 1.3, r * 0.5);
        p.setBrush(colour);
        p.drawEllipse(at, r, r);
    };
    for (double y : {0.0, -259.0})
        for (double x : {0.0, 2.5}) buoy(x, y, QColor(236, 88, 40));
    for (double x : {0.1, 2.4})
        for (int j = 0; j < 6; ++j) buoy(x, -27 - 41.0 * j, QColor(250, 206, 40));
    return picture;
}

// A pass seen from behind the near gate with a long lens: the far gate 84
// pixels wide at y = 160, the near gate 300 pixels wide at y = 420.
void calibrateDemo(wl::PassState& s) {
    auto mark = [&](wl::GateBuoy k, wl::Corner c, double xPx, double yPx, double x, double y) {
        s.BuoyImageX[k] = xPx * 15;
        s.BuoyImageY[k] = yPx * 15;
        s.BuoySurveyX[k] = x;
        s.BuoySurveyY[k] = y;
        s.mark(c) = {xPx * 15, yPx * 15};
    };
    mark(wl::UpperRight, wl::Corner::UpperRight, 362, 160, 0, 0);
    mark(wl::LowerRight, wl::Corner::LowerRight, 470, 420, 0, -259);
    mark(wl::UpperLeft, wl::Corner::UpperLeft, 278, 160, 2.5, 0);
    mark(wl::LowerLeft, wl::Corner::LowerLeft, 170, 420, 2.5, -259);
    (void)wl::SolveTransform(s);
    s.SetupValid = 1;
}

QPointF pixelOf(const wl::PassState& s, double x, double y) {
    const auto p = wl::courseToImage(s.TransformCoefficients, {x, y});
    return p ? QPointF(p->x / 15, p->y / 15) : QPointF();
}

// A frame of the pass: sky, far shore, water, the course buoys and the boat
// at (boatX, boatY) on the course.
QImage passFrame(const wl::PassState& s, double boatX, double boatY) {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 70);
    sky.setColorAt(0, QColor(150, 190, 225));
    sky.setColorAt(1, QColor(205, 222, 235));
    p.fillRect(0, 0, 640, 70, sky);
    p.fillRect(0, 62, 640, 14, QColor(70, 98, 64));
    QLinearGradient lake(0, 76, 0, 480);
    lake.setColorAt(0, QColor(96, 128, 140));
    lake.setColorAt(1, QColor(38, 78, 96));
    p.fillRect(0, 76, 640, 404, lake);
    p.setPen(QColor(255, 255, 255, 28));
    for (int y = 80; y < 480; y += 7) p.drawLine(0, y, 640, y + (y % 3) - 1);

    auto buoy = [&](double x, double y, QColor c) {
        const QPointF at = pixelOf(s, x, y);
        const double r = 1.2 + (at.y() - 60) / 90;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at, r, r * 0.8);
    };
    for (double y : {0.0, -259.0}) {
        buoy(0, y, QColor(255, 120, 20));
        buoy(2.5, y, QColor(255, 120, 20));
    }
    for (double y = -27; y >= -232; y -= 41) {
        buoy(0.1, y, QColor(250, 200, 40));
        buoy(2.4, y, QColor(250, 200, 40));
    }

    // The boat coming toward the camera, its pylon at (boatX, boatY): a white
    // hull 2.2 metres wide, the windscreen, the pylon and the bow wave.
    const QPointF pylon = pixelOf(s, boatX, boatY);
    const double half = (pixelOf(s, boatX - 1.1, boatY).x() - pixelOf(s, boatX + 1.1, boatY).x()) / 2;
    const double h = half * 0.42;
    const double cx = pylon.x(), water = pylon.y(), deck = water - h;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 245, 250, 150));
    p.drawEllipse(QPointF(cx - half * 0.95, water), half * 0.35, h * 0.35);
    p.drawEllipse(QPointF(cx + half * 0.95, water), half * 0.35, h * 0.35);
    p.setBrush(QColor(248, 248, 248));
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.drawPolygon(QPolygonF{{cx - half, deck}, {cx + half, deck}, {cx + half * 0.8, water}, {cx - half * 0.8, water}});
    p.setPen(QPen(QColor(190, 40, 40), 2));
    p.drawLine(QPointF(cx - half * 0.92, deck + h * 0.35), QPointF(cx + half * 0.92, deck + h * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 80, 200));
    p.drawPolygon(QPolygonF{{cx - half * 0.75, deck}, {cx - half * 0.6, deck - h * 0.7},
                            {cx + half * 0.6, deck - h * 0.7}, {cx + half * 0.75, deck}});
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.drawLine(QPointF(cx, deck), QPointF(cx, deck - h * 1.6));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(cx, deck - h * 1.6), 1.5, 1.5);
    p.end();
    return image;
}

// The whole screen, title bars and all (under a window manager).
void saveScreen(const QString& path) {
    QTest::qWait(300);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->grabWindow(0).save(path)) std::printf("%s\n", qPrintable(path));
    }
}

// The demo walk on a generated pass whose truth file lies beside it
// (NAME.avi, NAME.truth.txt): a full record path measured as the official
// measures it, the gate buoys and the guide buoys in view clicked where the
// truth shows them, the line on the boat's true centre at every point; then
// the results with their uncertainty section; then a second official's blind
// re-measure of it and the comparison. Writes the calibration screen with its
// check buoys, the measurement screen with its camera movement, the results,
// scrolled to the section, the signed evidence, the blind re-measure and the
// comparison, each also as the whole screen. From point 16 on the pass file
// cannot be saved (a folder takes its name) until the last point is recorded:
// the measurement screen says so, while measuring and at the end. With
// `otherVideo` (a pass of another frame size), the calibration screen and the
// refusal when that video is named next. Answers why it could not, or nothing.
QString demoWalk(const QString& video, const QString& out, const QString& otherVideo) {
    QFile truthFile(video.left(video.lastIndexOf('.')) + ".truth.txt");
    if (!truthFile.open(QIODevice::ReadOnly)) return "no truth file beside the video";
    const QByteArray truthText = truthFile.readAll();
    const wl::TruthFileRead read = wl::parseTruthFile(std::string_view(truthText.constData(), std::size_t(truthText.size())));
    if (!read.truth) return QString::fromStdString(read.error);
    const wl::PassTruth& truth = *read.truth;

    wl::ScriptedDialogs dialogs;
    wl::FixedClock clock;
    wl::MemoryClipboard clipboard;
    wl::ScriptedKeys keys;
    QTemporaryDir folder;
    wl::Services services{dialogs, clock, clipboard, keys,
                          [&dialogs](QWidget* parent) -> wl::Player* { return new wl::VideoPlayer(dialogs, parent); },
                          folder.path(), screenSize().width(), screenSize().height(), [] {}, availableScreen()};
    services.signingKeyFolder = QDir(folder.path()).filePath("keys");
    wl::Session session(services);
    session.start();
    wl::Form1& form = session.form1();
    child<QLineEdit>(form, "txtOfficial")->setText("Ada Official");
    child<QLineEdit>(form, "txtSkierName")->setText("J. Doe");
    child<QLineEdit>(form, "txtTournament")->setText("Autumn Classic");
    child<QLineEdit>(form, "txtDate")->setText("12-07-2026");
    child<QLineEdit>(form, "txtCapturedFiles")->setText(video);
    child<QRadioButton>(form, "Option4")->setChecked(true);
    child<QRadioButton>(form, "optTowards")->setChecked(true);
    child<QRadioButton>(form, "optRecordPath")->setChecked(true);
    child<QPushButton>(form, "Command1")->click();
    wl::fSelect& frames = session.frameSelection();
    const std::pair<QString, const char*> choices[] = {{QStringLiteral("1"), "btnSelectSetup"},
                                                       {QString::number(truth.settings.entranceFrame), "btnSelectStart"},
                                                       {QString::number(truth.settings.exitFrame), "btnSelectLast"}};
    for (const auto& [frame, button] : choices) {
        child<QLineEdit>(frames, "Text1")->setText(frame);
        child<QPushButton>(frames, button)->click();
    }
    saveScreen(out + "/demo_screen_frames.png");
    child<QPushButton>(frames, "btnGoToSetup")->click();
    wl::Grid_Setup& grid = session.gridSetup();
    QTest::qWait(300);
    // The truth's twips are the video's; the picture may hold it larger, and
    // the canvas shows the picture at its zoom.
    const wl::PictureCanvas* canvas = child<wl::PictureCanvas>(grid, "picture");
    const QImage frame = canvas->picture();
    const double scaleX = double(frame.width()) / truth.settings.size.width();
    const double scaleY = double(frame.height()) / truth.settings.size.height();
    const auto pixelOf = [&](double x, double y) {
        return canvas->toWidget(QPointF(x * scaleX, y * scaleY)).toPoint();
    };
    // Clicks at 1:1, where a pixel of the picture is a pixel of the canvas.
    child<QToolButton>(grid, "btnZoomActual")->click();
    for (wl::Corner c : wl::kCornerOrder) {
        const wl::GateBuoyValues& b = truth.gateBuoy(wl::gateBuoyOf(c));
        wl::test::selectorOf(grid, c)->click();
        QTest::mouseClick(child<wl::PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier,
                          pixelOf(b.imageX, b.imageY));
    }
    child<QPushButton>(grid, "Load")->click();
    child<QAction>(grid, "mnuCheckBuoys")->trigger();
    auto* table = child<QTableWidget>(grid, "tblCheckBuoys");
    for (const wl::CourseBuoyTruth& guide : truth.guideBuoys) {
        const QPoint pixel = pixelOf(guide.imageX, guide.imageY);
        if (!canvas->rect().contains(pixel)) continue;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 1)->text().toDouble() == guide.course.x &&
                table->item(row, 2)->text().toDouble() == guide.course.y) {
                table->selectRow(row);
                QTest::mouseClick(child<wl::PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier, pixel);
            }
    }
    child<QToolButton>(grid, "btnZoomFit")->click();
    save(grid, out + "/demo_grid_setup.png");
    save(*child<QWidget>(grid, "frameCheckBuoys"), out + "/demo_check_buoys.png");
    // A guide buoy clicked on the buoy of the next station: flagged as probably another buoy.
    for (int row = 0; row + 3 < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() != QLatin1String("Left guide 109 m")) continue;
        for (const wl::CourseBuoyTruth& guide : truth.guideBuoys)
            if (guide.course.x == table->item(row, 1)->text().toDouble() && guide.course.y == -150) {
                table->selectRow(row);
                QTest::mouseClick(child<wl::PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier,
                                  pixelOf(guide.imageX, guide.imageY));
            }
    }
    save(*child<QWidget>(grid, "frameCheckBuoys"), out + "/demo_check_buoys_wrong.png");
    // The loupe while the upper right gate buoy is placed again.
    child<QCheckBox>(grid, "chkLoupe")->setChecked(true);
    {
        const wl::GateBuoyValues& b = truth.gateBuoy(wl::gateBuoyOf(wl::Corner::UpperLeft));
        wl::test::selectorOf(grid, wl::Corner::UpperLeft)->click();
        QTest::mouseClick(child<wl::PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier,
                          pixelOf(b.imageX, b.imageY));
        child<QPushButton>(grid, "Load")->click();
    }
    save(grid, out + "/demo_grid_loupe.png");
    child<QCheckBox>(grid, "chkLoupe")->setChecked(false);
    saveScreen(out + "/demo_screen_calibration.png");
    child<QAction>(grid, "gridExit")->trigger();

    child<QPushButton>(frames, "btnGoToMeasure")->click();
    wl::Measure& m = session.measure();
    wl::MeasurementLoop& loop = m.loop();
    const wl::Coefficients calibration = session.state.TransformCoefficients;
    // Every point measured on the boat's true centre; `shot` names the
    // picture of the ninth point. With `blockSaves`, a folder takes the pass
    // file's place after point 15 until the last point is recorded.
    const auto measureAll = [&](const QString& shot, bool blockSaves) -> QString {
        QString blocked;
        const std::vector<wl::MeasuringPoint> points = loop.plan().points;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (!QTest::qWaitFor([&] { return loop.state() == wl::MeasurementLoop::State::Waiting &&
                                              loop.pointIndex() == int(j); }, 20000))
                return QStringLiteral("point %1 never shown").arg(j + 1);
            const wl::BoatTruth& boat = truth.frame(int(points[j].frame));
            const auto target = wl::courseToImage(
                calibration, {boat.x, wl::nominalCourseY(points[j].distance, wl::BoatDirection::TowardCamera)});
            if (!target) return "a point the calibration cannot place";
            const double x = 15 * std::round(target->x / 15);
            for (const char* name : {"lnMeasure", "lnMeasure1"}) {
                auto* line = child<wl::CanvasLine>(m, name);
                const double at = x + (QLatin1String(name) == QLatin1String("lnMeasure1") ? 15 : 0);
                line->setX1(at);
                line->setX2(at);
            }
            m.updateMeasurement();
            if (j == 8) {
                save(m, out + "/" + shot + ".png");
                saveScreen(out + "/" + shot + "_screen.png");
            }
            if (blockSaves && j == 9) {
                // Closer: 200 % and the loupe.
                child<QToolButton>(m, "btnZoomActual")->click();
                child<QToolButton>(m, "btnZoomIn")->click();
                child<QToolButton>(m, "btnZoomIn")->click();
                child<QCheckBox>(m, "chkLoupe")->setChecked(true);
                m.pointShown();
                save(m, out + "/demo_measure_zoomed.png");
                child<QCheckBox>(m, "chkLoupe")->setChecked(false);
                child<QToolButton>(m, "btnZoomFit")->click();
            }
            if (blockSaves && j == 17) save(m, out + "/demo_measure_unsaved.png");
            child<QPushButton>(m, "Command1")->click();
            if (blockSaves && j == 14) {
                session.pass().waitForSaves();
                blocked = session.pass().filePath();
                QFile::remove(blocked);
                QDir().mkdir(blocked);
            }
        }
        if (blockSaves) {
            if (!QTest::qWaitFor([&] { return loop.state() == wl::MeasurementLoop::State::Saving; }, 20000))
                return "the measurement did not wait for its file";
            QTest::qWait(200);
            save(m, out + "/demo_measure_unsaved_end.png");
            QDir().rmdir(blocked);
        }
        if (!QTest::qWaitFor([&] { return loop.state() == wl::MeasurementLoop::State::Done; }, 20000))
            return "the measurement did not end";
        return {};
    };
    if (const QString why = measureAll(QStringLiteral("demo_measure"), true); !why.isEmpty()) return why;
    const std::vector<wl::MeasuringPoint> points = loop.plan().points;
    // The frame check as if the recorder had repeated the picture of one
    // measuring frame: the results name it beside the report.
    if (session.frameAudit.result) session.frameAudit.result->duplicates = {int(points[20].frame)};
    child<QPushButton>(frames, "Command1")->click();  // Display Results
    wl::Results* results = session.results();
    if (!results) return "no results";
    QTest::qWait(700);
    auto* text = child<QPlainTextEdit>(*results, "txtResults");
    text->moveCursor(QTextCursor::End);
    text->ensureCursorVisible();
    save(*results, out + "/demo_results_uncertainty.png");

    // The evidence of the pass, signed with the official's key, and the start
    // screen with the key's fingerprint beside the official's name.
    wl::EvidenceOptions options;
    options.signingKeyFolder = services.signingKeyFolder;
    if (session.frameAudit.result) options.audit = session.frameAudit.result;
    auto gathered = wl::gatherEvidence(session.pass().record(), session.pass().filePath(), options);
    if (const auto* why = std::get_if<QString>(&gathered)) return *why;
    const wl::EvidencePdf pdf = wl::writeEvidencePdf(std::get<wl::Evidence>(gathered), out + "/demo_evidence.pdf");
    if (!pdf.error.isEmpty()) return pdf.error;
    std::printf("%s\n%s\n", qPrintable(out + "/demo_evidence.pdf"), qPrintable(pdf.signature));
    QFile::copy(session.pass().filePath(), out + "/demo.wlpass");
    // The evidence as the official exports it, with what the program says then.
    dialogs.answerSave(out + "/demo_evidence_exported.pdf");
    child<QPushButton>(*results, "btnExportEvidence")->click();
    if (!dialogs.messageTexts().isEmpty()) std::printf("%s\n", qPrintable(dialogs.lastMessage()));
    saveScreen(out + "/demo_results_screen.png");

    // A second official re-measures it blind, and the comparison comes.
    child<QPushButton>(*results, "Command1")->click();  // "Return"
    frames.hide();
    form.show();
    save(form, out + "/demo_start_with_key.png");
    const QString passFile = session.pass().filePath();
    dialogs.answerOpen(passFile).answerInput(QStringLiteral("Jane Roe")).answerMessage(wl::MessageAnswer::Yes);
    child<QAction>(form, "mnuRemeasureBlind")->trigger();
    if (!session.pass().blind()) return "the blind re-measure did not start";
    if (const QString why = measureAll(QStringLiteral("demo_measure_blind"), false); !why.isEmpty()) return why;
    if (!QTest::qWaitFor([&] { return session.comparison() && session.comparison()->isVisible(); }, 10000))
        return "no comparison";
    save(*session.comparison(), out + "/demo_compare.png");
    saveScreen(out + "/demo_compare_screen.png");
    session.closeComparison();

    // Another video named next. Of another frame size, the setup is not OK
    // for it and measuring is refused; of the same size (the setup kept for a
    // later pass), it is measured, the camera movement against the frame the
    // calibration was made on.
    if (!otherVideo.isEmpty()) {
        frames.hide();
        child<QLineEdit>(form, "txtCapturedFiles")->setText(otherVideo);
        child<QPushButton>(form, "Command1")->click();
        dialogs.answerMessage(wl::MessageAnswer::Yes);  // a new measurement over the complete one
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        const QString kind = loop.running() ? QStringLiteral("same_size") : QStringLiteral("other_size");
        if (loop.running()) {
            if (!QTest::qWaitFor([&] { return loop.state() == wl::MeasurementLoop::State::Waiting; }, 20000))
                return "the kept setup's measurement did not show its first point";
            save(m, out + "/demo_measure_" + kind + ".png");
            loop.answer(wl::MeasurementLoop::Answer::Abort);
        }
        child<QPushButton>(frames, "btnGoToSetup")->click();
        QTest::qWait(300);
        save(grid, out + "/demo_grid_" + kind + ".png");
        saveScreen(out + "/demo_grid_" + kind + "_screen.png");
        dialogs.answerMessage(wl::MessageAnswer::Yes);
        child<QAction>(grid, "gridExit")->trigger();
    }
    for (const QString& said : dialogs.messageTexts()) std::printf("message: %s\n", qPrintable(said));
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wakeline-screenshots OUTDIR [VIDEO [OTHER_VIDEO]]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // With a video the frame selection window shows it in the real player.
    const QString video = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    wl::ScriptedDialogs dialogs;
    wl::FixedClock clock;
    wl::MemoryClipboard clipboard;
    wl::ScriptedKeys keys;
    QTemporaryDir folder;  // the application folder
    // A pass left unfinished there, which the start screen offers to resume.
    {
        wl::PassRecord unfinished = wl::test::measuredPass();
        unfinished.measurements[0].status = wl::MeasurementRun::Status::Measuring;
        unfinished.measurements[0].ended.reset();
        wl::savePassFile(QDir(folder.path()).filePath("Anna_Smith_2026-12-13_1433.wlpass"), unfinished);
    }
    wl::Services services{dialogs,  clock, clipboard, keys,
                          [&dialogs, &video](QWidget* parent) -> wl::Player* {
                              if (video.isEmpty()) return new wl::RecordingPlayer(parent);
                              return new wl::VideoPlayer(dialogs, parent);
                          },
                          folder.path(), 1280, 1024, [] {}, availableScreen()};
    services.signingKeyFolder = QDir(folder.path()).filePath("keys");
    wl::findOrMakeSigningKey(services.signingKeyFolder, "Ada Official", "2026-12-07T09:00:00");
    wl::Session session(services);
    session.start();

    wl::Form1& form = session.form1();
    child<QLineEdit>(form, "txtOfficial")->setText("Ada Official");
    child<QLineEdit>(form, "txtSkierName")->setText("J. Doe");
    child<QLineEdit>(form, "txtTournament")->setText("Autumn Classic");
    child<QLineEdit>(form, "txtLocation")->setText("Lake Serene");
    child<QLineEdit>(form, "txtDate")->setText("12-07-2026");
    child<QLineEdit>(form, "txtBoat")->setText("Tournament 200");
    child<QLineEdit>(form, "txtDriver")->setText("A. Driver");
    child<QLineEdit>(form, "txtCapturedFiles")->setText("/home/official/passes/pass12.avi");
    save(form, out + "/start.png");
    child<QPushButton>(form, "btnSetAside")->click();
    form.hide();

    session.manual().showManual();
    save(session.manual(), out + "/manual.png");
    session.manual().hide();

    // A start in a folder that cannot be written (under a file), declined.
    {
        QFile blocker(QDir(folder.path()).filePath("home"));
        if (blocker.open(QIODevice::WriteOnly)) blocker.close();
        wl::ScriptedDialogs told;
        told.answerMessage(wl::MessageAnswer::No);
        wl::Services unwritable{told, clock, clipboard, keys,
                                [](QWidget* parent) -> wl::Player* { return new wl::RecordingPlayer(parent); },
                                QDir(folder.path()).filePath("home/.local/share/Wakeline"), 1280, 1024, [] {}};
        wl::Session readOnly(unwritable);
        readOnly.start();
        save(readOnly.form1(), out + "/start_folder.png");
        for (const QString& said : told.messageTexts()) std::printf("message: %s\n", qPrintable(said));
        readOnly.form1().hide();
    }

    if (!video.isEmpty()) {
        // The frame selection window with the video open, in both panels.
        child<QLineEdit>(form, "txtCapturedFiles")->setText(video);
        child<QPushButton>(form, "Command1")->click();
        wl::fSelect& frames = session.frameSelection();
        child<QLineEdit>(frames, "Text1")->setText("40");
        child<QPushButton>(frames, "btnSelectSetup")->click();
        child<QPushButton>(frames, "btnSelectStart")->click();
        child<QLineEdit>(frames, "Text1")->setText("244");
        child<QPushButton>(frames, "btnForward")->click();
        // The frame check runs in the background: once while it runs, and its line when it is done.
        save(frames, out + "/fselect_video_checking.png");
        if (!QTest::qWaitFor([&] { return !child<QLabel>(frames, "lblFrameAudit")->text().contains("checking"); }, 60000))
            qWarning("the frame check did not finish");
        save(frames, out + "/fselect_video.png");
        child<QPushButton>(frames, "btnReview")->click();
        save(frames, out + "/fselect_video_review.png");
        child<QPushButton>(frames, "btnReview")->click();
        frames.hide();
        child<QLineEdit>(form, "txtCapturedFiles")->setText("/home/official/passes/pass12.avi");
    }

    // The calibration screen: four marks placed by clicks, "Complete", the
    // buoys and the course drawn over the frame.
    session.frames().capture(lakePicture({800, 560}, kTowerCamera), {session.pass().details().videoFile, 1});
    wl::Grid_Setup& grid = session.gridSetup();
    grid.resize(1380, 780);  // the whole frame beside the panel
    grid.show();
    QTest::qWait(100);
    auto calibrate = [&](const GateBuoys& buoys) {
        for (wl::Corner c : wl::kCornerOrder) {
            wl::test::selectorOf(grid, c)->click();
            QTest::mouseClick(child<wl::PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier, buoys[static_cast<std::size_t>(c)].toPoint());
        }
        child<QPushButton>(grid, "Load")->click();
    };
    child<QLineEdit>(grid, "ipt_file_description_2")->setText("Tower camera, north end");
    calibrate(kTowerCamera);
    child<QPushButton>(grid, "show_alignment")->click();
    child<QPushButton>(grid, "btnShowAllBuoys")->click();
    child<QCheckBox>(grid, "chkboxGridLock")->click();
    save(grid, out + "/grid_setup.png");
    child<QCheckBox>(grid, "chkboxGridLock")->click();

    // The accuracy labels, with the display options open.
    child<QRadioButton>(grid, "optAdvancedAccuracy")->click();
    child<QRadioButton>(grid, "optDetailMeasurement")->click();
    child<QPushButton>(grid, "btnAccuracyCheck")->click();
    save(grid, out + "/grid_accuracy.png");

    // Back on the screen with another setup frame: the bar over the picture.
    const QString setupFrame = session.pass().frames().setup;
    session.pass().setFrameText(wl::FrameRole::Setup, " 200");
    grid.hide();
    grid.show();
    save(grid, out + "/grid_stale_picture.png");
    session.pass().setFrameText(wl::FrameRole::Setup, setupFrame);

    // Level codes where the far end of the course is only a few pixels wide.
    clipboard.setPicture(lakePicture({720, 480}, kShoreCamera));
    child<QAction>(grid, "mnuPaste")->trigger();
    child<QLineEdit>(grid, "ipt_file_description_2")->setText("Shore camera, south end");
    calibrate(kShoreCamera);
    child<QRadioButton>(grid, "optAdvancedAccuracy")->click();
    child<QRadioButton>(grid, "optHomolgationLevel")->click();
    child<QPushButton>(grid, "btnAccuracyCheck")->click();
    save(grid, out + "/grid_accuracy_levels.png");

    grid.hide();

    // Results of a record check, with an earlier pass of the same skier drawn over it.
    child<QLineEdit>(form, "txtCapturedFiles")->setText("/home/official/passes/doe_pass3.avi");
    child<QRadioButton>(form, "Option9")->setChecked(true);
    child<QLineEdit>(session.frameSelection(), "txtStartFrame")->setText("1000");
    child<QLineEdit>(session.frameSelection(), "txtLastFrame")->setText("1799");
    wl::PassState& s = session.state;
    const double samples[6][3][2] = {{{0.05, 27.9}, {0.06, 28.23}, {0.06, 28.56}},
                                     {{0.05, 68.9}, {-0.04, 69.23}, {-0.02, 69.56}},
                                     {{0.22, 109.9}, {0.23, 110.25}, {0.21, 110.56}},
                                     {{-0.10, 150.9}, {-0.12, 151.23}, {-0.09, 151.56}},
                                     {{0.1, 191.9}, {0.08, 192.23}, {0.07, 192.56}},
                                     {{0.0, 232.9}, {0.01, 233.23}, {0.03, 233.56}}};
    for (int b = 1; b <= 6; ++b) {
        s.BuoySampleCount[b] = 3;
        for (int k = 1; k <= 3; ++k) {
            s.BuoyDeviation[b][k] = samples[b - 1][k - 1][0];
            s.BuoyPosition[b][k] = samples[b - 1][k - 1][1];
        }
    }
    s.MeasurementDone = 1;
    // The earlier pass, saved as "Save Result File" writes it.
    const QString earlier = QDir(out).filePath("doe_pass2.txt");
    {
        wl::PassState before;
        const double deviations[6] = {-0.04, 0.09, 0.12, -0.03, 0.15, 0.05};
        for (int b = 1; b <= 6; ++b) {
            before.BuoySampleCount[b] = 2;
            for (int k = 1; k <= 2; ++k) {
                before.BuoyDeviation[b][k] = deviations[b - 1] + 0.01 * k;
                before.BuoyPosition[b][k] = 27.9 + 41 * (b - 1) + 0.4 * k;
            }
        }
        wl::ReportInput input;
        input.skierName = "J. Doe";
        input.tournament = "Autumn Classic";
        input.location = "Lake Serene";
        input.date = "12-06-2026";
        input.driver = "A. Driver";
        input.videoFile = "/home/official/passes/doe_pass2.avi";
        input.lineLengthOption = 9;
        input.startFrameText = "980";
        input.endFrameText = "1770";
        const std::string text = wl::savedResultFileText(wl::buildReport(input, clock.now(), before).text);
        QFile f(earlier);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), static_cast<qint64>(text.size()));
    }
    wl::Results& results = session.openResults();
    results.show();
    QTest::qWait(700);  // the graph timer
    dialogs.answerOpen(earlier).answerInput("1");
    results.btnDisplay_Click();
    save(results, out + "/results.png");
    results.graphImage().save(out + "/results_graph.png");
    results.hide();

    // The measurement screen on sample 12 of a pass, the line on the boat,
    // the edge markers on, as the measurement loop leaves it.
    calibrateDemo(s);
    const double boatX = 1.4, distance = 90;
    session.frames().capture(passFrame(s, boatX, -distance));
    wl::Measure& m = session.measure();
    child<QTimer>(m, "Timer1")->stop();
    const wl::PlanePoint boat = wl::courseToImage(s.TransformCoefficients, {boatX, -distance}).value_or(wl::PlanePoint{});
    child<wl::CanvasLine>(m, "lnMeasure")->setX1(boat.x);
    child<wl::CanvasLine>(m, "lnMeasure")->setX2(boat.x);
    child<wl::CanvasLine>(m, "lnMeasure1")->setX1(boat.x + 15);
    child<wl::CanvasLine>(m, "lnMeasure1")->setX2(boat.x + 15);
    child<wl::CanvasLine>(m, "lnMeasure")->setY1(boat.y - 1500);
    child<wl::CanvasLine>(m, "lnMeasure1")->setY1(boat.y - 1500);
    const wl::PlanePoint centre = wl::courseToImage(s.TransformCoefficients, {1.25, -distance}).value_or(wl::PlanePoint{});
    child<wl::CanvasLine>(m, "lnHorizPos")->setPoints(centre.x - 200, centre.y, centre.x + 200, centre.y);
    child<wl::CanvasLine>(m, "left_edge")->setY1(centre.y - 900);
    child<wl::CanvasLine>(m, "right_edge")->setY1(centre.y - 900);
    child<QCheckBox>(m, "chkEdgeOn")->click();
    child<QRadioButton>(m, "optYellow")->click();
    child<QLineEdit>(m, "txtSample")->setText(" 12");
    child<QLineEdit>(m, "txtFrame")->setText(" 1342");
    child<QLineEdit>(m, "txtDistance")->setText(QString::fromStdString(wl::numberText(distance)));
    m.show();
    m.Form_Activate();
    m.updateMeasurement();
    save(m, out + "/measure.png");
    // Auto-Advance running: the line under it says so and counts down.
    child<QLineEdit>(m, "txtAutoTime")->setText("30");
    child<QCheckBox>(m, "chkAuto")->click();
    m.Form_Activate();
    save(m, out + "/measure_auto.png");
    child<QCheckBox>(m, "chkAuto")->click();
    m.hide();

    // A finished pass opened with "Open Pass" whose video has changed since.
    {
        const QString changedVideo = QDir(folder.path()).filePath("anna.avi");
        QFile v(changedVideo);
        if (v.open(QIODevice::WriteOnly)) v.write("frames of the pass");
        v.close();
        const wl::FileFingerprint f = wl::fingerprintFile(changedVideo);
        const QString passFile = QDir(folder.path()).filePath("Anna_Smith_2026-12-13_1431.wlpass");
        wl::savePassFile(passFile, wl::test::measuredPass(changedVideo, QString(64, QLatin1Char('0')), f.size));
        session.openPassFile(passFile);
        QTest::qWait(700);  // the video check and the graph timer
        if (wl::Results* opened = session.results()) {
            save(*opened, out + "/results_opened.png");
            opened->hide();
        }
        session.destroyResults();
    }

    // A pass measured by two officials, compared: the second official's line
    // a little off here and there, and well off at two points.
    {
        auto demo = std::make_unique<wl::PassState>();
        calibrateDemo(*demo);
        wl::PassRecord r;
        r.calibration.values = wl::workingCalibration(*demo, wl::kTrailingOfComplete);
        wl::MeasurementRun first;
        first.status = wl::MeasurementRun::Status::Complete;
        first.method = wl::MeasurementMethod::FullRecordPath;
        first.direction = wl::BoatDirection::TowardCamera;
        wl::SecondMeasurement second;
        second.run = first;
        second.run.official = QStringLiteral("M. Second");
        second.shuffled = true;
        int n = 0;
        for (double d = 20; d <= 240; d += 6.5) {
            ++n;
            const auto point = [&](double deviation) {
                wl::RecordedPoint p;
                p.number = p.index = n;
                p.frame = 100 + 4 * n;
                p.distance = d;
                p.deviation = deviation;
                p.course = {1.25 + deviation, -d};
                if (const auto image = wl::courseToImage(demo->TransformCoefficients, p.course)) p.line = *image;
                return p;
            };
            const double path = std::round(100 * (0.07 * std::sin(d / 38) - 0.01)) / 100;
            const double off = n == 6 ? 0.09 : n == 29 ? -0.06 : 0.01 * ((n * 37) % 3 - 1);
            first.points.push_back(point(path));
            second.run.points.push_back(point(std::round(100 * (path + off)) / 100));
        }
        r.measurements = {first};
        r.secondMeasurements = {second};
        const auto compared = wl::comparePass(r);
        if (const auto* c = std::get_if<wl::PassComparison>(&compared)) {
            wl::Compare screen(session);
            screen.showComparison(*c, QStringLiteral("Anna_Smith_2026-12-13_1431.wlpass"));
            screen.show();
            QTest::qWait(100);
            save(screen, out + "/compare.png");
        }
    }

    if (!video.isEmpty())
        if (const QString why = demoWalk(video, out, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
            !why.isEmpty())
            std::fprintf(stderr, "the demo walk stopped: %s\n", qPrintable(why));
    return 0;
}
