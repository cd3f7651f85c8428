/*
 * Runs the cashiers' hand-in queries, statistics and registering procedures. Statistics share one
 * path: the caller prepares a StoredProc, setReportPeriod fills in its period, and runReportBatch
 * executes it in a save, has the rows read under the returned batch number and rolls back.
 * Procedures whose effect must last go through ownSave, which commits only when the result is ok.
 * The sheet and payment queries read tables and views directly, with optional conditions built as
 * Fragments that carry their SQL and bind values together.
 */
#include "HandInReports.h"

#include "common/engine/MoneyConversions.h"
#include "common/engine/SharedRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"

#include <QRegularExpression>

namespace his::cashier {

using tables::HandIns;
using tables::ReceiptBooks;

// Only the dates change form here: 2024-03-05 becomes 20240305, while the times pass through as
// typed. The compact form sorts as text in date order, which the SQL period comparisons depend on.
tables::HandIns::Period ReportPeriod::period() const
{
    return {fromDate.toString(S("yyyyMMdd")), fromTime, toDate.toString(S("yyyyMMdd")), toTime};
}

QString ReportPeriod::text(const QString& between) const
{
    return fromDate.toString(S("yyyy-MM-dd")) + u' ' + fromTime + between + toDate.toString(S("yyyy-MM-dd")) + u' ' + toTime;
}

// The period procedures here share these four parameter names, so each caller adds only the
// parameters of its own.
void setReportPeriod(db::StoredProc& p, const ReportPeriod& period)
{
    const HandIns::Period d = period.period();
    p.set(S("AS_KSRQ00"), d.fromDate);
    p.set(S("AS_KSSJ00"), d.fromTime);
    p.set(S("AS_JSRQ00"), d.toDate);
    p.set(S("AS_JSSJ00"), d.toTime);
}

// The order matters: the messages, the batch number and the rows must all be copied into the
// result before the rollback, because the batch is gone afterwards. `read` therefore has to fetch
// everything it needs and must not leave a query for later.
BatchRun runReportBatch(db::Connection& db, db::StoredProc& p, const QString& batchOut, const std::function<void(BatchRun&)>& read)
{
    BatchRun run;
    db::SaveScope save(db);
    p.execProc();
    run.message = p.str(S("AS_YHMSG0"));
    run.detail = p.str(S("AS_SYSMSG"));
    // A non-blank AS_YHMSG0 is a refusal: `read` is not called, the rows stay empty and the batch
    // number stays 0.
    if (run.ok()) {
        run.batch = p.integer(batchOut);
        read(run);
    }
    save.rollback();
    return run;
}

namespace {

// Reads a batch for the statistics that land in BM_GHKSTJ. The given select must use the bind name
// :id, which receives the batch number. The captions are read in the same callback because they
// belong to the same batch and vanish with it.
BatchRun readGhkstj(db::Connection& db, db::StoredProc& p, const QString& select)
{
    return runReportBatch(db, p, S("AD_ID0000"), [&](BatchRun& run) {
        run.rows = db.query(select, {{S("id"), run.batch}});
        // Trimming keeps column padding out of the map key, so a BH0000 of "01 " still gives
        // "GHKS01", the name of the column it labels.
        for (const db::Row& r : db.query(S("SELECT BH0000, GHKSMC FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :id"), {{S("id"), run.batch}}))
            run.captions[S("GHKS") + r.str(u"BH0000").trimmed()] = r.str(u"GHKSMC").trimmed();
    });
}

// Both messages are copied before the save ends, so the caller can show them whichever way it
// went. A refusal rolls back whatever the procedure had already written.
Confirmed ownSave(db::Connection& db, db::StoredProc& p)
{
    db::SaveScope save(db);
    p.execProc();
    Confirmed c{p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))};
    if (c.ok())
        save.commit();
    else
        save.rollback();
    return c;
}

// Pieces "票据序号:N(x元);" one after another.
void addVoided(QString& list, const db::Row& r)
{
    list = list.trimmed() + S("票据序号:") + r.str(u"PJXH00").trimmed() + u'(' + r.money(u"JE0000").plainText() + S("元);");
}

// Conversion can fail for an amount it cannot express; the fixed overflow text then takes its
// place, so callers always have something to print.
QString inWords(Money amount)
{
    return common::MoneyToChinese(amount).value_or(S(common::MoneyOverflowText));
}

} // namespace

