/*
 * Turns a FeeSelection into SQL over the open bill lines and reads totals, invoice items, lines
 * and bill numbers from it. parts() picks the conditions for the special-disease mode, and
 * statement() joins them with the common conditions into one SELECT per part. totals() comes
 * first, because it works out m_sel.wholeBills, which invoiceItems(), lines() and billNumbers()
 * then read to cover the same bills. A change to the patient, range, mode or disease needs
 * totals() again before those three.
 */
#include "UnsettledFees.h"

#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::settle {

namespace {

// Both conditions read alias C, so a part that uses them cannot be bare. A line whose BH0000 is
// null meets neither.
const QString Lines0406 = QStringLiteral(" AND C.BH0000 IN ('04','06')");
const QString LinesNot0406 = QStringLiteral(" AND C.BH0000 NOT IN ('04','06')");

// The bill a correcting bill corrects, else the bill itself.
const QString OriginalBill = QStringLiteral("CASE WHEN COALESCE(D.CXDJH0, 0) = 0 THEN D.DJH000 ELSE D.CXDJH0 END");

// The disease is looked up under the corrected bill's number: bill 120 with CXDJH0 100 is matched
// through 100, so a correction follows its original into or out of the selection. With anyDisease
// a row in the view is enough, whatever its code.
QString diseaseBill(bool anyDisease)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM VW_SF_YBTZBZ e WHERE e.BRID00 = D.BRID00 AND e.DJH000 = ") + OriginalBill
        + (anyDisease ? QStringLiteral(")") : QStringLiteral(" AND TRIM(e.TSBZBH) = :lvtsbzbh)"));
}

// The subquery has its own aliases because A, B and C already name the outer line and its items; D
// is the outer bill.
const QString Has0406Line = QStringLiteral(
    "EXISTS (SELECT 1 FROM SF_FYMX00 a3 JOIN BM_YYSFXM b3 ON a3.XMBH00 = b3.SFXMID "
    "JOIN BM_FPXM00 c3 ON b3.MZFPID = c3.FPXMID WHERE a3.DJH000 = D.DJH000 AND c3.BH0000 IN ('04','06'))");

// The bill's dates: in the range, or the placeholder date that stands for the range's end.
QString inRange(const QString& alias)
{
    // Dates are compared as text, which follows calendar order because they are written year
    // first.
    return QStringLiteral(" AND ((%1.CZRQ00 >= :lvCZRQ00 AND %1.CZRQ00 <= :lvCZRQ01) OR %1.CZRQ00 = :lvPlaceholder)").arg(alias);
}

} // namespace

bool FeeSelection::limitedToRegistration() const
{
    const QString no = registrationNo.trimmed();
    return !no.isEmpty() && no != u"0";
}

// Fills in the card-fee fields; the mode stays 0 until the caller sets it.
FeeSelection selectionFromParameters()
{
    FeeSelection s;
    s.cardFeeExcluded = session::chargeParameters.settle.icksfcyjs == u"N";
    s.cardFeeItemId = qint64(session::chargeParameters.patients.cardFeeItemId);
    return s;
}

// Reads aliases A and D, which each form of fromClause() provides. Limiting to a registration
// still lets in bills whose MZH000 is '0'.
QString UnsettledFees::baseConditions() const
{
    QString where = QStringLiteral(" D.JZDH00 = 0 AND D.BRID00 = :lvBRID00 AND D.JFLBID = :lvJFLBID") + inRange(QStringLiteral("D"));
    if (m_sel.limitedToRegistration())
        where += QStringLiteral(" AND (D.MZH000 = :lvGHH000 OR D.MZH000 = '0')");
    if (m_sel.cardFeeExcluded)
        where += QStringLiteral(" AND A.XMBH00 <> :icsfdm");
    return where;
}

