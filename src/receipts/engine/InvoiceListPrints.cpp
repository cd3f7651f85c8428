/*
 * Reads from the database what two printouts need and returns it as plain values, saving nothing.
 * The cancelled settlement's sheet takes its fields and memo texts from one view row, then its
 * items by the receipt number found in that row. The template day list groups a settlement's fee
 * lines, puts a subtotal after each category and carries the sum of the same lines into the master
 * row. A separate test tells the caller whether the layout setting and the site call for that day
 * list; the reader itself does not check it.
 */
#include "InvoiceListPrints.h"

#include "slips/engine/DayLists.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/Accounts.h"

namespace his::receipts {

// With no view row the receipt number stays 0 and the item query still runs with it, so a refusal
// rests on the items alone, not on the view row.
std::optional<CancelledInvoiceSheet> ReadCancelledSettlementInvoice(db::Connection& db, Ask& ask, const QString& hospitalName,
                                                                    qint64 settlementNo)
{
    const db::ResultSet rows = db.query(S("SELECT * FROM VW_SF_QXJSFP WHERE JZDH00 = :jz"), {{S("jz"), settlementNo}});
    CancelledInvoiceSheet sheet;
    qint64 invoiceId = 0;
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        // Upper-case keys make a lookup independent of the case in which the driver reports column
        // names.
        for (const QString& c : rows.columns())
            sheet.fields.insert(c.toUpper(), r.str(c).trimmed());
        invoiceId = r.integer(u"PJH000");
        // The total passes through its text form and back, so the capitals are built from the
        // amount as FormatMoneyText writes it.
        const Money total = common::SafeStrToMoney(common::FormatMoneyText(r.money(u"BRZJE0")));
        sheet.memos.insert(S("Memo1"), hospitalName + S("取消结算发票"));
        if (!r.str(u"TSBZMC").trimmed().isEmpty())
            sheet.memos.insert(S("MemoTSBZ"), S("特殊病种:") + r.str(u"TSBZMC").trimmed());
        // A patient without a deposit account prints a zero balance; the memo is not left out.
        const auto account = tables::Accounts::find(db, r.integer(u"BRID00"), tables::Accounts::DepositClass);
        sheet.memos.insert(S("MemoYJJYE"), S("预交金账户余额:") + (account ? account->total : Money()).toString(2));
        // Totals of -12.50 and 12.50 both give the capitals of 12.50 behind the sign word. When
        // MoneyToChinese returns no value, the overflow text stands in their place.
        const Money plain = total < Money() ? Money() - total : total;
        sheet.memos.insert(S("qrlbHJDXJE"), S("负") + common::MoneyToChinese(plain).value_or(S(common::MoneyOverflowText)));
    }
    const db::ResultSet items = db.query(S("SELECT * FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pj ORDER BY XMBH00"),
                                         {{S("pj"), invoiceId}});
    if (items.empty()) {
        ask.tell(S("发票显示"), S("系统无法找到该发票对应的项目的信息!"), Icon::Warning);
        return std::nullopt;
    }
    for (const db::Row& i : items)
        sheet.items.push_back({i.str(u"XMMC00").trimmed(), i.money(u"XMJE00").toString(2)});
    return sheet;
}

