/*
 * Queries the prescription, order and bill tables and turns the rows found into Chinese phrases
 * for the cashier. FindPendingLists builds labelled lists with the day and registration of each
 * entry, and FindPendingItems builds one running text that depends on the kind of settlement. In
 * both, JZDH00 separates open bills, where it is 0, from settled ones. Phrases are appended in the
 * order of the queries, so moving a step changes the text shown.
 */
#include "PendingWork.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "server/tables/Orders.h"

namespace his::settle {

namespace {


using tables::Orders;

// Gives the earliest day of a list. Texts of this form sort like the dates they stand for, so the
// SQL can compare them with >=. For 10 March 2024 and 7 days the bound is 20240303, and that day
// still counts.
QString ymd(const QDate& d) { return d.toString(S("yyyyMMdd")); }

// "YYYYMMDD" as MM月DD日.
QString dayMark(const QString& ymd) { return ymd.mid(4, 2) + S("月") + ymd.mid(6, 2) + S("日"); }

// Reads GHRQ00 and GHH000 by name, so each list query has to return both under these names. Day
// 20240305 and number 123 give (挂号日期:03月05日,挂号号:123).
QString registrationPart(const db::Row& r)
{
    return S("(挂号日期:") + dayMark(r.str(u"GHRQ00")) + S(",挂号号:") + r.str(u"GHH000") + u')';
}

// Prescriptions of the lists: their day, drug class and registration.
const char* const PrescriptionColumns =
    "SELECT A.SRRQ00, L.LBMC00, R.GHRQ00, A.GHH000 FROM YF_MZCF00 A LEFT JOIN BM_YPLB00 L ON A.YPDLBH = L.LBBH00 "
    "LEFT JOIN SF_BRXXB0 R ON A.GHID00 = R.GHID00 WHERE A.BRID00 = :lvBRID00 AND A.SRRQ00 >= :MZCFBLTS ";

// Corrections (state '0' or '5') of prescriptions on the patient's bills; `settled` picks the bills.
QString prescriptionCorrections(const char* settled)
{
    // The arg call binds to the second literal alone, before the +. A place marker added to
    // PrescriptionColumns would therefore stay unfilled.
    return QString::fromUtf8(PrescriptionColumns)
           + S("AND A.CFZT00 IN ('0', '5') AND A.BCCFH0 IN (SELECT C.CFLSH0 FROM YF_MZCF00 C JOIN SF_BRFY00 B "
               "ON C.DJH000 = B.DJH000 WHERE B.BRID00 = :lvBRID00 AND B.JZDH00 %1) ORDER BY A.SRRQ00, A.CFLSH0")
                 .arg(QString::fromLatin1(settled));
}

// Prescriptions in a state that are no correction and have none, one entry per class, day and
// registration.
QString plainPrescriptions(const char* state)
{
    // A null, blank or '0' BCCFH0 all mean that the prescription corrects nothing, hence NULLIF
    // inside COALESCE. NOT EXISTS then drops the ones that another prescription corrects. Three
    // prescriptions of the same class, day and registration give one row through the GROUP BY.
    return QString::fromUtf8(PrescriptionColumns)
           + S("AND %1 AND COALESCE(NULLIF(TRIM(A.BCCFH0), ''), '0') = '0' "
               "AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 X WHERE X.BCCFH0 = A.CFLSH0) "
               "GROUP BY L.LBMC00, A.SRRQ00, A.GHH000, R.GHRQ00 ORDER BY A.SRRQ00, A.GHH000")
                 .arg(QString::fromUtf8(state));
}

// Uncharged slips reversing a slip charged on one of the patient's bills; `settled` picks the bills.
QString slipCorrections(const char* settled)
{
    // The first marker takes the uncharged condition and the second the comparison with JZDH00.
    // Filling both in one arg call keeps the inserted condition from being searched for markers
    // itself.
    return S("SELECT D.KDRQ00, D.ZLXMJC, R.GHRQ00, D.GHH000 FROM VW_SF_YJYW00 D LEFT JOIN SF_BRXXB0 R ON D.GHID00 = R.GHID00 "
             "WHERE D.BRID00 = :lvBRID00 AND D.KDRQ00 >= :XMYXTS AND %1 AND D.CXDJH0 IN (SELECT C.YJDJH0 FROM YJ_YW0000 C "
             "JOIN SF_BRFY00 B ON C.SFDJH0 = B.DJH000 WHERE B.BRID00 = :lvBRID00 AND B.JZDH00 %2) ORDER BY D.KDRQ00, D.YJDJH0")
        .arg(Orders::uncharged(u"D"), QString::fromLatin1(settled));
}

// Work found: a card return names each row with its day, anything else the kind of work once.
void addFound(QString& text, const db::ResultSet& rows, bool cardReturn, const QString& kind, const char16_t* day,
              const QString& before, const char16_t* className, const QString& after)
{
    // No rows add nothing, so callers need no check of their own. With two rows found, a
    // settlement gets 未发药的处方, once, while a card return gets two entries such as 03月05日有未发药的西药处方,
    // in the order of the rows.
    if (rows.empty())
        return;
    if (!cardReturn) {
        text += kind;
        return;
    }
    for (const db::Row& r : rows)
        text += dayMark(r.str(day)) + before + r.str(className) + after;
}

// The pending-items check's queries: the registration clause goes in only with a number.
struct ItemQueries {
    // Held by reference: the query object has to outlive this helper, as the argument of
    // FindPendingItems does.
    const PendingItemsQuery& q;
    // Both values are supplied even when the registration number is empty and the SQL names only
    // the patient.
    db::Params params() const { return {{S("lvBRID00"), q.patientId}, {S("lvGHH000"), q.registrationNo}}; }
    QString reg(const char* column) const
    {
        // The leading space lets the clause follow a condition directly. The column is a literal
        // chosen by the caller, since each query reaches the registration through another table;
        // the number itself stays a bound parameter.
        return q.registrationNo.isEmpty() ? QString() : S(" AND %1 = :lvGHH000").arg(QString::fromLatin1(column));
    }
};

} // namespace

PendingLists FindPendingLists(db::Connection& db, const PendingListsQuery& q)
{
    // The prescription SQL reads only MZCFBLTS and the slip SQL only XMYXTS, so the two look-back
    // periods work independently of each other.
    const db::Params params{{S("lvBRID00"), q.patientId},
                            {S("MZCFBLTS"), ymd(q.today.addDays(-q.prescriptionDays))},
                            {S("XMYXTS"), ymd(q.today.addDays(-q.slipDays))}};
    // Runs one list and joins its entries. An empty result gives an empty text, which add treats
    // as no list and shows without its label.
    auto prescriptions = [&](const QString& sql) {
        QString entries;
        for (const db::Row& r : db.query(sql, params))
            entries += dayMark(r.str(u"SRRQ00")) + r.str(u"LBMC00") + S("处方,") + registrationPart(r);
        return entries;
    };
    auto slips = [&](const QString& sql) {
        QString entries;
        for (const db::Row& r : db.query(sql, params))
            entries += dayMark(r.str(u"KDRQ00")) + u'"' + r.str(u"ZLXMJC") + S("\",") + registrationPart(r);
        return entries;
    };
    // Needs its own query and layout because these entries also name the department. ZYHGHH is
    // returned as GHH000 so that registrationPart can read it.
    auto unbilledSlips = [&] {
        const QString sql =
            S("SELECT D.KDRQ00, D.ZLXMJC, E.BMMC00, R.GHRQ00, D.ZYHGHH AS GHH000 FROM YJ_YW0000 D "
              "LEFT JOIN BM_BMBM00 E ON D.KDKSBH = E.BMBH00 LEFT JOIN SF_BRXXB0 R ON D.ZYGHID = R.GHID00 "
              "WHERE D.BRID00 = :lvBRID00 AND D.KDRQ00 >= :XMYXTS AND D.MZZYBZ = '0' AND D.XMZT00 = '1' AND %1 AND %2 "
              "GROUP BY E.BMMC00, D.ZLXMJC, D.KDRQ00, D.ZYHGHH, R.GHRQ00 ORDER BY D.KDRQ00, D.ZYHGHH, D.ZLXMJC")
                .arg(Orders::notAReversal(u"D"), Orders::notReversed(u"D"));
        QString entries;
        for (const db::Row& r : db.query(sql, params))
            entries += dayMark(r.str(u"KDRQ00")) + u'"' + r.str(u"ZLXMJC") + S("\"(") + r.str(u"BMMC00") + S("),")
                       + registrationPart(r);
        return entries;
    };

    PendingLists out;
    // Each list that finds rows ends in ";" and a carriage return, the last in the return alone.
    auto add = [](QString& text, const char* label, const QString& entries, bool last = false) {
        if (!entries.isEmpty())
            text += QString::fromUtf8(label) + entries + (last ? S("\r") : S(";\r"));
    };
    // A reference, so both uncorrected lists go to the same text. The lists after them go to the
    // warning text whatever this setting says.
    QString& uncorrected = q.uncorrectedBlock ? out.blocking : out.warning;
    // The same two builders serve uncorrected and unrefunded work. A correction of something on an
    // open bill is uncorrected; once that bill is settled, it is a refund still due.
    add(uncorrected, "有未更正的处方:", prescriptions(prescriptionCorrections("= 0")));
    add(uncorrected, "有未更正的医技单:", slips(slipCorrections("= 0")));
    add(out.warning, "有未退款的处方:", prescriptions(prescriptionCorrections("<> 0")));
    add(out.warning, "有未退款的医技单:", slips(slipCorrections("> 0")));
    add(out.warning, "有未记帐的处方:", prescriptions(plainPrescriptions("A.CFZT00 IN ('0', '5')")));
    // State '1' here against '0' and '5' above keeps one prescription from standing in both lists.
    if (q.undispensed)
        add(out.warning, "有未发药的处方:",
            prescriptions(plainPrescriptions("A.CFZT00 = '1' AND COALESCE(A.SFKSLY, 'N') <> 'Y'")));
    add(out.warning, "有未记帐的医技单:", unbilledSlips(), true);
    return out;
}

// Each phrase ends in a comma so that the next can follow it, except the closing sentence on
// orders not carried out, which therefore has to come last.
PendingItems FindPendingItems(db::Connection& db, const PendingItemsQuery& q)
{
    const ItemQueries sql{q};
    const db::Params params = sql.params();
    const bool cardReturn = q.kind == SettleKind::ReturnCard;
    // The first step assigns to pending where the later ones append, so it must stay first. Its
    // GROUP BY is needed for the empty test: a plain COUNT(*) would return a row even with nothing
    // found.
    PendingItems out;

    // Prescriptions not charged.
    if (!db.query(S("SELECT COUNT(*) AS SS, C.LBMC00 FROM YF_MZCF00 B JOIN BM_YPLB00 C ON B.YPDLBH = C.LBBH00 "
                    "WHERE B.CFZT00 IN ('0', '5')%1 AND B.BRID00 = :lvBRID00 GROUP BY C.LBMC00")
                      .arg(sql.reg("B.GHH000")),
                  params)
             .empty())
        out.pending = S("未记账的处方,");

    // Charged and not dispensed.
    if (q.undispensed) {
        // A start day changes three things together: the day bound, the SFKSLY condition and the
        // grouping by registration. With two registrations on one day, a card return then names
        // the class twice instead of once.
        const bool recent = !q.undispensedSince.isEmpty();
        // Copied because the later queries share params and have no :since in their SQL.
        db::Params undispensedParams = params;
        if (recent)
            undispensedParams.push_back({S("since"), q.undispensedSince});
        const db::ResultSet rows =
            db.query(S("SELECT COUNT(*) AS SS, C.LBMC00, B.SRRQ00 FROM YF_MZCF00 B JOIN BM_YPLB00 C ON B.YPDLBH = C.LBBH00 "
                       "WHERE B.CFZT00 = '1'%1 AND B.BRID00 = :lvBRID00%2 GROUP BY C.LBMC00, B.SRRQ00%3 ORDER BY B.SRRQ00%3, C.LBMC00")
                         .arg(sql.reg("B.GHH000"),
                              recent ? S(" AND B.SRRQ00 >= :since AND COALESCE(B.SFKSLY, 'N') <> 'Y'") : QString(),
                              recent ? S(", B.GHH000") : QString()),
                     undispensedParams);
        addFound(out.pending, rows, cardReturn, S("未发药的处方,"), u"SRRQ00", S("有未发药的"), u"LBMC00", S("处方,"));
    }

    // Refund prescriptions of settled bills not charged.
    {
        // Goes from the refund A to the prescription C it corrects and on to the bill of C,
        // because it is the corrected prescription's bill that has to be settled.
        const db::ResultSet rows = db.query(
            S("SELECT A.SRRQ00, D.LBMC00 FROM YF_MZCF00 A JOIN YF_MZCF00 C ON A.BCCFH0 = C.CFLSH0 "
              "JOIN SF_BRFY00 B ON B.DJH000 = C.DJH000 JOIN BM_YPLB00 D ON A.YPDLBH = D.LBBH00 "
              "WHERE B.BRID00 = :lvBRID00%1 AND A.CFZT00 IN ('0', '5') AND B.JZDH00 <> 0 ORDER BY A.SRRQ00, A.CFLSH0")
                .arg(sql.reg("A.GHH000")),
            params);
        addFound(out.pending, rows, cardReturn, S("未退款的处方,"), u"SRRQ00", S("未退款的"), u"LBMC00", S("处方,"));
    }

    // Corrections of prescriptions and orders on the open bills.
    const QString prescriptionCorrections =
        S("SELECT D.SRRQ00, F.GHRQ00, E.LBMC00 FROM YF_MZCF00 D JOIN BM_YPLB00 E ON D.YPDLBH = E.LBBH00 "
          "JOIN SF_BRXXB0 F ON D.GHH000 = F.GHH000 WHERE D.CFZT00 IN ('0', '5') AND D.BCCFH0 IN (SELECT A.CFLSH0 "
          "FROM YF_MZCF00 A JOIN SF_BRFY00 B ON A.DJH000 = B.DJH000 WHERE B.JZDH00 = 0%1 AND B.BRID00 = :lvBRID00) "
          "ORDER BY D.SRRQ00, D.CFLSH0")
            .arg(sql.reg("B.MZH000"));
    // The class of the corrected order comes from its item's class row.
    const QString orderCorrections =
        S("SELECT D.KDRQ00, F.GHRQ00, G.ZLXMJC AS ZLXMJC_1 FROM VW_SF_YJYW00 D JOIN YJ_YW0000 C ON D.YJDJH0 = C.YJDJH0 "
          "JOIN BM_ZLZD00 H ON C.ZLXMID = H.ZLXMID AND H.LBBZ00 = 1 JOIN BM_ZLZD00 G ON G.ZLXMID = H.LBBH00 AND G.LBBZ00 = 0 "
          "JOIN SF_BRXXB0 F ON D.GHH000 = F.GHH000 WHERE D.BRID00 = :lvBRID00 AND %1 AND D.CXDJH0 IN (SELECT b.YJDJH0 "
          "FROM YJ_YW0000 b JOIN SF_BRFY00 a ON b.SFDJH0 = a.DJH000 WHERE a.JZDH00 = 0%2 AND a.BRID00 = :lvBRID00) "
          "ORDER BY D.KDRQ00, D.YJDJH0")
            .arg(Orders::uncharged(u"D"), sql.reg("a.MZH000"));
    // The two local texts hide the builder function of the same name above. A plain settlement
    // looks for corrections only when asked to, always names the registration day and writes to
    // pending; datesByRegistration has no effect there.
    if (q.kind == SettleKind::Keep) {
        if (q.correctionsOnSettle) {
            for (const db::Row& r : db.query(prescriptionCorrections, params))
                out.pending += dayMark(r.str(u"GHRQ00")) + S("未更正的") + r.str(u"LBMC00") + S("处方,");
            for (const db::Row& r : db.query(orderCorrections, params))
                out.pending += dayMark(r.str(u"GHRQ00")) + S("有未更正的") + r.str(u"ZLXMJC_1") + S("医技项目,");
        }
    } else {
        // A clearing or card return always looks; under "M" the entries go by registration date.
        QString& text = q.datesByRegistration ? out.registrationDates : out.pending;
        // Both queries return the registration day beside their own day, so the choice is only
        // which column to read. An entry made on 20240305 for a registration of 20240301 shows
        // 03月01日 under this setting, otherwise 03月05日.
        const char16_t* prescriptionDay = q.datesByRegistration ? u"GHRQ00" : u"SRRQ00";
        const char16_t* orderDay = q.datesByRegistration ? u"GHRQ00" : u"KDRQ00";
        for (const db::Row& r : db.query(prescriptionCorrections, params))
            text += dayMark(r.str(prescriptionDay)) + S("未更正的") + r.str(u"LBMC00") + S("处方,");
        for (const db::Row& r : db.query(orderCorrections, params))
            text += dayMark(r.str(orderDay)) + S("有未更正的") + r.str(u"ZLXMJC_1") + S("医技项目,");
    }

    // Refunds of orders charged on settled bills, not charged themselves.
    {
        // The class name is returned as ZLXMJC_1, the column addFound is told to read. EXISTS
        // keeps a refund to one row however many charged orders match it.
        const db::ResultSet rows = db.query(
            S("SELECT A.KDRQ00, G.LBMC00 AS ZLXMJC_1 FROM VW_SF_YJYW00 A JOIN BM_ZLZD00 H ON A.ZLXMID = H.ZLXMID "
              "JOIN BM_ZLXMLB G ON G.LBBH00 = H.LBBH00 WHERE A.BRID00 = :lvBRID00%1 AND %2 AND EXISTS (SELECT 1 "
              "FROM YJ_YW0000 C JOIN SF_BRFY00 B ON C.SFDJH0 = B.DJH000 WHERE A.GHID00 = C.ZYGHID AND A.CXDJH0 = C.YJDJH0 "
              "AND B.JZDH00 > 0) ORDER BY A.KDRQ00, A.YJDJH0")
                .arg(sql.reg("A.GHH000"), Orders::uncharged(u"A")),
            params);
        addFound(out.pending, rows, cardReturn, S("未退款的医技项目,"), u"KDRQ00", S("有未退款的"), u"ZLXMJC_1", S("医技项目,"));
    }

    // Orders not carried out, by their executing department, else by the ordering one.
    const QString notCarriedOut =
        S("SELECT COUNT(*) AS SS, E.BMMC00, D.KDYSXM, D.ZLXMJC, G.ZLXMJC AS ZLXMJC_1, D.KDRQ00 FROM YJ_YW0000 D %1 "
          "JOIN BM_ZLZD00 H ON D.ZLXMID = H.ZLXMID AND H.LBBZ00 = 1 JOIN BM_ZLZD00 G ON G.ZLXMID = H.LBBH00 AND G.LBBZ00 = 0 "
          "WHERE D.MZZYBZ = '0' AND D.XMZT00 IN ('1', '2')%2 AND D.BRID00 = :lvBRID00 "
          "GROUP BY E.BMMC00, D.KDYSXM, D.ZLXMJC, G.ZLXMJC, D.KDRQ00 ORDER BY D.KDRQ00, D.ZLXMJC, E.BMMC00");
    // Both attempts use the same SQL text and differ only in the join that supplies E, the
    // department named in the phrase.
    db::ResultSet open = db.query(
        notCarriedOut.arg(S("JOIN XT_KSZXXM F ON D.YJKSBH = F.ZXKSBH AND D.ZLXMID = F.ZLXMID JOIN BM_BMBM00 E ON F.ZXKSBH = E.BMBH00"),
                          sql.reg("D.ZYHGHH")),
        params);
    // The fallback depends on the whole result, not on the single order: it runs only when the
    // first query found nothing.
    if (open.empty())
        open = db.query(notCarriedOut.arg(S("JOIN BM_BMBM00 E ON D.KDKSBH = E.BMBH00"), sql.reg("D.ZYHGHH")), params);
    if (!open.empty()) {
        // Builds one sentence around all the rows, for example 在血常规、检验科,有未执行的检验医技项目,请找相关医生解决. A
        // card return also puts the day before each item.
        out.pending += S("在");
        for (const db::Row& r : open)
            out.pending += (cardReturn ? dayMark(r.str(u"KDRQ00")) : QString()) + r.str(u"ZLXMJC") + S("、") + r.str(u"BMMC00")
                           + u',';
        // One class name closes the sentence for all items, taken from the last row, which by the
        // sort order is of the latest day. The empty check above keeps the index valid.
        out.pending += S("有未执行的") + open[open.size() - 1].str(u"ZLXMJC_1") + S("医技项目,请找相关医生解决");
    }
    return out;
}

} // namespace his::settle
