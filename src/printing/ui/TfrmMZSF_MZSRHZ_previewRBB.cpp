#include "printing/ui/TfrmMZSF_MZSRHZ_previewRBB.h"

#include "platform/report/RowSource.h"

namespace his::printing {

using report::Band;
using report::Piece;
using report::TextFont;

namespace {

TextFont summaryFont(double size, bool bold = false) { return TextFont{QStringLiteral("宋体"), size, bold}; }

// The three framed columns: item, department, amount (millimetres from the left margin).
constexpr double SummaryCols[] = {0, 60, 130, 190};

} // namespace

TfrmMZSF_MZSRHZ_previewRBB::TfrmMZSF_MZSRHZ_previewRBB()
{
    report().documentName = QStringLiteral("打印");
    label(QStringLiteral("QRLabel1")).setText(QString());
    const char* captions[] = {"项   目", "科   室", "金   额"};
    const char* fields[] = {"XMMC00", "XMMC01", "XMJE01"};
    Band& header = ColumnHeaderBand1();
    Band& detail = DetailBand1();
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(SummaryCols[i], 0, SummaryCols[i + 1] - SummaryCols[i], 6.35);
        header.addBox(cell);
        header.addLabel(QStringLiteral("QRLabelH%1").arg(i + 1), cell.adjusted(1, 1, -1, 0), QString::fromUtf8(captions[i]),
                        summaryFont(10, true), Qt::AlignHCenter | Qt::AlignTop);
        detail.addBox(cell);
        detail.addText(QString::fromLatin1(fields[i]), cell.adjusted(1, 1, -1, 0),
                       {Piece::field(QString::fromLatin1(fields[i]), i == 2 ? QStringLiteral("#,##0.00") : QString())},
                       summaryFont(9), i == 2 ? (Qt::AlignRight | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignTop));
    }
    // The summary follows the last line on its page; the signature labels of the shared window
    // are kept, "制表人:" in place of its caption.
    SummaryBand1().newPageBefore = false;
    label(QStringLiteral("QRLabel9")).setText(QStringLiteral("制表人:"));
    label(QStringLiteral("QRLabel10")).setText(QStringLiteral("复核员签名:"));
}

void TfrmMZSF_MZSRHZ_previewRBB::setQuery1(db::ResultSet rows)
{
    setRows(std::make_shared<report::ResultSetRows>(std::move(rows)));
}

} // namespace his::printing
