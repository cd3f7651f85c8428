#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// Looks into a written PDF with poppler's command-line tools (poppler-utils).
namespace his::test {

struct PdfInfo {
    int pages = 0;
    std::vector<QSizeF> pageSizesMm;   // of every page
};

// Throws std::runtime_error when the tool fails or the file is no PDF.
PdfInfo pdfInfo(const QString& path);
// One page (from 1) as a greyscale image at the resolution.
QImage rasterizePdfPage(const QString& path, int page, int dpi);
// The fonts the file uses, as pdffonts lists them.
QString pdfFonts(const QString& path);
// The text layer of the file, as pdftotext reads it.
QString pdfText(const QString& path);
// Dark pixels (below mid grey) of the image inside the rectangle given in millimetres.
int darkPixelsInMm(const QImage& image, int dpi, const QRectF& mm);

} // namespace his::test
