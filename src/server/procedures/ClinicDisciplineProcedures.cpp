/*
 * The period and filters are checked first, then one grouped query gives a sum for each item and
 * specialty. The specialties found are numbered from 1 and that number picks the SFXMnn column, so
 * the caption rows and the item rows of a batch belong together. Sums are gathered in memory
 * before writing, because an item's row needs all its columns at once. The refusals come before
 * the batch number is drawn.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeLines.h"

#include <map>

// The specialty item statistic: the period's income lines (tables::IncomeLines) of the visits
// registered under a specialty (the specialty of the visit's number table), per charge item and
// specialty, as income or as quantity. One batch of BM_YYSFTJ with the specialties' columns in
// BM_GHKSTJ_KSDY00; nothing else is written.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

// The total row is stored in BMBH00 like an item, so this key must stay above the real item
// numbers.
constexpr qint64 ClinicDisciplineTotalKey = 999999999;
// The highest column number that may be filled, SFXM80; a batch must fit its specialties in here.
constexpr int ClinicDisciplineSlots = 80;

// A subquery on the outer line, usable only where the alias b offers MZID00. It is null when the
// visit has no registration or no number table.
const char* const LineSpecialty = "(SELECT h.GHZKBH FROM SF_BRXXB0 r JOIN SF_YSGHHB h ON h.GHHBID = r.GHHBID WHERE r.GHID00 = b.MZID00)";

void clinicDisciplineItems(ProcCall& call)
{
    using tables::HandIns;
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    // A time is accepted only when normalTime returns it unchanged, so nothing is silently
    // corrected.
    if (!HandIns::isDate(p.fromDate) || !HandIns::isDate(p.toDate) || HandIns::normalTime(p.fromTime) != p.fromTime
        || HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    IncomeLines::Filter f;
    f.period = p;
    const QString feeClass = call.str(Utf8("AS_FBBH00")).trimmed();
    // Empty and "-1" both mean every fee class. Text that is not a number is refused, since it
    // would otherwise filter on class 0.
    if (!feeClass.isEmpty() && feeClass != u"-1") {
        bool ok = false;
        f.feeClass = feeClass.toLongLong(&ok);
        if (!ok)
            return call.refuse(Utf8("费别不正确!"), Utf8("AS_FBBH00=") + feeClass);
    }
    // Lines of visits without a specialty are dropped here, so the rows below have a specialty to
    // be numbered by.
    tables::Fragment w = IncomeLines::where(f) && tables::Fragment{Utf8(LineSpecialty) + Utf8(" IS NOT NULL"), {}};
    const QString specialty = call.str(Utf8("AS_GHZKBH")).trimmed();
    if (!specialty.isEmpty() && specialty != u"-1")
        w = w && tables::Fragment{Utf8(LineSpecialty) + Utf8(" = :zk_one"), Binds({{"zk_one", specialty.toLongLong()}})};
    // Only "0" asks for quantities; other values, and the default "1", sum income. Quantities then
    // pass through the same Money fields as amounts.
    const bool quantity = call.str(Utf8("AS_TJLB00")).trimmed() == u"0";
    const QString value = quantity ? Utf8("COALESCE(m.XMSL00, 0)") : IncomeLines::amount(IncomeLines::FeeKind::All);

    db::Connection& db = call.db();
    struct Item {
        Money total;
        std::map<int, Money> bySlot;
    };
    std::map<qint64, Item> items;
    std::map<qint64, int> slotOfSpecialty;
    const db::ResultSet rows = db.query(Utf8("SELECT m.XMBH00 AS XM, ") + Utf8(LineSpecialty) + Utf8(" AS ZK, SUM(") + value + Utf8(") AS JE FROM ") +
                                            IncomeLines::from() + Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY m.XMBH00, 2 ORDER BY 2"),
                                        w.params);
    // The map removes repeats and sorts by specialty. The zero is a placeholder until the loop
    // below numbers them: 7, 12 and 30 get 1, 2 and 3, so columns SFXM01 to SFXM03.
    for (const db::Row& r : rows)
        slotOfSpecialty.emplace(r.integer(u"ZK"), 0);
    int n = 0;
    for (auto& [zk, slot] : slotOfSpecialty) {
        // The 81st specialty ends the call while nothing has been written yet.
        if (++n > ClinicDisciplineSlots)
            return call.refuse(Utf8("专科过多，无法统计!"), Utf8("%1 specialties").arg(slotOfSpecialty.size()));
        slot = n;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // The caption's BH0000 is the same two-digit number that ends the column name, which is how a
    // reader matches them. The specialty number also serves as its caption text.
    for (const auto& [zk, slot] : slotOfSpecialty)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC, GHKSBH) VALUES (:id, :bh, :mc, :zk)"),
                Binds({{"id", batch}, {"bh", QString::number(slot).rightJustified(2, u'0')}, {"mc", QString::number(zk)}, {"zk", zk}}));
    Item total;
    // Each sum goes to the item and to the grand total, in the same slot. An item with 10.00 in
    // slot 1 and 4.00 in slot 2 totals 14.00.
    for (const db::Row& r : rows) {
        const Money v = r.money(u"JE");
        const int slot = slotOfSpecialty.at(r.integer(u"ZK"));
        Item& item = items[r.integer(u"XM")];
        item.total += v;
        item.bySlot[slot] += v;
        total.total += v;
        total.bySlot[slot] += v;
    }
    // Only the slots an item has are named in the insert; the other columns are left to the table.
    // The column name doubles as the parameter name.
    const auto write = [&](qint64 key, const Item& item) {
        QString names = Utf8("ID0000, BMBH00, XMHJ00"), values = Utf8(":id, :key, :total");
        db::Params binds = Binds({{"id", batch}, {"key", key}, {"total", item.total}});
        for (const auto& [slot, amount] : item.bySlot) {
            const QString column = Utf8("SFXM") + QString::number(slot).rightJustified(2, u'0');
            names += Utf8(", ") + column;
            values += Utf8(", :") + column;
            binds.push_back({column, amount});
        }
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
    };
    for (const auto& [key, item] : items)
        write(key, item);
    // A period without lines still returns its batch number, but the batch then has no rows and no
    // total.
    if (!items.empty())
        write(ClinicDisciplineTotalKey, total);
}

} // namespace

void registerClinicDisciplineProcedures(Registry& r)
{
    // The defaults select income for all fee classes and all specialties.
    std::vector<db::ProcParam> p{inParam("AS_KSRQ00"),          inParam("AS_KSSJ00"),           inParam("AS_JSRQ00"),
                                 inParam("AS_JSSJ00"),          inParam("AS_TJLB00", Utf8("1")), inParam("AS_FBBH00", Utf8("-1")),
                                 inParam("AS_GHZKBH", Utf8("-1")), outParam("AD_ID0000")};
    p = withMessages(std::move(p));
    r.procedure({Utf8("SP_SF_MZZKSR_TJRBB0"), p, clinicDisciplineItems, db::ProcAccess::Writes});
}

} // namespace his::server
