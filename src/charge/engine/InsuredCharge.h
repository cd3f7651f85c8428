#pragma once

#include "interfaces/engine/InsuranceItemRules.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceWait.h"
#include "platform/core/Money.h"
#include "session/ChargeParameters.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace his {
class Ask;
}
namespace his::db {
class SaveScope;
}

// The insured side of a charge at the fee window: the settlement request with its work rows,
// the pre-settlement (F1), the day's registration with the insurer and the insurance settlement
// of a cash bill, with the reversal when the hospital side fails after the insurer settled.
namespace his::charge {

class FeeEntry;
struct ChargeForm;
class ChargeDesk;

// The window's insured working values, kept between F1 and F12.
struct InsuredState {
    his::Money DepositCoverAmount, InsPrepaidAmount, PreSettledAmount, PublicPartAmount, ArrearsAllowance;
    his::Money RefundableDeposit, WalletPayAmount;
    QString PreSettleRequest = QStringLiteral("N");
    QString RequestWritten = QStringLiteral("0");
    int DrugRowCount = 0;
    qint64 RequestId = 0;
    QStringList RequestLines;
    QString ReferralFlag = QStringLiteral("N");
    bool RailwayActive = false;   // the railway client's folder is in use
    // Dose values of the line being written.
    QString DoseTime = QStringLiteral("1"), DoseText, DoseFrequencyCode;
    // The visit's disease number the requests send (the chosen special disease, or the check-up
    // code a check-up request sets), the disease the cashier entered at F1, and the amount the
    // item selection left out of the last send.
    QString CheckupDiseaseCode;
    QString ChosenSpecialDisease;
    // The special disease chosen when the visit loaded (the code the F1 entry may replace).
    interfaces::SpecialDiseaseChoice SpecialDisease;
    his::Money PreSettleAmount;
    // The visit's department and doctor codes the requests send (prepareRequestValues).
    interfaces::InsuranceRequest Request;
    // The last reply a wait of the window's insured routines read; empty after a wait that read none.
    interfaces::InsuranceReply LastReply;
    // The pre-settlement's reply (its total including what the selection kept back), which the
    // confirm stores on the account.
    interfaces::InsuranceReply PreSettleReply;
};

// Check-up registrations (the insurer's check-up interface).
bool IsCheckupVisit(const ChargeForm& form);

// The routines of the insured charge over the fee window's entry and form.
class InsuredCharge {
public:
    InsuredCharge(FeeEntry& entry, ChargeForm& form, InsuredState& state, Ask& ask, ChargeDesk& desk,
                  const session::ChargeParameters& params);

    // The visit's referral flag, the department and doctor codes and the interface kind the
    // requests send (the confirm's and the pre-settlement's first steps).
    void prepareRequestValues();
    // The exchange folder by the patient's insurance category.
    void chooseExchangeFolder();
    // Leftover marks and wallet records: false stops the caller.
    bool pendingRecordsClear();

    // WriteSettleRequest: the request of the bill (a pre-settlement while PreSettleRequest is
    // "Y") written inside the caller's open save. True when written (RequestWritten "1").
    bool WriteSettleRequest(qint64 settlementNo);

    // btnYJS000Click.
    void btnYJS000Click();

    // The registration with the insurer before a cash bill (the confirm's steps 23 and 24):
    // false stops the confirm.
    bool registerBeforeCashBill();

    // The insurance settlement of a saved cash bill inside the charge's open save, which stays
    // open for the payment. False when the save ended (rolled back, the reason shown). The
    // settlement header's document numbers are passed in.
    struct HeaderDocs {
        qint64 djh = 0, tjdjh = 0, gzdjh = 0, sbzhdh = 0, sbtjdh = 0, jjdjh = 0, sydjh = 0, sbdjh = 0, bjdjh = 0,
               gwydjh = 0;
    };
    bool settle(db::SaveScope& scope, qint64 settlementNo, const HeaderDocs& docs, his::Money& cashDue,
                QString& insuranceDocNo);

    // The reversal of the insurer's document (门诊收费_冲销); true when the client confirmed it.
    bool reverse(const QString& docNo);
    // After the charge's save committed: the send mark goes and the diagnoses follow.
    void completed();
    // After the charge's save was rolled back once the insurer had settled (a failed payment):
    // the reversal of its document; the mark goes when the client confirmed it, else it stays
    // with the document and the cashier is told. True when nothing is left to reverse.
    bool reverseAfterRollback(const QString& insuranceDocNo);

    // LoadDosageInfo and GetDoctorCertNo.
    void LoadDosageInfo(const QString& detailId);
    QString GetDoctorCertNo(const QString& name);
    // GetRetailUnitPrice: the pharmacy's retail price of a prescription line in the line's unit
    // (flag "0"); the default price for any other flag, or when the pharmacy has none.
    QString GetRetailUnitPrice(const QString& flag, const QString& pharmacyDept, const QString& defaultPrice,
                               const QString& detailId, const QString& drugCode);

    // WriteItemQueryRequest: the drug lines of the bill as the item query "[xmsfcx]"; its work
    // rows are dropped once the request is written. True when written (RequestWritten "1").
    bool WriteItemQueryRequest();
    // BtLXJKCXClick up to the result: the request and its wait; true when the client answered
    // and the result window is to be shown.
    bool itemQuery();

    // The visit's diagnoses after an insurance settlement, for insurers that take them.
    void sendDiagnoses();

    // The card swipe at settlement (JSSFSK "Y"): false when the request could not be written.
    // A new card number from the client is stored on the patient in a save of its own.
    bool swipeCardAtSettlement();
    // The day's registration with the insurer and the card swipe of an insured account bill:
    // false stops the confirm. `swipeBalance` is the personal account balance the client gave.
    bool registerAndSwipeForAccount(his::Money& swipeBalance);

private:
    // One request and its wait: nothing when the request could not be written (the failure
    // shown), else whether the reply was taken.
    std::optional<bool> exchange(const QString& operation, interfaces::InsuranceRequest& request,
                                 const QString& ruralMark, interfaces::SplashTimer timer, const QString& failure,
                                 const std::function<void()>& sent = {}, const QString& failureCaption = {});
    // The wait of a request written otherwise; its reply becomes LastReply.
    int wait(interfaces::SplashTimer timer);
    // The day's registration request of the visit's patient.
    interfaces::InsuranceRequest registrationRequest() const;
    bool registerVisit(bool checkup, const QString& visitKind);
    // SP_SF_MZSF00_YBJK00/02 over the work rows of `id` (which it may renumber); false when it
    // refused (the error form shown).
    bool checkRequestRows(const QString& procedure, qint64 settlementNo, qint64& id);
    void log(const QString& step, const QString& state, const QString& operation);
    QString ruralMark() const;
    bool ownCard() const;

    FeeEntry& m_entry;
    ChargeForm& m_form;
    InsuredState& m_state;
    Ask& m_ask;
    ChargeDesk& m_desk;
    const session::ChargeParameters& m_params;
    const session::ChargeSettings& m_settings;
    bool m_settled = false; // settle() stored the insurer's settlement in the open save
};

// The insurer's card reply on the patient: his account balance on every account and, when the
// card changed, the card number; in one save.
void StoreInsuredCardReply(db::Connection& db, qint64 patientId, Money balance, const QString& storedCardNo,
                           const QString& cardNo);

} // namespace his::charge
