/*
 * Lays out band reports that share one frame. The constructor taking a length and a title label
 * sets paper, margins, title band and band heights; the other two constructors delegate to it or
 * derive from it and add their own summary band. Many labels start empty and are found by name
 * later to receive their text, so the names are part of the contract. The page setters replace
 * only the paper, either from given values or from the user's print settings.
 */
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

#include "printing/engine/PrintSettings.h"
#include "platform/report/ReportError.h"

namespace his::printing {

using report::Band;
using report::Piece;
using report::TextFont;

namespace {

TextFont font(double size, bool bold = false) { return TextFont{QStringLiteral("宋体"), size, bold}; }

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignTop;

// Surrounding blanks are allowed. Empty text or a decimal comma fails: "210.08" gives 210.08,
// "210,08" throws.
double millimetres(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw report::ReportError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace

// The title label "QRLabel1" selects the short variant of the frame, with 9 point header text and
// the title "报表".
TfrmMZSF_PreviewSFRBB::TfrmMZSF_PreviewSFRBB() : TfrmMZSF_PreviewSFRBB(110, QStringLiteral("QRLabel1"))
{
    Band& summary = SummaryBand1();
    summary.heightMm = 11.1;
    const TextFont f = font(9);
    summary.addLabel(QStringLiteral("qrlbHJ"), QRectF(2.1, 1.1, 24.1, 0), {}, f, Left);
    summary.addLabel(QStringLiteral("QRLabel9"), QRectF(1.9, 5.8, 0, 0), QStringLiteral("制表人签名："), f, Left);
    summary.addLabel(QStringLiteral("lblSFY"), QRectF(22.2, 5.8, 16.1, 0), {}, f, Centre);
    summary.addLabel(QStringLiteral("QRLabel10"), QRectF(43.7, 5.8, 0, 0), QStringLiteral("复核员签名："), f, Left);
    summary.addLabel(QStringLiteral("lblFHY"), QRectF(63.8, 5.8, 16.1, 0), {}, f, Left);
    summary.addLabel(QStringLiteral("qrlbHJJE00_L"), QRectF(83.9, 5.8, 14.6, 0), QStringLiteral("合计金额:"), f, Right);
    summary.addLabel(QStringLiteral("qrlbHJJE00_V"), QRectF(99.2, 5.8, 0, 0), {}, f, Left);
    summary.addLabel(QStringLiteral("QRLabel2"), QRectF(134.7, 5.8, 0, 0), QStringLiteral("打印时间:"), f, Left);
    summary.addText(QStringLiteral("QRSysData1"), QRectF(149.8, 5.8, 0, 0), {Piece::printTime()}, f, Left);
    // Runs along the lower edge of the 11.1 mm band, from 0.5 to 17.7 mm.
    summary.addLine(QPointF(0.5, 11.1), QPointF(0.5 + 17.2, 11.1), 0.26, report::PenStyle::Dot);   // QRShape1
    const double columns[] = {24.1, 51.6, 79.1, 108.7};
    const char* captions[] = {"QRLabel11", "QRLabel12", "QRLabel13", "QRLabel14"};
    const char* values[] = {"QrQQJC00", "QRBQZJ00", "QRBQJS00", "QRBQJC00"};
    // Each column pairs a caption with a value beneath it: for i = 1, QRLabel12 at 12.2 mm and
    // QRBQZJ00 at 18.0 mm, both 51.6 mm from the left. All of them start empty.
    for (int i = 0; i < 4; ++i) {
        summary.addLabel(QLatin1String(captions[i]), QRectF(columns[i], 12.2, 13.0, 0), {}, f, Left);
        summary.addLabel(QLatin1String(values[i]), QRectF(columns[i], 18.0, 13.0, 0), {}, f, Centre);
    }
    summary.addLabel(QStringLiteral("QRLabel7"), QRectF(0.8, 18.0, 13.0, 0), {}, f, Left);
}

TfrmMZSF_PreviewSFRBB::TfrmMZSF_PreviewSFRBB(double lengthMm, const QString& titleLabel)
{
    report::BandReport& r = report();
    r.documentName = QStringLiteral("报表");
    r.paper = {210.08, lengthMm, QPageLayout::Portrait};
    // Leaves 190.08 mm of the 210.08 mm width for the bands, in which the title box from 33.9 to
    // 155.9 mm sits about centred.
    r.margins = {10, 10, 10, 10};

    // The label's name, not the length, picks the variant: a name other than "QRLabel1" gets the
    // department income title and 11 point header text.
    const bool longPage = titleLabel != QLatin1String("QRLabel1");
    const double headerSize = longPage ? 11 : 9;
    Band& title = TitleBand1();
    title.heightMm = 15.1;
    title.addLabel(titleLabel, QRectF(33.9, 0.8, 122.0, 0),
                   longPage ? QStringLiteral("住院科室收入表") : QStringLiteral("报表"), font(12, true), Centre);
    title.addLabel(QStringLiteral("lblYY"), QRectF(1.3, 10.1, 0, 0), QStringLiteral("1999"), font(headerSize), Left);
    title.addLabel(QStringLiteral("QRLabel8"), QRectF(169.1, 10.1, 13.0, 0), QStringLiteral("单位：元"),
                   font(headerSize), Right);
    title.addLabel(QStringLiteral("QRLabel5"), QRectF(146.6, 5.6, 0, 0), QStringLiteral("共"), font(headerSize), Left);
    // The total is a plain label that shows "1" until it is given another text, whereas the page
    // number after it is a field filled in for each page.
    title.addLabel(QStringLiteral("qrlbZGYS"), QRectF(152.4, 5.6, 0, 0), QStringLiteral("1"), font(headerSize), Centre);
    title.addLabel(QStringLiteral("QRLabel6"), QRectF(156.6, 5.6, 0, 0), QStringLiteral("页"), font(headerSize), Left);
    title.addLabel(QStringLiteral("QRLabel4"), QRectF(162.2, 5.6, 0, 0), QStringLiteral("第"), font(headerSize), Left);
    title.addText(QStringLiteral("QRSysData2"), QRectF(166.4, 5.6, 0, 0), {Piece::pageNumber()}, font(headerSize),
                  Centre);
    title.addLabel(QStringLiteral("QRLabel3"), QRectF(178.6, 5.6, 0, 0), QStringLiteral("页"), font(headerSize), Left);

    ColumnHeaderBand1().heightMm = 6.35;
    DetailBand1().heightMm = 6.35;
    Band& summary = SummaryBand1();
    // A derived constructor runs after this one and may switch it off, as
    // TfrmMZSF_MZSRHZ_previewRBB does.
    summary.newPageBefore = true;   // the signature block prints on a page of its own
}

// The title is named "QrbTitle" here, which leaves the name "QRLabel1" free for the second footer
// line.
TfrmMZSF_MZKSSRFCBB_Print::TfrmMZSF_MZKSSRFCBB_Print() : TfrmMZSF_PreviewSFRBB(270, QStringLiteral("QrbTitle"))
{
    Band& summary = SummaryBand1();
    summary.heightMm = 17.2;
    summary.addLabel(QStringLiteral("QrlFooter"), QRectF(1.9, 5.8, 0, 0), {}, font(9), Left);
    summary.addLabel(QStringLiteral("QRLabel1"), QRectF(1.9, 11.1, 0, 0), {}, font(9), Left);
}

// Only "0" means portrait; other texts, the empty one included, give landscape. Margins and band
// positions stay as they were built.
void TfrmMZSF_PreviewSFRBB::setPage(double widthMm, double lengthMm, const QString& orientation)
{
    report().paper = {widthMm, lengthMm,
                      orientation == QLatin1String("0") ? QPageLayout::Portrait : QPageLayout::Landscape};
}

void TfrmMZSF_PreviewSFRBB::setPage(const QString& widthMm, const QString& lengthMm, const QString& orientation)
{
    // Both sizes are parsed before the call, so a bad one throws with the paper unchanged.
    setPage(millimetres(widthMm), millimetres(lengthMm), orientation);
}

// No constructor here calls it, so a report keeps its built-in size until the caller does. The
// settings are copied at that moment, and later changes need another call.
void TfrmMZSF_PreviewSFRBB::applyUserPageSetup()
{
    const PrintSettings& s = printSettings();
    setPage(s.userPageWidth, s.userPageHeight, s.userPageOrientation);
}

} // namespace his::printing
