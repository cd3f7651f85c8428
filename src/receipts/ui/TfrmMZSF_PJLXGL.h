/*
 * Declares a window whose buttons, grid and combo box are all public members, while the receipt
 * types behind them sit in one private ReceiptTypeCache that outsiders can read but not change.
 */
#pragma once

#include "receipts/engine/ReceiptTypes.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace his::receipts {

// "门诊票据类型管理": the receipt types edited in place, every change kept until one save.
class TfrmMZSF_PJLXGL : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_PJLXGL(QWidget* parent = nullptr);

    void SetMode(int mode);
    int mode() const { return m_mode; }
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnDelClick();
    void TBtnRefreshClick();
    // The reference points into this window's own member, so it must not be kept beyond the
    // window's life.
    const ReceiptTypeCache& cache() const { return m_cache; }

    // These pointers have no initialisers, so they hold nothing usable until the constructor has
    // set them.
    QPushButton *TBtnAdd, *TBtnDel, *TBtnEdit, *TBtnSave, *TBtnCancel, *TBtnFirst, *TBtnPrior, *TBtnNext, *TBtnLast, *TBtnRefresh,
        *TBtnExit;
    QTableWidget* DBGridEh1;
    QComboBox* cbbMZZYBZ;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCache();
    void paintRow(int row);
    void appendRow();
    void placeDropDown();
    void takeDropDown();
    void moveTo(int row, int column);
    bool gridKey(int key, Qt::KeyboardModifiers modifiers);

    ReceiptTypeCache m_cache;
    int m_mode = 0;
    bool m_filling = false;
    bool m_shown = false;
};

} // namespace his::receipts
