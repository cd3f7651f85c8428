/*
 * Fills a database with a generated November 2026 of visits, bills, payments and invoices, using
 * set-wise SQL in which each value follows from a row number. The C++ functions itemPrice(),
 * patientOf(), registrationNo() and patientName() repeat the SQL formulas, so a test can work out
 * what a row holds without reading it; each pair must stay equal. generateMonth() builds in
 * layers: catalogue, patients and visits, then fee lines, bills summed from them, and settlements,
 * payments and invoices copied from the bills.
 */
#include "MonthData.h"

#include "platform/core/Text.h"

namespace his::test {

namespace {


// The month's numbers 1..:count, for set-wise inserts (far faster than a statement a row).
const char* Numbers = "WITH RECURSIVE n(i) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT i + 1 FROM n WHERE i < :count) ";

// The formulas of itemPrice(), patientOf(), registrationNo() and patientName() in SQL.
QString priceOf(const char* item) { return S("(%1 * 37 % 400 + 1) * 0.5").arg(S(item)); }
// A statement using this must also bind :patients. Pass a plain column name, since the text is put
// in without brackets of its own.
QString patientOfSql(const char* visit) { return S("((%1 - 1) % :patients + 1)").arg(S(visit)); }
// Adding 100000000 and cutting the first digit pads to eight places: visit 42 becomes G00000042.
QString registrationNoOf(const char* visit) { return S("'G' || SUBSTR(CAST(100000000 + %1 AS TEXT), 2)").arg(S(visit)); }
// A bill's day of the month, from the 1st to the 30th.
QString dayOf(const char* bill) { return S("'202611' || SUBSTR(CAST(100 + (%1 - 1) % 30 + 1 AS TEXT), 2)").arg(S(bill)); }

// Ties the invoices to their book: generateMonth() writes it as PJLYID in both SF_PJSYQK and
// BM_PJLYQK.
const qint64 MonthBook = 900;

// Moves a sequence past the numbers already used. Zero is skipped because PostgreSQL's setval
// rejects a value below the sequence's minimum, normally 1. The name is lowered there since
// PostgreSQL folds unquoted names to lower case; other databases keep the value in a HIS_SEQUENCE
// row, which must already exist for the update to have an effect.
void setSequence(db::Connection& c, const char* name, qint64 value)
{
    if (value <= 0)
        return;
    if (c.dialect().isPostgres())
        c.query(S("SELECT setval(:seq, :v)"), {{S("seq"), S(name).toLower()}, {S("v"), value}});
    else
        c.exec(S("UPDATE HIS_SEQUENCE SET VALUE = :v WHERE NAME = :seq"), {{S("seq"), S(name)}, {S("v"), value}});
}

void seedCatalogue(db::Connection& c)
{
    const char* rows[] = {
        "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
        "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')",
        "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费')",
        "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
        "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (41, '西药房')",
        "INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金')",
        "INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (8, '银行卡')",
        "INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (1, '人民币', 1)",
    };
    for (const char* sql : rows)
        c.exec(S(sql));
    // The position gives the id, 1 to 8, and BH0000 '01' to '08'. The count must match the i % 8 +
    // 1 that assigns items to them in generateMonth().
    const char* invoiceItems[] = {"西药费", "中成药费", "中草药费", "检查费", "治疗费", "化验费", "材料费", "其他费"};
    int id = 0;
    for (const char* name : invoiceItems) {
        ++id;
        c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (:id, :mc, :bh)"),
               {{S("id"), id}, {S("mc"), S(name)}, {S("bh"), QString::number(id).rightJustified(2, u'0')}});
    }
}

} // namespace

// Prices run from 0.50 to 200.00 in steps of 0.50. Item 1 gives 38 * 50 = 1900 fen, the 19.00 that
// priceOf() computes as 38 * 0.5.
Money itemPrice(qint64 item) { return Money::fromFen((item * 37 % 400 + 1) * 50); }

