#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

namespace his::db {
class Connection;
}
namespace his::interfaces {
struct BridgeReply;
}
namespace his::charge {
struct SchemeSaveStep;
class FeeBill;
}

// What the schemes that settle at their centre before the charge is stored (the Panyu residents',
// the Panyu employees' and the railway scheme) keep alike: the table of their submission rows, the
// procedure that joins a row to the charge's settlement, and when a centre's total is the bill's.
// Each scheme differs only in the book it keeps.
namespace his::schemes {

struct SchemeBook {
    QString table;         // the submission rows: PYWLSH the bill number, CXZT00 '9' mark, '0' row, '1' charged
    QString joinProcedure; // called inside the charge's save
    QString missingText;   // the refusal when nothing stands to be joined
};

const SchemeBook& residentBook();
const SchemeBook& employeeBook();
const SchemeBook& railwayBook();

// The items of a bill as the centre is sent them (item, kind, document, price, quantity, amount per
// line): a bill saved under a settlement must still hold the items submitted for it.
QStringList schemeSubmittedItems(const charge::FeeBill& bill);

// The items a standing settlement was made for, held while it stands: the bill may be saved only
// while it still holds exactly them.
class SubmittedItems {
public:
    void hold(const charge::FeeBill& bill) { m_items = schemeSubmittedItems(bill); }
    void release() { m_items.reset(); }
    bool held() const { return m_items.has_value(); }
    // The refusal when the bill no longer holds the items held; empty when it does or none are.
    QString refusalFor(const charge::FeeBill& bill) const;

private:
    std::optional<QStringList> m_items;
};

// A centre's total and the bill's are the same under five fen apart.
bool schemeSameTotal(his::Money a, his::Money b);
// A settlement of a visit whose answer was never taken, by the centre's 4006 reply: the business
// number of the one it holds standing (JSBZ "2"), empty when it holds none, nothing when the
// centre could not be asked.
std::optional<QString> standingSettlementIn(const interfaces::BridgeReply& state);

// A centre's parts of its total are believed only when each lies between 0 and that total.
bool schemePartsWithin(his::Money total, std::initializer_list<his::Money> parts);

// Whether the bill submitted under that number was stored: a cash charge joined its row, an
// account charge stored the bill under the submitted number.
bool schemeBillStored(db::Connection& db, const SchemeBook& book, qint64 billNo);

// The book's procedure inside the charge's save: AD_BRID00 and AD_JZDH00, then the scheme's own
// values. Without a submission it refuses with the book's words. False with the procedure's
// message when it refused.
bool joinSchemeSettlement(db::Connection& db, const SchemeBook& book, bool submitted, qint64 patientId, qint64 settlementNo,
                          const db::Params& values, QString& message, QString& detail);

// The values both Panyu schemes join with: their bill, visit and settlement numbers and the
// fund's and the patient's shares with their documents.
db::Params panyuJoinValues(qint64 billNo, const QString& visitRecordNo, const QString& settleBusinessNo, qint64 fundDocNo,
                           his::Money fundPaid, qint64 paymentDocNo, his::Money selfPaid);

// The bill's pending mark becomes the centre's settled row ('0') with these column values, in a
// save of its own; with patientId the mark must also be that patient's. Throws db::DbError when
// the save fails or the mark is gone.
void recordSchemeSettlement(db::Connection& db, const SchemeBook& book, qint64 billNo, const db::Params& values,
                            std::optional<qint64> patientId = std::nullopt);

// The pending mark of a bill whose submission the centre refused.
void dropSchemeMark(db::Connection& db, const SchemeBook& book, qint64 billNo);

// A call that went unanswered leaves the centre's own number unknown, and no function of the
// centre finds it by the hospital's bill: the cashier is asked at each login to have the centre
// check it (`what` says which and what to ask for). True when he says that was done.
bool centreCheckedUnansweredCall(Ask& ask, const QString& what);
// The same for a pending mark: it closes ('-9') only when the cashier says the centre checked it.
// True when it was closed.
bool askToCloseUnansweredMark(Ask& ask, db::Connection& db, const SchemeBook& book, const QString& billNo, const QString& what);

// A settlement the centre withdrew: the rows `where` names go. When they cannot, they are marked
// withdrawn ('-0'), which no recovery sends to the centre again. Throws the delete's error only when
// neither could be written.
void forgetWithdrawnSettlement(db::Connection& db, const SchemeBook& book, const QString& where, const db::Params& params);

// btnCXTJClick's reversal: an error raised inside it has its own box ("取消结算时出错" and the
// error's text) and leaves the submission standing, to be reversed again when the window closes
// or at the next login.
bool reverseTellingErrors(Ask& ask, const std::function<bool()>& reverse);

// A Panyu centre's settlement as the fee window shows it.
struct PanyuSettledSums {
    QString visitRecordNo, settleBusinessNo;
    his::Money total, fundPaid;
    his::Money selfPaid() const { return total - fundPaid; }
};

// What a Panyu fee window asks of its scheme's submission between the centre's settlement and
// the charge's save.
class PanyuSubmission {
public:
    virtual ~PanyuSubmission() = default;
    virtual bool submitted() const = 0;
    // Whether the settlement still waits for its charge or its reversal; a charge stored
    // meanwhile ends it.
    virtual bool standing() = 0;
    // btnCXTJClick: the settlement reversed at the centre and its row deleted; true when done.
    virtual bool cancel() = 0;
    // The charge was stored: nothing is left to reverse.
    virtual void charged() = 0;
    // The book's procedure inside the charge's save: the submission joins its settlement.
    virtual bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                QString& message, QString& detail) const = 0;
    virtual std::optional<PanyuSettledSums> sums() const = 0;
    // Whether a bill of this total is the one the centre settled.
    bool settles(his::Money billTotal) const
    {
        const std::optional<PanyuSettledSums> s = sums();
        return s && schemeSameTotal(s->total, billTotal);
    }
    qint64 ChargeBillNo = 0;
};

// The charge's save under the number the centre settled, the submission joining its settlement.
charge::SchemeSaveStep panyuSaveStep(PanyuSubmission& submission);

} // namespace his::schemes