db::ResultSet findSheets(db::Connection& db, const SheetQuery& f)
{
    tables::Fragment where = HandIns::within(f.period.period(), S("JKRQ00"), S("JKSJ00"), S("sq"));
    const QString branch = f.branch.trimmed();
    // Blank and "0" both mean no branch condition. Otherwise the number is padded to six
    // characters, "01" becoming "01" and four blanks, because YYID00 is compared here without
    // trimming.
    if (!branch.isEmpty() && branch != u"0")
        where = where && tables::Fragment{S("YYID00 = :yyid"), {{S("yyid"), branch.leftJustified(6, u' ')}}};
    if (!f.cashierName.trimmed().isEmpty())
        where = where && tables::Fragment{S("SFYXM0 = :sfyxm"), {{S("sfyxm"), f.cashierName.trimmed()}}};
    return db.query(S("SELECT * FROM VW_SF_JKB000 WHERE ") + where.sql + S(" ORDER BY JKDH00, SFY000, JKRQ00 || JKSJ00"), where.params);
}

db::ResultSet sheetPayments(db::Connection& db, qint64 sheet, const QString& kind)
{
    // The sheet and the kind are tested on the receipt, while the rows are payments, so a receipt
    // paid in two parts gives two rows. The left join keeps payments whose kind has no entry in
    // BM_PJLXB0; their PLMC00 is null.
    return db.query(S("SELECT A.JKBID0, A.DJH000, A.ZFFSMC, A.JFJE00, A.CZYXM0, A.JFRQ00, A.JFSJ00, A.ZPDWMC, A.ZPH000, T.PLMC00 "
                      "FROM SF_BRJFB0 A JOIN SF_PJSYQK B ON B.PJH000 = A.PJH000 LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = B.PLBH00 WHERE B.JKDID0 = :jk AND B.PLBH00 = :lx "
                      "ORDER BY A.JFRQ00 DESC, A.JFSJ00 DESC"),
                    {{S("jk"), sheet}, {S("lx"), kind.trimmed()}});
}

SerialField handInSerial(db::Connection& db, bool autoSerial, qint64 operatorId)
{
    if (!autoSerial)
        return {S("0"), false};
    return {ReceiptBooks::current(db, ReceiptBooks::HandInSheets, operatorId), true};
}

Confirmed reprintSheet(db::Connection& db, qint64 receipt, const QString& serial, qint64 operatorId, const QString& operatorName)
{
    db::StoredProc p(db, S("SP_SF_FPBD00_REG000"));
    p.set(S("AD_PJH000"), receipt);
    p.set(S("AS_YJJXH0"), serial);
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.set(S("AS_CZBZ00"), S("3"));
    return ownSave(db, p);
}

