/*
 * Small look-ups and checks around a settlement: the deposit receipt number and balances, the
 * check-up disease code, uncorrected or remaining fees, the arrears rule and the day's insurance
 * charges. The functions keep no state of their own; each works from its arguments, the database
 * and the session's parameters. Several parameters switch a check off altogether, and the function
 * then returns its empty result without querying. Findings come back as values or message texts,
 * and showing them or stopping the settlement is left to the caller.
 */
#include "SettlementServices.h"

#include "common/engine/Lookups.h"
#include "platform/core/Text.h"

#include "SettlementAccount.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"

namespace his::settle {

namespace {

} // namespace

// With automatic receipt numbers off the result is "0" and no receipt book is consulted. Otherwise
// paramYjjpj0 picks the book kind handed to the look-up: "2" for N, "7" for any other value.
QString GetDepositReceiptNo(db::Connection& db, qint64 operatorId)
{
    if (session::chargeParameters.numberBooks.autoReceiptNo != u"1")
        return QStringLiteral("0");
    return common::GetCurrentReceiptNo(db, session::chargeParameters.numberBooks.paramYjjpj0 == u"N" ? QStringLiteral("2") : QStringLiteral("7"),
                                       operatorId);
}

// Reads one row only: when the patient has several accounts, the one with the lowest JFLBID gives
// the amount.
Money GetAccountTyje01(db::Connection& db, qint64 patientId)
{
    return db.queryValue(QStringLiteral("SELECT TYJE01 FROM VW_SF_BRZHXX WHERE BRID00 = :lvBRID00 ORDER BY JFLBID LIMIT 1"),
                         {{QStringLiteral("lvBRID00"), patientId}})
        .toMoney();
}

// Looks only at the patient's account of the deposit class; without one the result is nullopt,
// which a caller can tell from a balance of zero.
std::optional<DepositBalance> RefreshDepositBalance(db::Connection& db, qint64 patientId)
{
    const auto account = tables::Accounts::find(db, patientId, tables::Accounts::DepositClass);
    if (!account)
        return std::nullopt;
    return DepositBalance{account->cash.toString(2), account->transfer.toString(2)};
}

// A check-up registration fixes the code by itself and wins over the cashier's entry, which is
// asked for only while pre-settling and only when a callback was given. In every other case
// `changed` stays false and the code empty.
CheckupDisease updtsbz(const SettlementAccount& account, bool preSettling, const DiseaseInput& inputDisease)
{
    const QString dept = account.regDeptName();
    const bool checkup = dept == u"公务员体检" || dept == u"职工体检" || dept == u"居民体检"
        || (session::chargeParameters.insurance.paramYbzgtjhsfyzmtjjk == u"Y" && account.regClassName() == u"体检号");
    CheckupDisease result;
    if (checkup) {
        // The last branch serves 职工体检 and also the registrations recognised only by their class
        // 体检号, whatever their department.
        result.code = dept == u"居民体检"     ? QStringLiteral("000003000007")
                      : dept == u"公务员体检" ? QStringLiteral("000003000005")
                                               : QStringLiteral("000003000006");
        result.changed = true;
    } else if (preSettling && inputDisease) {
        // `changed` is set even when the callback returns an empty code, so callers must go by the
        // flag and not by the text.
        result.code = inputDisease(account.insRegNo(), account.insCentreClass(), account.specialDisease().pending);
        result.changed = true;
    }
    return result;
}

// Looks for replacement prescriptions and orders that are still uncharged while the charge they
// correct is unsettled. With a registration number it answers for that one registration and
// ignores the dates; without one it searches the patient's bills in the date range.
PendingCorrections FindPendingCorrections(db::Connection& db, const QString& registrationNo, const QString& fromDate,
                                          const QString& toDate, qint64 patientId)
{
    PendingCorrections found;
    if (session::chargeParameters.settle.sffygzts != u"M")
        return found;
    const QString reg = registrationNo.trimmed();
    if (!reg.isEmpty()) {
        const db::Params p = {{QStringLiteral("lvGHH000"), reg}, {QStringLiteral("lvbrid00"), patientId}};
        const Money rx = db.queryValue(
            QStringLiteral("SELECT COALESCE(SUM(D.CFZJE0), 0) FROM YF_MZCF00 D WHERE D.GHH000 = :lvGHH000 AND D.BRID00 = :lvbrid00 "
                           "AND D.CFZT00 IN ('0','5') AND D.BCCFH0 IN (SELECT A.CFLSH0 FROM YF_MZCF00 A JOIN SF_BRFY00 B "
                           "ON A.DJH000 = B.DJH000 WHERE B.JZDH00 = 0 AND A.GHH000 = D.GHH000 AND B.BRID00 = :lvbrid00)"),
            p).toMoney();
        const Money orders = db.queryValue(
            QStringLiteral("SELECT COALESCE(SUM(D.ZJE000), 0) FROM VW_SF_YJYW00 D WHERE D.GHH000 = :lvGHH000 AND D.BRID00 = :lvbrid00 "
                           "AND COALESCE(D.SFDJH0, 0) = 0 AND D.CXDJH0 IN (SELECT A.YJDJH0 FROM YJ_YW0000 A JOIN SF_BRFY00 B "
                           "ON A.SFDJH0 = B.DJH000 WHERE A.ZYHGHH = D.GHH000 AND B.JZDH00 = 0 AND B.BRID00 = :lvbrid00)"),
            p).toMoney();
        // The two sums are netted before the test: prescriptions of 50.00 and orders of -50.00
        // give zero and report nothing. `text` stays empty here, as a count of 1 is described by
        // its registration number.
        if (!(rx + orders).isZero()) {
            found.count = 1;
            found.registrationNo = reg;
        }
        return found;
    }
    // Rows are grouped by registration and date over both sources, so `count` counts such pairs:
    // one registration with corrections on two dates gives two rows. Pairs whose amounts cancel
    // out are dropped by the HAVING.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT GHH000, SRRQ00 FROM ("
                       "SELECT D.GHH000, D.SRRQ00, COALESCE(SUM(D.CFZJE0), 0) AS CFZJE0 FROM YF_MZCF00 D WHERE D.BRID00 = :lvbrid00 "
                       "AND D.CFZT00 IN ('0','5') AND D.BCCFH0 IN (SELECT A.CFLSH0 FROM YF_MZCF00 A JOIN SF_BRFY00 B "
                       "ON A.DJH000 = B.DJH000 WHERE B.JZDH00 = 0 AND A.GHH000 = D.GHH000 AND B.BRID00 = :lvbrid00 "
                       "AND B.CZRQ00 >= :lvBeginDate AND B.CZRQ00 <= :lvEndDate) GROUP BY D.GHH000, D.SRRQ00 "
                       "UNION ALL "
                       "SELECT D.GHH000, D.KDRQ00 AS SRRQ00, COALESCE(SUM(D.ZJE000), 0) AS CFZJE0 FROM VW_SF_YJYW00 D "
                       "WHERE D.BRID00 = :lvbrid00 AND COALESCE(D.SFDJH0, 0) = 0 AND D.CXDJH0 IN (SELECT A.YJDJH0 FROM YJ_YW0000 A "
                       "JOIN SF_BRFY00 B ON A.SFDJH0 = B.DJH000 WHERE A.ZYHGHH = D.GHH000 AND B.JZDH00 = 0 AND B.BRID00 = :lvbrid00 "
                       "AND B.CZRQ00 >= :lvBeginDate AND B.CZRQ00 <= :lvEndDate) GROUP BY D.GHH000, D.KDRQ00"
                       ") X GROUP BY GHH000, SRRQ00 HAVING SUM(CFZJE0) <> 0 ORDER BY GHH000, SRRQ00"),
        {{QStringLiteral("lvbrid00"), patientId}, {QStringLiteral("lvBeginDate"), fromDate}, {QStringLiteral("lvEndDate"), toDate}});
    if (rows.empty())
        return found;
    if (rows.size() == 1) {
        found.count = 1;
        found.registrationNo = rows.first().str(u"GHH000");
        return found;
    }
    // Several rows leave registrationNo empty and list themselves in `text` instead. The date is
    // cut by position from yyyyMMdd, so 20240315 reads 2024年03月15日.
    found.count = rows.size();
    for (const db::Row& r : rows) {
        const QString d = r.str(u"SRRQ00");
        found.text += QStringLiteral("未更正费用信息:") + d.left(4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月")
            + d.mid(6, 2) + QStringLiteral("日 ") + QStringLiteral("挂号号:") + r.str(u"GHH000") + QStringLiteral(";\r");
    }
    return found;
}

