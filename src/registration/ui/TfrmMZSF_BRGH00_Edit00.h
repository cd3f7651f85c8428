/*
 * Declares the registration list window and the small dialog it opens for the validity days. As a
 * CommandWindow the list receives its mode through applySetup(), which forwards to SetMode();
 * Search() then fills the model that the private click handlers read.
 */
#pragma once

#include "RegistrationUi.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "修改挂号有效天数": the validity days of one registration.
class TfrmMZSF_XGGHYXTS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_XGGHYXTS(QWidget* parent = nullptr);
    // The caller sets this text before running the dialog and reads it after Accepted.
    QLineEdit* Edit3;
    QPushButton *BitBtn1, *BitBtn2;
};

// "门诊病人挂号信息": a patient's registrations, to change, cancel or give new validity days.
class TfrmMZSF_BRGH00_Edit00 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRGH00_Edit00(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void Search();

    // Compared with ChangeMode, CancelMode and DaysMode; empty until SetMode() has run.
    QString Mode;
    QLineEdit *edICKH00, *edBRBLH0, *edBRXM00, *edMZH000;
    QComboBox* edBRXB00;
    QDateEdit *edGHRQ00, *edEndGHRQ00;
    QPushButton *btnOK, *BtnEdit, *btnReadCard, *btnQuery, *btnExit;
    QTableView* DBGrid1;
    ListModel* model;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClick();
    void editClick();
    void enableButtons();
    bool cardMatches(const db::Row& row);
    bool m_shown = false;
};

} // namespace his::registration
