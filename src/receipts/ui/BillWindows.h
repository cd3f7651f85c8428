/*
 * Declares two Qt dialogs around electronic bills, one editing records beside a grid and one
 * showing a sending log with its upload buttons. Both keep a db::ResultSet next to the RowsModel
 * pointers for their grids. The widgets are public raw pointers, so other code can reach them
 * directly.
 */
#pragma once

#include "platform/db/ResultSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::receipts {

namespace widgets {
// Inside his::receipts a plain widgets:: finds this nested namespace first, which is why
// TInputEditBDE has to be written with the full his::widgets:: prefix.
class RowsModel;
}

// "发票明细对应": the fields each part of an electronic bill carries.
class TFrmPJFPDY : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPJFPDY(QWidget* parent = nullptr);
    void BtnAddClick();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnRefreshClick();
    void BtnPrintClick();

    QComboBox *edPJBH00, *edZDLX00;
    QLineEdit *edZDBH00, *edZDMC00, *edSJLYMC, *edPXXH00;
    QCheckBox* edSFFS00;
    QPushButton *BtnAdd, *BtnDelete, *BtnSave, *BtnRefresh, *BtnPrint, *BtnClose;
    QTableView* DBGrid1;
    QString editMode() const { return m_mode; }

private:
    void reopen(int row);
    void rowChanged();

    widgets::RowsModel* m_model;
    db::ResultSet m_rows;
    QString m_mode;
    qint64 m_id = 0;
};

// "票据发送情况查询": the e-bill sending log, and the upload of the bills issued offline.
class TFrmSF_PJFSXX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSF_PJFSXX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnEmergencyQueryClick();
    void BtnUploadClick(bool all);

    QTabWidget *PageTop, *PageBottom;
    QDateEdit *edFromDate, *edToDate, *edYJFromDate, *edYJToDate;
    his::widgets::TInputEditBDE *edCZY000, *edYJCZY000;
    QComboBox* CBYJSHLX;
    QPushButton *BtnQuery, *BtnClose, *BtnYJQuery, *BtnYJClose, *BtnUpload, *BtnUploadAll;
    QTableView *DBGridLog, *DBGridItems, *DBGridInvoices;
    QPlainTextEdit *MemoSent, *MemoReturned;

protected:
    // Qt calls this on each show, also after a hide, so work meant to run once needs a flag like
    // m_shown.
    void showEvent(QShowEvent* event) override;

private:
    void showLog(const db::ResultSet& rows);
    void showRow();

    widgets::RowsModel *m_log, *m_items, *m_invoices;
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::receipts