// Returns the first warning that applies, or an empty string when nothing remains or the parameter
// is neither Y nor M. The order matters: charged but unsettled fees are reported before those not
// yet charged.
QString WarnRemainingFees(db::Connection& db, const SettlementAccount& account)
{
    const QString setting = session::chargeParameters.settle.fyjswsftswjsfy.trimmed();
    if (setting != u"Y" && setting != u"M")
        return {};
    const QString reg = account.form().registrationNo.trimmed();
    const bool byReg = !text::isBlankOrZero(reg);
    // Under M, fee class 3 is judged by its special diseases alone and returns here either way, so
    // the general fee checks below never run for it. Under Y it is treated like the other classes.
    if (setting == u"M" && account.feeClass() == 3) {
        if (interfaces::CountBillSpecialDiseases(reg, account.form().fromDate.toString(QStringLiteral("yyyyMMdd")),
                                                 account.form().toDate.toString(QStringLiteral("yyyyMMdd")), account.patientId())
            > 0)
            return QStringLiteral("该病人还有特殊病种的费用未结算,请继续费用结算!");
        if (interfaces::CountVisitSpecialDiseases(reg, account.patientId()) > 0)
            return QStringLiteral("该病人还有特殊病种的费用未登记,请继续费用登记!");
        return {};
    }
    QString open = QStringLiteral("SELECT COALESCE(SUM(a.HJJE00), 0) FROM SF_FYMX00 a JOIN SF_BRFY00 b ON a.DJH000 = b.DJH000 "
                                  "WHERE b.JZDH00 = 0 AND b.BRID00 = :lvBRID00 AND b.JFLBID = :lvJFLBID");
    db::Params p = {{QStringLiteral("lvBRID00"), account.patientId()},
                    {QStringLiteral("lvJFLBID"), account.accountType()},
                    {QStringLiteral("lvGHH000"), account.settleRegNo().trimmed()},
                    {QStringLiteral("icsfdm"), qint64(session::chargeParameters.patients.cardFeeItemId)}};
    // With icksfcyjs at N the card fee item is left out of the sum, so an open card fee alone
    // raises no warning.
    if (session::chargeParameters.settle.icksfcyjs == u"N")
        open += QStringLiteral(" AND a.XMBH00 <> :icsfdm");
    // Bills carrying '0' in place of a registration number are counted along with those of the
    // chosen registration.
    if (byReg)
        open += QStringLiteral(" AND (b.MZH000 = :lvGHH000 OR b.MZH000 = '0')");
    // The test is on the net sum: open lines of 30.00 and -30.00 come to zero and do not warn.
    if (db.queryValue(open, p).toMoney() > Money())
        return QStringLiteral("该病人还有费用未结算,请继续费用结算!");
    // This count is per patient, and per registration if one is given; unlike the sum above, it is
    // not limited to the account type.
    QString uncharged = QStringLiteral("SELECT COUNT(*) FROM VW_SF_WJZCF A WHERE A.BRID00 = :lvBRID00");
    db::Params q = {{QStringLiteral("lvBRID00"), account.patientId()}};
    if (byReg) {
        uncharged += QStringLiteral(" AND A.GHH000 = :lvGHH000");
        q.emplace_back(QStringLiteral("lvGHH000"), reg);
    }
    if (db.queryValue(uncharged, q).toInt() > 0)
        return QStringLiteral("该病人还有费用未记账,请继续费用登记!");
    return {};
}

