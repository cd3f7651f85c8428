#pragma once

#include "InsuranceReply.h"

#include "InsuranceShare.h"
#include "platform/core/Ask.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The send mark of an insurance exchange: request_ycjl.ini in the insurance exchange folder,
// written before a request goes to the client and removed once the hospital side is saved. A
// mark still there at the next insured transaction is an unfinished charge. The mark is written
// whole (a new file renamed into place), so a crash leaves the old mark or the new one. Once the
// insurer's reply is taken the mark holds the insurer's document number, so a mark left by a
// failure after the insurer settled says what must be reversed.
namespace his::interfaces {

inline constexpr auto SendMarkFileName = "request_ycjl.ini";
inline constexpr auto SendMarkRequestCopyName = "request_ycjl.txt";

// Operation kinds of a mark (czlb00).
inline constexpr auto SendMarkRegistration = "0";
inline constexpr auto SendMarkFeeWindowCharge = "1";
inline constexpr auto SendMarkSettlement = "2";
inline constexpr auto SendMarkRefund = "3";

struct InsuranceSendMark {
    QString patientId, patientName, cardNo, kind;   // BRXX
    QString itemCount, total, senderId, sentTime, sentDate; // CFXX
    QString docNo;                                   // REPLY djlsh0: the insurer settled
    // A registration the insurer took (REPLY ghlsh0), with what its reversal is sent with.
    QString regSerialNo, personId, ruralMark;
    bool checkup = false;
};

// Writes the mark (replacing an older one) and, with the daily log on, the sending lines. Throws
// std::runtime_error when the mark cannot be written: no request may go without it.
bool WriteInsuranceSendMark(db::Connection& db, const QString& patientId, const QString& patientName,
                            const QString& cardNo, const QString& itemCount, const QString& total, const QString& kind,
                            const QString& operatorId);
// Records the insurer's document number in the mark once its reply is taken.
void HoldInsuranceSendMarkDocNo(const QString& docNo);
// Records the insurer's registration serial in the mark once the registration's reply is taken
// (empty once it is reversed), with the person id and rural mark its reversal needs.
void HoldInsuranceSendMarkRegistration(const QString& serialNo, const QString& personId, const QString& ruralMark,
                                       bool checkup);
// The mark of the exchange folder; nothing when there is none.
std::optional<InsuranceSendMark> ReadInsuranceSendMark();
// After the hospital side is complete: the finishing lines (daily log on) and the mark and the
// request copy deleted.
void ClearInsuranceSendMark(db::Connection& db, const InsuranceReply& finished = {});
// Whether a mark must be looked at before an insured transaction: with marks on any mark; with
// them off a mark the insurer settled (kept whatever the switch).
bool InsuranceSendMarkPending();

// Sends the reversal of the insurer's document of a mark; true when the client confirmed it.
using SendMarkReversal = std::function<bool(const InsuranceSendMark&)>;

// True when no mark is left, or the cashier confirmed it and the case was recorded in
// BM_YBYCJL (the mark files then moved aside under the record id). A mark holding the insurer's
// document is first reversed through `reverse`; a reversal that fails keeps the mark. False when
// the cashier declined, a reversal failed or the record could not be written.
bool CheckInsuranceSendMark(Ask& ask, db::Connection& db, qint64 operatorId, const SendMarkReversal& reverse = {});

// The finishing total of the daily log: fund + account + self + serious self - care fund.
QString InsuranceFinishTotalText(const InsuranceReply& reply);

} // namespace his::interfaces
