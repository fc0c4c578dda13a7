// wakeline --export-frame VIDEO N OUT: the exported picture is the frame the
// player shows at zoom 100, in the format OUT's extension names; bad inputs give
// one line on standard error and a non-zero exit. The same table runs through
// exportFrame() and through the real program.
#include "app/frame_export.h"
#include "scripted_dialogs.h"
#include "platform/video_player.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using namespace wl::test;

// Runs one table of export cases twice: through exportFrame() in this process and through the
// built program. dir_ holds the generated videos and every output for the whole run, and
// initTestCase fills the paths that cases() puts into the rows.
class FrameExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set in initTestCase: video_ is 60 frames of MPEG-4 at 160 x 120, lossless_ is 10 frames of
    // FFV1 at 96 x 64, and damaged_ is a short text file with an .avi name.
    QString video_, lossless_, damaged_;

    // The frame is a string so that words and fractions can be passed. Rows that expect exit code
    // 0 expect an empty message.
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
        QTest::newRow("as JPEG") << video_ << "27" << dir_.filePath("frame.jpg") << 0 << "";
        QTest::newRow("as JPEG, long upper-case name") << video_ << "28" << dir_.filePath("frame.JPEG") << 0 << "";
        QTest::newRow("as BMP") << lossless_ << "9" << dir_.filePath("frame.bmp") << 0 << "";
        // Only the last suffix counts, so "frame.png.txt" is refused like a name with no suffix at
        // all.
        for (const char* name : {"frame.tif", "frame.gif", "frame", "frame.png.txt"})
            QTest::newRow(name) << video_ << "1" << dir_.filePath(name) << 1
                                << "is not a picture name that Wakeline can write: end it in .png, .jpg, .jpeg or .bmp";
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
        // folder.png is a directory made in initTestCase, so the export cannot open it as a file.
        QTest::newRow("output is a folder") << video_ << "1" << dir_.filePath("folder.png") << 1 << "Could not";
    }

    QStringList writtenFrames() const { return QDir(dir_.path()).entryList({"frame*"}, QDir::Files); }
    // Clears what earlier rows wrote, so that a failing row's check that nothing was written
    // cannot see another row's picture.
    void removeWrittenFrames() const {
        for (const QString& name : writtenFrames()) QFile::remove(dir_.filePath(name));
    }

    // A written file holds the format its extension names and the player's
    // picture of that frame at zoom 100: exactly, or within JPEG's losses.
    void checkWritten(const QString& video, int frame, const QString& output) {
        // imageFormat probes the file's contents, not its name. Qt calls JPEG "jpeg", so only
        // "jpg" needs mapping. ".JPEG" lowers to "jpeg", and "png" and "bmp" match as they are.
        const QByteArray format = QImageReader::imageFormat(output);
        const QString extension = QFileInfo(output).suffix().toLower();
        QCOMPARE(format, extension == "jpg" ? QByteArray("jpeg") : extension.toLatin1());
        // Both pictures go to RGB32, so the comparison ignores how each was stored.
        const QImage written = QImage(output).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!written.isNull(), qPrintable(output));
        QCOMPARE(frameCodeOf(written), frame);
        // A fresh player at zoom 100 stops on the requested frame, and its displayed picture is
        // the reference.
        ScriptedDialogs dialogs;
        VideoPlayer player(dialogs);
        player.setZoom(100);
        player.setFileName(video);
        player.SendMCIString(QStringLiteral("play from %1 to %1 wait").arg(frame));
        const QImage shown = player.displayedFrame().convertToFormat(QImage::Format_RGB32);
        // PNG and BMP are lossless, so they must match pixel for pixel.
        if (format != "jpeg") {
            QCOMPARE(written, shown);
            return;
        }
        QCOMPARE(written.size(), shown.size());
        double difference = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = written.pixel(x, y), b = shown.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // This gives the mean absolute difference per channel. For example, at 160 x 120 there are
        // 57600 channel values, and a summed difference of 100000 gives about 1.74, which passes.
        difference /= 3.0 * shown.width() * shown.height();
        QVERIFY2(difference < 3, qPrintable(QString::number(difference)));  // quality 95: a level or two
    }

private slots:
    void initTestCase() {
        video_ = dir_.filePath("pass.avi");
        // The 60 frames give the table its range of 1 to 60, so 61 is past the end.
        QString error = writeCodedVideo(video_, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 25, 2), 60);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        lossless_ = dir_.filePath("lossless.avi");
        error = writeCodedVideo(lossless_, videoSettings(AviCodec::Ffv1, QSize(96, 64)), 10);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QDir(dir_.path()).mkdir("folder.png"));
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
        removeWrittenFrames();
        // In-process, the exit code and the message come back in the result instead of from a
        // process.
        const FrameExport result = exportFrame(video, frame, output);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY(result.message.isEmpty());
            // toInt() is only used on success rows, where the frame is a whole number.
            checkWritten(video, frame.toInt(), output);
        } else {
            // Every failure is a single line that starts with "wakeline: " and leaves no frame*
            // file behind.
            QVERIFY2(result.message.startsWith("wakeline: ") && result.message.contains(message),
                     qPrintable(result.message));
            QVERIFY(!result.message.contains('\n'));
            QVERIFY(writtenFrames().isEmpty());
        }
    }

    void realProgram_data() {
        cases();
        // This row exists only for the real program. A null output leaves OUT off the command
        // line, and this usage error gives exit code 2 instead of the 1 that bad inputs give.
        QTest::newRow("missing arguments") << video_ << "1" << QString() << 2 << "--export-frame needs VIDEO N OUT.png";
    }
    void realProgram() {
        QFETCH(QString, video);
        QFETCH(QString, frame);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        removeWrittenFrames();
        QProcess program;
        QStringList arguments{"--export-frame", video, frame};
        if (!output.isNull()) arguments << output;
        program.start(QStringLiteral(WAKELINE_BINARY), arguments);
        // 30 seconds bounds the run. NormalExit on the next line rules out a crash, whatever the
        // exit code.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        if (exitCode == 0) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            checkWritten(video, frame.toInt(), output);
        } else {
            QVERIFY2(errors.contains(message), qPrintable(errors));
            // Only exit-1 errors are held to exactly one line. The usage message only has to
            // contain its words.
            if (exitCode == 1) QCOMPARE(errors.count('\n'), 1);
        }
        // Standard output stays empty in every case, success or failure.
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(FrameExportTest)
#include "frame_export_test.moc"