std::vector<UnsettledFees::Part> UnsettledFees::parts(bool wholeBills) const
{
    const QString disease = QStringLiteral(" AND ") + diseaseBill(false);
    switch (m_sel.mode) {
    case 1:
        // Whole bills take all lines of a bill that has the disease or an '04'/'06' line.
        // Otherwise the '04'/'06' lines come from any bill and the other lines from disease bills,
        // and the two conditions keep a line from being selected twice.
        if (wholeBills)
            return {{QStringLiteral(" AND (") + diseaseBill(false) + QStringLiteral(" OR ") + Has0406Line + QStringLiteral(")")}};
        return {{disease + LinesNot0406}, {Lines0406}};
    case 2: {
        // The second part takes bills whose original is not among the patient's open bills in
        // range with a non-blank disease code. It names neither B nor C, so its sum can be bare.
        QString free = QStringLiteral(" AND ") + OriginalBill
            + QStringLiteral(" NOT IN (SELECT a4.DJH000 FROM VW_SF_YBTZBZ a4 JOIN SF_BRFY00 c4 ON a4.DJH000 = c4.DJH000 "
                             "WHERE c4.JZDH00 = 0 AND NULLIF(TRIM(a4.TSBZBH), '') IS NOT NULL "
                             "AND c4.BRID00 = :lvBRID00 AND c4.JFLBID = :lvJFLBID")
            + inRange(QStringLiteral("c4")) + QStringLiteral(")");
        return {{disease}, {free, true}};
    }
    case 3:
        return {{disease}};
    case 4:
        // Any row in the view excludes the bill here, even one with a blank code, unlike the
        // second part of mode 2.
        return {{QStringLiteral(" AND NOT ") + diseaseBill(true)}};
    default:
        return {{QString()}};
    }
}

QString UnsettledFees::fromClause(Use use, const Part& part) const
{
    const QString lines = QStringLiteral(" FROM SF_FYMX00 A JOIN SF_BRFY00 D ON A.DJH000 = D.DJH000");
    if (use == Use::Sum && part.bare)
        return lines;
    // The lines list every line whose item is known; the sums and items need its invoice item too.
    if (use == Use::Lines || use == Use::Bills)
        return lines + QStringLiteral(" JOIN BM_YYSFXM B ON A.XMBH00 = B.SFXMID LEFT JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID");
    return lines + QStringLiteral(" JOIN BM_YYSFXM B ON A.XMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID");
}

// One list serves all statements here, so a query may be given names that its text does not
// contain.
db::Params UnsettledFees::params() const
{
    db::Params p = {{QStringLiteral("lvBRID00"), m_sel.patientId},
                    {QStringLiteral("lvJFLBID"), m_sel.accountType},
                    {QStringLiteral("lvCZRQ00"), m_sel.fromDate},
                    {QStringLiteral("lvCZRQ01"), m_sel.toDate},
                    {QStringLiteral("lvPlaceholder"), PlaceholderBillDate},
                    {QStringLiteral("lvGHH000"), m_sel.registrationNo.trimmed()},
                    {QStringLiteral("icsfdm"), m_sel.cardFeeItemId},
                    {QStringLiteral("lvtsbzbh"), m_sel.diseaseCode.trimmed()}};
    return p;
}

// UNION ALL keeps equal rows from different lines; a plain UNION would merge two lines with the
// same amounts and lower the sum.
QString UnsettledFees::statement(Use use, const QString& select, const QString& tail, bool wholeBills) const
{
    QStringList sql;
    int n = 0;
    for (const Part& part : parts(wholeBills))
        sql << QStringLiteral("SELECT ") + QString(select).replace(QStringLiteral("%PART%"), QString::number(++n)) + fromClause(use, part) + QStringLiteral(" WHERE") + baseConditions()
                   + part.conditions + tail;
    return sql.join(QStringLiteral(" UNION ALL "));
}

// Example: a bill without the disease has an '04' line of 10 and another line of 25. Whole bills
// count 35, the split form 10, so the result is 25.
Money UnsettledFees::specialDiseaseSplitAmount()
{
    if (m_sel.mode != 1)
        return Money();
    auto sum = [&](bool whole) {
        const QString sql = QStringLiteral("SELECT SUM(X.HJJE00) FROM (")
            + statement(Use::Sum, QStringLiteral("A.HJJE00"), {}, whole) + QStringLiteral(") X");
        return m_db.queryValue(sql, params()).toMoney().rounded(2);
    };
    return sum(true) - sum(false);
}

