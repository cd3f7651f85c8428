#pragma once

#include "invoice/engine/InvoiceContent.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// What the invoice list windows print besides the invoice: the cancelled settlement's invoice and
// the template day list of a settlement.
namespace his::receipts {

inline constexpr auto CancelledInvoiceTemplate = "取消结算发票打印.fr3";
inline constexpr auto DayListTemplate = "门诊发票日清单.fr3";

// The cancelled-settlement invoice: the row of VW_SF_QXJSFP (fields by upper-case column), the
// memo texts and the items with an amount, in item order (every item prints, past the twelfth on
// further pages).
struct CancelledInvoiceSheet {
    QHash<QString, QString> fields;
    QHash<QString, QString> memos;   // Memo1, MemoTSBZ, MemoYJJYE, qrlbHJDXJE
    std::vector<invoice::InvoiceItem> items;
};
// Nothing after telling the operator when the settlement's invoice has no item with an amount.
// The capitals always read "负" and the amount without its sign.
std::optional<CancelledInvoiceSheet> ReadCancelledSettlementInvoice(db::Connection& db, Ask& ask, const QString& hospitalName,
                                                                    qint64 settlementNo);

// The template day list ("FYQD") of a settlement: the master row (data set MZBRXX) and the item
// lines grouped by code, name, strength (XMGG00), unit, price and ratio (lines whose quantities add to
// zero left out), each fee category followed by its subtotal line (XJJE00 on that line only).
struct DayList {
    db::ResultSet master;
    db::ResultSet lines;
};
DayList ReadTemplateDayList(db::Connection& db, qint64 patientId, qint64 settlementNo);

// True when the layout setting and the site choose the template day list: "FYQD" except at the
// site 970683.
bool TemplateDayListChosen(const QString& layout, const QString& hospitalId);

} // namespace his::receipts
