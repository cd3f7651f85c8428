/*
 * Declares a query window over deposit records, with its filter edits, buttons and grid as public
 * pointers and its grid model, fetched rows and first-show flag kept private.
 */
#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

// Forward declarations are enough for these types because the members below are only pointers to
// them. ResultSet needs its full header, since m_rows is held by value and lives exactly as long
// as the window.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::printing {
class TDbGridEhFilter;
class TDBgridEhAgent;
}

namespace his::accounts {

class DepositListModel;

// "门诊病人预交金查询": lists the deposit receipts, refunds and voided deposits of a period, prints
// the list and reprints a deposit slip of the operator's own.
class TfrmMZSF_MZYJJ0_Cir000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZYJJ0_Cir000(QWidget* parent = nullptr);

    void RunQuery();
    void ShowCurrentReceiptNumbers();
    void ReprintSelected();
    void PrintList();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edICKH00, *edXM0000, *edBLH000, *edTOMRN, *edFromJE, *edToJE, *edBRFB00;
    QComboBox* edBRXB00;
    widgets::TInputEditBDE* edSFY000;
    QPushButton *BitBtn1, *btnQuery, *btnExit, *btnPrint, *btnReprint, *btnReceiptNo, *btnRefundNo;
    QCheckBox *ckYJJSK, *ckYJJTK, *ckYJJZF;
    QTableView* DBGridEh1;
    QLineEdit *edYJJPJH, *edYJJPJH_TK;
    printing::TDbGridEhFilter* DBGridEh1Filter;
    printing::TDBgridEhAgent* DBGridEhAgent;
    QPushButton *btnSetColumns, *btnSaveLayout;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    DepositListModel* m_model;
    // Held by value, so anything that refers to these rows must not outlive the window.
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::accounts
