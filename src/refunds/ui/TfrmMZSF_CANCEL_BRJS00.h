/*
 * Declares a window that pairs a SettlementCancel engine with two grids. The search, the card
 * reading and the cancel are public methods, so they can be called without going through the
 * buttons.
 */
#pragma once

#include "refunds/engine/SettlementCancel.h"

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::refunds {

// Cancel of a whole settlement.
class TfrmMZSF_CANCEL_BRJS00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_CANCEL_BRJS00(QWidget* parent = nullptr);
    ~TfrmMZSF_CANCEL_BRJS00() override;

    void FindSettlements();
    void BtnPrintClick();
    void BitBtn1Click();
    SettlementCancel& engine() { return *m_engine; }

    QLineEdit *edJZDH00, *edGHH000, *edCZY000, *edICKH00;
    QDateEdit *edCZRQ00, *edCZRQ00_End;
    QPushButton *BitBtn1, *BtnQuery, *BitBtn3, *BtnPrint;
    QCheckBox *cbYBCX, *ChBSFZYFP;
    QTableWidget *DBGrid1, *DBGrid2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowChanged();

    // Must stay declared before m_engine: members are built in this order, and the engine's
    // constructor receives *m_ask. Destruction runs in reverse, so the engine goes first.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<SettlementCancel> m_engine;
    std::vector<db::Row> m_rows;
    bool m_shown = false;
};

} // namespace his::refunds
