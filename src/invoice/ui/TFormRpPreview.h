#pragma once

#include "platform/report/Page.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;

namespace his::report {
class PreviewWidget;
}

namespace his::invoice {

// The invoice preview: the prepared pages, the overprint box "套打(&T)" and the print button.
// With the box ticked, printing hands the document's own keys (serial, settle kind, number) back
// to the print routine, which prints the values over the pre-printed paper; with it cleared, the
// pages print as shown.
class TFormRpPreview : public QDialog {
    Q_OBJECT
public:
    using PrintAgain = std::function<void(const QString& serial, const QString& settleKind, qint64 number)>;

    TFormRpPreview(report::Document document, QWidget* parent = nullptr);

    QString DocKind = QStringLiteral("1");   // "1" an invoice, "1-1" a certificate
    qint64 DocNo = 0;
    QString DocSerial;
    QString SettleKind;
    QString printerName;
    PrintAgain printAgain;
    // Called after the pages printed as shown.
    std::function<void()> printedAsShown;

    // Ticks and shows the box, or clears and hides it (a copy on blank paper).
    void setOverprint(bool ticked, bool visible);
    const report::Document& document() const { return m_document; }
    report::PreviewWidget& view() { return *m_view; }
    QCheckBox* cdPrintPart = nullptr;
    QPushButton* BtnPrint = nullptr;

public Q_SLOTS:
    void BtnPrintClick();

private:
    report::Document m_document;
    report::PreviewWidget* m_view = nullptr;
};

} // namespace his::invoice
