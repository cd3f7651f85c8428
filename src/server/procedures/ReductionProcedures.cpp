/*
 * Changes what a patient owes on unsettled fees, by one of three routes: reduceLine rewrites a fee
 * line, reduceTotal, grantCharged and cancelCharged add signed amount lines to open bills, and
 * grantUncharged rewrites order lines not yet charged. The routes on fees share one sequence:
 * check the input, lock the patient's open bills, read the limits under that lock, then write.
 * Line edits and amount lines both move the sum that visitSelfPaid reads, so each grant on fees
 * sees what earlier ones took. Refusals come before the first write of a handler, so a refused
 * call has changed nothing.
 */
#include "Procedures.h"

#include "InvoiceBook.h"
#include "server/tables/IncomeDays.h"
#include "platform/registry/Registry.h"

#include <vector>

// Reductions and discounts of unsettled fees: per fee line, on the patient's total, and the
// approved reductions by invoice item on charged fees (reduction lines) and on uncharged order lines.
namespace his::server {

namespace {

// A line with no stored ratio counts as wholly self-paid: the default is 1, so a reduction of
// 10.00 cuts the self-paid amount by the full 10.00. Money serves here as a fixed-point number
// whose units go to timesRatio.
Money lineRatio(const db::Row& r, QStringView column)
{
    const db::Value v = r.value(column);
    return v.isNull() ? Money::fromYuan(1) : v.toMoney();
}

// The approver is an employee other than the operator; his name is read, never taken as typed.
std::optional<QString> approverName(db::Connection& db, qint64 approver, qint64 op)
{
    // An approver left at the declared default of 0 stops here, before any query.
    if (approver < 1 || approver == op)
        return std::nullopt;
    const db::ResultSet rows = db.query(Utf8("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :id"), Binds({{"id", approver}}));
    if (rows.empty())
        return std::nullopt;
    // Only a missing row means refusal. An employee whose name is blank still passes, so callers
    // must test the optional and not the text.
    return rows.first().str(u"ZWXM00").trimmed();
}

const char* const ApproverRefusal = "批准人必须是系统中的职工,且不能是操作员本人!";

// Every reduction of a patient's open fees locks all his unsettled bills first, in one order for
// every desk, so each reads the self-paid amounts as the one before it left them.
void lockOpenBills(db::Connection& db, qint64 patient)
{
    db.query(Utf8("SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = :brid AND JZDH00 = 0 ORDER BY DJH000") + db.dialect().forUpdate(),
             Binds({{"brid", patient}}));
}

// What a visit's unsettled bills leave the patient to pay, of one invoice item (0: all), every
// line counted as the settlement counts it (reduction lines included).
Money visitSelfPaid(db::Connection& db, qint64 patient, qint64 visit, qint64 invoiceItem = 0)
{
    // Visit 0 stands for bills without a visit, since a null MZID00 is read as 0. The left join
    // keeps lines whose item is not in BM_YYSFXM: they count in the sum of the whole visit but not
    // under a named invoice item. A visit with no open lines gives 0 rather than null.
    return db
        .queryValue(Utf8("SELECT COALESCE(SUM(m.ZFJE00), 0) FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                         "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 WHERE b.BRID00 = :brid AND COALESCE(b.MZID00, 0) = :gh "
                         "AND b.JZDH00 = 0 AND (:fp = 0 OR COALESCE(i.MZFPID, 0) = :fp)"),
                    Binds({{"brid", patient}, {"gh", visit}, {"fp", invoiceItem}}))
        .toMoney();
}

const char* const VisitLimitRefusal = "减免金额不能大于该病人本次就诊的自付金额!";

// What both reductions are called with, checked: the kind, an amount above zero and an approver
// who is another employee. Nothing when the call was refused.
struct ReductionInputs {
    // For reduceLine this is the line to reduce; for reduceTotal it only leads to the patient, the
    // current visit and its bill.
    qint64 lineId = 0;
    Money amount;
    // "1" or "2" once checked. reduceLine stores it in JMBZ00, while reduceTotal only needs it to
    // be valid.
    QString flag;
    qint64 approver = 0;
    QString approverName;
};

// Stops at the first failed test with the message already on the call, so a caller has only to
// return. The line id is passed on untested, because whether the line is still open can be decided
// only by the caller's query under the lock.
std::optional<ReductionInputs> checkedReduction(db::ProcCall& call)
{
    ReductionInputs in;
    in.lineId = call.integer(Utf8("AD_MXID00"));
    in.amount = call.money(Utf8("AD_JMJE00"));
    in.flag = call.str(Utf8("AS_CZBZ00")).trimmed();
    if (in.flag != u"1" && in.flag != u"2") {
        call.refuse(Utf8("非法操作,系统无法判断您所操作的类型!"), Utf8("AS_CZBZ00=") + in.flag);
        return std::nullopt;
    }
    if (in.amount <= Money()) {
        call.refuse(Utf8("减免金额应为大于零的数值,请重新输入!"), Utf8("AD_JMJE00=") + in.amount.plainText());
        return std::nullopt;
    }
    in.approver = call.integer(Utf8("AD_PZRID0"));
    const std::optional<QString> name = approverName(call.db(), in.approver, call.integer(Utf8("AD_CZY000")));
    if (!name) {
        call.refuse(Utf8(ApproverRefusal), Utf8("AD_PZRID0=%1").arg(in.approver));
        return std::nullopt;
    }
    in.approverName = *name;
    return in;
}

void reduceLine(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const std::optional<ReductionInputs> in = checkedReduction(call);
    if (!in)
        return;
    const qint64 lineId = in->lineId;
    const Money amount = in->amount;
    const QString& flag = in->flag;
    const qint64 approver = in->approver;
    const std::optional<QString> name = in->approverName;
    // A first read without a lock, only to learn whose bills to lock. The bills are locked before
    // the line, so that two desks reducing fees of one patient queue up instead of waiting on each
    // other. A line that is not found skips the lock and is refused below, when its query comes
    // back empty.
    const db::Value owner = db.queryValue(Utf8("SELECT b.BRID00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                               "WHERE m.MXID00 = :id"),
                                          Binds({{"id", lineId}}));
    if (!owner.isNull())
        lockOpenBills(db, owner.toInt());
    const db::ResultSet rows = db.query(Utf8("SELECT m.DJH000, m.HJJE00, m.ZFJE00, m.JMJE00, m.ZFBL00, m.CXBZ00, b.JZDH00, b.BRID00, "
                                             "COALESCE(b.MZID00, 0) AS MZID00 FROM SF_FYMX00 m "
                                             "JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE m.MXID00 = :id") +
                                            db.dialect().forUpdate(),
                                        Binds({{"id", lineId}}));
    // Tested only now, because another desk may have settled or reversed the line while this call
    // waited for the lock.
    if (rows.empty() || rows.first().integer(u"JZDH00") != 0 || rows.first().str(u"CXBZ00").trimmed() != u"Z")
        return call.refuse(Utf8("该费用明细已结算或不存在,不能减免!"), Utf8("MXID00=%1").arg(lineId));
    const db::Row& line = rows.first();
    const Money total = line.money(u"HJJE00");
    const Money prior = line.money(u"JMJE00");
    // Earlier reductions use up the line's gross amount: with HJJE00 100.00 and JMJE00 30.00, at
    // most 70.00 can still be reduced.
    const Money remaining = total - prior;
    if (amount > remaining)
        return call.refuse(Utf8("减免金额不能大于该费用明细未减免的金额!"),
                           Utf8("MXID00=%1 可减免=%2").arg(lineId).arg(remaining.toString(2)));
    // The self-paid share of the reduction, to the fen.
    const Money cut = amount.timesRatio(lineRatio(line, u"ZFBL00").units()).rounded(2);
    const Money selfPaid = line.money(u"ZFJE00");
    // Keeps the line's own ZFJE00 from falling below zero.
    if (cut > selfPaid)
        return call.refuse(Utf8("减免金额超过可减免数值,请重新输入!"),
                           Utf8("MXID00=%1 自付=%2").arg(lineId).arg(selfPaid.toString(2)));
    // A reduction of the whole visit may have taken its self-paid amount already.
    const Money visitLeft = visitSelfPaid(db, line.integer(u"BRID00"), line.integer(u"MZID00"));
    // Reductions of the total stand on lines of their own, so this line may still show its full
    // ZFJE00. If it shows 50.00 in a visit of 100.00 that was already reduced by 80.00, a cut of
    // 30.00 fits the line but not the 20.00 left on the visit, and is refused.
    if (cut > visitLeft)
        return call.refuse(Utf8("减免金额超过可减免数值,请重新输入!"),
                           Utf8("MXID00=%1 本次就诊自付=%2").arg(lineId).arg(visitLeft.toString(2)));
    // JMJE00 accumulates over repeated reductions, whereas the kind, approver, reason and day are
    // overwritten and so describe the latest one.
    db.exec(Utf8("UPDATE SF_FYMX00 SET JMJE00 = :jm, ZFJE00 = :zf, JMBZ00 = :flag, JMSHR0 = :name, JMSHID = :approver, "
                 "JMYY00 = :reason, JMRQ00 = :day WHERE MXID00 = :id"),
            Binds({{"jm", prior + amount},
                   {"zf", selfPaid - cut},
                   {"flag", flag},
                   {"name", *name},
                   {"approver", approver},
                   {"reason", call.str(Utf8("AS_JMYY00")).trimmed()},
                   {"day", call.str(Utf8("AS_JMRQ00")).trimmed()},
                   {"id", lineId}}));
    const qint64 bill = line.integer(u"DJH000");
    // A reduction of an earlier day's line changes that day's income.
    tables::IncomeDays::forgetBill(db, bill);
    // The bill is moved by the difference, not summed anew. The lock on it keeps another desk from
    // changing ZFJE00 between this read and the update.
    const Money billSelf = db.queryValue(Utf8("SELECT ZFJE00 FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", bill}})).toMoney();
    db.exec(Utf8("UPDATE SF_BRFY00 SET ZFJE00 = :zf WHERE DJH000 = :djh"), Binds({{"zf", billSelf - cut}, {"djh", bill}}));
}

// A line of `item` for `amount` (negative: a reduction) added to bill `bill`; the bill's totals follow.
void addAmountLine(db::Connection& db, qint64 bill, qint64 item, const QString& itemName, Money amount, const QString& approverName,
                   qint64 approver, const QString& reason, const QString& day)
{
    // One clock reading stamps the line and names the income day to forget, so the two cannot fall
    // on different sides of midnight. The `day` argument is separate and goes to JMRQ00 only.
    const QDateTime now = db.serverNow();
    // One unit at the price `amount`, wholly self-paid: XMDJ00, HJJE00 and ZFJE00 all hold the
    // signed amount. This is what lets visitSelfPaid and cancelCharged find reductions by plain
    // summing. JMJE00 stays 0, as the line's own amount already is the reduction.
    db.exec(Utf8("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, QZFJE0, "
                 "ZFBL00, JMJE00, JMBZ00, JMSHR0, JMSHID, JMYY00, JMRQ00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, :item, "
                 ":name, :je, 1, :je, :je, 0, 0, 0, 1, 0, '0', :approverName, :approver, :reason, :day, 'Z', '1', :rq, :sj)"),
            Binds({{"djh", bill},
                   {"id", db.nextValue(Utf8("SQ_SF_FYMX00_MXID00"))},
                   {"item", item},
                   {"name", itemName},
                   {"je", amount},
                   {"approverName", approverName},
                   {"approver", approver},
                   {"reason", reason},
                   {"day", day},
                   {"rq", now.toString(Utf8("yyyyMMdd"))},
                   {"sj", now.toString(Utf8("HH:mm:ss"))}}));
    tables::IncomeDays::forgetDay(db, now.toString(Utf8("yyyyMMdd")));
    // The row is taken without a test, so the bill must exist: callers pass a locked open bill or
    // one that reductionBill has just made. Unlike in reduceLine, HJJE00 moves together with
    // ZFJE00, because the added line changes the gross amount too.
    const db::Row b = db.query(Utf8("SELECT HJJE00, ZFJE00 FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", bill}})).first();
    db.exec(Utf8("UPDATE SF_BRFY00 SET HJJE00 = :hj, ZFJE00 = :zf WHERE DJH000 = :djh"),
            Binds({{"hj", b.money(u"HJJE00") + amount}, {"zf", b.money(u"ZFJE00") + amount}, {"djh", bill}}));
}

