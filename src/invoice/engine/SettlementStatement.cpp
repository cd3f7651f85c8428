/*
 * Collects what a settlement statement prints: the columns of its view row, a fresh serial, the
 * total in words and the item lines. The row also supplies the invoice number by which the items
 * are found, so it has to be read first.
 */
#include "SettlementStatement.h"

#include "common/engine/MoneyConversions.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

namespace his::invoice {

std::optional<StatementSheet> ReadSettlementStatement(db::Connection& db, Ask& ask, int kind, qint64 settlementNo)
{
    const db::ResultSet rows = db.query(QStringLiteral("SELECT * FROM VW_SF_JSDDY WHERE JZDH00 = :jz"),
                                        {{QStringLiteral("jz"), settlementNo}});
    StatementSheet sheet;
    sheet.reprint = kind == 1;
    // Stays 0 when there is no statement row, and the item query below then searches for invoice
    // 0.
    qint64 invoiceId = 0;
    // A settlement without its statement row has no total: none is taken from an earlier print.
    Money total;
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        // Keys are put in upper case so that lookups do not depend on how the database spells its
        // column names.
        for (const QString& c : rows.columns())
            sheet.fields[c.toUpper()] = r.str(c);
        invoiceId = r.integer(u"PJH000");
        total = r.money(u"BRZJE0").rounded(session::chargeParameters.rounding.moneyRoundFormat.trimmed() == u"0.0" ? 1 : 2);
    }
    // Set after the row's columns so that the new serial replaces an LSH000 from the view. Each
    // call draws a number, a reprint too.
    sheet.fields[QStringLiteral("LSH000")] = QString::number(db.nextValue(QStringLiteral("SQ_BM_JSD000_LSH000")));
    const std::optional<QString> capitals = common::MoneyToChinese(total < Money() ? -total : total);
    // An amount that cannot be put in words is reported, but the statement goes on with empty
    // capitals.
    if (!capitals)
        ask.message(session::appTitle(), QString::fromUtf8(common::MoneyOverflowText), Icon::Critical);
    sheet.capitals = capitals.value_or(QString());
    const db::ResultSet items = db.query(
        QStringLiteral("SELECT XMMC00, XMJE00 FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pjh ORDER BY XMBH00"),
        {{QStringLiteral("pjh"), invoiceId}});
    if (items.empty()) {
        ask.message(QStringLiteral("发票显示"), QStringLiteral("系统无法找到该发票对应的项目的信息!"), Icon::Question);
        return std::nullopt;
    }
    // Every item prints: the rows beyond the template's twelve slots go on further pages.
    for (const db::Row& r : items)
        sheet.items.push_back({r.str(u"XMMC00"), r.money(u"XMJE00").rounded(2).toString(2)});
    return sheet;
}

} // namespace his::invoice
