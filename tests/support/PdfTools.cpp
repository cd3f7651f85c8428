/*
 * Runs poppler's command-line tools as child processes and turns their output into page counts,
 * sizes in millimetres, images and text. The calls go through one blocking helper that throws when
 * a tool fails, so callers need not check for half an answer. darkPixelsInMm works on an image
 * that is already rasterized and needs the resolution it was made with.
 */
#include "PdfTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

namespace his::test {

namespace {

// A PDF point is 1/72 inch and an inch 25.4 mm, so a width of 595 points comes to about 209.9 mm.
constexpr double MmPerPoint = 25.4 / 72;

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // waitForFinished is false both after 60 seconds and when the program could not be started.
    // The exit status is asked before the code, since a crashed process has no meaningful exit
    // code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

} // namespace

PdfInfo pdfInfo(const QString& path)
{
    PdfInfo info;
    const QString summary = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(summary);
    if (!m.hasMatch())
        throw std::runtime_error("pdfinfo shows no page count for " + path.toStdString());
    info.pages = m.captured(1).toInt();
    // Without a page range pdfinfo gives the size of the first page only, so the count is read
    // first and passed as the last page here.
    const QString sizes = QString::fromUtf8(
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QString::number(info.pages), path}));
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(sizes); it.hasNext();) {
        const auto s = it.next();
        info.pageSizesMm.emplace_back(s.captured(1).toDouble() * MmPerPoint, s.captured(2).toDouble() * MmPerPoint);
    }
    return info;
}

QImage rasterizePdfPage(const QString& path, int page, int dpi)
{
    // The directory goes away with this object, so the image has to be loaded before the function
    // returns.
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile the output is exactly the stem plus .png; otherwise a page number would be
    // added to the name opened below.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                     path, stem});
    QImage image(stem + QStringLiteral(".png"));
    if (image.isNull())
        throw std::runtime_error("pdftoppm wrote no image for " + path.toStdString());
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QString pdfFonts(const QString& path)
{
    return QString::fromUtf8(run(QStringLiteral("pdffonts"), {path}));
}

QString pdfText(const QString& path)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
}

int darkPixelsInMm(const QImage& image, int dpi, const QRectF& mm)
{
    const double s = dpi / 25.4;
    // The rectangle is rounded outwards, so pixels it only touches count as well: at 254 dpi a
    // left edge of 1.05 mm is 10.5 pixels and starts at pixel 10. Cutting it to the image keeps
    // the scan line reads in bounds, and no overlap gives 0.
    const QRect area = QRectF(mm.topLeft() * s, mm.size() * s).toAlignedRect().intersected(image.rect());
    // In this format a pixel is one byte, which is why line[x] can be compared directly.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            dark += line[x] < 128 ? 1 : 0;
    }
    return dark;
}

} // namespace his::test