// Builds the template content in steps: general texts, the sheet's rows, voided receipts, sums
// and, on request, patient notes. An entry goes into addedLines only when it has content, so a
// missing key means that the line is not wanted.
SheetTemplateData sheetTemplateData(db::Connection& db, qint64 sheet, const QString& hospitalShortName, bool patientNotes)
{
    SheetTemplateData d;
    d.texts[S("qrlbRBB_NAME")] = hospitalShortName;
    d.texts[S("qrlbPJH000")] = QString::number(sheet);
    d.texts[S("qrlbJKDNO0")] = S("查询浏览");
    const auto [start, end] = HandIns::sheetPeriod(db, sheet);
    d.texts[S("qrlbCZRQ00")] = start + S(" 至 ") + end;
    d.lines = db.query(S("SELECT * FROM VW_SF_JKB000 WHERE JKDH00 = :jk ORDER BY ") + db.dialect().gbkOrder(S("PJMC00")),
                       {{S("jk"), sheet}});
    // The hand-in time and the names are taken from the first row. For a sheet without rows these
    // keys are not set at all, rather than set to blank.
    if (!d.lines.empty()) {
        const db::Row& r = d.lines.first();
        d.texts[S("qrlbZBSJ00")] = r.str(u"JKRQ00") + u' ' + r.str(u"JKSJ00");
        d.texts[S("qrlbSFY000")] = r.str(u"SFYXM0").trimmed();
        d.texts[S("qrlbCZY000")] = r.str(u"CZYXM0").trimmed();
    }
    QString slips, invoices;
    // LTRIM removes the leading minus from a serial, so "-123" is listed as "123". COALESCE is
    // needed because one null amount would otherwise make the whole sum null.
    for (const db::Row& r : db.query(S("SELECT PLBH00, LTRIM(PJXH00, '-') AS PJXH00, -(COALESCE(XJJE00, 0) + COALESCE(ZZJE00, 0)) AS JE0000 "
                                       "FROM SF_PJSYQK WHERE PJZT00 = '1' AND COALESCE(XJJE00, 0) >= 0 AND JKDID0 = :jk ORDER BY PJH000"),
                                     {{S("jk"), sheet}})) {
        const QString kind = r.str(u"PLBH00").trimmed();
        // Kind "0" goes to the registration slips and "1" to the invoices; voided receipts of
        // other kinds are not listed.
        if (kind == u"0")
            addVoided(slips, r);
        else if (kind == u"1")
            addVoided(invoices, r);
    }
    if (!slips.isEmpty())
        d.addedLines[S("qrlbZFGHD0")] = S("作废的挂号单：") + slips;
    if (!invoices.isEmpty())
        d.addedLines[S("qrlbZFFPD0")] = S("作废的发票:   ") + invoices;
    d.sums = db.query(S("SELECT SUM(PJHJJE) AS HJ, SUM(XJJE00) AS XJ, SUM(ZZJE00) AS ZZ, SUM(YHKJE0) AS YHK, SUM(JZJE00) AS JZJE, "
                        "SUM(GFJE00) AS GFJE, SUM(YBZF00) AS YB, SUM(PJZFH0) AS ZFH, SUM(PJZFJE) AS ZFJE, SUM(HSZFH0) AS HSH, "
                        "SUM(HSZFJE) AS HSJE, SUM(JKJE00) AS JKE, SUM(HSYHK0) AS hsyhk0 FROM VW_SF_JKB000 WHERE JKDH00 = :jk"),
                      {{S("jk"), sheet}});
    // An aggregate without GROUP BY returns one row even when nothing matches, so there is a first
    // row for an unknown sheet too.
    const db::Row& s = d.sums.first();
    const Money due = s.money(u"JKE"), card = s.money(u"YHK") + s.money(u"hsyhk0"), transfer = s.money(u"ZZ");
    // The pattern puts a comma wherever a multiple of three digits follows up to the next
    // non-digit: 1234567.89 becomes (￥1,234,567.89). The \B stops a comma from landing right after
    // a minus sign or before the first digit, so -123.00 stays as it is.
    const auto figure = [](Money m) { return S("(￥") + m.toString(2).replace(QRegularExpression(S("\\B(?=(\\d{3})+(?!\\d))")), S(",")) + u')'; };
    d.texts[S("qrlbXJJE00")] = inWords(due) + u'\n' + figure(due);
    d.texts[S("qrlbYHKJE00")] = inWords(card) + figure(card);
    d.texts[S("qrlbZZJE00")] = inWords(transfer) + figure(transfer);
    if (patientNotes) {
        QString notes;
        for (const db::Row& r : db.query(S("SELECT * FROM VW_SF_JKBBBZ WHERE JKBID0 = :jk"), {{S("jk"), sheet}})) {
            const QString kind = r.str(u"BRLB00").trimmed();
            const char* label = kind == u"1" ? "公医病人次:" : kind == u"2" ? "医保病人次:" : kind == u"3" ? "低保病人次:" : kind == u"4" ? "特殊医保病人次:" : nullptr;
            // Kinds other than "1" to "4" have no label, and their rows are left out of the notes.
            if (!label)
                continue;
            // Kinds "1" and "4" show their sum as 记账金额, "2" and "3" as 实收金额.
            notes = notes.trimmed() + S(label) + r.str(u"BRRC00").trimmed() + S("人/次") +
                    (kind == u"1" || kind == u"4" ? S(" 记账金额:") : S(" 实收金额:")) + r.money(u"JE0000").toString(2) + S("元;");
        }
        if (!notes.trimmed().isEmpty())
            d.addedLines[S("bz001")] = notes.trimmed();
    }
    return d;
}

// The select goes from GHKS10 straight to GHKS12, while the captions come from a query of their
// own. A caption may therefore exist for a column the rows do not have.
BatchRun confirmationStatistics(db::Connection& db, const ReportPeriod& p, bool byConfirmation)
{
    db::StoredProc proc(db, S("SP_SF_SFJKQR_TJ0000"));
    setReportPeriod(proc, p);
    proc.set(S("AS_SFY000"), 0);
    proc.set(S("AS_TJFS00"), byConfirmation ? S("1") : S("0"));
    return readGhkstj(db, proc,
                      S("SELECT ID0000, XMHJ00, GHRQ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09, "
                        "GHKS10, GHKS12, BEIZHU, BEIZH1 FROM BM_GHKSTJ WHERE ID0000 = :id ORDER BY XMHJ00"));
}