// The list and the number are both wrapped in commas so that only whole entries match: 3 is found
// in "1,3" but not in "13,30". Only the ends of the list are trimmed, so a space inside it, as in
// "1, 3", keeps that entry from matching.
bool ArrearsSettleAllowed(qint64 feeClass, const QString& list)
{
    return (u',' + list.trimmed() + u',').contains(u',' + QString::number(feeClass) + u',');
}

// When the parameter is not set, the default list "-1" admits no fee class but -1 itself.
bool ArrearsSettleAllowed(qint64 feeClass)
{
    return ArrearsSettleAllowed(feeClass, session::parameterValue(QStringLiteral("SF_FYJSSFYXQFJS"), QStringLiteral("-1")));
}

// Counts the patient's insurance settlements dated today that share the MZID00 of the given
// settlement. Today is the database server's date, so the desk's clock has no influence.
int CountTodayInsuranceCharges(db::Connection& db, qint64 patientId, qint64 settlementNo)
{
    const QString today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const db::ResultSet r = db.query(
        QStringLiteral("SELECT COUNT(*) AS ZJL, COALESCE(SUM(CASE WHEN HJJE00 < 0 THEN 1 ELSE 0 END), 0) AS CXJL FROM SF_JZB000 "
                       "WHERE YBDJH0 <> '0' AND BRID00 = :lvBRID00 AND JZRQ00 >= :lvksrq00 AND JZRQ00 <= :lvjsrq00 "
                       "AND MZID00 IN (SELECT MZID00 FROM SF_JZB000 WHERE JZDH00 = :lvjzdh00)"),
        {{QStringLiteral("lvBRID00"), patientId},
         {QStringLiteral("lvksrq00"), today},
         {QStringLiteral("lvjsrq00"), today},
         {QStringLiteral("lvjzdh00"), settlementNo}});
    // A negative row is a reversal that cancels itself and one charge, hence the factor two: three
    // rows with one of them negative give 3 - 2 = 1.
    return r.empty() ? 0 : int(r.first().integer(u"ZJL") - 2 * r.first().integer(u"CXJL"));
}

} // namespace his::settle