// Spreads one amount over the patient's open visits as negative lines and leaves the existing
// lines untouched. With 60.00 left on the current visit and 70.00 on another, a reduction of
// 100.00 becomes one line of -60.00 and one of -40.00.
void reduceTotal(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const std::optional<ReductionInputs> in = checkedReduction(call);
    if (!in)
        return;
    const qint64 lineId = in->lineId;
    const Money amount = in->amount;
    const qint64 approver = in->approver;
    const std::optional<QString> name = in->approverName;
    // The fee item is found by its fixed name, so renaming it in BM_YYSFXM makes this procedure
    // refuse. Of several flagged rows the lowest SFXMID is used.
    const db::ResultSet items =
        db.query(Utf8("SELECT SFXMID, XMMC00 FROM BM_YYSFXM WHERE XMMC00 = '项目总额减免费' AND FLAG00 = '1' ORDER BY SFXMID"));
    if (items.empty())
        return call.refuse(Utf8("系统查找不到收费项目名称为:<项目总额减免费>的收费项目,请与系统维护人员联系,添加该收费项目!"),
                           Utf8("收费项目不完整,请与系统维护人员联系!"));
    // An unlocked look at the owner, needed to know which bills to lock. The query after the lock
    // asks again, since the bill may have been settled in between.
    const db::Value owner = db.queryValue(Utf8("SELECT b.BRID00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                               "WHERE m.MXID00 = :id AND b.JZDH00 = 0"),
                                          Binds({{"id", lineId}}));
    if (owner.isNull())
        return call.refuse(Utf8("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"), Utf8("MXID00=%1").arg(lineId));
    const qint64 patient = owner.toInt();
    lockOpenBills(db, patient);
    const db::ResultSet bills = db.query(Utf8("SELECT b.DJH000, COALESCE(b.MZID00, 0) AS MZID00 FROM SF_FYMX00 m "
                                              "JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE m.MXID00 = :id AND b.JZDH00 = 0"),
                                         Binds({{"id", lineId}}));
    if (bills.empty())
        return call.refuse(Utf8("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"), Utf8("MXID00=%1").arg(lineId));
    // What the patient still pays, visit by visit, read under the lock: the current line's visit
    // first, each visit's share on its first open bill. No visit is reduced below zero.
    struct Share {
        qint64 bill;
        Money left;
    };
    std::vector<Share> visits;
    Money available;
    const qint64 currentVisit = bills.first().integer(u"MZID00");
    // Grouped by visit and not by bill, because a reduction may sit on a different bill from the
    // fees it lowers: a bill of 100.00 and a reduction bill of -30.00 leave 70.00 for the visit.
    for (const db::Row& v : db.query(Utf8("SELECT COALESCE(b.MZID00, 0) AS MZID00, MIN(b.DJH000) AS DJH000 FROM SF_BRFY00 b "
                                          "WHERE b.BRID00 = :brid AND b.JZDH00 = 0 GROUP BY COALESCE(b.MZID00, 0) "
                                          "ORDER BY MIN(b.DJH000)"),
                                     Binds({{"brid", patient}}))) {
        const bool current = v.integer(u"MZID00") == currentVisit;
        const Money left = visitSelfPaid(db, patient, v.integer(u"MZID00"));
        // A visit at or below zero is left out, so a negative sum does not eat into the room of
        // the others.
        if (left <= Money())
            continue;
        available += left;
        const Share share{current ? bills.first().integer(u"DJH000") : v.integer(u"DJH000"), left};
        if (current)
            visits.insert(visits.begin(), share);
        else
            visits.push_back(share);
    }
    // `available` is the sum of the collected shares, so an amount that passes is used up by the
    // loop below with nothing left over.
    if (amount > available || amount > call.money(Utf8("AD_KJMJE0")))
        return call.refuse(Utf8("您所输入的减免金额不能大于可减免的总额,请重新输入!"),
                           Utf8("可减免=%1").arg(available.toString(2)));
    Money rest = amount;
    for (const Share& v : visits) {
        const Money cut = rest < v.left ? rest : v.left;
        addAmountLine(db, v.bill, items.first().integer(u"SFXMID"), items.first().str(u"XMMC00"), -cut, *name, approver,
                      call.str(Utf8("AS_JMYY00")).trimmed(), call.str(Utf8("AS_JMRQ00")).trimmed());
        rest -= cut;
        // Going on after this would add lines of 0.00 to the remaining visits.
        if (rest.isZero())
            break;
    }
}

// The reduction item of an invoice item (0: the whole visit).
std::optional<db::Row> reductionItem(db::Connection& db, qint64 invoiceItem)
{
    // Several reduction items may serve one invoice item: the lowest JMYXSX wins, then the lowest
    // SFXMID. A null FPXMID counts as 0. The inner join drops entries without a fee item, so the
    // caller never gets one that cannot be named on a line.
    const db::ResultSet rows = db.query(Utf8("SELECT s.SFXMID, i.XMMC00 FROM BM_JMXMSX s JOIN BM_YYSFXM i ON i.SFXMID = s.SFXMID "
                                             "WHERE COALESCE(s.FPXMID, 0) = :fp ORDER BY s.JMYXSX, s.SFXMID"),
                                        Binds({{"fp", invoiceItem}}));
    if (rows.empty())
        return std::nullopt;
    return rows.first();
}

// A new unsettled bill of the visit that carries reduction lines.
qint64 reductionBill(db::Connection& db, qint64 patient, qint64 visit, qint64 op, const QString& opName, qint64 dept)
{
    const db::ResultSet visits = db.query(Utf8("SELECT r.GHH000, p.BRXM00, p.FBBH00 FROM SF_BRXXB0 r LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00 "
                                               "WHERE r.GHID00 = :gh"),
                                          Binds({{"gh", visit}}));
    // Bills may belong to no visit, so a missing row is no error here: a default row stands in and
    // the bill is made all the same.
    const db::Row v = visits.empty() ? db::Row() : visits.first();
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const QDateTime now = db.serverNow();
    // JZDH00 0 makes the bill an open one, so later calls of lockOpenBills and visitSelfPaid take
    // it in. Its totals start at 0 and agree with its lines only because both callers add their
    // line through addAmountLine right after.
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                 "YBDJH0, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, 0, 1, :mzh, :gh, :brid, :xm, :fb, 0, 0, 0, 0, '0', :czy, "
                 ":czyxm, :ks, :rq, :sj)"),
            Binds({{"djh", bill},
                   {"mzh", v.str(u"GHH000")},
                   {"gh", visit},
                   {"brid", patient},
                   {"xm", v.str(u"BRXM00")},
                   {"fb", v.value(u"FBBH00")},
                   {"czy", op},
                   {"czyxm", opName},
                   {"ks", dept},
                   {"rq", now.toString(Utf8("yyyyMMdd"))},
                   {"sj", now.toString(Utf8("HH:mm:ss"))}}));
    return bill;
}

