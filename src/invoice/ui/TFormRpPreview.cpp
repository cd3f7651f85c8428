/*
 * Shows a finished document in a dialog and prints it on request by one of two routes: the shown
 * pages go to printerName, or the printAgain callback prints from the stored serial, kind and
 * number. The members as they stand when the print button is pressed decide the route. A print
 * that does not throw ends the dialog as accepted, the close button as rejected.
 */
#include "TFormRpPreview.h"

#include "platform/report/Preview.h"
#include "printing/LayoutForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace his::invoice {

TFormRpPreview::TFormRpPreview(report::Document document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("FormRpPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    cdPrintPart = new QCheckBox(QStringLiteral("套打(&T)"), this);
    cdPrintPart->setObjectName(QStringLiteral("cdPrintPart"));
    cdPrintPart->setChecked(true);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    bar->addWidget(BtnPrint);
    bar->addWidget(cdPrintPart);
    bar->addStretch();
    bar->addWidget(close);
    layout->addLayout(bar);
    m_view = new report::PreviewWidget(this);
    m_view->setDocument(m_document);
    layout->addWidget(m_view, 1);
    resize(900, 640);
    connect(BtnPrint, &QPushButton::clicked, this, &TFormRpPreview::BtnPrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormRpPreview::setOverprint(bool ticked, bool visible)
{
    // Hiding the box does not untick it: BtnPrintClick reads the tick even when the operator
    // cannot see it.
    cdPrintPart->setChecked(ticked);
    cdPrintPart->setVisible(visible);
}

void TFormRpPreview::BtnPrintClick()
{
    // Disabled before printing starts, so a second click cannot send the job twice.
    BtnPrint->setEnabled(false);
    try {
        // All three conditions must hold; with the box ticked but DocKind "2", the shown pages are
        // printed.
        if (cdPrintPart->isChecked() && DocKind == u"1" && printAgain) {
            printAgain(DocSerial, SettleKind, DocNo);
        } else {
            report::PrintJob job;
            job.printerName = printerName;
            printing::printJob(m_document, job);
            if (printedAsShown)
                printedAsShown();
        }
    } catch (const std::exception&) {
        // The window stays open for another try.
        BtnPrint->setEnabled(true);
        return;
    }
    accept();
}

} // namespace his::invoice
