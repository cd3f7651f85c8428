#pragma once

#include "UnsettledFees.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "interfaces/engine/InsuranceRules.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The settlement window's account: finding it by card, record or registration number, loading
// the patient, the account, the insurance data and the open fees, and what the window shows of
// them. Loading only reads; questions in its middle go to the Ask it is given.
namespace his::settle {

// The pickers the loading opens: the special disease over the open bills and, with two or more
// open registrations, the registration.
class SettleChoosers {
public:
    virtual ~SettleChoosers() = default;
    // ChooseBillSpecialDisease: the disease chosen over the open bills.
    virtual interfaces::SpecialDiseaseChoice chooseBillSpecialDisease(const QString& registrationNo, const QString& centreClass,
                                          const QString& fromDate, const QString& toDate, const QString& mode,
                                          const QString& presetCode, qint64 patientId) = 0;
    // The chosen GHH000 of the registrations offered; nothing when the picker was not closed with OK.
    virtual std::optional<QString> pickRegistration(const db::ResultSet& registrations) = 0;
};

// Settlement kinds of the radio buttons ckJS, ckJS_QZ, ckJS_TuiKa.
enum class SettleKind { Keep = 0, Clear = 1, ReturnCard = 2 };

// What the window shows; the engine keeps it, the window paints it.
struct SettleForm {
    QString cardNo, recordNo, name, sex, age, feeClassName, accountClassName;
    QString cashBalance, transferBalance, allowedArrears; // as the database gives them
    QString registrationNo;   // edGHH000
    QString refundMark;       // edTHBZ00
    QString diseaseName;      // edtsbz
    QDate fromDate, toDate;
    QString total, cash, account, other; // edHJJE00, edXJJE00, edJZJE00, edGFJE00; empty when closed
    std::vector<InvoiceItemTotal> items; // empty: the list is closed
    bool itemsOpen = false;
    QString invoiceNo = QStringLiteral("0");
    bool invoiceNoReadOnly = false;
    QString captionSuffix;    // ",类别:" + TBLBMC
    QString invoicingState;   // appended to the caption when the invoicing system is used
    SettleKind kind = SettleKind::Keep;
    bool clearEnabled = true, returnCardEnabled = true;
    bool preSettleVisible = false;       // btnYJS000
    bool itemQueryVisible = false;       // BtLXJKCX
    bool noInsuranceVisible = false, noInsuranceChecked = false; // CBJSBFSYB
    bool maternityVisible = false, maternityChecked = false;     // CBSFSYJS
    bool chargeCountVisible = false;     // CBbcsfcs
    bool chargeCountChecked = false;     // CBbcsfcs ticked: the cashier types the charge count
    bool unitLimitVisible = false;       // CBTYBR, LTYDW
    bool unitLimitChecked = false;       // CBTYBR
    bool overLimitEnabled = false;       // chkcxzbox1
    bool overLimitChecked = false;       // chkcxzbox1 ticked
    bool recordSearchAvailable = false;  // edBRBLH0 in the window colour
    bool loaded = false;
    // Wallet money the fee window took for an account bill that is not yet taken from the card
    // (WalletTopUpAmount), and the deposit balance before that charge (BalanceBeforeCharge).
    Money walletTopUpAmount;
    qint64 walletTopUpDocNo = 0; // the deposit document of the wallet top-up, tied to the settlement
    Money balanceBeforeCharge;

    // BtnConfirm and btnYJS000: a complete load with a cash total and an invoice number.
    bool confirmEnabled() const { return loaded && !cash.isEmpty() && !invoiceNo.isEmpty(); }
};

// Where the window puts the focus after a step.
enum class SettleFocus { None, CardNo, ReadCard, AccountList, InvoiceItems, Confirm };

// The end of a search: a message to show, accounts to choose from, or the account loaded.
struct SearchOutcome {
    enum class Kind { Message, Choose, Loaded } kind = Kind::Loaded;
    QString caption, text;
    db::ResultSet accounts;   // Choose: BRID00, JFLBID, JFLBMC, KHRQ00
    SettleFocus focus = SettleFocus::None;
};

class SettlementAccount {
public:
    // `op`: who works at the settlement desk, as the window's session gives it.
    SettlementAccount(db::Connection& db, session::Operator op);
    const session::Operator& deskOperator() const { return m_operator; }

    // Show-time preparation: today's dates, the default kind, the invoice number, the switches.
    void prepare();
    // A card number the card routine refused: the patient of an earlier look-up is no longer the
    // one at the desk, so nothing of his stays loaded (as when no account is found for a card).
    void cardRefused() { clearPatient(); }

    // Set-up of the openers.
    void setAccountType(qint64 type) { m_accountType = type; }
    void setPresetDiseaseCode(const QString& code) { m_presetDiseaseCode = code; }
    void setMaternityPreset(const QString& flag) { m_maternityPreset = flag; }
    void setChargedDocuments(const QString& prescriptions, const QString& slips);
    void setMenuFlag(const QString& flag) { m_menuFlag = flag; }
    // FSJKBZ of the operator's invoice book, as prepare() read it.
    void setInvoiceBookIssued(const QString& flag) { m_invoiceBookIssued = flag; }
    const QString& invoiceBookIssued() const { return m_invoiceBookIssued; }
    // LoadPatient: the patient, then the account and the open fees.
    void loadPatient(qint64 patientId, Ask& ask, SettleChoosers& choosers);