DayList ReadTemplateDayList(db::Connection& db, qint64 patientId, qint64 settlementNo)
{
    // Both queries filter on the patient as well as the settlement, so a settlement number paired
    // with another patient yields neither lines nor a master row.
    const db::Params keys{{S("br"), patientId}, {S("jz"), settlementNo}};
    // Ordering by BH0000 first keeps the lines of a category together, which the subtotal loop
    // below relies on. The left joins keep items that have no catalogue entry or category.
    // Quantities of 2 and -2 in one group drop the whole group, its HJJE00 included.
    const db::ResultSet grouped = db.query(
        S("SELECT TRIM(m.GJBM00) AS GJBM00, TRIM(m.XMMC00) AS XMMC00, TRIM(m.XMGG00) AS XMGG00, TRIM(m.XMDW00) AS XMDW00, "
          "m.XMDJ00, SUM(m.XMSL00) AS XMSL00, SUM(m.HJJE00) AS HJJE00, f.XMMC00 AS FPXMMC, f.BH0000 AS FPXMBH, m.ZFBL00 "
          "FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 "
          "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID "
          "WHERE j.BRID00 = :br AND b.JZDH00 = :jz "
          "GROUP BY m.GJBM00, m.XMMC00, m.XMGG00, m.XMDW00, m.XMDJ00, m.ZFBL00, f.XMMC00, f.BH0000 HAVING SUM(m.XMSL00) <> 0 "
          "ORDER BY f.BH0000, m.XMMC00"),
        keys);
    DayList list;
    // The subtotal of a category stands in a column of its own, so the sum of HJJE00 stays the total.
    QStringList lineColumns = grouped.columns();
    lineColumns << S("XJJE00");
    list.lines = db::ResultSet(lineColumns);
    Money subtotal, total;
    // Lines of 10.00 and 5.00 close with a row whose XJJE00 is 15.00. The reset at the end is what
    // starts the next category from zero.
    const auto closeCategory = [&](const QString& category) {
        std::vector<db::Value> values(size_t(lineColumns.size()));
        values[size_t(lineColumns.indexOf(S("XMMC00")))] = category + S("小计");
        values[size_t(lineColumns.indexOf(S("FPXMMC")))] = category;
        values[size_t(lineColumns.indexOf(S("XJJE00")))] = subtotal;
        list.lines.append(std::move(values));
        subtotal = Money();
    };
    for (int k = 0; k < grouped.size(); ++k) {
        const db::Row& r = grouped[k];
        std::vector<db::Value> values;
        for (int c = 0; c < r.columnCount(); ++c)
            values.push_back(r.at(c));
        // The empty last cell is XJJE00; it keeps the row as wide as lineColumns.
        values.push_back(db::Value());
        list.lines.append(std::move(values));
        subtotal += r.money(u"HJJE00");
        total += r.money(u"HJJE00");
        // The end test must stand first, because grouped[k + 1] does not exist on the last row.
        // Lines without a category get a subtotal too, captioned with the bare subtotal word.
        if (k + 1 == grouped.size() || grouped[k + 1].str(u"FPXMMC") != r.str(u"FPXMMC"))
            closeCategory(r.str(u"FPXMMC").trimmed());
    }
    const db::ResultSet head = db.query(
        S("SELECT j.JZDH00 AS QDH000, j.BRID00 AS MZID00, p.BRBLH0 AS MZH000, p.BRXM00 AS XM0000, p.BRXB00 AS XB0000, "
          "j.CZYXM0, j.JZRQ00 AS CZRQ00, (SELECT MAX(b.CZRQ00) FROM SF_BRFY00 b WHERE b.JZDH00 = j.JZDH00) AS MAXRQ0, "
          "(SELECT MIN(b.CZRQ00) FROM SF_BRFY00 b WHERE b.JZDH00 = j.JZDH00) AS MINRQ0, j.ZFJE00, j.FBBH00 "
          "FROM SF_JZB000 j LEFT JOIN BM_BRXXB0 p ON p.BRID00 = j.BRID00 WHERE j.BRID00 = :br AND j.JZDH00 = :jz"),
        keys);
    QStringList columns = head.columns();
    columns << S("HJJE00");
    list.master = db::ResultSet(columns);
    // Without a settlement row the master keeps its columns, HJJE00 included, but has no row.
    if (!head.empty()) {
        std::vector<db::Value> values;
        for (int c = 0; c < head.first().columnCount(); ++c)
            values.push_back(head.first().at(c));
        values.push_back(total);
        list.master.append(std::move(values));
    }
    return list;
}

bool TemplateDayListChosen(const QString& layout, const QString& hospitalId)
{
    // The shared layout choice names a template file only when a template is to be used, so an
    // empty name means another layout.
    return !slips::ChooseDayListLayout(layout.trimmed(), slips::DayListButton::Invoice, hospitalId, {}).templateFile.isEmpty();
}

} // namespace his::receipts