// Books an approved reduction as one negative line on a bill of its own. For invoice item 0 the
// two limits below are the same sum.
void grantCharged(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 visit = call.integer(Utf8("AD_MZID00"));
    const qint64 invoiceItem = call.integer(Utf8("AD_JMFPXM"));
    // Rounded before the test, so 0.004 becomes 0.00 and is refused instead of being booked as an
    // empty line.
    const Money amount = call.money(Utf8("AD_JMJE00")).rounded(2);
    const qint64 approver = call.integer(Utf8("AD_JMCZY0"));
    if (amount <= Money())
        return call.refuse(Utf8("减免金额不能小于或等于0!"), Utf8("AD_JMJE00=") + amount.plainText());
    const std::optional<QString> name = approverName(db, approver, call.integer(Utf8("AD_CZY000")));
    if (!name)
        return call.refuse(Utf8(ApproverRefusal), Utf8("AD_JMCZY0=%1").arg(approver));
    const std::optional<db::Row> item = reductionItem(db, invoiceItem);
    if (!item)
        return call.refuse(Utf8("系统查找不到该发票项目对应的减免项目,请与系统维护人员联系!"), Utf8("FPXMID=%1").arg(invoiceItem));
    // The bills are locked before their self-paid amount is read.
    lockOpenBills(db, patient);
    const Money available = visitSelfPaid(db, patient, visit, invoiceItem);
    if (amount > available)
        return call.refuse(Utf8("减免金额不能大于该病人该项目的自付金额!"), Utf8("可减免=%1").arg(available.toString(2)));
    // An item's reduction is bounded by the whole visit too: a reduction of the total may have taken it.
    const Money visitLeft = visitSelfPaid(db, patient, visit);
    // The item's figure alone can be too high: an item with 50.00 self-paid, in a visit of 100.00
    // already reduced by 80.00, can take no more than 20.00.
    if (amount > visitLeft)
        return call.refuse(Utf8(VisitLimitRefusal), Utf8("可减免=%1").arg(visitLeft.toString(2)));
    const qint64 bill = reductionBill(db, patient, visit, call.integer(Utf8("AD_CZY000")), call.str(Utf8("AS_CZYXM0")),
                                      call.integer(Utf8("AD_CZYKS0")));
    addAmountLine(db, bill, item->integer(u"SFXMID"), item->str(u"XMMC00"), -amount, *name, approver, Utf8("减免审批"),
                  db.serverNow().toString(Utf8("yyyyMMdd")));
}

