/*
 * Declares the list window for write-offs and the modal dialog that handles one of them. The
 * window creates a dialog for each entry and reads nothing back from it: it simply queries the
 * database again. Both fill their lists and dates on the first show, not in the constructor.
 */
#pragma once

#include "platform/db/ResultSet.h"
#include "receipts/engine/WriteOffs.h"

#include <QDialog>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::receipts {

namespace widgets {
class RowsModel;
}

// "票据核销": one write-off added ("0"), changed ("1") or deleted ("2"), shown modally.
class TFrmMZSF_PJHX00 : public QDialog {
    Q_OBJECT
public:
    // Both ids are 0 for an added write-off; for the other operations they come from the chosen
    // list row.
    TFrmMZSF_PJHX00(QString operation, qint64 bookId, qint64 writeOffId, QWidget* parent = nullptr);

    void BtnOKClick();
    void countFromNumbers();

    ui::TExpandComboBox* ExpComPJLX;
    his::widgets::TInputEditBDE* edSFY;
    QLineEdit *EditPJQZ, *EditQSH, *EditZZH, *EditPJZJE, *EditPJZS, *EditYXPJS, *EditYXPJJE, *EditZFPJS, *EditZFPJJE;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *BtnOK, *BtnClose;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_operation;
    qint64 m_bookId, m_writeOffId;
    // Set on the first show, so later show events do not reset the input.
    bool m_shown = false;
};

// "票据核销管理": the write-offs by day, type and cashier, and the entry dialog to keep them.
class TFrmMZSF_PJHXGL : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_PJHXGL(QWidget* parent = nullptr);

    void BtnQueryClick();
    void openEntry(const QString& operation);

    ui::TExpandComboBox* edPJLXMC;
    his::widgets::TInputEditBDE* edPJSYR0;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *BtnQuery, *BtnClose, *BtnAdd, *BtnEdit, *BtnDelete;
    QTableView* DBGridEhHX;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowChanged();
    const db::Row* currentRow() const;

    widgets::RowsModel* m_model;
    // The rows behind the grid, in the same order as m_model; currentRow() returns pointers into
    // it.
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::receipts
