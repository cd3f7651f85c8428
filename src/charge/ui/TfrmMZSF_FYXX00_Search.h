#pragma once

#include "FeeDispatch.h"
#include "platform/db/ResultSet.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::charge {

// "查询": finds a registered visit by card, registration number, record number or (refund mode)
// invoice number, and hands the chosen row to the dispatcher.
class TfrmMZSF_FYXX00_Search : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search(QWidget* parent = nullptr);

    // SetMode and SetTKSFBXZBR_Search.
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void SetTKSFBXZBR_Search(const QString& flag) { SpecialRefundFlag = flag; }

    void SearchRegistrations();
    void BitBtn1Click();
    // The card's unprinted self-service invoices offered for printing; true when the reprint window took over.
    bool offerSelfServiceReprint(const QString& card);
    void btnSelectClick();
    void btnCFYJD0Click();
    void OpenRefundForWalkInBill(const db::Row& bill);

    // The result as the grid shows it; empty when closed.
    const db::ResultSet& rows() const { return m_result; }
    bool resultOpen() const { return m_open; }
    // Rows drawn in red (insured visit without unbilled documents) and fuchsia (with documents).
    bool rowRed(int row) const;
    bool rowFuchsia(int row) const;

    QString Mode;
    QString SpecialRefundFlag;
    QString CardPatientId = QStringLiteral("0");
    QString SearchCardNo;
    QString ValidCardNo;
    int RegKindLimit = 0;

    QTabWidget* PageControl;
    QWidget *TabSheetICKH, *TabSheet2;
    QLineEdit* edICKH00;
    QPushButton *BitBtn1, *btnFindByICKH;
    QLineEdit *edGHH000, *edBRBLH0, *edFPH000;
    QLabel *lbFPH000, *Label6;
    QPushButton *btnFidnByTwo, *btnSelect, *BitBtn4, *btnCFYJD0;
    QDateEdit *edFromDate, *edToDate;
    QTableWidget* DBGrid1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void FormShow();
    void closeResult();
    void fillGrid();
    void checkAccountPatient();
    void updateSearchButtons();
    void choose();

    db::ResultSet m_result;
    bool m_open = false;
    std::vector<bool> m_red, m_fuchsia;
};

// The patient of a valid card, "0" when the card has no valid record.
QString GetCardPatientId(const QString& cardNo);

} // namespace his::charge
