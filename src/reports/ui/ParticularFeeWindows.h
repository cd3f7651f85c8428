/*
 * Declares two widgets that work on the particular fee engine. The first keeps the last
 * cross-tabulated sheet as a member and hands it out read-only. The second holds its rows in
 * memory, with removed rows in a list apart from the current ones, and carries its editing state
 * as a mode string.
 */
#pragma once

#include "reports/engine/ParticularFees.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// "特定费用统计" (executing department and doctor) and "特定费用统计(开单科室)" (ordering ones): a
// report's items cross-tabulated in a sheet.
class TfrmMZSF_TDFYTJ : public QWidget {
    Q_OBJECT
public:
    TfrmMZSF_TDFYTJ(bool ordering, QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    // The reference is to the window's own member, so it must not be kept longer than the window.
    const CrossSheet& sheet() const { return m_sheet; }

    // These pointers have no initialiser, so they are indeterminate until the constructor sets
    // them.
    QDateEdit *edFromDate, *edToDate;
    QComboBox* ComboBox1;
    QPushButton *BtnQuery, *BtnPrint, *BtnExit;
    QTableWidget* F1Book1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSheet();
    bool m_ordering;
    bool m_shown = false;
    CrossSheet m_sheet;
};

// "特定费用报表费用统计项目维护": the sets of items, edited in memory until saved.
class TfrmMZSF_TDFYBBXMWH : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_TDFYBBXMWH(QWidget* parent = nullptr);
    void SetMode(const QString& mode);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDelClick();
    void TBtnRefreshClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    QString mode() const { return m_mode; }

    QTableWidget* DBGridEhTstjxm;
    widgets::TInputEditBDE* InpEdtSfxm;
    QPushButton *TBtnAdd, *TBtnDel, *TBtnEdit, *TBtnRefresh, *TBtnSave, *TBtnCancel, *TBtnExit, *TBtnHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void showRows();
    void takeItem();
    std::unique_ptr<ParticularFeeSets> m_sets;
    // Two separate lists: a row in m_removed is no longer among the current rows.
    std::vector<FeeSetRow> m_rows, m_removed;
    QString m_mode;
    bool m_filling = false;
};

} // namespace his::reports
