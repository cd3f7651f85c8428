/*
 * Builds a patient fee table from one grouped query whose filters are put together from the
 * caller's choices. Each result row is added both to its patient's entry and to the grand total,
 * so the two cannot drift apart. After the whole result is read, a batch number is drawn, returned
 * in AD_ID0000 and written on every row through insertNumberedRow. A refusal for a malformed
 * period comes before the query and leaves nothing behind.
 */
#include "InvoiceBook.h"
#include "NumberedRows.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeLines.h"

#include <map>

// The patient fee statistic: the period's fee lines (tables::IncomeLines) summed per patient, per
// patient and day or per patient and month, spread into one column per invoice item or first-level
// accounting item (the item's two-digit code), with the amount charged to account in GHKS99 and a
// grand-total row (DYID00 9999999999). One batch of BM_GHKSTJ; nothing else is written.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

// Too large for 32 bits, so keys are qint64 throughout. It must not equal a real patient number,
// or that patient's row could not be told from the total.
constexpr qint64 PatientFeeTotalKey = 9999999999;

// The sums of one output row. charged is kept beside total and is not added to it.
struct PatientRow {
    Money total, charged;
    std::map<int, Money> byItem;
    void add(int item, const Money& amount, const Money& account)
    {
        total += amount;
        charged += account;
        // Only items 1 to 30 have a column. An amount of 15.00 under item 42 raises total by 15.00
        // and no column, so the columns may add up to less than the total. The limit also keeps
        // items clear of column 99.
        if (item >= 1 && item <= 30)
            byItem[item] += amount;
    }
};

