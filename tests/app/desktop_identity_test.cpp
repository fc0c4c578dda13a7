// The window icon is the installed menu icon, drawn at every usual size, and
// the windows name the desktop entry that the package installs.
#include "app/desktop_identity.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

using namespace wl;

class DesktopIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void theIconIsDrawnAtEverySize() {
        const QIcon icon = applicationIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Transparent outside the rounded square, water in it, the white wake in the middle.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            const QColor water = image.pixelColor(size / 8, size / 2);
            QVERIFY2(water.alpha() == 255 && water.blue() > water.red() + 60, qPrintable(water.name()));
            if (size < 32) continue;  // the wake is thinner than a pixel there
            const QColor wake = image.pixelColor(size * 63 / 128, size * 7 / 8);
            QVERIFY2(wake.lightness() > 180, qPrintable(wake.name()));
        }
    }

    void theWindowsNameTheDesktopEntry() {
        applyDesktopIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.wakeline.Wakeline"));
        QVERIFY(!QGuiApplication::windowIcon().isNull());
    }
};

QTEST_MAIN(DesktopIdentityTest)
#include "desktop_identity_test.moc"
