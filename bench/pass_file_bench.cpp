// pass_file_bench [--points N,N,...] [--runs R]
// The pass file is saved after every recorded point. This prints, for passes
// of N recorded points (every frame, the largest kind), the size of the file
// and the time to build its text, to build it signed (the text, the bytes a
// signature covers with their SHA-256, the Ed25519 signature, and the check
// that what is written holds), to save it signed (atomically, with the file
// synchronised to the disk) and to read and check it back.
#include "model/pass_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wl;

namespace {

PassRecord everyFramePass(int points) {
    PassRecord r;
    r.program = QStringLiteral("Wakeline Version 20.0");
    r.details.skierName = QStringLiteral("Anna Smith");
    r.details.videoFile = QStringLiteral("/passes/anna.avi");
    r.details.method = MeasurementMethod::EveryFrame;
    r.video = {QStringLiteral("/passes/anna.avi"), 987654321, 1600, QStringLiteral("MPEG-4 part 2"), 29.97,
               QString(64, QLatin1Char('a'))};
    r.frames = {QStringLiteral(" 1"), QStringLiteral(" 1"), QStringLiteral(" %1").arg(points)};
    r.calibration.valid = true;
    for (int i = 1; i <= 8; ++i) r.calibration.values.coefficients[i] = 1.0 / (i + 0.37);
    MeasurementRun run;
    run.status = MeasurementRun::Status::Measuring;
    run.method = MeasurementMethod::EveryFrame;
    run.frameStep = 1;
    run.startFrame = 1;
    run.endFrame = static_cast<int>(points);
    for (int f = 1; f <= points; ++f) {
        RecordedPoint p;
        p.number = f;
        p.index = f;
        p.frame = f;
        p.distance = (f - 1) * 259.0 / points;
        p.line = {2816.0 + 15 * (f % 7), 1600 + 16.3 * f};
        p.deviation = 0.01 * (f % 23 - 11);
        p.course = {1.25 + p.deviation + 0.0021, -p.distance};
        p.time = {2026, 12, 13, 14, 30 + f / 60 % 30, f % 60};
        run.points.push_back(p);
    }
    r.measurements.push_back(run);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> counts{50, 200, 800, 1500};
    int runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--points")) {
            counts.clear();
            for (const QString& n : args[i + 1].split(',')) counts << n.toInt();
        }
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir;
    KeySeed seed;
    seed.fill(7);
    const PassSigner signer{std::make_shared<SigningKey>(SigningKey{QStringLiteral("Ada Official"), KeyPair(seed), {}}),
                            {2026, 12, 13, 14, 40, 0}};
    std::printf("%8s %10s %12s %12s %12s %12s   (median of %d runs)\n", "points", "file KB", "text ms", "signed ms",
                "save ms", "read ms", runs);
    for (int n : counts) {
        const PassRecord record = everyFramePass(n);
        const QString path = dir.filePath(QStringLiteral("bench.wlpass"));
        std::vector<double> text, signedText, save, read;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const QByteArray bytes = passFileText(record);
            text.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const QByteArray signedBytes = signedPassFileText(record, signer);
            signedText.push_back(double(t.nsecsElapsed()) / 1e6);
            if (signedBytes.size() <= bytes.size()) {
                std::fprintf(stderr, "the pass file was not signed\n");
                return 1;
            }
            t.restart();
            if (const QString e = savePassFile(path, record, signer); !e.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(e));
                return 1;
            }
            save.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            if (!loadPassFile(path).ok()) {
                std::fprintf(stderr, "the pass file does not read back\n");
                return 1;
            }
            read.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("%8d %10.0f %12.2f %12.2f %12.2f %12.2f\n", n, double(QFileInfo(path).size()) / 1024, median(text),
                    median(signedText), median(save), median(read));
    }
    return 0;
}
