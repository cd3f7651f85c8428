/*
 * One routine serves both procedures. It first fixes the fee-class columns and the item names,
 * then reads grouped sums, from stored day totals where they exist and from the lines otherwise.
 * It folds these into one row per numeric item code plus a running total, and at last writes
 * captions and rows under one batch number. The captions decide which fee-class columns are
 * written, so both come from the same map.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeDays.h"
#include "server/tables/IncomeLines.h"

#include <map>

// The outpatient day sheet: the settled income of a period, one row per income item, split by
// how its bill was settled (cash, IC card, insurance) and, for the fee classes other than 1 and
// 3, by the bill's fee class. Which lines count and when is tables::IncomeLines; a line counts
// here once its bill is settled. Written under a new batch of BM_GHKSTJ with the fee-class
// columns' captions in BM_GHKSTJ_KSDY00; nothing else changes.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

// The two special codes are the largest keys of the sheet, so the ordered map puts the other items
// next to last and the total last.
constexpr qint64 DaySheetTotalCode = 99999;
constexpr qint64 DaySheetOtherCode = 99998;
// GHKS01 to GHKS05 hold the code, total, cash, card and insurance, so fee classes start at GHKS06
// and, with 15 columns, end at GHKS20.
constexpr int FirstFeeClassColumn = 6;
constexpr int FeeClassColumns = 15;

// The total equals cash, card, insurance and the fee classes together. The reduced and
// insuredByCard sums stand beside that split and are not part of it.
struct DaySheetRow {
    QString name;
    Money total, cash, card, insurance, reduced, insuredByCard;
    std::map<int, Money> feeClasses;   // by column number
};

void dailyIncome(ProcCall& call, bool withCardInsurance)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                                    call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    const QString level = call.str(Utf8("AS_TJXMLB")).trimmed();
    // An empty level is 0, and so is text that is not a number. Decimals are cut off, so "1.0" is
    // level 1.
    const int items = level.isEmpty() ? 0 : int(level.toDouble());
    if (items < 0 || items > 2)
        return call.refuse(Utf8("财务项目不正确!"), Utf8("AS_TJXMLB=") + level);

    // The fee classes with a column of their own, numbered after sorting by class number.
    std::map<qint64, int> classColumn;
    std::map<int, QString> captions;
    // Columns are given out in class order: classes 2, 4 and 5 get 6, 7 and 8. From the 16th class
    // on there is none left, and those bills are split by settlement kind as classes 1 and 3 are.
    for (const db::Row& r : db.query(Utf8("SELECT FBBH00, FBMC00 FROM BM_BRFBB0 WHERE FBBH00 NOT IN (1, 3) ORDER BY FBBH00"))) {
        const int n = int(classColumn.size()) + 1;
        if (n > FeeClassColumns)
            break;
        classColumn[r.integer(u"FBBH00")] = FirstFeeClassColumn + n - 1;
        captions[FirstFeeClassColumn + n - 1] = r.str(u"FBMC00").trimmed() + Utf8("结算");
    }

    std::map<QString, QString> itemNames;
    // The item code over the lines (`fp`, `hs`) or over the day sums (`s`, with `fp` joined).
    const auto codeOf = [items](const QString& accountingCode) {
        return items == 0 ? IncomeLines::invoiceCode()
                          : Utf8("SUBSTR(") + accountingCode + (items == 1 ? Utf8(", 1, 2)") : Utf8(", 1, 4)"));
    };
    // The names must come from the table whose codes the chosen level yields. At levels 1 and 2
    // these are the first two or four characters of the accounting code, so "010203" gives "01" or
    // "0102".
    if (items == 0) {
        for (const db::Row& r : db.query(Utf8("SELECT BH0000, XMMC00 FROM BM_FPXM00")))
            itemNames[r.str(u"BH0000").trimmed()] = r.str(u"XMMC00").trimmed();
    } else {
        for (const db::Row& r : db.query(Utf8("SELECT BH0000, HSXMMC FROM BM_YYHSXM")))
            itemNames[r.str(u"BH0000").trimmed()] = r.str(u"HSXMMC").trimmed();
    }

    // Whole closed days are read from their sums (tables::IncomeDays), the rest from the lines.
    const QStringList lineKeys{codeOf(IncomeLines::accountingCode()), Utf8("b.BRFB00"), IncomeLines::settledBy(),
                               IncomeLines::paidFromAccount()};
    // The keys must stay in the same order as lineKeys, because part() names them CODE, FB, KIND
    // and CARD by position.
    const QStringList dayKeys{codeOf(Utf8("s.HSBH00")), Utf8("s.BRFB00"), Utf8("s.JSLB00"), Utf8("s.YJJBZ0")};
    // Builds one grouped SELECT for either source, with the same column names so that the results
    // can be joined. All texts go into a single arg() call, which does not look for place markers
    // inside the inserted ones.
    const auto part = [](const QStringList& keys, const QString& amount, const QString& reduced, const QString& from,
                         const tables::Fragment& w) {
        return tables::Fragment{Utf8("SELECT %1 AS CODE, %2 AS FB, %3 AS KIND, %4 AS CARD, SUM(%5) AS JE, SUM(%6) AS JM FROM ")
                                        .arg(keys[0], keys[1], keys[2], keys[3], amount, reduced) +
                                    from + Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY ") + keys.join(Utf8(", ")),
                                w.params};
    };
    // Builds the whole statement for a given list of summed days, so the split between sums and
    // lines is decided when IncomeDays::read calls it.
    const auto query = [&](const QStringList& summed) {
        tables::IncomeDays::Runs runs = tables::IncomeDays::runs(p, summed);
        if (runs.live.empty() && runs.summed.empty())
            runs.live.push_back(p);   // a period that ends before it starts: no line, as the lines say
        std::vector<tables::Fragment> parts;
        // The numbered prefixes, inc0, inc1 and day0, keep the parameters of the joined parts from
        // clashing.
        for (size_t i = 0; i < runs.live.size(); ++i) {
            IncomeLines::Filter f;
            f.period = runs.live[i];
            parts.push_back(part(lineKeys, IncomeLines::amount(IncomeLines::FeeKind::All), IncomeLines::amount(IncomeLines::FeeKind::Reduced),
                                 IncomeLines::settledFrom(),
                                 tables::Fragment{IncomeLines::settled(), {}} && IncomeLines::where(f, Utf8("inc%1").arg(i))));
        }
        for (size_t i = 0; i < runs.summed.size(); ++i)
            parts.push_back(part(dayKeys, Utf8("s.HJJE00"), Utf8("s.JMJE00"), Utf8("SF_SRRHZ1 s LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = s.MZFPID"),
                                 tables::IncomeDays::days(runs.summed[i], Utf8("day%1").arg(i))));
        return tables::IncomeDays::unionAll(parts);
    };
    const db::ResultSet rows = tables::IncomeDays::read(db, p, true, query);

    std::map<qint64, DaySheetRow> sheet;
    // A std::map keeps its elements in place, so this reference stays valid while rows are added.
    // It also means that a period without income still yields one row, the total with zeros.
    DaySheetRow& total = sheet[DaySheetTotalCode];
    total.name = Utf8("合  计");
    for (const db::Row& r : rows) {
        const QString c = r.str(u"CODE").trimmed();
        bool numeric = false;
        // Codes are compared as numbers, so "0102" becomes 102. Text, zero, negatives and anything
        // from 99998 up go to the shared other row, which keeps the total's key free.
        qint64 key = c.toLongLong(&numeric);
        if (!numeric || key <= 0 || key >= DaySheetOtherCode)
            key = DaySheetOtherCode;
        DaySheetRow& row = sheet[key];
        // The first line of a code names its row; a code missing from the name table shows as
        // itself.
        if (row.name.isEmpty())
            row.name = key == DaySheetOtherCode ? Utf8("其它") : itemNames.count(c) ? itemNames[c] : c;
        const Money amount = r.money(u"JE"), reduced = r.money(u"JM");
        const int k = int(r.integer(u"KIND"));
        // A line without a fee class is looked up as class 0.
        const auto column = classColumn.find(r.isNull(u"FB") ? 0 : r.integer(u"FB"));
        // The row and the total take the same steps, so each column of the total is the sum of the
        // rows above it.
        for (DaySheetRow* t : {&row, &total}) {
            t->total += amount;
            t->reduced += reduced;
            // The fee class is asked first: an insured bill of a class with its own column counts
            // there and not under insurance. Kinds other than 1 and 2 count as cash.
            if (column != classColumn.end())
                t->feeClasses[column->second] += amount;
            else if (k == 2)
                t->insurance += amount;
            else if (k == 1)
                t->card += amount;
            else
                t->cash += amount;
            // This is counted on top of the split above. An insured 100.00 of class 1 paid from
            // the card gives total 100.00, insurance 100.00 and insuredByCard 100.00.
            if (k == 2 && r.integer(u"CARD") == 1 && withCardInsurance)
                t->insuredByCard += amount;
        }
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [n, caption] : captions)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", QString::number(n).rightJustified(2, u'0')}, {"mc", caption}}));
    int order = 0;
    // The map's order becomes XH0000, so rows are numbered by rising code with the total last.
    for (const auto& [key, row] : sheet) {
        QString names = Utf8("ID0000, XH0000, GHRQ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS99");
        QString values = Utf8(":id, :xh, :mc, :code, :total, :cash, :card, :ins, :jm");
        // The code is bound as an amount, like its neighbours in the GHKS columns.
        db::Params binds = Binds({{"id", batch},
                                  {"xh", ++order},
                                  {"mc", row.name},
                                  {"code", Money::fromYuan(key)},
                                  {"total", row.total},
                                  {"cash", row.cash},
                                  {"card", row.card},
                                  {"ins", row.insurance},
                                  {"jm", row.reduced}});
        // Walking the captions rather than the row's own classes gives every captioned column a
        // value, zero where the row has none.
        for (const auto& [n, caption] : captions) {
            const QString column = Utf8("GHKS") + QString::number(n).rightJustified(2, u'0');
            names += Utf8(", ") + column;
            values += Utf8(", :") + column;
            const auto it = row.feeClasses.find(n);
            binds.push_back({column, it == row.feeClasses.end() ? Money() : it->second});
        }
        // GHKS80 is named only for the variant that counts it; the plain sheet leaves the column
        // out of its insert.
        if (withCardInsurance) {
            names += Utf8(", GHKS80");
            values += Utf8(", :yb");
            binds.push_back({Utf8("yb"), row.insuredByCard});
        }
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
    }
}

std::vector<db::ProcParam> dailyIncomeParams()
{
    // With the default times, two dates alone cover whole days from the first second to the last.
    return withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"),
                         inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_TJXMLB", Utf8("0")), outParam("AD_ID0000"),
                         inParam("as_YBFLMC", Utf8("全部"))});
}

} // namespace

void registerDailyIncomeProcedures(Registry& r)
{
    // Both registrations share the parameters and differ only in the flag fixed by the lambda.
    r.procedure({Utf8("SP_SF_MZSRTJHSXM"), dailyIncomeParams(), [](ProcCall& call) { dailyIncome(call, false); },
                 db::ProcAccess::Writes});
    // The variant of the site option SF_MZRBBSFKCDWTJFY also counts the insured settlements
    // paid from the IC card (GHKS80).
    r.procedure({Utf8("SP_SF_KCDWFY"), dailyIncomeParams(), [](ProcCall& call) { dailyIncome(call, true); },
                 db::ProcAccess::Writes});
}

} // namespace his::server
