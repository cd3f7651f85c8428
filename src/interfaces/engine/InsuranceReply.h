#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <array>

// The insurance client's answer, one process-wide set read by every window after an exchange.
// The same values carry the request inputs windows fill before a request. A test fixture resets
// them with resetInsuranceValues().
namespace his::interfaces {

// Texts, filled from the reply key in the comment.
extern QString gInsSuccess;              // success
extern QString gInsError;                // error
extern QString gInsCardNo;               // cardno (also a request input)
extern QString gInsPersonId;             // id0000 (also a request input)
extern QString gInsName;                 // xming0
extern QString gInsSex;                  // xbie00
extern QString gInsAge;                  // brnl00
extern QString gInsBirthDate;            // csrq00
extern QString gInsEmployerName;         // dwmc00
extern QString gInsCardStateName;        // icztmc
extern QString gInsWorkState;            // gzztmc
extern QString gInsAreaName;             // dqmc00
extern QString gInsuranceCentreName;     // fzxmc0
extern QString gInsAreaCode;             // xzqh00
extern QString gInsIdentityCode;         // grsfen
extern QString gInsIdentityName;         // grsfmc
extern QString gInsReplyFlag;            // sfblwt
extern QString gInsLongCardNo;           // card16
extern QString gInsValid;                // valid0
extern QString gInsRefuseReason;         // bnghyy
extern QString gInsAccountBalance;       // grzhye
extern QString gInsRegDeptName;          // ghksmc (also a request input)
extern QString gInsRegFee;               // ghfy00 (also a request input)
extern QString gInsRegSerialNo;          // ghlsh0
extern QString gInsChargeDate;           // sfrq00
extern QString gInsChargeTime;           // sfsj00, through PadTimeDigits
extern QString gInsCancelDocNo;          // cxdjh0 (also a request input)
extern QString gInsDiseaseCode;          // bqbm00 (also a request input)
extern QString gInsPrescriptionItemCount;// cfxms0
extern QString gInsDocSerialNo;          // djlsh0
extern QString gInsCheckupSerialNo;      // tjlsh0
extern QString gInsVisitSerialNo;        // mzlsh0
extern QString gInsOneCardId;            // cardid, kept between replies
extern QString gInsCardStatus;           // cardstatus
extern QString gInsOneCardTtc;           // ttc
extern QString gInsOneCardLockDate;      // lockdate
extern QString gInsOneCardUnlockDate;    // unlockdate
extern QString gInsOneCardUnlockTime;    // unlocktime
extern QString gInsOneCardDateStamp;     // datestamp
extern QString gInsBlacklistFlag;        // black
extern QString gInsCareLevel;            // bjjbie, "04" after clearing
extern QString gInsCheckupDeptName;      // tjksmc (also a request input)
extern QString gInsBenefitCategoryCode;  // dblb00
extern QString gInsBenefitCategoryName;  // dblbmc
extern QString gInsHealthAccountBalance; // JKZHYE, any case

// Amounts in yuan as the client wrote them (four decimals kept).
extern Money gInsAccountPaid;           // zhzfe0
extern Money gInsSelfPaid;              // grzfe0
extern Money gInsFundPaid;              // jjzfe0
extern Money gInsReimbursed;            // bcbxf0
extern Money gInsSeriousAccountPaid;    // dbzhzf
extern Money gInsSeriousSelfPaid;       // dbgrzf
extern Money gInsSeriousFundPaid;       // dbjjzf
extern Money gInsCareFundPaid;          // bjjjzf
extern Money gInsCivilServantBalance;   // gwzhye
extern qint64 gInsVisitCount;           // bckbcs, a whole number
extern Money gInsCivilServantSubsidy;   // gwybz0
extern Money gInsMaternityPaid;         // sybxzf
extern Money gInsNonCoveredFee;         // FYBFY0, any case
extern Money gInsSelfPayAmount;         // ylzfje
extern Money gInsOverCapAmount;         // cfdxje
extern Money gInsSocialInsPaid;         // sbzfe0
extern Money gInsCarePaid;              // bjzfe0

// The configured values; their keys are session::gInsExtraAmountKeys and gInsExtraTextKeys
// (index 0 is number 1).
extern std::array<Money, 30> gInsExtraAmounts;
extern std::array<QString, 8> gInsExtraTexts;

// Request inputs and exchange state that are no reply keys.
extern QString gInsOneCardAmount;        // yuan, sent in fen as "amount="
extern QString gInsOneCardOperId;        // never filled in this system; kept between replies
extern QString gInsOneCardOperName;
extern qint64 gInsChargeStatId;          // batch id of the item query's rows; kept between replies
extern QString gInsDeptCode;             // "Yyksbm=" / "ksbm00="
extern QString gInsDoctorCertNo;         // the registration doctor's certificate number
extern bool gInsSendsDeptCode;           // the caller sets it from SendsInsuranceDeptCode
extern QString gInsRegOutpatientNo;      // the registration number a maternity registration marks
extern QString gInsVisitKind;            // "普通" or "生育", set by the request writer
extern QString gSpecialDiseaseCode;
extern QString gMaternityDiseaseFlag;    // "Y"/"N"; also carried in gInsExtraTexts[1]
extern QString gRuralCoopFlag;           // certificate number on record, "0" when none
extern QString gRuralCoopPatientName;

// The largest amount a reply may carry, either sign: what an amount column holds.
inline constexpr Money MaxReplyAmount = Money::fromUnits(9999999999999900);

// Empties the reply (not the values kept between replies) and sets gInsCareLevel to "04".
void ClearInsuranceReply();
// Fills the values of one reply line's key. An amount that is not finite or beyond
// MaxReplyAmount, and a count (cfxms0, bckbcs) that is no whole number from 0 up, are marked.
void ParseInsuranceReplyLine(const QString& line);
// The key of the first value out of its range since the reply was cleared; empty when none.
QString InsuranceReplyRangeError();
// A settlement's reply against the total of the items its request sent: every part a number,
// each between 0 and the total (of the total's sign), the insurer's parts and the patient's own
// (given, or the rest) adding up to the total, a total given (bcbxf0) equal to it and the care
// fund within the patient's own part. The key of the first fault; empty when the reply holds.
QString SettlementReplyError(Money requestTotal);
// The charge time as "HH:MM:SS" from the digits the client sends.
QString PadTimeDigits(const QString& text);

// Every value above back to its start-up state (tests).
void resetInsuranceValues();

} // namespace his::interfaces
