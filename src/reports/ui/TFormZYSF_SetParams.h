#pragma once

#include "reports/engine/AccountingItems.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;

namespace his::reports {

// RebuildAccountingItemParams with its failure shown ("操作失败"); false when it failed, so the
// statistic that asked for it does not run.
bool RunAccountingItemRebuild();

// "核算项目次序设置": the order of the accounting statistic items, saved as BM_PARAMS's serials.
class TFormZYSF_SetParams : public QDialog {
    Q_OBJECT
public:
    explicit TFormZYSF_SetParams(QWidget* parent = nullptr);

    void FormShow();
    void SpeedButton5Click();   // 上移一位
    void SpeedButton6Click();   // 下移一位
    void SpeedButton7Click();   // 上移到顶
    void SpeedButton8Click();   // 下移到底
    void BitBtn1Click();        // 确定(&Q)
    // A drop of the selected entry on the entry at `target` (past the end: the last place).
    void ListBox2DragDrop(int target);

    QListWidget* ListBox1;   // the available items (never used: its buttons stay disabled)
    QListWidget* ListBox2;
    QListWidget* ListBox4;   // the codes, parallel to ListBox2
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;
    QToolButton *SpeedButton5, *SpeedButton6, *SpeedButton7, *SpeedButton8;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(int (AccountingItemOrder::*how)(int));
    void showOrder(int selected);
    AccountingItemOrder m_order;
    bool m_shown = false;
};

} // namespace his::reports
