#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>

class QWidget;

namespace his::widgets {
class WindowHost;
}

// Opening the window that fits a chosen registration and the search mode.
namespace his::charge {

// What the fee search dialog hands over with the chosen row.
struct DispatchInput {
    QString mode;               // "收费登记", "代办费录入", "退费", "退款"
    QString cardPatientId;      // BRID00 of the searched card, "0" when none
    QString searchCardNo;       // the card the search was made with
    QString validCardNo;        // the valid card of the row's patient
    QString specialRefundFlag;  // "Y" for the special refund
};

// What the dispatcher found out; the dialog keeps it.
struct DispatchResult {
    int regKindLimit = 0;
    QWidget* opened = nullptr;  // the window shown, when one was
};

// Where the dispatcher shows the windows it opens: by default the main window's child area.
// nullptr restores the default.
void setChargeWindowHost(widgets::WindowHost* host);
// The host in use (nullptr before the main window exists).
widgets::WindowHost* chargeWindowHost();

// Filling the windows the dispatcher opens. A window of a later step (a placeholder) takes the
// edit texts as set-up calls "SetText:<control>=<text>"; every other value as its own call.
QWidget* createChargeWindow(const QString& className, QWidget* parent);
void showChargeWindow(QWidget* window);
// Throws when the window takes no such call.
void setupChargeWindow(QWidget* window, const QString& name, const QString& argument);
void setChargeWindowText(QWidget* window, const QString& control, const QString& text);
QString chargeWindowText(QWidget* window, const QString& control, const QString& fallback);

// Refuses registrations that may not be charged, offers the insurance-card read and the scheme
// bridges, and opens the fee, correction or refund window modeless.
DispatchResult OpenChargeFormForPatient(const db::Row& row, const DispatchInput& input, QWidget* parent);

// Reads the insured patient's card through the insurance client and stores the account balance
// and the card number. False when the read did not complete (the reason was shown).
struct InsuranceCardValues {
    QString cardNo, name, visitSerialNo, regDeptName, accountBalance;
};
// A scheme's fee window opened its own way (its bridge's dialogue first): the visit's row and the
// set-up the base window would get; the window shown, or nothing when the scheme stopped.
struct FeeWindowSetup;
using SchemeOpener = std::function<QWidget*(const db::Row& row, const FeeWindowSetup& setup, QWidget* parent)>;
void setSchemeOpener(const QString& className, SchemeOpener opener);

bool ReadInsuranceCardForPatient(qint64 patientId, const QString& storedCardNo, const QString& insuranceClass,
                                 const QString& cardPatientId, InsuranceCardValues& values, QWidget* parent);

// A scheme's fee window for a visit: its registered opener, else the placeholder of a later step.
QWidget* openSchemeFeeWindow(const QString& className, const db::Row& row, const FeeWindowSetup& setup, QWidget* parent);

// The correction window for a card holder found without a registration (`cardHolderForCorrection`'s
// row), and the refund window for a bill charged without one; each shown modeless.
db::ResultSet cardHolderForCorrection(const QString& cardNo);
QWidget* openCorrectionForCardHolder(const db::Row& patient, QWidget* parent);
QWidget* openRefundForWalkInBill(const db::Row& bill, QWidget* parent);

// The set-up a fee window gets from a search row, without an insurance card read.
FeeWindowSetup feeWindowSetupForRow(const db::Row& row, const DispatchInput& in, int regKindLimit);

} // namespace his::charge
