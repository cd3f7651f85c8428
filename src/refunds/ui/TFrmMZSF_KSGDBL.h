/*
 * Declares a form that owns its RatioSettings engine and keeps its current mode as the string that
 * editState returns. One LookupList stands beside two name edits, so showLookup, refreshLookup and
 * leaveLookup each take the edit they are to work on. Keys can arrive through both FormKeyDown and
 * eventFilter, so a change to key handling has to consider the two together.
 */
#pragma once

#include "charge/ui/TfrmRootModel.h"
#include "refunds/engine/RatioSettings.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace his::refunds {

// "科室规定比率维护": departments' doctors with their class and three prescribed ratios, edited in
// a cache and saved in one save.
class TFrmMZSF_KSGDBL : public charge::TfrmOperateModel {
public:
    explicit TFrmMZSF_KSGDBL(QWidget* parent = nullptr);
    ~TFrmMZSF_KSGDBL() override;

    void SetEditState(const QString& state);
    const QString& editState() const { return m_state; }
    void ShowDepartmentLookup(const QString& text);
    void ShowDoctorLookup(const QString& text);
    // The window keeps ownership, so the returned reference must not be used once the window is
    // destroyed.
    RatioSettings& engine() { return *m_engine; }

    QPushButton *TBtnAdd, *TBtnDelete, *TBtnEdit, *TBtnRefresh, *TBtnSave, *TBtnCancel, *TBtnExit, *TBtnHelp;
    QTableWidget* DBGridEhDcxmgz;
    QLineEdit *InpEdtKSMC, *InpEdtYSMC;
    QListWidget* LookupList;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void fill();
    void add();
    void edit();
    void save();
    void remove();
    bool editing() const;
    void showLookup(QLineEdit* lookup, int column, const QString& text);
    void refreshLookup(QLineEdit* lookup);
    void leaveLookup(QLineEdit* lookup, bool take);
    void moveNext();
    void cellEdited(int row, int column);

    std::unique_ptr<RatioSettings> m_engine;
    QString m_state;
    bool m_filling = false;
    bool m_shown = false;
};

} // namespace his::refunds
