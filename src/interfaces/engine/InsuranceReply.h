#pragma once

#include "platform/core/Money.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace his::db {
class StoredProc;
}

// What one insurance exchange sends and what it answers. A caller fills a request, hands it to the
// exchange and keeps the reply the exchange returns (a local, or a member of the engine or window
// that owns the exchange); nothing of either is kept process-wide.
namespace his::interfaces {

// The inputs of the generic request writer (WriteInsuranceRequestFile), by the request key each
// fills.
struct InsuranceRequest {
    QString cardNo;                 // cardno
    QString personId;               // id0000; the rural-coop number the operator types comes back here
    QString name;                   // the rural-coop patient's name the operator types comes back here
    QString regDeptName;            // ghksmc
    QString regFee;                 // ghfy00
    QString regSerialNo;            // ghlsh0 / tjlsh0 of a reversal
    QString cancelDocNo;            // cxdjh0
    QString diseaseCode;            // bqbm00 of a check-up
    QString checkupDeptName;        // tjksmc
    QString chargeDate;             // sfrq00
    QString deptCode;               // "Yyksbm=" / "ksbm00="
    QString doctorCertNo;           // the visit doctor's certificate number ("yszjhm=")
    bool sendsDeptCode = false;     // from SendsInsuranceDeptCode
    QString specialDiseaseCode;     // bqbm00 / mzlx00 of a registration
    QString maternityDiseaseFlag = QStringLiteral("N"); // sfzrzy, "Y"/"N"
    QString regOutpatientNo;        // the registration a maternity registration marks
    // The one-card keys.
    QString oneCardOperId, oneCardOperName, oneCardId, oneCardLockDate, oneCardTtc, oneCardUnlockDate,
        oneCardUnlockTime, oneCardDateStamp;
    QString oneCardAmount;          // yuan, sent in fen as "amount="
    // Set by the writer: "普通", or "生育" for a maternity registration.
    QString visitKind;
};

// The insurance client's answer, filled from the reply key in the comment. Amounts are checked
// when parsed: a reply with one out of its range is refused whole by the exchange.
struct InsuranceReply {
    QString success;              // success
    QString error;                // error
    QString cardNo;               // cardno
    QString personId;             // id0000
    QString name;                 // xming0
    QString sex;                  // xbie00
    QString age;                  // brnl00
    QString birthDate;            // csrq00
    QString employerName;         // dwmc00
    QString cardStateName;        // icztmc
    QString workState;            // gzztmc
    QString areaName;             // dqmc00
    QString centreName;           // fzxmc0
    QString areaCode;             // xzqh00
    QString identityCode;         // grsfen
    QString identityName;         // grsfmc
    QString replyFlag;            // sfblwt
    QString longCardNo;           // card16
    QString valid;                // valid0
    QString refuseReason;         // bnghyy
    QString accountBalance;       // grzhye
    QString regDeptName;          // ghksmc
    QString regFee;               // ghfy00
    QString regSerialNo;          // ghlsh0
    QString chargeDate;           // sfrq00
    QString chargeTime;           // sfsj00, through PadTimeDigits
    QString cancelDocNo;          // cxdjh0
    QString diseaseCode;          // bqbm00
    QString prescriptionItemCount;// cfxms0
    QString docSerialNo;          // djlsh0
    QString checkupSerialNo;      // tjlsh0
    QString visitSerialNo;        // mzlsh0
    QString oneCardId;            // cardid
    QString cardStatus;           // cardstatus
    QString oneCardTtc;           // ttc
    QString oneCardLockDate;      // lockdate
    QString oneCardUnlockDate;    // unlockdate
    QString oneCardUnlockTime;    // unlocktime
    QString oneCardDateStamp;     // datestamp
    QString blacklistFlag;        // black
    QString careLevel = QStringLiteral("04"); // bjjbie
    QString checkupDeptName;      // tjksmc
    QString benefitCategoryCode;  // dblb00
    QString benefitCategoryName;  // dblbmc
    QString healthAccountBalance; // JKZHYE, any case