// Visits count from 1 and go round the patients: with 3 patients, visit 4 is patient 1 again. The
// size must have at least one patient.
qint64 patientOf(qint64 visit, const MonthSize& size) { return (visit - 1) % size.patients() + 1; }

// Numbers are unique below visit 100000000; from there on the cut first digit is no longer the
// added 1 and they repeat.
QString registrationNo(qint64 visit) { return u'G' + QString::number(100000000 + visit).mid(1); }

QString patientName(qint64 patient) { return S("病人") + QString::number(patient); }

// The current number PJDQH0 starts at the first one. Numbers are padded to six digits, and longer
// ones are not cut.
void addInvoiceBook(db::Connection& c, qint64 bookId, qint64 operatorId, int first, int last)
{
    db::SaveScope save(c);
    const auto six = [](int n) { return QString::number(n).rightJustified(6, u'0'); };
    c.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
             "VALUES (:id, :op, 'Y', '1', :first, :first, :last)"),
           {{S("id"), bookId}, {S("op"), QString::number(operatorId)}, {S("first"), six(first)}, {S("last"), six(last)}});
    save.commit();
}

// Ids start at 1, so this expects tables without such rows. Later statements read what earlier
// ones stored, so their order is fixed.
void generateMonth(db::Connection& c, const MonthSize& size)
{
    const qint64 bills = size.bills();
    const auto with = [](const char* name, qint64 v) { return db::Params::value_type{S(name), v}; };
    db::SaveScope save(c);
    seedCatalogue(c);

    c.exec(S(Numbers) + S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, PYSM00, BH0000) "
                          "SELECT i, '项目' || i, ") + priceOf("i") +
               S(", i % 8 + 1, '次', 'XM' || i, SUBSTR(CAST(1000000 + i AS TEXT), 2) FROM n"),
           {with("count", size.items)});
    c.exec(S(Numbers) + S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) "
                          "SELECT i, 'B' || i, '病人' || i, CASE i % 2 WHEN 0 THEN '女' ELSE '男' END, 1 FROM n"),
           {with("count", size.patients())});
    c.exec(S(Numbers) + S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00, GHKS00) SELECT i, ") +
               registrationNoOf("i") + S(", ") + patientOfSql("i") + S(", ") + dayOf("i") +
               S(", '08:00:00', 1, 30 FROM n"),
           {with("count", size.visits), with("patients", size.patients())});
    // Each visit's prescription, charged on the day: what a charge's own look-ups for open
    // prescriptions must find their way past.
    c.exec(S(Numbers) + S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, BRXM00, SRRQ00, SRSJ00, DJH000) "
                          "SELECT 'CF' || i, '1', ") + patientOfSql("i") + S(", i, ") + registrationNoOf("i") +
               S(", '病人' || ") + patientOfSql("i") + S(", ") + dayOf("i") + S(", '08:10:00', i FROM n"),
           {with("count", size.visits), with("patients", size.patients())});

    if (bills > 0) {
        // The fee lines, bill by bill; bill b is of visit (b - 1) % visits + 1.
        c.exec(S(Numbers) + S(", l AS (SELECT i, (i * 7919) % :items + 1 AS item, i % 3 + 1 AS qty, (i - 1) / :per + 1 "
                              "AS bill FROM n) INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
                              "HJJE00, ZFJE00, JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, "
                              "CZSJ00) SELECT bill, i, item, '项目' || item, '次', ") +
                   priceOf("item") + S(", qty, ") + priceOf("item") + S(" * qty, ") + priceOf("item") +
                   S(" * qty, 0, 0, 0, 1, 30, 3, 30, 3, '1', ") + dayOf("bill") + S(", '08:00:00' FROM l"),
               {with("count", qint64(bills) * size.linesPerBill), with("items", size.items), with("per", size.linesPerBill)});
        // Totals are summed from the stored lines, so bill and lines agree. MIN(CZRQ00) merely
        // picks the one date a bill's lines share.
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                 "JZJE00, GFJE00, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT b.DJH000, b.DJH000, 0, ") +
                   registrationNoOf("b.v") + S(", b.v, ") + patientOfSql("b.v") + S(", '病人' || ") + patientOfSql("b.v") +
                   S(", 1, b.HJ, b.HJ, 0, 0, '0', '收费员甲', 1, 30, b.RQ, '08:00:00' FROM (SELECT DJH000, "
                     "(DJH000 - 1) % :visits + 1 AS v, SUM(HJJE00) AS HJ, MIN(CZRQ00) AS RQ FROM SF_FYMX00 GROUP BY DJH000) b"),
               {with("visits", size.visits), with("patients", size.patients())});

        // Every bill settled on its own, paid in cash and invoiced from the month's book.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, "
                 "BRZJE0, ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00, SFJSD0) "
                 "SELECT DJH000, DJH000, 0, BRID00, CZRQ00, CZSJ00, MZID00, '0', 0, HJJE00, HJJE00, HJJE00, 0, 0, 0, 0, "
                 "HJJE00, 1, CZYXM0, 1, NULL, 'N', 'N' FROM SF_BRFY00"));
        // MAX(f.XMMC00) satisfies the grouping; there is one name for each FPXMID.
        c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) SELECT m.DJH000, f.FPXMID, MAX(f.XMMC00), "
                 "SUM(m.HJJE00) FROM SF_FYMX00 m JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 JOIN BM_FPXM00 f "
                 "ON f.FPXMID = i.MZFPID GROUP BY m.DJH000, f.FPXMID"));
        // Payment numbers follow the bills' in DJH000: with 100 bills, bill 7 is paid by document
        // 107, and JZDH00 keeps the 7.
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, "
                 "JFBZ00) SELECT DJH000 + :bills, BRID00, 0, HJJE00, CZRQ00, CZSJ00, 1, DJH000, 1, CZYXM0, '0' FROM SF_BRFY00"),
               {with("bills", bills)});
        c.exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSBH, ZFFSMC, WBHLMC, WBJE00, ZFJE00, JFLBID, ZHHBMC, ZHHBJE, "
                 "SSWRJE, TKBZ00, CZY000, CZYXM0, CZRQ00, CZSJ00) SELECT DJH000 + :bills, 1, 1, '现金', '人民币', HJJE00, "
                 "HJJE00, 0, '人民币', 0, 0, 0, 1, CZYXM0, CZRQ00, CZSJ00 FROM SF_BRFY00"),
               {with("bills", bills)});
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, XM0000, BRID00, PJLYID) "
                 "SELECT DJH000, DJH000, SUBSTR(CAST(1000000 + DJH000 AS TEXT), 2), '0', '1', 'Y', CZRQ00, XM0000, BRID00, "
                 ":book FROM SF_BRFY00"),
               {with("book", MonthBook)});
        // The first number after the invoices, 000101 for 100 bills. It is stored as both the
        // book's current and its last number.
        const QString next = QString::number(1000000 + bills + 1).mid(1);
        c.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                 "VALUES (:id, '1', 'N', '1', :next, '000001', :next)"),
               {with("id", MonthBook), {S("next"), next}});
    }

    // Bills and payment documents draw from one sequence.
    setSequence(c, "SQ_SF_BRJFB0_DJH000", 2 * bills);
    // Settlements and invoices reuse the bill numbers, so their sequences stop at the bill count,
    // while the shared one above goes to twice that.
    setSequence(c, "SQ_SF_JZB000_JZDH00", bills);
    setSequence(c, "SQ_SF_FYMX00_MXID00", qint64(bills) * size.linesPerBill);
    setSequence(c, "SQ_SF_PJSYQK_PJH000", bills);
    setSequence(c, "SQ_BM_BRXXB0_BRID00", size.patients());
    save.commit();
}

} // namespace his::test
