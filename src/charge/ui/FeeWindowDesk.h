#pragma once

#include "charge/engine/ChargeSave.h"

class QWidget;

namespace his::charge {

// The windows a charge confirmed in the fee window opens: the payment-modes and cash change
// dialogs, the deposit and settlement windows, the fee search for the next patient. Printing
// paths that a later part of the program builds say so.
class FeeWindowDesk : public ChargeDesk {
public:
    // `feeWindow` places the dialogs and is minimised before the next patient's search.
    explicit FeeWindowDesk(QWidget& feeWindow) : m_window(feeWindow) {}

    void showForm(const FailureForm& form) override;
    bool takeDeposit(qint64 patientId) override;
    bool pay(const PaymentRequest& request, db::SaveScope& scope) override;
    void showCashChange(his::Money cash) override;
    void printInvoices(qint64 settlementNo, const std::optional<his::Money>& insAccountBalance) override;
    void printInvoiceRow(qint64 settlementNo) override;
    void printSettlementStatement(qint64 settlementNo) override;
    void printPrescriptionList(qint64 settlementNo, const QString& registrationNo) override;
    void printFeeList(qint64 settlementNo) override;
    void printTreatmentSlips(qint64 billNo, qint64 patientId) override;
    void healthRecordOptions(qint64 patientId, qint64 registrationId, qint64 settlementNo) override;
    void openSettlement(const SettlementHandOver& handOver) override;
    void nextPatient() override;
    void notBuiltYet(const QString& what) override;
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override;
    bool selectItems(const interfaces::ItemSelectionSetup& setup, qint64& newRunId) override;
    void showProcMessage(const QString& caption, const QString& message, const QString& label) override;
    void promptInsertCard() override;
    QString inputSpecialDisease(const QString& registrationNo, const QString& insuranceClass,
                                const QString& presetCode) override;

    // The patient the voice display announces with the cash change.
    QString announcedPatient;

private:
    QWidget& m_window;
};

} // namespace his::charge