    // Amounts in yuan as the client wrote them (four decimals kept).
    Money accountPaid;            // zhzfe0
    Money selfPaid;               // grzfe0
    Money fundPaid;               // jjzfe0
    Money reimbursed;             // bcbxf0
    Money seriousAccountPaid;     // dbzhzf
    Money seriousSelfPaid;        // dbgrzf
    Money seriousFundPaid;        // dbjjzf
    Money careFundPaid;           // bjjjzf
    Money civilServantBalance;    // gwzhye
    qint64 visitCount = 0;        // bckbcs, a whole number
    Money civilServantSubsidy;    // gwybz0
    Money maternityPaid;          // sybxzf
    Money nonCoveredFee;          // FYBFY0, any case
    Money selfPayAmount;          // ylzfje
    Money overCapAmount;          // cfdxje
    Money socialInsPaid;          // sbzfe0
    Money carePaid;               // bjzfe0

    // The configured values; their keys are session::chargeParameters.insurance.extraAmountKeys and chargeParameters.insurance.extraTextKeys
    // (index 0 is number 1). The second text carries the request's maternity flag.
    std::array<Money, 30> extraAmounts{};
    std::array<QString, 8> extraTexts;

    // The batch id of an item query's rows (BM_YYSFTJ); 0 for any other reply.
    qint64 chargeStatId = 0;

    bool succeeded() const { return success.trimmed().toUpper() == u"TRUE"; }

    // What parsing found, read by the checks below.
    QString rangeError;           // the first key out of its range
    QSet<QString> amountsGiven;   // the amount keys the reply gave
    QString notANumber;           // the first amount key whose text was no number
};

// The largest amount a reply may carry, either sign: what an amount column holds.
inline constexpr Money MaxReplyAmount = Money::fromUnits(9999999999999900);

// An amount text of a reply read exactly: plain decimals in whole fen (typedAmount); a number with
// an exponent ("1e1") or a third place that is not 0 ("19.001") is out of range.
struct ReplyNumber {
    enum Kind { Amount, NotANumber, OutOfRange } kind = NotANumber;
    Money amount;   // 0 unless an amount within MaxReplyAmount
};
ReplyNumber ReadReplyNumber(const QString& text);

// Fills the values of one reply line's key into the reply. An amount that is not finite or beyond
// MaxReplyAmount, and a count (cfxms0, bckbcs) that is no whole number from 0 up, are marked.
// maternityFlag is the request's sfzrzy, carried as the second configured text.
void ParseInsuranceReplyLine(InsuranceReply& reply, const QString& line,
                             const QString& maternityFlag = QStringLiteral("N"));
// The key of the first value out of its range in the reply; empty when none.
QString InsuranceReplyRangeError(const InsuranceReply& reply);
// A settlement's reply against the total of the items its request sent: every part a number,
// each between 0 and the total (of the total's sign), the insurer's parts and the patient's own
// (given, or the rest) adding up to the total, a total given (bcbxf0) equal to it and the care
// fund within the patient's own part. The key of the first fault; empty when the reply holds.
QString SettlementReplyError(const InsuranceReply& reply, Money requestTotal);
// The charge time as "HH:MM:SS" from the digits the client sends.
QString PadTimeDigits(const QString& text);

// Which parameters of a settlement procedure a reply fills.
enum class ReplyBinding {
    Settlement,    // SP_SF_YBJSDJ of the settlement window and SP_SF_YBSF00_BCREG0 of the charge
    Registration,  // SP_SF_YBJSDJ of an insured registration: no maternity, social or care parts, 13 amounts
};
// Binds the reply's settled parts (funds, accounts, date and time, counts, the configured amounts
// and texts) into the procedure's parameters; the caller binds the document numbers and balances.
void BindInsuranceReply(db::StoredProc& proc, const InsuranceReply& reply, ReplyBinding binding);

// The personal account balance (grzhye) a reply reported, which the invoice printed after it
// shows; none when the reply carries no amount there.
std::optional<Money> ReportedAccountBalance(const InsuranceReply& reply);

} // namespace his::interfaces
