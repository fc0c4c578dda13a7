// wakeline --export-frame VIDEO N OUT.png: the exported picture is the frame
// the player shows at zoom 100; bad inputs give one line on standard error and
// a non-zero exit. The same table runs through exportFrame() and through the
// real program.
#include "app/frame_export.h"
#include "scripted_dialogs.h"
#include "platform/video_player.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using namespace wl::test;

class FrameExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString video_, lossless_, damaged_;

    void cases() {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");  // a part of the one line on standard error
        const QString out = dir_.filePath("frame.png");
        QTest::newRow("first frame") << video_ << "1" << out << 0 << "";
        QTest::newRow("a B-frame after a keyframe") << video_ << "27" << out << 0 << "";
        QTest::newRow("last frame") << video_ << "60" << out << 0 << "";
        QTest::newRow("lossless") << lossless_ << "9" << out << 0 << "";
        QTest::newRow("frame 0") << video_ << "0" << out << 1 << "frame 0 is not in the video";
        QTest::newRow("past the end") << video_ << "61" << out << 1 << "which has frames 1 to 60";
        QTest::newRow("negative") << video_ << "-3" << out << 1 << "frame -3 is not in the video";
        QTest::newRow("not a number") << video_ << "twelve" << out << 1 << "'twelve' is not a frame number";
        QTest::newRow("fraction") << video_ << "2.5" << out << 1 << "'2.5' is not a frame number";
        QTest::newRow("no such video") << dir_.filePath("missing.avi") << "1" << out << 1 << "does not exist";
        QTest::newRow("not a video") << damaged_ << "1" << out << 1 << "is not a video file that Wakeline can read";
        QTest::newRow("folder as video") << dir_.path() << "1" << out << 1 << "cannot be read";
        QTest::newRow("unwritable output") << video_ << "1" << dir_.filePath("no/such/folder/f.png") << 1
                                           << "Could not create";
        QTest::newRow("output is a folder") << video_ << "1" << dir_.path() << 1 << "Could not";
    }

    // A written file is the player's picture of that frame at zoom 100.
    void checkWritten(const QString& video, int frame, const QString& output) {
        QImage written(output);
        QVERIFY2(!written.isNull(), qPrintable(output));
        QCOMPARE(frameCodeOf(written), frame);
        ScriptedDialogs dialogs;
        VideoPlayer player(dialogs);
        player.setZoom(100);
        player.setFileName(video);
        player.SendMCIString(QStringLiteral("play from %1 to %1 wait").arg(frame));
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), player.displayedFrame().convertToFormat(QImage::Format_RGB32));
    }

private slots:
    void initTestCase() {
        video_ = dir_.filePath("pass.avi");
        QString error = writeCodedVideo(video_, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 25, 2), 60);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        lossless_ = dir_.filePath("lossless.avi");
        error = writeCodedVideo(lossless_, videoSettings(AviCodec::Ffv1, QSize(96, 64)), 10);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        damaged_ = dir_.filePath("notes.avi");
        QFile f(damaged_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a video\r\n");
    }

    void exportFunction_data() { cases(); }
    void exportFunction() {
        QFETCH(QString, video);
        QFETCH(QString, frame);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFile::remove(dir_.filePath("frame.png"));
        const FrameExport result = exportFrame(video, frame, output);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY(result.message.isEmpty());
            checkWritten(video, frame.toInt(), output);
        } else {
            QVERIFY2(result.message.startsWith("wakeline: ") && result.message.contains(message),
                     qPrintable(result.message));
            QVERIFY(!result.message.contains('\n'));
            QVERIFY(!QFile::exists(dir_.filePath("frame.png")));
        }
    }

    void realProgram_data() {
        cases();
        QTest::newRow("missing arguments") << video_ << "1" << QString() << 2 << "--export-frame needs VIDEO N OUT.png";
    }
    void realProgram() {
        QFETCH(QString, video);
        QFETCH(QString, frame);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFile::remove(dir_.filePath("frame.png"));
        QProcess program;
        QStringList arguments{"--export-frame", video, frame};
        if (!output.isNull()) arguments << output;
        program.start(QStringLiteral(WAKELINE_BINARY), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        if (exitCode == 0) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            checkWritten(video, frame.toInt(), output);
        } else {
            QVERIFY2(errors.contains(message), qPrintable(errors));
            if (exitCode == 1) QCOMPARE(errors.count('\n'), 1);
        }
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(FrameExportTest)
#include "frame_export_test.moc"
