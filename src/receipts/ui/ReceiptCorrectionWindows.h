/*
 * Declares five windows for correcting receipts and looking into receipt books. The two dialogs
 * take what they need at construction, while the three plain widgets also override showEvent and
 * keep an m_shown flag that starts false. Widgets are held as raw pointers to forward-declared
 * classes, so a source file that calls their members needs the full headers. PeriodPickers and
 * ResultSet are held by value, which is why their headers are included here.
 */
#pragma once

#include "platform/db/ResultSet.h"
#include "widgets/ui/PeriodPickers.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimeEdit;

namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::receipts {

namespace widgets {
// Within his::receipts the plain name widgets finds this namespace first, so classes from the
// outer one must be written in full, as in his::widgets::TInputEditBDE.
class RowsModel;
}

// "票据序号互换": two printed receipts of the operator exchange their serials.
class TfrmZYSF_PJXHZH_REG000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_PJXHZH_REG000(QWidget* parent = nullptr);
    void btnOKClick();

    QLabel* Label1;
    QComboBox* edHHPJLX;
    QLineEdit *edPJXH00_1, *edXM0000_1, *edPJXH00_2, *edXM0000_2;
    QPushButton *btnOK, *btnCancel;
};

// "当前票据序号作废": an unused number of the operator's book voided.
class TfrmZYSF_PJZF00_REG000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_PJZF00_REG000(QWidget* parent = nullptr);
    void btnOKClick();

    ui::TExpandComboBox* edHHPJLX;
    QLineEdit* edPJXH00_1;
    QCheckBox* CBZFDQPJ;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();
    // Qt delivers a show event at each showing of a window, including after it was hidden, so a
    // flag is needed to tell the first one apart.
    bool m_shown = false;
};

// "票据重新转入打印或作废": failed invoicing-system attempts sent again.
class TfrmMZSF_MZPJCXZR : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_MZPJCXZR(QWidget* parent = nullptr);
    void QueryTransfers();
    void btnResendClick();

    his::widgets::PeriodPickers period;   // edFromDate, edFromTime, edToDate, edToTime
    his::widgets::TInputEditBDE* edCZY000;
    ui::TExpandComboBox* exPjzt00;
    QPushButton *btnQuery, *btnResend, *btnExit;
    QTableView* DBGridEh1;
    QStatusBar* StatusBar1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    db::ResultSet m_rows;
    bool m_shown = false;
};

// "门诊票据使用情况查询": receipt books with what was taken and voided on them.
class TFrmMZSF_PJSYQKCX : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_PJSYQKCX(QWidget* parent = nullptr);
    void btnQueryClick();
    void btnPrintClick();
    void showVoided();

    QComboBox* edPJLXMC;
    QLineEdit *edPJQSH0, *edPJZZH0;
    his::widgets::TInputEditBDE* edPJSYR0;
    QPushButton *btnQuery, *btnPrint, *btnExit;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;
    QMenu* pmGrid;

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::RowsModel* m_model;
    db::ResultSet m_rows;
    bool m_shown = false;
};

// "票据作废信息明细": the voided receipts of one book.
class TfrmPJSYQKZFMX : public QDialog {
    Q_OBJECT
public:
    // The book is named by three texts, its type and its first and last number, which have
    // matching members so that loading can happen after construction.
    TfrmPJSYQKZFMX(const QString& typeName, const QString& first, const QString& last, QWidget* parent = nullptr);
    void LoadVoidedReceipts();
    void btnPrintClick();

    QTableView* DBGridEh1;
    QLabel* lblTotal;
    QPushButton *btnPrint, *btnExit;

private:
    widgets::RowsModel* m_model;
    QString m_type, m_first, m_last;
};

} // namespace his::receipts
