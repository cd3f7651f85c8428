#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::slips {

// "打印": the public-medical account slip of one saved slip, totalled by SP_SF_GYJZDZBBT and
// printed through the grid print window; it closes itself afterwards.
class TfrmMZSF_GYFZJZD_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GYFZJZD_Preview(QWidget* parent = nullptr);
    // Lists the slip; false (nothing to print) after the procedure's refusal, shown on the error form.
    bool FormActivate();
    void BtnPrintClick();

    qint64 SettlementNo = 0;
    QTableView* DBGridEh1;
    QPushButton *BtnPrint, *BtnExit;

private:
    printing::ResultSetModel* m_model;
};

// Prints the saved slip GYJZD0 `slipId`.
void PrintPublicMedicalGroupSlip(qint64 slipId, QWidget* parent = nullptr);

} // namespace his::slips
