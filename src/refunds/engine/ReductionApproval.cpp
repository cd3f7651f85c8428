/*
 * Lets an approver reduce what a patient owes for a visit that is not settled yet, take a
 * reduction back, or change it. A card number yields the list of valid visits; loading one fills
 * the invoice items, the reduced rows and the totals, and granting, cancelling and adjusting then
 * work on row numbers in those lists. The kind given at construction decides whether figures come
 * from charged bills or uncharged orders, and so what is written. After a saved change the visit
 * is loaded again, so row numbers held from before it no longer apply.
 */
#include "ReductionApproval.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

#include <QDateTime>

namespace his::refunds {

namespace {

// A number typed in the input box; nothing when it is not one.
std::optional<Money> typedMoney(const QString& text) { return Money::parse(text.trimmed()); }

// The unit price that leaves `amount` over `count` units, to the fen.
Money unitPriceOf(Money amount, Money count)
{
    // A line without a count cannot be divided, so the amount itself becomes the price.
    if (count.isZero())
        return amount;
    // Dividing one scaled integer by another would cancel the scale, so the amount is multiplied
    // by Scale first, in 128 bits to keep the product from overflowing. 100.00 over a count of 3
    // comes out as 33.33.
    return Money::fromUnits(roundedDiv(__int128(amount.units()) * Money::Scale, count.units())).rounded(2);
}

// The uncharged line `row` as it is stored now, locked: empty when its order was charged
// meanwhile or its price, count or reduction is no longer what the window loaded.
QString unchangedSince(db::Connection& db, const db::Row& row)
{
    // An empty return text means the line still stands as loaded; any other text is the refusal to
    // show. Call this inside an open save, as cancelReduction and adjustReduction do, because the
    // row lock has to last until their update.
    const db::Params id{{S("id"), row.integer(u"ID0000")}};
    const db::ResultSet locked = db.query(S("SELECT COALESCE(o.SFDJH0, 0) AS SFDJH0 FROM YJ_YWJJ00 d JOIN YJ_YW0000 o ON o.YJDJH0 = d.YJDJH0 "
                                            "WHERE d.ID0000 = :id") +
                                              db.dialect().forUpdate(),
                                          id);
    // No row means the line or its order is gone; a bill number other than 0 means the order has
    // been charged.
    if (locked.empty() || locked.first().integer(u"SFDJH0") != 0)
        return S("费用已被其他操作员结算,请重新查询!");
    // Read once the lock is held, so the figures compared are the ones the update will meet.
    // JE0000 and ZJE000 in the loaded row are the names LoadVisitFees gave to JMJE00 and AMOUNT.
    const db::Row now = db.query(S("SELECT XMSL00, AMOUNT, JMJE00 FROM VW_SF_YJYWMX WHERE ID0000 = :id"), id).first();
    if (now.money(u"JMJE00") != row.money(u"JE0000") || now.money(u"XMSL00") != row.money(u"XMSL00") ||
        now.money(u"AMOUNT") != row.money(u"ZJE000"))
        return S("该项目的减免已被其他操作员修改,请重新查询!");
    return {};
}

} // namespace

// The connection and the ask object are held by reference and must outlive this object.
ReductionApproval::ReductionApproval(db::Connection& db, Ask& ask, session::Operator op, ApprovalKind kind)
    : m_db(db), m_ask(ask), m_op(std::move(op)), m_kind(kind)
{
}

QString ReductionApproval::caption() const
{
    switch (m_kind) {
    case ApprovalKind::Charged:
        return S("门诊病人已记账费用减免审批");
    case ApprovalKind::Uncharged:
        return S("门诊病人未记账费用减免审批");
    default:
        return S("门诊病人未记账费用减免调整");
    }
}

// LoadVisitFees, itemDetail and cancelReduction each ask this anew; their figures agree only while
// the answer stays the same.
bool ReductionApproval::grossFigures() const { return session::parameterValue(S("SF_SFXYBFSJMJE"), S("Y")).trimmed() == u"Y"; }

// Today counts as one of the valid days, hence the + 1: with 3 days on the 10th the first day is
// the 8th.
QDate ReductionApproval::firstDay() const { return his::clock().now().date().addDays(-session::chargeParameters.patients.registrationValidDays + 1); }

void ReductionApproval::warn(const QString& text) { m_ask.tell(S("警告"), text, Icon::Warning); }

bool ReductionApproval::FindPatientVisits(const QString& cardNo, const QDate& from, const QDate& to)
{
    // The list is refilled before LoadVisitFees runs, since that method checks its row number
    // against it. Descending order puts the highest registration number at row 0, which is the
    // visit loaded on success.
    m_visits.clear();
    const db::ResultSet rows =
        m_db.query(S("SELECT * FROM VW_SF_BRGH00 WHERE SFYY00 = 'N' AND THRQ00 IS NULL AND BRID00 IN "
                     "(SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1') ORDER BY GHH000 DESC"),
                   {{S("card"), cardNo.trimmed()}});
    const qint64 checkup = session::chargeParameters.patients.checkupRegType.trimmed().toLongLong();
    qint64 latestCheckup = 0;
    // The largest GHID00 among the check-up registrations is found first, because the filter below
    // keeps that one and drops the other check-ups.
    for (const db::Row& r : rows)
        if (r.integer(u"GHLB00") == checkup && r.integer(u"GHID00") > latestCheckup)
            latestCheckup = r.integer(u"GHID00");
    // Registrations of other classes stay valid their own number of days, counted from six hours ago.
    const QDate base = his::clock().now().addSecs(-6 * 3600).date();
    // Dates are compared as yyyyMMdd text, where text order is the same as date order.
    const QString fromText = from.toString(S("yyyyMMdd")), toText = to.toString(S("yyyyMMdd"));
    for (const db::Row& r : rows) {
        const QString day = r.str(u"GHRQ00").trimmed();
        const bool isCheckup = r.integer(u"GHLB00") == checkup;
        // The latest check-up passes whatever its date. Another registration must lie in the asked
        // range and still be valid: with GHYXTS 1, at 02:00 on the 10th the base day is the 9th,
        // so one from the 9th still passes; at 07:00 the base is the 10th and it no longer does.
        if ((isCheckup && r.integer(u"GHID00") == latestCheckup) ||
            (!isCheckup && day > base.addDays(-r.integer(u"GHYXTS")).toString(S("yyyyMMdd")) && day >= fromText && day <= toText))
            m_visits.push_back(r);
    }
    if (m_visits.empty()) {
        m_ask.tell(S("提示"), S("系统未找到该病人的挂号信息!"));
        // Row -1 empties the fee lists, so an earlier patient's figures do not stay on view.
        LoadVisitFees(-1);
        return false;
    }
    LoadVisitFees(0);
    return true;
}

void ReductionApproval::LoadVisitFees(int row)
{
    // A row out of range becomes -1, the value on which itemDetail, grant, cancelReduction and
    // adjustReduction decline to act.
    m_visitRow = row >= 0 && row < int(m_visits.size()) ? row : -1;
    // Cleared before the queries, so one that throws leaves empty lists and zero totals instead of
    // another visit's figures.
    m_items.clear();
    m_reduced.clear();
    m_totals = db::Row();
    m_visitTotal = m_reducedTotal = Money();
    if (m_visitRow < 0 || m_visits[size_t(m_visitRow)].str(u"GHID00").trimmed().isEmpty())
        return;
    const db::Row& v = m_visits[size_t(m_visitRow)];
    const db::Params key{{S("brid"), v.integer(u"BRID00")}, {S("gh"), v.integer(u"GHID00")}};
    const bool gross = grossFigures();
    db::ResultSet items, totals, reduced;
    if (m_kind == ApprovalKind::Charged) {
        // A line of 100.00 with 20.00 reduced counts as 100.00 with gross figures and as 80.00
        // without. JZDH00 = 0 keeps to bills not yet settled.
        items = m_db.query(S("SELECT f.FPXMID, f.XMMC00, f.BH0000, SUM(") +
                               (gross ? S("m.HJJE00") : S("m.HJJE00 - COALESCE(m.JMJE00, 0)")) +
                               S(") AS JE0000 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 "
                                 "JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID WHERE b.BRID00 = :brid AND b.MZID00 = :gh AND b.JZDH00 = 0 "
                                 "GROUP BY f.FPXMID, f.XMMC00, f.BH0000 ORDER BY f.BH0000"),
                           key);
        totals = m_db.query(S("SELECT COALESCE(SUM(HJJE00), 0) AS HJJE00, COALESCE(SUM(ZFJE00), 0) AS ZFJE00, COALESCE(SUM(JZJE00), 0) AS JZJE00, "
                              "COALESCE(SUM(GFJE00), 0) AS GFJE00 FROM SF_BRFY00 WHERE BRID00 = :brid AND MZID00 = :gh AND JZDH00 = 0"),
                            key);
        // Reductions on charged bills are lines with negative amounts, so the sum is negated:
        // -20.00 and -5.00 show as 25.00. BM_JMXMSX supplies both the items that count as
        // reductions and their order.
        reduced = m_db.query(S("SELECT m.XMBH00, MAX(m.XMMC00) AS XMMC00, -SUM(") + (gross ? S("m.HJJE00") : S("m.ZFJE00")) +
                                 S(") AS JE0000, MIN(s.JMYXSX) AS JMYXSX FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                   "JOIN BM_JMXMSX s ON s.SFXMID = m.XMBH00 WHERE b.BRID00 = :brid AND b.MZID00 = :gh AND b.JZDH00 = 0 "
                                   "GROUP BY m.XMBH00 ORDER BY MIN(s.JMYXSX), m.XMBH00"),
                             key);
    } else {
        // Shared by the three queries below so that they cover the same order lines. The left
        // joins keep lines whose fee item or department has no match.
        const QString from = S(" FROM VW_SF_YJYWMX v JOIN YJ_YW0000 o ON o.YJDJH0 = v.YJDJH0 LEFT JOIN BM_YYSFXM i ON i.SFXMID = v.SFDM00 "
                               "LEFT JOIN BM_BMBM00 k ON k.BMBH00 = o.KDKSBH WHERE v.BRID00 = :brid AND o.ZYGHID = :gh "
                               "AND COALESCE(o.SFDJH0, 0) = 0");
        // Lines without a match in BM_YYSFXM gather under FPXMID 0; itemDetail repeats this
        // COALESCE so that the group can be opened too.
        items = m_db.query(S("SELECT COALESCE(i.MZFPID, 0) AS FPXMID, v.BH0000, v.FPXMMC AS XMMC00, SUM(v.AMOUNT) AS JE0000") + from +
                               S(" GROUP BY COALESCE(i.MZFPID, 0), v.BH0000, v.FPXMMC ORDER BY v.BH0000"),
                           key);
        totals = m_db.query(S("SELECT COALESCE(SUM(v.AMOUNT), 0) AS HJJE00, COALESCE(SUM(v.ZFJE00), 0) AS ZFJE00, "
                              "COALESCE(SUM(v.JZJE00), 0) AS JZJE00, COALESCE(SUM(v.GFJE00), 0) AS GFJE00") +
                                from,
                            key);
        // These rows are single order lines, not sums, because cancelReduction and adjustReduction
        // update YJ_YWJJ00 by ID0000. unchangedSince reads XMSL00, ZJE000 and JE0000 from them, so
        // those names must stay.
        reduced = m_db.query(S("SELECT v.ID0000, v.SFDM00, v.SFXMMC AS XMMC00, v.XMSL00, v.AMOUNT AS ZJE000, v.JMJE00 AS JE0000, "
                               "k.BMMC00, v.KDYSXM, o.KDRQ00, o.KDSJ00, v.YJKSMC, v.FPXMMC, "
                               "(SELECT MIN(s.JMYXSX) FROM BM_JMXMSX s WHERE s.FPXMID = i.MZFPID) AS JMYXSX") +
                                 from + S(" AND v.JMJE00 > 0 ORDER BY ") +
                                 (m_kind == ApprovalKind::Adjust ? S("v.FPXMMC, v.SFDM00, v.ID0000")
                                                                 : S("JMYXSX NULLS LAST, v.SFDM00, v.ID0000")),
                             key);
    }
    m_items.assign(items.begin(), items.end());
    m_reduced.assign(reduced.begin(), reduced.end());
    if (!totals.empty()) {
        m_totals = totals.first();
        m_visitTotal = m_totals.money(u"HJJE00");
    }
    for (const db::Row& r : m_reduced)
        m_reducedTotal += r.money(u"JE0000");
}

std::vector<db::Row> ReductionApproval::itemDetail(int itemRow) const
{
    // The joins and filters below follow those of LoadVisitFees, narrowed to one invoice item, so
    // that the detail adds up to the chosen row. A change to one belongs in the other as well.
    if (m_visitRow < 0 || itemRow < 0 || itemRow >= int(m_items.size()))
        return {};
    const db::Row& v = m_visits[size_t(m_visitRow)];
    const db::Params key{{S("brid"), v.integer(u"BRID00")}, {S("gh"), v.integer(u"GHID00")},
                         {S("fp"), m_items[size_t(itemRow)].integer(u"FPXMID")}};
    db::ResultSet rows;
    if (m_kind == ApprovalKind::Charged)
        rows = m_db.query(S("SELECT m.XMMC00, MAX(m.XMDW00) AS XMDW00, SUM(m.XMSL00) AS XMSL00, SUM(") +
                              (grossFigures() ? S("m.HJJE00") : S("m.HJJE00 - COALESCE(m.JMJE00, 0)")) +
                              S(") AS HJJE00 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 "
                                "WHERE b.BRID00 = :brid AND b.MZID00 = :gh AND b.JZDH00 = 0 AND i.MZFPID = :fp "
                                "GROUP BY m.XMMC00 ORDER BY m.XMMC00"),
                          key);
    else
        rows = m_db.query(S("SELECT v.SFXMMC AS XMMC00, MAX(v.XMDW00) AS XMDW00, SUM(v.XMSL00) AS XMSL00, SUM(v.AMOUNT) AS HJJE00 "
                            "FROM VW_SF_YJYWMX v JOIN YJ_YW0000 o ON o.YJDJH0 = v.YJDJH0 LEFT JOIN BM_YYSFXM i ON i.SFXMID = v.SFDM00 "
                            "WHERE v.BRID00 = :brid AND o.ZYGHID = :gh AND COALESCE(o.SFDJH0, 0) = 0 AND COALESCE(i.MZFPID, 0) = :fp "
                            "GROUP BY v.SFXMMC ORDER BY v.SFXMMC"),
                          key);
    return {rows.begin(), rows.end()};
}

bool ReductionApproval::grant(GrantBasis basis, int itemRow, ApprovalHooks& hooks)
{
    if (m_visitRow < 0)
        return false;
    const bool charged = m_kind == ApprovalKind::Charged;
    const bool onItem = basis != GrantBasis::Total;
    // For a reduction on the total, itemRow is not looked at.
    if (onItem && (itemRow < 0 || itemRow >= int(m_items.size())))
        return false;
    const QString prompt = basis == GrantBasis::Total       ? S("请输入按总额减免的金额!")
                           : basis == GrantBasis::ItemAmount ? S("请输入按该发票项目减免的金额!")
                                                             : S("请输入按该发票项目减免的比例!");
    const std::optional<QString> typed = m_ask.input(caption(), prompt);
    if (!typed || typed->trimmed().isEmpty())
        return false;
    qint64 itemId = 0;
    Money amount;
    if (basis == GrantBasis::ItemRatio) {
        const std::optional<Money> ratio = typedMoney(*typed);
        if (!ratio) {
            warn(S("您输入的减免比例有误,请重新操作!"));
            return false;
        }
        // The ratio must be above 0 and at most 1, so 30 typed for thirty percent is refused. A
        // ratio of 0.3 on an item of 45.99 gives 13.797, taken to 13.80 below.
        if (*ratio > Money::fromYuan(1) || *ratio <= Money()) {
            warn(S("减免比例应该在0~1之间,请重新操作!"));
            return false;
        }
        // A ratio reduction is taken to the fen.
        amount = m_items[size_t(itemRow)].money(u"JE0000").timesRatio(ratio->units()).rounded(2);
        itemId = m_items[size_t(itemRow)].integer(u"FPXMID");
    } else {
        const std::optional<Money> entered = typedAmount(typed->trimmed());
        if (!entered) {
            warn(S("您输入的金额有误,请重新操作!"));
            return false;
        }
        amount = *entered;
        // The ceiling is the item's listed amount or the visit's total; an amount equal to it
        // passes.
        const Money limit = onItem ? m_items[size_t(itemRow)].money(u"JE0000") : m_visitTotal;
        const QString over = onItem ? (charged ? S("项目减免金额不能大于该病人该项目的总费用,请重新操作!")
                                               : S("项目减免金额不能大于该病人该项目的总金额,请重新操作!"))
                                    : (charged ? S("总额减免金额不能大于该病人的总费用,请重新操作!")
                                               : S("总额减免金额不能大于该病人的总金额,请重新操作!"));
        if (amount > limit) {
            warn(over);
            return false;
        }
        if (amount <= Money()) {
            warn(onItem ? S("项目减免金额不能小于或等于0,请重新操作!") : S("总额减免金额不能小于或等于0,请重新操作!"));
            return false;
        }
        if (onItem)
            itemId = m_items[size_t(itemRow)].integer(u"FPXMID");
    }
    // For a reduction on the total itemId is still 0, and the procedure receives it that way.
    return ApproveReduction(itemId, amount, hooks);
}

bool ReductionApproval::ApproveReduction(qint64 itemId, Money amount, ApprovalHooks& hooks)
{
    // Asked before the save begins, so no transaction stays open while the approver is identified.
    // The visit row is not checked here; grant has done that.
    const std::optional<ReductionApprover> approver = hooks.approver();
    if (!approver)
        return false;
    const db::Row& v = m_visits[size_t(m_visitRow)];
    {
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, m_kind == ApprovalKind::Charged ? S("SP_SF_BRFYJMSP") : S("SP_SF_BRWJZFYJMSP"));
        p.set(S("AD_BRID00"), v.integer(u"BRID00"));
        p.set(S("AD_MZID00"), v.integer(u"GHID00"));
        p.set(S("AD_JMFPXM"), itemId);
        p.set(S("AD_JMJE00"), amount);
        p.set(S("AD_JMCZY0"), approver->id);
        p.set(S("AS_JMCZXM"), approver->name);
        p.set(S("AD_CZYKS0"), m_op.departmentId);
        p.set(S("AD_CZY000"), m_op.id);
        p.set(S("AS_CZYXM0"), m_op.name);
        p.execProc();
        // The procedure reports a refusal through AS_YHMSG0. The rollback comes before the form,
        // so the save is not held open while the message is read.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            save.rollback();
            hooks.showForm(S("费用减免出错!"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
            return false;
        }
        save.commit();
    }
    m_ask.tell(S("恭喜"), S("费用减免成功！"));
    // The list of visits is untouched, so the same row number still fits. The next grant is then
    // checked against the reduced figures.
    LoadVisitFees(m_visitRow);
    return true;
}

bool ReductionApproval::cancelReduction(int reducedRow, ApprovalHooks& hooks)
{
    if (m_visitRow < 0 || reducedRow < 0 || reducedRow >= int(m_reduced.size()))
        return false;
    // The copied row serves as the loaded state for the whole call: the limit, the comparison in
    // unchangedSince and the new price come from it.
    const db::Row row = m_reduced[size_t(reducedRow)];
    const bool charged = m_kind == ApprovalKind::Charged;
    const std::optional<QString> typed = m_ask.input(caption(), S("请输入要撤消") + row.str(u"XMMC00").trimmed() + S("的金额!"));
    const std::optional<Money> amount = typed ? typedAmount(typed->trimmed()) : std::nullopt;
    // A dismissed box and an unreadable number both arrive here as no amount.
    if (!amount) {
        warn(S("您输入的取消减免金额有误,请重新操作!"));
        return false;
    }
    if (*amount <= Money()) {
        warn(S("取消减免金额要大于0,请重新操作!"));
        return false;
    }
    if (*amount > row.money(u"JE0000")) {
        warn(charged ? S("取消减免金额不能大于该发票项目已减免的金额,请重新操作!") : S("取消减免金额不能大于该项目已减免的金额,请重新操作!"));
        return false;
    }
    const db::Row& v = m_visits[size_t(m_visitRow)];
    // A charged row is a sum over fee lines, so a procedure books its cancellation by item; an
    // uncharged row is one order line and is updated directly. With gross figures, taking 5.00
    // back on a line with 80.00 left, 20.00 reduced and a count of 2 sets the price to 85.00 / 2 =
    // 42.50 and the reduction to 15.00.
    try {
        db::SaveScope save(m_db);
        if (charged) {
            db::StoredProc p(m_db, S("SP_SF_FYJMCX_REG000"));
            p.set(S("AD_BRID00"), v.integer(u"BRID00"));
            p.set(S("AD_MZID00"), v.integer(u"GHID00"));
            p.set(S("AD_XMBH00"), row.integer(u"XMBH00"));
            p.set(S("AD_CXJMJE"), *amount);
            p.set(S("AD_CZY000"), m_op.id);
            p.set(S("AS_CZYXM0"), m_op.name);
            p.set(S("AD_CZYKS0"), m_op.departmentId);
            p.execProc();
            if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                save.rollback();
                hooks.showForm(S("撤消费用减免出错!"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
                return false;
            }
        } else if (const QString changed = unchangedSince(m_db, row); !changed.isEmpty()) {
            save.rollback();
            warn(changed);
            return false;
        } else if (grossFigures()) {
            // The unit price takes back the amount, and the reduction shrinks by it.
            m_db.exec(S("UPDATE YJ_YWJJ00 SET JJJE00 = :price, JMJE00 = COALESCE(JMJE00, 0) - :amount WHERE ID0000 = :id"),
                      {{S("price"), unitPriceOf(*amount + row.money(u"ZJE000"), row.money(u"XMSL00"))},
                       {S("amount"), *amount},
                       {S("id"), row.integer(u"ID0000")}});
        } else {
            // Without gross figures the price stays and the amount moves between columns: taking
            // back 5.00 lowers JMJE00 and GFJE00 by 5.00 and raises ZFJE00 by as much.
            m_db.exec(S("UPDATE YJ_YWJJ00 SET JMJE00 = COALESCE(JMJE00, 0) - :amount, ZFJE00 = COALESCE(ZFJE00, 0) + :amount, "
                        "GFJE00 = COALESCE(GFJE00, 0) - :amount WHERE ID0000 = :id"),
                      {{S("amount"), *amount}, {S("id"), row.integer(u"ID0000")}});
        }
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showForm(S("撤消费用减免出错!"), e.message(), e.text());
        return false;
    }
    // The reload stands outside the try block, so an error in it is not reported as a failed
    // cancellation.
    m_ask.tell(S("恭喜"), S("撤消费用减免成功！"));
    LoadVisitFees(m_visitRow);
    return true;
}

bool ReductionApproval::adjustReduction(int reducedRow, ApprovalHooks& hooks)
{
    if (m_visitRow < 0 || reducedRow < 0 || reducedRow >= int(m_reduced.size()))
        return false;
    const db::Row row = m_reduced[size_t(reducedRow)];
    const Money old = row.money(u"JE0000");
    const std::optional<QString> typed =
        m_ask.input(caption(), row.str(u"XMMC00").trimmed().left(12) + S("_新减免金额(旧") + old.plainText() + S(")!"));
    const std::optional<Money> fresh = typed ? typedAmount(typed->trimmed()) : std::nullopt;
    if (!fresh) {
        warn(S("您输入的新减免金额有误,请重新操作!"));
        return false;
    }
    if (*fresh == old) {
        warn(S("新减免金额跟旧减免金额一样,请重新操作!"));
        return false;
    }
    // Zero is accepted and takes the whole reduction away, while grant and cancelReduction ask for
    // more than 0.
    if (*fresh < Money()) {
        warn(S("新减免金额要大于等于0,请重新操作!"));
        return false;
    }
    // The item's own allowance caps a raise, together with the line's full amount. With 5.00
    // reduced, 45.00 left and 12.00 allowed, 12.00 passes and 13.00 is refused; with 60.00 allowed
    // the limit would be 50.00.
    const Money allowed = m_db.queryValue(S("SELECT COALESCE(JMJE00, 0) FROM BM_YYSFXM WHERE SFXMID = :item"),
                                          {{S("item"), row.integer(u"SFDM00")}})
                              .toMoney();
    // Raised above the item's allowed reduction, or above the line's full amount: refused.
    if (*fresh > old && (*fresh > allowed || *fresh > old + row.money(u"ZJE000"))) {
        warn(S("新减免金额不能大于该项目允许减免的金额,请重新操作!"));
        return false;
    }
    // An approver is needed for a raise; a lower figure goes straight to the save. The question
    // comes before the lock, so the line is not held while waiting.
    if (*fresh > old && !hooks.approver())
        return false;
    try {
        db::SaveScope save(m_db);
        if (const QString changed = unchangedSince(m_db, row); !changed.isEmpty()) {
            save.rollback();
            warn(changed);
            return false;
        }
        // The old reduction plus what is left gives the full amount, and the new price is that
        // less the new reduction: (5.00 + 45.00 - 12.00) / 2 = 19.00. JMJE00 can be set outright
        // because unchangedSince has confirmed the old value under the lock.
        m_db.exec(S("UPDATE YJ_YWJJ00 SET JJJE00 = :price, JMJE00 = :jm WHERE ID0000 = :id"),
                  {{S("price"), unitPriceOf(old + row.money(u"ZJE000") - *fresh, row.money(u"XMSL00"))},
                   {S("jm"), *fresh},
                   {S("id"), row.integer(u"ID0000")}});
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showForm(S("调整减免金额出错!"), e.message(), e.text());
        return false;
    }
    m_ask.tell(S("恭喜"), S("调整减免金额成功！"));
    LoadVisitFees(m_visitRow);
    return true;
}

} // namespace his::refunds