void patientFees(ProcCall& call)
{
    using tables::HandIns;
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    // Times must already be in the form normalTime produces, since a time it would change is
    // refused.
    if (!HandIns::isDate(p.fromDate) || !HandIns::isDate(p.toDate) || HandIns::normalTime(p.fromTime) != p.fromTime
        || HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    IncomeLines::Filter f;
    f.period = p;
    const QString cashier = call.str(Utf8("AS_CZYXM0")).trimmed();
    // The text for all cashiers sets no filter. Any other text is taken as a cashier's name.
    if (cashier != u"所有收费员")
        f.cashierName = cashier;
    const QString payClass = call.str(Utf8("AS_TJLB00")).trimmed();
    // Class "3" gets All here as well, and is narrowed afterwards by a condition of its own on
    // JFLBID.
    f.pay = payClass == u"1" ? IncomeLines::PayClass::Cash : payClass == u"2" ? IncomeLines::PayClass::Deposit : IncomeLines::PayClass::All;
    const QString branch = call.str(Utf8("AS_YYID00")).trimmed();
    if (!branch.isEmpty() && branch != u"0")
        f.branch = branch;
    tables::Fragment w = IncomeLines::where(f);
    // "记账": the bills charged to an account other than cash and the deposit.
    if (payClass == u"3")
        w = w && tables::Fragment{Utf8("COALESCE(b.JFLBID, 0) NOT IN (0, 1)"), {}};
    // The insurance class: the patient's class code followed by his fee class.
    const QString klass = call.str(Utf8("AS_YBLB00")).trimmed();
    // "-1" and blank mean every class. Otherwise the two codes are joined without a separator:
    // class 2 with fee class 15 is chosen by "215". COALESCE turns a missing part into empty text,
    // as a null would make the whole comparison fail. The alias pa exists only through the join in
    // the query below.
    if (!klass.isEmpty() && klass != u"-1")
        w = w && tables::Fragment{Utf8("COALESCE(TRIM(pa.YBLB00), '') || COALESCE(CAST(pa.FBBH00 AS TEXT), '') = :yblb"),
                                  Binds({{"yblb", klass}})};
    // escapeLike makes a % or _ in the typed name match itself, while the two outer % let the name
    // stand anywhere.
    if (const QString name = call.str(Utf8("AS_BRXM00")).trimmed(); !name.isEmpty())
        // The patients found by name first, their bills through their index: a name picks a few.
        w = w && tables::Fragment{Utf8("b.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE BRXM00 LIKE :brxm ESCAPE '\\')"),
                                  Binds({{"brxm", u'%' + db::escapeLike(name) + u'%'}})};
    const QString mode = call.str(Utf8("AS_TJFS00")).trimmed();
    // By month, the date is cut to its first six characters, so all days of a month share one
    // group. Any mode but "1" and "2" leaves day empty and gives one row per patient.
    const QString day = mode == u"1" ? Utf8("m.CZRQ00") : mode == u"2" ? Utf8("SUBSTR(m.CZRQ00, 1, 6)") : QString();
    const bool byAccounting = call.str(Utf8("as_JBMC00")).trimmed() == u"1";
    const QString item = byAccounting ? Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)") : IncomeLines::invoiceCode();

    db::Connection& db = call.db();
    // Without a day the query selects an empty text as RQ and leaves it out of GROUP BY, so the
    // reading loop works the same in every mode. The left join keeps bills whose patient has no
    // master record.
    const db::ResultSet rows =
        db.query(Utf8("SELECT b.BRID00 AS BR, ") + (day.isEmpty() ? Utf8("''") : day) + Utf8(" AS RQ, ") + item + Utf8(" AS XM, SUM(") +
                     IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::Charged) + Utf8(") AS JZ FROM ") +
                     IncomeLines::from() + Utf8(" LEFT JOIN BM_BRXXB0 pa ON pa.BRID00 = b.BRID00 WHERE ") + w.sql +
                     Utf8(" GROUP BY b.BRID00, ") + (day.isEmpty() ? QString() : day + Utf8(", ")) + item,
                 w.params);
    // Keyed by patient, then day or month, which is also the order in which the rows are written.
    std::map<std::pair<qint64, QString>, PatientRow> patients;
    PatientRow total;
    for (const db::Row& r : rows) {
        // A blank or non-numeric code becomes 0, and add then counts its amount in the total only.
        const int column = r.str(u"XM").trimmed().toInt();
        patients[{r.integer(u"BR"), r.str(u"RQ").trimmed()}].add(column, r.money(u"JE"), r.money(u"JZ"));
        total.add(column, r.money(u"JE"), r.money(u"JZ"));
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // Works on a copy of the item columns, so setting column 99 leaves the row's own sums
    // untouched.
    const auto write = [&](qint64 key, const QString& when, const PatientRow& row) {
        std::map<int, Money> columns = row.byItem;
        columns[99] = row.charged;
        insertNumberedRow(db, Utf8("BM_GHKSTJ"), Utf8("GHKS"),
                          {{Utf8("ID0000"), batch}, {Utf8("DYID00"), key}, {Utf8("GHRQ00"), when}, {Utf8("XMHJ00"), row.total}},
                          columns);
    };
    for (const auto& [key, row] : patients)
        write(key.first, key.second, row);
    // Written only if there are patients, and with an empty GHRQ00 because it spans the whole
    // period.
    if (!patients.empty())
        write(PatientFeeTotalKey, QString(), total);
}

} // namespace

void registerPatientFeeProcedures(Registry& r)
{
    // The values given with the optional inputs are those that restrict nothing: all cashiers,
    // payment classes, insurance classes and branches, with no split by day and columns by invoice
    // item.
    std::vector<db::ProcParam> p{inParam("AS_KSRQ00"),           inParam("AS_KSSJ00"),          inParam("AS_JSRQ00"),
                                 inParam("AS_JSSJ00"),           inParam("AS_CZYXM0", Utf8("所有收费员")),
                                 inParam("AS_TJLB00", Utf8("0")), inParam("AS_TJFS00", Utf8("0")), inParam("AS_YBLB00", Utf8("-1")),
                                 inParam("AS_YYID00", Utf8("0")), outParam("AD_ID0000"),        inParam("as_JBMC00", Utf8("0")),
                                 inParam("AS_BRXM00")};
    p = withMessages(std::move(p));
    r.procedure({Utf8("SP_SF_MZBRFY_TJ0000"), p, patientFees, db::ProcAccess::Writes});
}

} // namespace his::server
