/*
 * Searches registrations of contracted-unit patients from one of three search pages, then filters
 * out expired ones unless the mode is a refund. The SQL decides unit membership and today's
 * account period, while the validity in days is checked here row by row, since it may differ per
 * registration. The mode text also selects the window caption. Refunded registrations are not
 * removed from the result; ContractRowRefusal turns them down once a row is chosen.
 */
#include "ContractDispatch.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::accounts {

QString ContractSearchCaption(const QString& mode)
{
    if (mode == u"退费")
        return S("查找门诊病人 -> 费用更正处理");
    if (mode == u"代办费录入")
        return S("查找门诊病人 -> 代办费处理");
    if (mode == ContractChargeMode)
        return S("查找特约病人 -> 费用处理");
    if (mode == u"收费登记")
        return S("查找门诊病人 -> 收费处理");
    return {};
}

db::ResultSet SearchContractPatients(db::Connection& db, const ContractSearch& s)
{
    const QDateTime now = db.serverNow();
    const QString today = now.toString(S("yyyyMMdd"));
    QString sql = S("SELECT * FROM VW_SF_BRGH00 WHERE SFYY00 = 'N'");
    db::Params p;
    // Only the fields of the current page count; values left on another page are ignored. A page
    // left blank still gets the fixed conditions.
    switch (s.page) {
    case ContractSearch::Page::Card:
        if (!s.cardNo.isEmpty()) {
            sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card)");
            p.push_back({S("card"), s.cardNo});
        }
        break;
    case ContractSearch::Page::Visit:
        // Matched with LIKE as typed: only a typed % or _ widens the match.
        if (!s.registrationNo.isEmpty()) {
            sql += S(" AND GHH000 LIKE :ghh");
            p.push_back({S("ghh"), s.registrationNo});
        }
        if (!s.recordNo.isEmpty()) {
            sql += S(" AND BRBLH0 LIKE :blh");
            p.push_back({S("blh"), s.recordNo});
        }
        break;
    case ContractSearch::Page::Unit:
        if (!s.unitName.trimmed().isEmpty()) {
            sql += S(" AND BRID00 IN (SELECT A.BRID00 FROM BM_BRXXB0 A, BM_TYDWB0 B WHERE A.TYDWID = B.DWID00 AND B.DWMC00 = :dw)");
            p.push_back({S("dw"), s.unitName});
        }
        if (!s.accountNo.trimmed().isEmpty()) {
            sql += S(" AND BRID00 IN (SELECT A.BRID00 FROM BM_BRXXB0 A WHERE A.BRGFZH = :gfzh)");
            p.push_back({S("gfzh"), s.accountNo});
        }
        break;
    }
    // Applied whichever page is used: the patient belongs to a unit and has a valid account whose
    // period includes today, first and last day counted. The same date is bound under two names,
    // one for each comparison.
    sql += S(" AND BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE TYDWID IS NOT NULL)"
             " AND BRID00 IN (SELECT BRID00 FROM VW_BM_JZBRXX WHERE SFYX00 = 'Y' AND KSRQ00 <= :today AND JSRQ00 >= :today2)");
    p.push_back({S("today"), today});
    p.push_back({S("today2"), today});
    const db::ResultSet found = db.query(sql + S(" ORDER BY GHRQ00, GHH000"), p);
    // Refunds must still reach old registrations, so these two modes return before the validity
    // check.
    if (s.mode == u"退款" || s.mode == u"退费")
        return found;
    // The clock goes back six hours before a registration's validity days are counted.
    const QDateTime back = now.addSecs(-6 * 3600);
    const bool fixedDays = session::chargeParameters.accounts.paramsGhyxts != u"N";
    // Any setting but 'N' applies one number of days to all rows; 'N' takes each registration's
    // own GHYXTS.
    db::ResultSet out(found.columns());
    for (const db::Row& r : found) {
        const int days = fixedDays ? session::chargeParameters.patients.registrationValidDays : int(r.integer(u"GHYXTS"));
        // On 10 March at 05:00 the clock goes back to 9 March 23:00; with 1 day the oldest date
        // kept is 8 March. From 06:00 on it is 9 March. A blank GHRQ00 sorts before any date and
        // is dropped.
        if (r.str(u"GHRQ00").trimmed() < back.date().addDays(-days).toString(S("yyyyMMdd")))
            continue;
        // Values are copied in the order of found's columns, which out was created with, so that
        // each one lands under its own name.
        std::vector<db::Value> values;
        for (const QString& c : found.columns())
            values.push_back(r.value(c));
        out.append(std::move(values));
    }
    return out;
}

QString ContractRowRefusal(const db::Row& row)
{
    // Any non-blank THRQ00 counts as refunded; an empty result means the row may be taken.
    if (!row.str(u"THRQ00").trimmed().isEmpty())
        return S("该挂号号已退号,不能再对该挂号号进行操作!");
    return {};
}

} // namespace his::accounts