SettleTotals UnsettledFees::totals()
{
    m_sel.wholeBills = false;
    // A difference other than zero switches the later statements to whole bills. The split passes
    // the form to statement() itself, so it does not depend on the flag being set here.
    m_sel.wholeBills = !specialDiseaseSplitAmount().isZero();
    SettleTotals t;
    const QString sql = QStringLiteral("SELECT SUM(X.HJJE00) AS HJJE00, SUM(X.ZFJE00) AS ZFJE00, SUM(X.JZJE00) AS JZJE00, "
                                       "SUM(X.GFJE00) AS GFJE00 FROM (")
        + statement(Use::Sum, QStringLiteral("A.HJJE00, A.ZFJE00, A.JZJE00, A.GFJE00"), {}, m_sel.wholeBills)
        + QStringLiteral(") X");
    const db::ResultSet sums = m_db.query(sql, params());
    if (!sums.empty()) {
        const db::Row& r = sums.first();
        // SUM over no rows gives NULL, which stays nullopt and so differs from a selection that
        // adds up to zero.
        auto optional = [&](const char16_t* column) -> std::optional<Money> {
            if (r.isNull(column))
                return std::nullopt;
            return r.money(column);
        };
        t.total = optional(u"HJJE00");
        t.cash = optional(u"ZFJE00");
        t.account = optional(u"JZJE00");
        t.other = optional(u"GFJE00");
    }
    // Bills carried by their header alone, over every account and date.
    QString header = QStringLiteral("SELECT SUM(ZFJE00) AS ZFJE00, SUM(JZJE00) AS JZJE00 FROM SF_BRFY00 "
                                    "WHERE BRID00 = :lvBRID00 AND JZDH00 = 0 AND CXPJR0 = '999999'");
    if (m_sel.limitedToRegistration())
        header += QStringLiteral(" AND MZH000 = :lvGHH000");
    const db::ResultSet h = m_db.query(header, params());
    if (!h.empty()) {
        t.headerCash = h.first().money(u"ZFJE00");
        t.headerAccount = h.first().money(u"JZJE00");
    }
    return t;
}

// An item found in both parts gets two rows, kept in part order by the PART column. The total
// row's id 0 is also the value with which lines() returns the whole selection.
std::vector<InvoiceItemTotal> UnsettledFees::invoiceItems(Money shownTotal)
{
    std::vector<InvoiceItemTotal> rows;
    rows.push_back({0, QStringLiteral("合计"), shownTotal});
    // Each part grouped on its own, listed in turn.
    const QString sql = QStringLiteral("SELECT * FROM (")
        + statement(Use::Items, QStringLiteral("%PART% AS PART, C.FPXMID, C.XMMC00, SUM(A.HJJE00) AS JE0000"),
                    QStringLiteral(" GROUP BY C.FPXMID, C.XMMC00"), m_sel.wholeBills)
        + QStringLiteral(") X ORDER BY X.PART, X.FPXMID");
    for (const db::Row& r : m_db.query(sql, params()))
        rows.push_back({r.integer(u"FPXMID"), r.str(u"XMMC00"), r.money(u"JE0000")});
    return rows;
}

db::ResultSet UnsettledFees::lines(qint64 invoiceItemId)
{
    const QString tail = invoiceItemId != 0 ? QStringLiteral(" AND B.MZFPID = :lvMZFPID") : QString();
    const QString sql = QStringLiteral("SELECT * FROM (")
        + statement(Use::Lines, QStringLiteral("A.*, D.CZYXM0, D.MZH000"), tail, m_sel.wholeBills)
        + QStringLiteral(") X ORDER BY X.DJH000, X.MXID00");
    db::Params p = params();
    p.emplace_back(QStringLiteral("lvMZFPID"), invoiceItemId);
    return m_db.query(sql, p);
}

std::vector<qint64> UnsettledFees::billNumbers()
{
    const QString sql = QStringLiteral("SELECT DISTINCT X.DJH000 FROM (")
        + statement(Use::Bills, QStringLiteral("D.DJH000"), {}, m_sel.wholeBills) + QStringLiteral(") X ORDER BY X.DJH000");
    std::vector<qint64> bills;
    for (const db::Row& r : m_db.query(sql, params()))
        bills.push_back(r.integer(u"DJH000"));
    return bills;
}

int UnsettledFees::redatePlaceholderBills()
{
    QString sql = QStringLiteral("UPDATE SF_BRFY00 SET CZRQ00 = :lvCZRQ01 WHERE BRID00 = :lvBRID00 AND JZDH00 = 0 "
                                 "AND CZRQ00 = :lvPlaceholder");
    if (m_sel.limitedToRegistration())
        sql += QStringLiteral(" AND MZH000 = :lvGHH000");
    return m_db.exec(sql, params());
}

// With part 30 and total 100, mode 0 gives 100, mode 1 gives 30 and mode 2 gives 70.
Money PickAmountByMode(int mode, Money part, Money total)
{
    if (mode == 0)
        return total;
    if (mode == 1)
        return part;
    return total - part;
}

} // namespace his::settle