    // What the cashier typed or picked.
    SettleForm& form() { return m_form; }
    const SettleForm& form() const { return m_form; }
    // A new registration number or date range: the lists close and the totals are zeroed.
    void selectionChanged();

    // FindAccountByCard: the card (required) and the registration number of the form.
    SearchOutcome findByCard(Ask& ask, SettleChoosers& choosers);
    // BtnRefreshClick: by record or registration number, else the open fees again.
    SearchOutcome findByRecord(Ask& ask, SettleChoosers& choosers);
    // A row of the account list chosen.
    void chooseAccount(const db::Row& account, Ask& ask, SettleChoosers& choosers);

    // LoadPatientAccount and LoadUnsettledFees.
    void loadPatientAccount(Ask& ask, SettleChoosers& choosers);
    void loadUnsettledFees(Ask& ask, SettleChoosers& choosers);

    // The selection as loaded (the confirm and the settlement read it again).
    UnsettledFees fees() const { return UnsettledFees(m_db, m_selection); }
    // LoadFeeLines for an invoice-item row.
    db::ResultSet feeLines(qint64 invoiceItemId);

    qint64 patientId() const { return m_patientId; }
    qint64 accountType() const { return m_accountType; }
    qint64 feeClass() const { return m_feeClass; }
    // UsesSingleDiseaseKeys of the loaded patient.
    bool splitDiseaseKeys() const { return m_splitDiseaseKeys; }
    bool insured() const;
    const QString& settleRegNo() const { return m_settleRegNo; }
    int selectionMode() const { return m_selection.mode; }
    const QString& insuranceId() const { return m_insuranceId; }
    const QString& insCentreClass() const { return m_insCentreClass; }
    const QString& insSerialNo() const { return m_insSerialNo; }
    const QString& regDeptName() const { return m_regDeptName; }
    const QString& regClassName() const { return m_regClassName; }
    const QString& insRegNo() const { return m_insRegNo; }
    const QString& insClass() const { return m_insClass; }
    const QString& insCardNo() const { return m_insCardNo; }
    const QString& insCentreName() const { return m_insCentreName; }
    const QString& ruralCoopFlag() const { return m_ruralCoopFlag; }
    const QString& patientInsName() const { return m_patientInsName; }
    const QString& patientState() const { return m_patientState; }
    // Opened right after a charge, with its prescriptions or slips handed over.
    bool openedAfterCharge() const { return !m_chargedPrescriptionNos.isEmpty() || !m_chargedSlipNos.isEmpty(); }
    // LoadUnsettledTotals again: the form's totals from the selection as it is now.
    void refreshTotals();
    qint64 latestRegId() const { return m_latestRegId; }
    const QString& settleDiseaseCode() const { return m_settleDiseaseCode; }
    const QString& maternityFlag() const { return m_maternityFlag; }
    bool categoryC() const { return m_categoryC; }
    bool checkUnbilledPrescriptions() const { return m_checkUnbilledPrescriptions; }
    bool specialDiseaseChosen() const { return m_diseaseChosen; }
    // The special disease of the loaded bills; a check-up or the cashier's entry may replace its code.
    const interfaces::SpecialDiseaseChoice& specialDisease() const { return m_specialDisease; }
    void setSpecialDiseaseCode(const QString& code) { m_specialDisease.code = code; }
    // The special-disease selection mode 0-4 the settlement procedure is told (AS_BZJSLX).
    int diseaseSettleMode() const { return m_diseaseSettleMode; }
    int accountCount() const { return m_accountCount; }
    // Where the last load left the focus.
    SettleFocus focus() const { return m_focus; }

private:
    SearchOutcome searchAccounts(const QString& sql, const db::Params& params, const QString& caption,
                                 const QString& notFound, Ask& ask, SettleChoosers& choosers);
    void clearPatient();
    void closeLists();
    void applyTotals(const SettleTotals& totals);
    QString ymd(const QDate& d) const { return d.toString(QStringLiteral("yyyyMMdd")); }
    QDate today() const;
    bool undispensedOnLastInvoice(qint64 patientId);
    void noticeSettledToday(Ask& ask);

    db::Connection& m_db;
    session::Operator m_operator;
    SettleForm m_form;
    FeeSelection m_selection;
    qint64 m_patientId = 0;
    qint64 m_accountType = 0;
    qint64 m_feeClass = 0;
    qint64 m_latestRegId = 0;
    bool m_splitDiseaseKeys = false;
    QString m_insuranceId, m_insCardNo, m_insClass, m_insCentreName, m_insCentreClass;
    QString m_ruralCoopFlag = QStringLiteral("0");
    QString m_patientInsName, m_insPatientCategory, m_patientState, m_maternityFlag, m_idDocumentNo;
    QString m_insSerialNo, m_regDeptName, m_regClassName, m_insRegNo;
    QString m_settleRegNo, m_settleDiseaseCode, m_presetDiseaseCode, m_maternityPreset;
    QString m_chargedPrescriptionNos, m_chargedSlipNos, m_menuFlag, m_invoiceBookIssued;
    bool m_categoryC = false;
    bool m_checkUnbilledPrescriptions = true;
    bool m_diseaseChosen = false;
    interfaces::SpecialDiseaseChoice m_specialDisease;
    int m_diseaseSettleMode = 0;
    int m_accountCount = 0;
    SettleFocus m_focus = SettleFocus::None;
};

// The fee classes of SF_CKBRABLHJS as numbers; entries that are no number are left out.
std::vector<qint64> feeClassList(const QString& list);

} // namespace his::settle
