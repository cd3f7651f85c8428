#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::invoice {

// A filled Xiamen receipt: its labels, the item memo's lines and the page.
struct XiamenSheet {
    bool preview = true;
    QMap<QString, QString> labels;
    QStringList memoLines;
    double widthMm = 0;
    double lengthMm = 0;
    double topMm = 12;
    double leftMm = 10;
    qint64 settlementNo = 0;
    QString mode;
    // Pharmacy queue rows to mark once the receipt has really printed.
    QStringList queueRows;

    QString text(const QString& label) const { return labels.value(label); }
};

// One cell of the Xiamen item memo: 49 GBK bytes (name 22, price 8, quantity 6, amount 9, ratio 4).
QString XiamenItemCell(const QString& name, const QString& price, const QString& quantity, Money amount,
                       const QString& ratio);
// Two cells to a line; the unfinished last line is added (an empty one after an even count).
QStringList XiamenMemoLines(const QStringList& cells);

// The Xiamen receipt of a settlement (the first invoice row), for the preview or the overprint
// form. Refusals go to the Ask and give nothing.
class XiamenInvoice {
public:
    // `insAccountBalance`: what the insurer reported at the end of the save printed; none prints no
    // balance line.
    XiamenInvoice(db::Connection& db, Ask& ask, std::optional<Money> insAccountBalance = std::nullopt)
        : m_db(db), m_ask(ask), m_insAccountBalance(insAccountBalance)
    {
    }
    std::optional<XiamenSheet> fill(bool preview, qint64 settlementNo, const QString& mode = {});

private:
    db::Connection& m_db;
    Ask& m_ask;
    std::optional<Money> m_insAccountBalance;
};

// The Xiamen invoice certificate's data: the header row, at most sixteen item rows in item-code
// order with their texts formatted, and the named memos.
struct XiamenCertificate {
    db::ResultSet header;
    db::ResultSet items;
    QMap<QString, QString> memos;
};
inline constexpr auto XiamenCertificateTemplate = "厦门门诊发票证明.fr3";
std::optional<XiamenCertificate> ReadXiamenCertificate(db::Connection& db, Ask& ask, qint64 settlementNo);

} // namespace his::invoice
