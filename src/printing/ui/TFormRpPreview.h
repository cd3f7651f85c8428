#pragma once

#include "platform/report/Page.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace his::report {
class PreviewWidget;
}

namespace his::printing {

struct OverprintDocument;

// The overprint preview "打印预览" of receipts, invoices, slips and hand-in sheets: the prepared
// pages with zoom, paging, saving and reloading, and the choice "套打(&T)" between printing the
// pages as shown and handing the document to the direct-print routine of its kind, which fills
// the pre-printed paper.
class TFormRpPreview : public QDialog {
    Q_OBJECT
public:
    using PrintAgain = std::function<void(const QString& serial, const QString& settleKind, qint64 number)>;

    explicit TFormRpPreview(report::Document document, QWidget* parent = nullptr);

    // "0" registration slip, "1" invoice, "1-1" invoice (other layout), "2" appointment slip,
    // "3" hand-in sheet, "4" deposit receipt, "5" deposit refund, "9" report, "20" treatment slip.
    QString DocKind = QStringLiteral("1");
    QString SettleKind;
    QString DocNo;       // for invoices the number, which must be numeric
    QString DocSerial;
    QString printerName;
    // The direct print of an invoice ("1", "1-1") from the document's own keys.
    PrintAgain printAgain;
    // The direct print of any other kind (a registration slip to the paper or the port).
    std::function<void()> overprint;
    // Called after the pages printed as shown.
    std::function<void()> printedAsShown;

    // Takes the kind, keys and routine a layout's preview handler handed over.
    void setDocument(const OverprintDocument& document);
    // Ticks and shows the box, or clears and hides it (a copy on blank paper).
    void setOverprint(bool ticked, bool visible);
    const report::Document& document() const { return m_document; }
    report::PreviewWidget& view() { return *m_view; }
    // The page panels and the box by the document kind; the zoom back to 100.
    void ShowPageStatus();

    QCheckBox* cdPrintPart = nullptr;
    QPushButton* BtnPrint = nullptr;
    QLabel* StatusPage = nullptr;
    QLabel* StatusCount = nullptr;
    QLabel* StatusKind = nullptr;

public Q_SLOTS:
    void BtnPrintClick();
    void BtnNormalClick();
    void BtnZoomClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnSetupClick();
    void BtnSaveClick();
    void BtnOpenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // True when the document went to its direct routine or printed as shown.
    bool printOverprint();

    report::Document m_document;
    report::PreviewWidget* m_view = nullptr;
};

// A rendered report kept in a file and read back ("保存报表", "打开报表"). Throws ReportError.
void saveReportFile(const report::Document& document, const QString& path);
report::Document loadReportFile(const QString& path);

// Opens the window for a layout's prepared pages.
void openOverprintPreview(const report::Document& document, const OverprintDocument& overprint, QWidget* parent);

} // namespace his::printing
