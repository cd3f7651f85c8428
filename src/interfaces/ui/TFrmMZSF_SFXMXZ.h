#pragma once

#include "interfaces/engine/InsuranceItemRules.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::interfaces {

// "收费项目选择": the cashier moves the lines that go to the insurer from the left grid (all
// lines) to the right one (the chosen lines) when the request costs more than the send limit.
// Nothing here commits: the moves belong to the caller's open save.
class TFrmMZSF_SFXMXZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_SFXMXZ(QWidget* parent = nullptr);
    ~TFrmMZSF_SFXMXZ() override;

    void SetPatient(qint64 patientId);
    void SetRegistrationId(qint64 registrationId);
    void SetRegistrationNo(const QString& registrationNo);
    void SetSendType(int sendType);
    void SetSettlementNo(qint64 settlementNo);
    // Prepares the run and fills both grids; false when the procedure refused (its form shown).
    bool LoadItems(qint64 runId);
    qint64 NewRunId() const;

    QLineEdit *edBRXM00, *edBRXB00, *edNN0000, *edFBMC00, *edGHH000;
    QTableWidget *DBGridEh1, *DBGridEh2;
    QPushButton *BTXZSY, *BTXZDG, *BTFXZSY, *BTFXZDG, *BtOk, *BtCancel;

    void BtOkClick();
    void BtCancelClick();

private:
    void ShowPatient();
    void showItems();
    void moveCurrent(QTableWidget* grid, int flag);
    void reject() override;

    ItemSelectionSetup m_setup;
    std::unique_ptr<ItemSelection> m_run;
};

// SelectItemsOverSendLimit's window: set up, prepared (newRunId) and shown modally; true on OK.
bool RunItemSelection(const ItemSelectionSetup& setup, qint64& newRunId, QWidget* parent);

} // namespace his::interfaces
