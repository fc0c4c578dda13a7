#pragma once
// A PDF file read back as a reader sees it, with poppler's pdftotext and
// pdftoppm and pdfimages (scripts/install-deps.sh installs them):
//
//   QStringList pages = pdfPages("/tmp/evidence.pdf");   // the text of each page
//   QImage page = pdfPageImage("/tmp/evidence.pdf", 3);  // page 3, small
//   distinctColours(page) > 2000                         // a photograph is on it
#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace wl::test {

// The text of every page (pdftotext -layout); empty when the file cannot be read.
inline QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();  // after the last page's form feed
    return pages;
}

// Page `page` (from 1) at 50 dots per inch; null when it cannot be rendered.
inline QImage pdfPageImage(const QString& pdf, int page) {
    QTemporaryDir dir;
    QProcess p;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Every page at 20 dots per inch, in order; empty when the file cannot be rendered.
inline QList<QImage> pdfPageImages(const QString& pdf) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                                         dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QList<QImage> pages;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(name));
    return pages;
}

// Every picture placed in the file (pdfimages), in the order of the pages.
inline QList<QImage> pdfPictures(const QString& pdf) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("picture"))});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QList<QImage> pictures;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("picture-*.png")}, QDir::Files, QDir::Name))
        pictures << QImage(dir.filePath(name));
    return pictures;
}

inline int distinctColours(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) colours.insert(line[x]);
    }
    return static_cast<int>(colours.size());
}

}  // namespace wl::test
