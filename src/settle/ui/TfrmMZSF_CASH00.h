#pragma once

#include "settle/engine/CashChange.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace his::settle {

// The cash change dialog: shows the change for the cash handed over and announces both amounts.
// Enter in the cash field ends it with mrOk, BtnExit with mrCancel; it books nothing.
class TfrmMZSF_CASH00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_CASH00(QWidget* parent = nullptr);

    // edYSXJ00 and edSSXJ00 (the caller presets the cash to the amount and may select it).
    void SetAmountDue(const QString& text);
    void SetCashGiven(const QString& text, bool selectIt = true);
    QString changeText() const;

    void BtnExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void givenChanged(const QString& text);
    void showNotice(const CashChange::Notice& notice);

    CashChange m_rule;
    bool m_syncing = false;
    QLineEdit* edYSXJ00 = nullptr;
    QLineEdit* edSSXJ00 = nullptr;
    QLineEdit* edXJZL00 = nullptr;
    QPushButton* BtnExit = nullptr;
};

} // namespace his::settle