// "12.5" with blanks around it is accepted; "0", "-3" and "abc" all give nothing. Callers must
// stop on nothing and not hand it on to editConfirmation, where a missing amount means a plain
// confirmation.
std::optional<Money> handedInAmount(const QString& text)
{
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m || *m <= Money())
        return std::nullopt;
    return m;
}

// The presence of an amount selects the operation: without one the procedure gets flag "1" and a
// zero amount, with one it gets flag "2" and that amount.
Confirmed editConfirmation(db::Connection& db, qint64 sheet, std::optional<Money> amount, qint64 operatorId)
{
    db::StoredProc p(db, S("SP_SF_BRJKQR_EDIT00"));
    p.set(S("AD_JKDH00"), sheet);
    p.set(S("AD_JRJE00"), amount.value_or(Money()));
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AD_CZBZ00"), amount ? S("2") : S("1"));
    return ownSave(db, p);
}

// BM_JKB000 can hold several rows per sheet, so the sheets are grouped before the item amount is
// joined. Joined directly, an amount of 100 on a sheet with three rows would count as 300. A sheet
// without item "07" adds 0, and a cashier not found in BM_YGBM00 keeps the name stored on the
// sheet.
db::ResultSet amountsPerCashier(db::Connection& db, const ReportPeriod& p, bool byConfirmation)
{
    const tables::Fragment which = HandIns::sheetsIn(u"j", p.period(), byConfirmation);
    db::ResultSet result(QStringList{S("SFY000"), S("ZWXM00"), S("XMJE00"), S("XMJE01"), S("FPXH00"), S("YJJXH0"), S("QM0000")});
    // Each sheet once with its item "07" amount, then its receipt rows for the number ranges.
    const db::ResultSet sheets = db.query(
        S("SELECT s.JKDH00, s.SFY000, COALESCE(b.ZWXM00, s.SFYXM0) AS ZWXM00, COALESCE(k.XMJE00, 0) AS XMJE00 FROM "
          "(SELECT j.JKDH00, MAX(j.SFY000) AS SFY000, MAX(j.SFYXM0) AS SFYXM0 FROM BM_JKB000 j WHERE ") +
            which.sql +
            S(" GROUP BY j.JKDH00) s LEFT JOIN BM_JKKJMX k ON k.JKDH00 = s.JKDH00 AND k.XMBH00 = '07' "
              "LEFT JOIN BM_YGBM00 b ON CAST(b.YGBH00 AS TEXT) = TRIM(s.SFY000) ORDER BY s.SFY000, s.JKDH00"),
        which.params);
    struct Cashier {
        QString no, name;
        Money amount;
        QString range[2][2];   // [invoices, deposits][first, last]
    };
    std::vector<Cashier> list;
    // Stretches a range to take in another one, with compareNumbers deciding the order; empty ends
    // are ignored. Ranges 101 to 150 and 90 to 120 together give 90 to 150, and gaps between
    // ranges do not show.
    const auto widen = [](QString& first, QString& last, const QString& a, const QString& b) {
        if (!a.isEmpty() && (first.isEmpty() || ReceiptBooks::compareNumbers(a, first) < 0))
            first = a;
        if (!b.isEmpty() && (last.isEmpty() || ReceiptBooks::compareNumbers(b, last) > 0))
            last = b;
    };
    for (const db::Row& r : sheets) {
        const QString no = r.str(u"SFY000").trimmed();
        // Comparing with the last entry is enough only because the query sorts by SFY000, which
        // keeps a cashier's sheets together. Another sort order would split a cashier over several
        // rows.
        if (list.empty() || list.back().no != no)
            list.push_back({no, r.str(u"ZWXM00").trimmed(), Money(), {}});
        // The reference is taken after the push_back, which may move the vector's elements.
        Cashier& c = list.back();
        c.amount += r.money(u"XMJE00");
        for (const db::Row& k : db.query(S("SELECT PJBH00, PJQSH0, PJZZH0 FROM BM_JKB000 WHERE JKDH00 = :jk AND PJBH00 IN ('1', '7')"),
                                         {{S("jk"), r.integer(u"JKDH00")}})) {
            // The query lets through only kinds "1" and "7", so whatever is not "1" belongs to the
            // deposit slot.
            const int slot = k.str(u"PJBH00").trimmed() == u"1" ? 0 : 1;
            widen(c.range[slot][0], c.range[slot][1], k.str(u"PJQSH0").trimmed(), k.str(u"PJZZH0").trimmed());
        }
    }
    const QString blanks(9, u' ');
    const auto words = [](Money m) { return inWords(m).left(20); };
    Money total;
    for (const Cashier& c : list) {
        const auto range = [&](int slot) {
            // The text is empty only when both ends are; with one end known the dash stays, as in
            // "101-".
            return c.range[slot][0].isEmpty() && c.range[slot][1].isEmpty() ? QString() : c.range[slot][0] + u'-' + c.range[slot][1];
        };
        // The values must follow the column order given to `result` above. A cashier number that
        // is not numeric becomes 0.
        result.append({c.no.toLongLong(), c.name, c.amount, words(c.amount), range(0), range(1), blanks});
        total += c.amount;
    }
    // The total row is recognised by -1 in SFY000 and is added even when no cashier was found.
    result.append({qint64(-1), S("合计"), total, words(total), blanks, blanks, blanks});
    return result;
}

