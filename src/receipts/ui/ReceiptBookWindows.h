/*
 * Declares the windows for keeping books of receipt numbers: a list window, a dialog that adds,
 * changes or deletes one book, and a dialog where the receiving cashier confirms with a password.
 * The edit dialog takes its mode as text and its values from a db::Row, the row type that the list
 * window hands out from selectedBook. The password dialog reports its result through confirmedBy,
 * where 0 means no confirmation.
 */
#pragma once

#include "platform/db/ResultSet.h"

#include <QDialog>
#include <QWidget>
#include <optional>

// Forward declarations are enough for members held by pointer. QDialog and QWidget need their full
// headers as base classes, and ResultSet.h is needed because a db::ResultSet is held by value.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::receipts {

namespace widgets {
class RowsModel;
}

// "票据领用情况维护": add, change or delete one book.
class TfrmZYSF_PJGL00_Edit00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_PJGL00_Edit00(QWidget* parent = nullptr);
    // "添加", "修改" or "删除".
    void SetMode(const QString& mode);
    // Fills the fields from the selected book (edit and delete).
    void LoadBook(const db::Row& book);
    void btnOKClick();

    qint64 BookId = 0;
    QString CashierId;
    QComboBox* edPJLXMC;
    QLineEdit *edPJQZMC, *edPJQSH0, *edPJZZH0, *edPJDQH0, *edZWXM00, *Edt_YYID00;
    his::widgets::TInputEditBDE *edPJSYR0, *edPJSSFY;
    QDateEdit* edLYRQ00;
    QPushButton *btnOK, *btnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkOk();
    void leaveFirstNumber();
    void takeHolder();
    QString m_mode, m_flag;
};

// "操作员确认": the receiving cashier's own password.
class TfrmZYSF_CZYQR0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_CZYQR0(QWidget* parent = nullptr);
    void setCashier(qint64 employeeId, const QString& name);
    void btnOKClick();
    // The employee number the password confirmed; 0 until then.
    qint64 confirmedBy() const { return m_confirmed; }

    QLineEdit *edUserName, *edYGBH00, *edPassword;
    QPushButton *btnOK, *btnCancel;

private:
    // Private, so callers can read it through confirmedBy but cannot set it.
    qint64 m_confirmed = 0;
};

// "门诊票据领用管理": the keeper's book list.
class TfrmMZSF_PJGL00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_PJGL00(QWidget* parent = nullptr);
    void QueryBooks();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void ToggleBookInUse();
    void PushOrRecall(int code);
    void btnPrintClick();

    QComboBox *edPJLXMC, *edPJZT00;
    his::widgets::TInputEditBDE *edPJSYR0, *edCZY000;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *btnQuery, *btnExit, *btnAdd, *btnEdit, *btnDelete, *btnSave, *btnPrint, *btnPush, *btnRecall;
    QCheckBox* cbShowUsage;
    QTableView *DBGridEh1, *DBGridEh2;
    QWidget* pnlPush;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bookChanged();
    // The optional can be empty, so test it before reading the row.
    std::optional<db::Row> selectedBook() const;
    void runEdit(const QString& mode);
    widgets::RowsModel *m_books, *m_usage;
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::receipts
