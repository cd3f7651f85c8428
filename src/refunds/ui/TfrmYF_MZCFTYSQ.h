/*
 * Declares a window that leaves look-up and filing to its PrescriptionRefundRequest and keeps for
 * itself only the drug lines on show.
 */
#pragma once

#include "charge/ui/TfrmRootModel.h"
#include "refunds/engine/PrescriptionRefundRequest.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::refunds {

// A refund request for a whole charged drug prescription.
class TfrmYF_MZCFTYSQ : public charge::TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYF_MZCFTYSQ(QWidget* parent = nullptr);
    ~TfrmYF_MZCFTYSQ() override;

    void TBtnReadCardClick();
    void TBtnAddClick();
    PrescriptionRefundRequest& engine() { return *m_engine; }

    QPushButton *TBtnReadCard, *TBtnAdd, *TBtnExit;
    QLineEdit *UEdtGHH, *UEdtCFH, *Uedfph, *EdtXM, *EdtXB, *EdtNL, *EdtFB, *EdtKS;
    QTableWidget *DBGridEh2, *DBGridEh1;
    // The master list's navigator (first, prior, next, last) and the two footers.
    QPushButton *nbFirst, *nbPrior, *nbNext, *nbLast;
    QLabel *footerMaster, *footerLines;

protected:
    void FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void lookUp(RequestLookup by, QLineEdit* edit);
    void paint();
    void rowChanged();
    void lineChanged();

    // Must stay above m_engine: the constructor builds the engine on *m_ask, and members are
    // initialised in this order and destroyed in reverse.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<PrescriptionRefundRequest> m_engine;
    // Holds the lines in the order DBGridEh1 shows them, since lineChanged uses the grid row as an
    // index here.
    std::vector<db::Row> m_lines;
};

} // namespace his::refunds