BatchRun dailyReport(db::Connection& db, const ReportPeriod& p, const QString& cashierText, bool perCashier, qint64 operatorId,
                     const QString& operatorName)
{
    db::StoredProc proc(db, S("SP_SF_SFYJK0_RBB000"));
    setReportPeriod(proc, p);
    // Blank text is replaced by the literal 所有收费员, which is what the procedure receives for all
    // cashiers.
    proc.set(S("AS_SFY000"), cashierText.trimmed().isEmpty() ? S("所有收费员") : cashierText.trimmed());
    proc.set(S("AS_SFASFY"), perCashier ? S("Y") : S("N"));
    proc.set(S("AD_CZY000"), operatorId);
    proc.set(S("AS_CZYXM0"), operatorName);
    return runReportBatch(db, proc, S("AS_JKDH00"), [&](BatchRun& run) {
        // The per-cashier form hides rows in which none of the three figures is non-zero; a null
        // does not count as non-zero. The other form keeps every row of the batch.
        run.rows = perCashier
                       ? db.query(S("SELECT * FROM VW_SF_SFYJKB WHERE JKDH00 = :jk AND (PJHJJE <> 0 OR HSZFJE <> 0 OR JKJE00 <> 0) "
                                    "ORDER BY CZYXM0"),
                                  {{S("jk"), run.batch}})
                       : db.query(S("SELECT * FROM VW_SF_SFYJKB WHERE JKDH00 = :jk ORDER BY PJBH00, PJQSH0"), {{S("jk"), run.batch}});
    });
}

ItemBreakdown receiptItemBreakdown(db::Connection& db, const ReportPeriod& p, const QString& receiptKindName)
{
    // One condition serves both queries below, so the items and the payment modes start from the
    // same payments. It relies on the aliases A and T used in `payments`.
    const tables::Fragment where = tables::Fragment{S("T.PLMC00 = :kindname"), {{S("kindname"), receiptKindName}}} &&
                                   HandIns::within(p.period(), S("A.JFRQ00"), S("A.JFSJ00"), S("ib"));
    const QString payments = S(" FROM SF_BRJFB0 A JOIN SF_PJSYQK B ON B.PJH000 = A.PJH000 LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = B.PLBH00 WHERE ") +
                             where.sql;
    ItemBreakdown b;
    // The IN subquery counts an item line once even if several payments share its JZDH00: an item
    // of 30 paid in two modes stays 30, where a join would give 60. The test for non-zero JZDH00
    // applies only here, so the mode sums may include payments without items.
    b.rows = db.query(S("SELECT m.XMMC00, SUM(m.XMJE00) AS XMJE00 FROM SF_JZMX00 m WHERE m.JZDH00 IN (SELECT A.JZDH00") + payments +
                          S(" AND A.JZDH00 <> 0) GROUP BY m.XMMC00 ORDER BY m.XMMC00"),
                      where.params);
    b.modes = S("其中:");
    for (const db::Row& r : db.query(S("SELECT A.ZFFSMC, SUM(A.JFJE00) AS JE") + payments + S(" GROUP BY A.ZFFSMC ORDER BY A.ZFFSMC"),
                                     where.params))
        b.modes += r.str(u"ZFFSMC").trimmed() + u':' + r.money(u"JE").toString(2) + S("; ");
    return b;
}

Money advancesOfDay(db::Connection& db, qint64 operatorId, const QDate& day)
{
    // COALESCE turns the null sum of a day without payments into 0.
    return db.queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JFLBID = 5 AND JFRQ00 = :rq AND JFCZY0 = :czy"),
                         {{S("rq"), day.toString(S("yyyyMMdd"))}, {S("czy"), operatorId}})
        .toMoney();
}

