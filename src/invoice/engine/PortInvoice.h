#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::invoice {

// One page of the text invoice: its lines (the writer ends each with CR LF and the page with a form
// feed).
using PortPage = QStringList;

// The text invoice on the printer port: fixed columns counted in GBK bytes on the pre-printed paper.
class PortInvoice {
public:
    // Writes the pages of one invoice; throws std::runtime_error when the port fails.
    using Writer = std::function<void(const std::vector<PortPage>& pages)>;

    // `insAccountBalance`: what the insurer reported at the end of the save printed; none prints no
    // balance line.
    PortInvoice(db::Connection& db, Ask& ask, Writer writer, std::optional<Money> insAccountBalance = std::nullopt)
        : m_db(db), m_ask(ask), m_write(std::move(writer)), m_insAccountBalance(insAccountBalance)
    {
    }

    // Every invoice of a settlement, one after the other.
    void PrintSettlementInvoicesToPort(const QString& serial, const QString& settleKind, qint64 settlementNo);
    // The one invoice a preview showed.
    void PrintInvoiceToPort(const QString& serial, qint64 invoiceId);
    // The pages of one invoice (fourteen items a page); nothing after a refusal or "don't print".
    std::optional<std::vector<PortPage>> InvoicePages(const QString& serial, qint64 invoiceId);

private:
    bool formatRefused();
    void writeInvoices(const QString& serial, const std::vector<qint64>& ids);

    db::Connection& m_db;
    Ask& m_ask;
    Writer m_write;
    std::optional<Money> m_insAccountBalance;
};

} // namespace his::invoice
