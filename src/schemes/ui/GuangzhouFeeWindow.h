#pragma once

#include "SchemeFeeWindow.h"
#include "charge/engine/FeeSchemePolicy.h"
#include "schemes/engine/GuangzhouExchange.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// The Guangzhou fee windows (TfrmMZSF_FYXX00_REG000_gdyb, and _gdmt for the special outpatient):
// "提交医保" writes the items into the exchange database, the cashier settles in the insurer's
// client, and "费用登记" saves the charge with the insurer's latest settlement once its total is
// the window's.
class GuangzhouFeeWindow : public SchemeFeeWindow {
    Q_OBJECT
public:
    GuangzhouFeeWindow(GuangzhouScheme scheme, QWidget* parent);
    ~GuangzhouFeeWindow() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    void btnTJYBClick();
    void btnCXTJClick();
    void btnOKClick() override;

    QPushButton* btnTJYB = nullptr; // "提交医保"
    bool ItemsSubmitted = false;
    QString VisitCategory;
    QString PatientIdNumber;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    // The exchange connection, opened on first use; nullptr after its message.
    db::Connection* exchange();
    // The settlement taken for the save of `billNo` given back, and the cashier told.
    void giveBack(db::Connection& ex, const GuangzhouSettlement& s, qint64 billNo);

    GuangzhouScheme m_scheme;
    charge::FeeSchemePolicy m_policy;
    std::unique_ptr<Ask> m_ask;
    bool m_standing = false; // items of this window stand submitted
    bool m_charged = false;  // the charge was committed
    bool m_touched = false;  // this window wrote to the exchange
};

} // namespace his::schemes
