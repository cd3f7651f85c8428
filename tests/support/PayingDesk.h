#pragma once

#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "platform/core/Ask.h"
#include "support/MonthData.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace his::settle {
class PaymentSheet;
}

namespace his::test {

// A cashier at a workstation as the fee window hands it to the save: the operator (whose invoice
// book the charge draws on), the department and the cashier window.
struct Cashier {
    qint64 operatorId = 0;
    QString name = QStringLiteral("收费员甲");
    qint64 deptId = 30;
    QString windowNo = QStringLiteral("1");
    static Cashier at(qint64 operatorId)
    {
        Cashier c;
        c.operatorId = operatorId;
        return c;
    }
};

// An operator who agrees to everything: Yes to every question, OK to every notice.
class AgreeingAsk : public Ask {
public:
    Answer message(const QString& caption, const QString& text, Icon, Buttons buttons, Answer) override;
    std::optional<QString> input(const QString&, const QString&, const QString& initial, bool) override { return initial; }
    QStringList texts;
};

// The fee window's desk as a cashier who takes the money as offered: the payment-modes dialog's
// sheet is set up as the dialog sets it up, confirmed, and books its rows and commits the charge's
// save; nothing is printed. Forms and requests are kept.
class PayingDesk : public charge::ChargeDesk {
public:
    void showForm(const charge::FailureForm& form) override { forms.push_back(form); }
    bool takeDeposit(qint64) override { return false; }
    bool pay(const charge::PaymentRequest& request, db::SaveScope& scope) override;
    void showCashChange(Money) override {}
    void printInvoices(qint64, const std::optional<Money>&) override {}
    void printSettlementStatement(qint64) override {}
    void printPrescriptionList(qint64, const QString&) override {}
    void printFeeList(qint64) override {}
    void printTreatmentSlips(qint64, qint64) override {}
    void healthRecordOptions(qint64, qint64, qint64) override {}
    void openSettlement(const charge::SettlementHandOver&) override {}
    void nextPatient() override {}
    void notBuiltYet(const QString& what) override { forms.push_back({QStringLiteral("not built"), what, {}}); }

    std::vector<charge::FailureForm> forms;
    std::vector<charge::PaymentRequest> payments;
    AgreeingAsk ask;
    Cashier cashier; // who books the payment rows
    // What the cashier changes on the sheet before confirming (a wallet row instead of cash).
    std::function<void(settle::PaymentSheet&)> beforeConfirm;
};

// The process-wide values of a cashier's workstation: the login's operator at the charging office
// of an unlettered site, the payment dialog ending the save.
void setUpCashDesk(qint64 operatorId);

// The fee window after F5 found a self-paying patient's visit (registration number registrationNo(visit)).
void loadSelfPayingVisit(charge::FeeEntry& entry, qint64 patient, qint64 visit);
// The fee window's form of a self-paying patient's charge by the cashier, in the cash class.
charge::ChargeForm chargeForm(qint64 patient, const QString& registrationNo, const Cashier& cashier);
// A line of the month's catalogue as the item picker places it, ordered by 李医生.
charge::FeeLine catalogueLine(qint64 item, int quantity, const QString& execDeptId, const QString& execDeptName);

// F12 on a cash bill of the month's items for the visit, by the cashier at a desk that pays as offered.
struct MonthCharge {
    charge::ChargeOutcome outcome;
    Money total;             // the bill's total as the program computed it
    PayingDesk desk;
    bool paid() const { return outcome.saved && desk.payments.size() == 1; }
};
MonthCharge chargeVisit(db::Connection& c, const MonthSize& month, qint64 visit, int lines, const Cashier& cashier);

} // namespace his::test