// Takes back a reduction, wholly or in part, by adding a positive line on a new bill; the negative
// line stays where it is.
void cancelCharged(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 visit = call.integer(Utf8("AD_MZID00"));
    const qint64 item = call.integer(Utf8("AD_XMBH00"));
    const Money amount = call.money(Utf8("AD_CXJMJE")).rounded(2);
    if (amount <= Money())
        return call.refuse(Utf8("取消减免金额要大于0,请重新操作!"), Utf8("AD_CXJMJE=") + amount.plainText());
    // Keeps ordinary fee items out. A reduction made by reduceTotal can be cancelled here only if
    // its item is listed in BM_JMXMSX as well.
    const db::ResultSet items = db.query(Utf8("SELECT i.SFXMID, i.XMMC00 FROM BM_JMXMSX s JOIN BM_YYSFXM i ON i.SFXMID = s.SFXMID "
                                              "WHERE s.SFXMID = :item"),
                                         Binds({{"item", item}}));
    if (items.empty())
        return call.refuse(Utf8("该项目不是减免项目,不能撤消!"), Utf8("XMBH00=%1").arg(item));
    lockOpenBills(db, patient);
    // A net figure, as granted lines are negative and cancelled ones positive: -50.00 and +20.00
    // sum to -30.00, so 30.00 can still be cancelled. With no such lines it is 0 and any amount is
    // refused.
    const Money reduced = -db.queryValue(Utf8("SELECT COALESCE(SUM(m.HJJE00), 0) FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                              "WHERE b.BRID00 = :brid AND b.MZID00 = :gh AND b.JZDH00 = 0 AND m.XMBH00 = :item"),
                                         Binds({{"brid", patient}, {"gh", visit}, {"item", item}}))
                               .toMoney();
    if (amount > reduced)
        return call.refuse(Utf8("取消减免金额不能大于该发票项目已减免的金额,请重新操作!"), Utf8("已减免=%1").arg(reduced.toString(2)));
    const qint64 bill = reductionBill(db, patient, visit, call.integer(Utf8("AD_CZY000")), call.str(Utf8("AS_CZYXM0")),
                                      call.integer(Utf8("AD_CZYKS0")));
    // No separate approver takes part in a cancellation, so the operator's name and id fill the
    // approver columns.
    addAmountLine(db, bill, item, items.first().str(u"XMMC00"), amount, call.str(Utf8("AS_CZYXM0")), call.integer(Utf8("AD_CZY000")),
                  Utf8("撤消减免"), db.serverNow().toString(Utf8("yyyyMMdd")));
}

// Uncharged order lines of the visit take the reduction in order, each up to what it can carry.
// With gross figures (SF_SFXYBFSJMJE "Y") a line's unit price falls by its share; otherwise its
// share moves from the self-paid to the other part. Its reduction grows by the share either way.
void grantUncharged(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 visit = call.integer(Utf8("AD_MZID00"));
    const qint64 invoiceItem = call.integer(Utf8("AD_JMFPXM"));
    const Money amount = call.money(Utf8("AD_JMJE00")).rounded(2);
    const qint64 approver = call.integer(Utf8("AD_JMCZY0"));
    if (amount <= Money())
        return call.refuse(Utf8("减免金额不能小于或等于0!"), Utf8("AD_JMJE00=") + amount.plainText());
    // Only tested: the name is not written to the order lines.
    if (!approverName(db, approver, call.integer(Utf8("AD_CZY000"))))
        return call.refuse(Utf8(ApproverRefusal), Utf8("AD_JMCZY0=%1").arg(approver));
    const bool gross = systemParameter(db, "SF_SFXYBFSJMJE", Utf8("Y")).trimmed() == u"Y";
    // The visit's order lines are locked before they are read.
    db.query(Utf8("SELECT ID0000 FROM YJ_YWJJ00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE BRID00 = :brid AND ZYGHID = :gh)") +
                 db.dialect().forUpdate(),
             Binds({{"brid", patient}, {"gh", visit}}));
    // An order with SFDJH0 null or 0 has no bill yet. Sorting by ID0000 fixes which lines are
    // reduced first; the last ones may stay untouched.
    const db::ResultSet lines =
        db.query(Utf8("SELECT d.ID0000, d.JJJE00, d.SFCS00, d.ZFJE00, d.GFJE00, d.JMJE00 FROM YJ_YWJJ00 d JOIN YJ_YW0000 o ON o.YJDJH0 = d.YJDJH0 "
                      "LEFT JOIN BM_YYSFXM i ON i.SFXMID = d.SFXMID WHERE o.BRID00 = :brid AND o.ZYGHID = :gh AND COALESCE(o.SFDJH0, 0) = 0 "
                      "AND COALESCE(d.CXBZ00, '0') = '0' AND (:fp = 0 OR COALESCE(i.MZFPID, 0) = :fp) ORDER BY d.ID0000"),
                 Binds({{"brid", patient}, {"gh", visit}, {"fp", invoiceItem}}));
    // The most a line can give up. With gross figures it is price times count, so 10.00 by 4 gives
    // 40.00; otherwise it is the present ZFJE00. The total and the loop below both use it, so the
    // limit and the shares rest on the same figures.
    const auto capacity = [gross](const db::Row& l) {
        return gross ? l.money(u"JJJE00").timesRatio(l.money(u"SFCS00").units()).rounded(2) : l.money(u"ZFJE00");
    };
    Money available;
    for (const db::Row& l : lines)
        available += capacity(l);
    // A negative capacity lowers this total, while the loop skips such a line. The loop therefore
    // has at least `available` to draw on, and an accepted amount is used up in full.
    if (lines.empty() || amount > available)
        return call.refuse(Utf8("减免金额不能大于该病人该项目的总金额!"), Utf8("可减免=%1").arg(available.toString(2)));
    Money left = amount;
    for (const db::Row& l : lines) {
        const Money cap = capacity(l);
        const Money share = left < cap ? left : cap;
        const Money count = l.money(u"SFCS00");
        // The count is the divisor of the new price, so a zero count must not get past this point.
        if (share <= Money() || (gross && count.isZero()))
            continue;
        left -= share;
        const db::Params key = Binds({{"id", l.integer(u"ID0000")}, {"jm", l.money(u"JMJE00") + share}});
        if (gross) {
            // The price that makes price times count equal what is left: 40.00 less a share of
            // 10.00, over 4, gives 7.50. Both operands carry the factor Money::Scale, which the
            // division cancels, so it is multiplied in once more beforehand, in 128 bits to keep
            // the product from overflowing.
            const Money price = Money::fromUnits(roundedDiv(__int128((cap - share).units()) * Money::Scale, count.units()));
            db::Params p = key;
            p.push_back({Utf8("price"), price});
            db.exec(Utf8("UPDATE YJ_YWJJ00 SET JJJE00 = :price, JMJE00 = :jm WHERE ID0000 = :id"), p);
        } else {
            db::Params p = key;
            // The two parts move by the same share in opposite directions, so their sum is
            // unchanged: 30.00 and 0.00 become 20.00 and 10.00 for a share of 10.00.
            p.push_back({Utf8("zf"), l.money(u"ZFJE00") - share});
            p.push_back({Utf8("gf"), l.money(u"GFJE00") + share});
            db.exec(Utf8("UPDATE YJ_YWJJ00 SET ZFJE00 = :zf, GFJE00 = :gf, JMJE00 = :jm WHERE ID0000 = :id"), p);
        }
        if (left.isZero())
            break;
    }
}

// Shared by grantCharged and grantUncharged, so a parameter changed here changes both procedures.
std::vector<db::ProcParam> grantParams()
{
    return withMessages({inParam("AD_BRID00", 0), inParam("AD_MZID00", 0), inParam("AD_JMFPXM", 0), inParam("AD_JMJE00", 0),
                         inParam("AD_JMCZY0", 0), inParam("AS_JMCZXM"), inParam("AD_CZYKS0", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0")});
}

} // namespace

void registerReductionProcedures(Registry& r)
{
    // checkedReduction reads its inputs by these names for both reduceLine and reduceTotal, so a
    // name must be changed here and there together.
    const std::vector<db::ProcParam> line = {inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0),
                                             inParam("AD_MXID00", 0), inParam("AD_JMJE00", 0), inParam("AS_JMSHR0"),
                                             inParam("AS_JMYY00"), inParam("AS_JMRQ00"), inParam("AS_CZBZ00"),
                                             inParam("AD_PZRID0", 0)};
    r.procedure({Utf8("SP_SF_FYMX00_JM0000"), withMessages(line), reduceLine, db::ProcAccess::Writes});
    std::vector<db::ProcParam> total = line;
    total.push_back(inParam("ad_KJMJE0", 0));
    r.procedure({Utf8("SP_SF_FYXX00_XMZJE0"), withMessages(total), reduceTotal, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRFYJMSP"), grantParams(), grantCharged, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRWJZFYJMSP"), grantParams(), grantUncharged, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_FYJMCX_REG000"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AD_MZID00", 0), inParam("AD_XMBH00", 0), inParam("AD_CXJMJE", 0),
                               inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0)}),
                 cancelCharged,
                 db::ProcAccess::Writes});
}

} // namespace his::server
