// wakeline-screenshots OUTDIR [VIDEO]
// Opens the screens in typical states on the current display (run it under
// xvfb-run) and writes one PNG per screen into OUTDIR, for looking at the
// layout without clicking through a pass.
#include "app/form1.h"
#include "app/session.h"
#include "core/number_text.h"
#include "core/transform.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/recording_player.h"
#include "platform/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <cstdio>

namespace {

void save(QWidget& w, const QString& path) {
    w.show();
    w.raise();
    QTest::qWait(200);
    if (!w.grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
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
QImage demoFrame(const wl::PassState& s, double boatX, double boatY) {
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wakeline-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    wl::ScriptedDialogs dialogs;
    wl::FixedClock clock;
    wl::MemoryClipboard clipboard;
    wl::ScriptedKeys keys;
    wl::Services services{dialogs,  clock, clipboard, keys,
                          [](QWidget* parent) -> wl::Player* { return new wl::RecordingPlayer(parent); },
                          QDir::tempPath(), 1280, 1024, [] {}};
    wl::Session session(services);

    wl::Form1& form = session.form1();
    form.txtSkierName->setText("J. Doe");
    form.txtTournament->setText("Autumn Classic");
    form.txtLocation->setText("Lake Serene");
    form.txtDate->setText("12-07-2026");
    form.txtBoat->setText("Tournament 200");
    form.txtDriver->setText("A. Driver");
    form.txtCapturedFiles->setText("/home/official/passes/pass12.avi");
    save(form, out + "/start.png");
    form.hide();

    session.manual().showManual();
    save(session.manual(), out + "/manual.png");
    session.manual().hide();

    // The measurement screen on sample 12 of a pass, the line on the boat,
    // the edge markers on, as the measurement loop leaves it.
    wl::PassState& s = session.state;
    calibrateDemo(s);
    const double boatX = 1.4, distance = 90;
    session.frames().capture(demoFrame(s, boatX, -distance));
    wl::Measure& m = session.measure();
    m.Timer1->stop();
    s.CourseX = boatX;
    s.CourseY = -distance;
    (void)wl::CourseToImage(s);
    m.lnMeasure->setX1(s.ImageX);
    m.lnMeasure->setX2(s.ImageX);
    m.lnMeasure1->setX1(s.ImageX + 15);
    m.lnMeasure1->setX2(s.ImageX + 15);
    m.lnMeasure->setY1(s.ImageY - 1500);
    m.lnMeasure1->setY1(s.ImageY - 1500);
    s.CourseX = 1.25;
    (void)wl::CourseToImage(s);
    m.lnHorizPos->setPoints(s.ImageX - 200, s.ImageY, s.ImageX + 200, s.ImageY);
    m.left_edge->setY1(s.ImageY - 900);
    m.right_edge->setY1(s.ImageY - 900);
    m.chkEdgeOn->click();
    m.optYellow->click();
    m.txtSample->setText(" 12");
    m.txtFrame->setText(" 1342");
    m.txtDistance->setText(QString::fromStdString(wl::numberText(distance)));
    m.show();
    m.Form_Activate();
    m.updateMeasurement();
    save(m, out + "/measure.png");
    return 0;
}
