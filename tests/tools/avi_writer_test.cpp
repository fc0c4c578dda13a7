// The AVI writer: clear errors, and no file under the target's name until the
// video is complete.
#include "avi_writer/avi_writer.h"
#include "platform/video_source.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using namespace wl::test;

// Each slot writes into `dir_`, a temporary folder shared by all the slots of one test run.
class AviWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Rows pair an unusable setting with the start of the reason the writer must give for it.
    void settingsItCannotTakeAreRefusedWithAReason_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString ok = dir_.filePath("x.avi");
        QTest::newRow("no size") << int(AviCodec::Mjpeg) << QSize(0, 120) << ok << "The video size 0 x 120 is not valid";
        QTest::newRow("dv size") << int(AviCodec::Dv) << QSize(160, 120) << ok
                                 << "DV takes only 720 x 576 at 25 fps or 720 x 480 at 30000/1001 fps";
        QTest::newRow("no folder") << int(AviCodec::Mjpeg) << QSize(160, 120) << dir_.filePath("no/such/x.avi")
                                   << "Cannot create " + dir_.filePath("no/such/x.avi");
    }
    void settingsItCannotTakeAreRefusedWithAReason() {
        QFETCH(int, codec);
        QFETCH(QSize, size);
        QFETCH(QString, path);
        QFETCH(QString, error);
        QString reason;
        auto writer = AviWriter::create(path, videoSettings(AviCodec(codec), size), &reason);
        QVERIFY(!writer);
        // The reason only has to begin with the expected text, so details the writer adds after it
        // do not fail the row.
        QVERIFY2(reason.startsWith(error), qPrintable(reason));
        // A refused create must leave nothing at the target path.
        QVERIFY(!QFile::exists(path));
    }

    void aWrongFrameSizeIsRefusedAndAnAbandonedVideoLeavesNoFile() {
        const QString path = dir_.filePath("abandoned.avi");
        {
            QString reason;
            auto writer = AviWriter::create(path, videoSettings(AviCodec::Mpeg4, QSize(64, 48)), &reason);
            QVERIFY2(writer, qPrintable(reason));
            QVERIFY(writer->write(frameWithCode(1, QSize(64, 48))));
            // A 32 x 32 picture in a 64 x 48 video is refused. The error counts it as frame 2,
            // one-based and counting the frame being written, and `framesWritten` stays at 1.
            QVERIFY(!writer->write(QImage(32, 32, QImage::Format_RGB32)));
            QCOMPARE(writer->error(), QStringLiteral("Frame 2 is 32 x 32, but the video is 64 x 48"));
            QCOMPARE(writer->framesWritten(), 1);
            // Even after one good frame, nothing exists under the target name before finish.
            QVERIFY(!QFile::exists(path));
        }
        // Once the writer is destroyed without finishing, the folder holds no files at all.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList());
    }

    void aFinishedVideoOpensWithItsFramesAndRate() {
        const QString path = dir_.filePath("done.avi");
        AviWriterSettings s = videoSettings(AviCodec::H264, QSize(64, 48), 10, 2);
        // 30000/1001 is about 29.97 fps, which the opened file's info must report within 0.01.
        s.fpsNumerator = 30000;
        s.fpsDenominator = 1001;
        QCOMPARE(writeCodedVideo(path, s, 25), QString());
        OpenedVideo v = openVideoFile(path);
        QVERIFY(v.source);
        QCOMPARE(v.source->info().frameCount, 25);
        QVERIFY(qAbs(v.source->info().fps - 29.97) < 0.01);
        // A finished video leaves no "*.partial" file behind.
        QCOMPARE(QDir(dir_.path()).entryList({"*.partial"}, QDir::Files), QStringList());
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(AviWriterTest)
#include "avi_writer_test.moc"
