/*
 * Fills the lists that settlement chooses from (payment modes, currencies and bank cards) and
 * gives three operators a book of invoice numbers. The payment modes are checked by name before
 * they are added, because some may already be there. The other rows are inserted as they are, so
 * they must not exist yet.
 */
#include "SettleDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "server/tables/PaymentModes.h"

namespace his::settle {

void seedSettleDemoData(db::Connection& c)
{
    // "现金" is a required row the shell seeds; the others follow it, each under the one coding.
    namespace PayMode = tables::PayMode;
    // The check goes by name and not by id: a mode already stored under its name is left alone
    // with whatever id it has.
    for (const int id : {PayMode::Cash, PayMode::BankCard, PayMode::Transfer, PayMode::Wallet}) {
        const db::Params p{{QStringLiteral("id"), id}, {QStringLiteral("name"), PayMode::name(id)}};
        if (c.query(QStringLiteral("SELECT ZFFSBH FROM BM_BRZFFS WHERE ZFFSMC = :name"), p).empty())
            c.exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC, SFDYFP) VALUES (:id, :name, 'Y')"), p);
    }
    // Rates are in Money's units and read against the 10000 of "人民币": 9200 is 0.92 of it, and
    // 71000 is 7.1 times it.
    const std::pair<const char*, std::int64_t> currencies[] = {{"人民币", 10000}, {"港币", 9200}, {"美元", 71000}};
    int id = 0;
    for (const auto& [name, rate] : currencies)
        c.exec(QStringLiteral("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (:id, :name, :rate)"),
               {{QStringLiteral("id"), ++id}, {QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("rate"), Money::fromUnits(rate)}});
    // Numbering starts again at 1 for each table.
    id = 0;
    for (const char* name : {"工商银行卡", "建设银行卡", "信用卡"})
        c.exec(QStringLiteral("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (:id, :name)"),
               {{QStringLiteral("id"), ++id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
    // Invoice numbers come from the cashier's book in use: a charge takes its next number.
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('SF_PJHSC0', '1', :note)"),
           {{QStringLiteral("note"), QStringLiteral("发票号自动生成")}});
    // Operator 1001 is the one the demo bills are written under.
    const std::pair<int, const char*> books[] = {{1001, "0001"}, {1002, "0002"}, {2001, "0003"}};
    id = 0;
    for (const auto& [op, prefix] : books) {
        // Prefix and counter are joined as text, which keeps the leading zeros: the first book
        // runs from 0001001 to 0001999, 999 numbers. Its current and its starting number are both
        // the first one.
        const QString first = QString::fromLatin1(prefix) + QStringLiteral("001");
        c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                              "VALUES (:id, :op, 'Y', '1', :first, :first, :last, '1')"),
               {{QStringLiteral("id"), ++id}, {QStringLiteral("op"), QString::number(op)}, {QStringLiteral("first"), first},
                {QStringLiteral("last"), QString::fromLatin1(prefix) + QStringLiteral("999")}});
    }
}

} // namespace his::settle