// A negative amount is returned together with its refusal, and unreadable text comes back as 0
// with one. Callers must therefore test the refusal and not the amount.
AdvanceAmount advanceAmount(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? S("0") : text.trimmed();
    const std::optional<Money> m = Money::parse(t);
    if (!m)
        return {Money(), Refusal{S("提示"), S("请输入正确的数值!")}};
    if (*m < Money())
        return {*m, Refusal{S("提示"), S("现金预交金额应该不能是负值!")}};
    return {*m, std::nullopt};
}

// The amount is sent as given; the check for negative values is in advanceAmount and has to come
// first.
Confirmed recordAdvance(db::Connection& db, qint64 operatorId, const QString& operatorName, Money amount)
{
    db::StoredProc p(db, S("SP_SF_SFYXJ0_YJREG0"));
    p.set(S("AD_SFY000"), operatorId);
    p.set(S("AD_YJJE00"), amount);
    p.set(S("AS_SFYXM0"), operatorName);
    return ownSave(db, p);
}

ReportPeriod cutOffPeriod(db::Connection& db, const QDate& today, const QString& kind, const QString& statStart,
                          const QString& statEnd)
{
    ReportPeriod p{today, today, statStart, statEnd};
    // `kind` only decides whether cut-off times are used at all; the times themselves are looked
    // up by day alone.
    if (db.queryValue(S("SELECT COUNT(*) FROM XT_MRJKSJ WHERE MZZYBZ = :kind"), {{S("kind"), kind}}).toInt() < 1)
        return p;
    p.fromDate = today.addDays(-1);
    const QTime from = common::HandInTimeOfDay(p.fromDate), to = common::HandInTimeOfDay(today);
    // The added second keeps successive periods from sharing the cut-off moment. With cut-offs at
    // 17:30:00 yesterday and 17:00:00 today, the period runs from 17:30:01 yesterday to 17:00:00
    // today.
    p.fromTime = (from.isValid() ? from : QTime(0, 0)).addSecs(1).toString(S("HH:mm:ss"));
    p.toTime = (to.isValid() ? to : QTime(0, 0)).toString(S("HH:mm:ss"));
    return p;
}

std::optional<QString> cutOffTimeOf(const QDate& day, bool fromTime)
{
    const QTime t = common::HandInTimeOfDay(day);
    // A cut-off of exactly midnight is treated as none, whereas cutOffPeriod would still turn it
    // into a time.
    if (!t.isValid() || t == QTime(0, 0))
        return std::nullopt;
    return (fromTime ? t.addSecs(1) : t).toString(S("HH:mm:ss"));
}

// Blank names and branches go to the procedure as "0". The select renames GHKS01 and GHKS02, but
// the captions keep their GHKS keys, so they cannot be looked up by the new names. YE0000 is the
// difference of the two: 500 and 120 give 380.
BatchRun handInSummary(db::Connection& db, const ReportPeriod& p, const QString& cashierName, const QString& branch)
{
    db::StoredProc proc(db, S("SP_SF_MZSFYJK_HZBB00"));
    setReportPeriod(proc, p);
    proc.set(S("AS_CZYXM0"), cashierName.trimmed().isEmpty() ? S("0") : cashierName.trimmed());
    proc.set(S("as_YYID00"), branch.trimmed().isEmpty() ? S("0") : branch.trimmed());
    return readGhkstj(db, proc,
                      S("SELECT GHRQ00, GHKS01 AS SKJE00, GHKS02 AS FKJE00, GHKS01 - GHKS02 AS YE0000 FROM BM_GHKSTJ "
                        "WHERE ID0000 = :id ORDER BY XH0000"));
}

// The cashier goes to the procedure as a number, and the choice of basis travels in AS_TJLB00, not
// in the AS_TJFS00 that confirmationStatistics uses.
BatchRun accountingStatistics(db::Connection& db, const ReportPeriod& p, qint64 cashier, bool byConfirmation)
{
    db::StoredProc proc(db, S("SP_SF_SFYJK0_TJ0000"));
    setReportPeriod(proc, p);
    proc.set(S("AS_SFY000"), cashier);
    proc.set(S("AS_TJLB00"), byConfirmation ? S("1") : S("0"));
    return readGhkstj(db, proc, S("SELECT * FROM BM_GHKSTJ WHERE ID0000 = :id ORDER BY DYID00"));
}

} // namespace his::cashier
