/*
 * Implements the stored procedure that adds, changes or deletes one priced line of an order and
 * splits its amount into cash, account and other shares. Prices stay in Money, while counts and
 * ratios become whole ten-thousandths, so the split is worked out in fixed point rather than in
 * doubles. editOrderLine locks the order first, refuses it unless it is open, and then handles the
 * one requested operation. Adding and changing both pass through amountsOf, which keeps the three
 * shares adding up to the line's amount. The caller owns the transaction and has to commit it.
 */
#include "Procedures.h"

#include "FixedPoint.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Orders.h"

#include <cmath>
#include <cstdint>

namespace his::server {

namespace {

// money x ten-thousandths, kept to four decimals.
Money scaled(Money money, std::int64_t factor)
{
    // The factor counts ten-thousandths, so 12.50 with a factor of 15000 (1.5 times) gives 18.75.
    return money.timesRatio(factor);
}

// The split of one line, where cash + account + other equals amount.
struct Amounts {
    Money amount, cash, account, other;
};

// The line's amount is price x count to the cent; the other share comes off first, the self-pay
// ratio applies to the rest, and what remains is charged to the account.
Amounts amountsOf(Money price, std::int64_t count, std::int64_t selfPayRatio, Money other)
{
    // Worked example: price 10.00, count 30000 (3 times), other 6.00 and ratio 2000 (20%) give
    // amount 30.00, cash 4.80 on the remaining 24.00, and account 19.20.
    Amounts a;
    a.amount = scaled(price, count).rounded(2);
    // The other share is capped at the amount; a larger one would leave a negative rest for cash
    // and account.
    a.other = other > a.amount ? a.amount : other;
    a.cash = scaled(a.amount - a.other, selfPayRatio).rounded(2);
    // Taken by subtraction and not by a second ratio, so the rounding of cash ends up here and the
    // shares still add up to the cent.
    a.account = a.amount - a.other - a.cash;
    return a;
}

// Ratios are ten-thousandths: 0 is nothing, 10000 is the whole amount, and both ends are allowed.
bool validRatio(std::int64_t ratio) { return ratio >= 0 && ratio <= 10000; }

// SP_SF_YJJJ00_EDIT00: adds ("1"), changes ("2") or deletes ("3") a priced line of an order
// that is not yet billed. Refuses through AS_YHMSG0 / AS_SYSMSG; never commits.
void editOrderLine(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString op = call.str(QStringLiteral("AS_CZBZ00")).trimmed();
    const qint64 orderNo = call.integer(QStringLiteral("AD_YJDJH0"));
    const qint64 lineId = call.integer(QStringLiteral("AD_ID0000"));
    const Money price = call.money(QStringLiteral("AD_SFJE00")).rounded(4);
    // From here on the count and both ratios are integers, 0.5 becoming 5000; they turn back into
    // doubles only when they are bound for storage.
    const std::int64_t count = tenThousandths(call.in(QStringLiteral("AD_SFSL00")).toDouble());
    const std::int64_t selfPay = tenThousandths(call.in(QStringLiteral("AD_ZFBL00")).toDouble());
    const std::int64_t otherRatio = tenThousandths(call.in(QStringLiteral("AD_GFBL00")).toDouble());

    if (op != u"1" && op != u"2" && op != u"3")
        return call.refuse(QStringLiteral("操作标志错误!"), QStringLiteral("AS_CZBZ00=") + op);

    // The order row is locked before its line, and the same suffix serves both queries. Holding
    // the order keeps it from being billed between the check below and the write.
    const QString lockSuffix = db.dialect().forUpdate();
    const db::ResultSet orders =
        db.query(QStringLiteral("SELECT YJFZH0, SFDJH0, CXDJH0, XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = :no") + lockSuffix,
                 {{QStringLiteral("no"), orderNo}});
    if (orders.empty())
        return call.refuse(QStringLiteral("医技单不存在!"), QStringLiteral("YJDJH0=%1").arg(orderNo));
    const db::Row& order = orders.first();
    if (!tables::Orders::read(order).isOpen())
        return call.refuse(QStringLiteral("医技单已收费或已冲销,不能修改!"), QStringLiteral("YJDJH0=%1").arg(orderNo));

    if (op == u"1") {
        const qint64 itemId = call.integer(QStringLiteral("AD_SFXMID"));
        if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YYSFXM WHERE SFXMID = :id"), {{QStringLiteral("id"), itemId}})
                .toInt() == 0)
            return call.refuse(QStringLiteral("收费项目不存在!"), QStringLiteral("SFXMID=%1").arg(itemId));
        // A price of zero is accepted but a count of zero is not.
        if (count <= 0 || price < Money() || !validRatio(selfPay) || !validRatio(otherRatio))
            return call.refuse(QStringLiteral("收费标准、收费次数或比率不正确!"));
        // The other share arrives as a ratio of the whole amount, so the amount is needed before
        // the split: 30.00 at 1000 (10%) gives 3.00, and the self-pay ratio then works on 27.00.
        const Money amount = scaled(price, count).rounded(2);
        const Amounts a = amountsOf(price, count, selfPay, scaled(amount, otherRatio).rounded(2));
        const qint64 id = db.nextValue(QStringLiteral("SQ_YJ_YWJJ00_ID0000"));
        // The line copies the order's group number, because the two must match for the bill to
        // import them together.
        db.exec(QStringLiteral("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFBL00, ZFJE00, JZJE00, "
                               "GFJE00, JMJE00, QZFJE0, YBBZ00, CXBZ00) VALUES (:id, :no, :group, :item, :count, :price, "
                               ":ratio, :cash, :account, :other, 0, 0, :yb, '0')"),
                {{QStringLiteral("id"), id}, {QStringLiteral("no"), orderNo}, {QStringLiteral("group"), order.value(u"YJFZH0")},
                 {QStringLiteral("item"), itemId}, {QStringLiteral("count"), double(count) / 10000.0},
                 {QStringLiteral("price"), price}, {QStringLiteral("ratio"), double(selfPay) / 10000.0},
                 {QStringLiteral("cash"), a.cash}, {QStringLiteral("account"), a.account}, {QStringLiteral("other"), a.other},
                 {QStringLiteral("yb"), call.str(QStringLiteral("AS_YBBZ00"))}});
        return;
    }

    // Matching the order number as well as the line id refuses a line of another order, whose own
    // row is neither locked nor checked here.
    const db::ResultSet lines = db.query(
        QStringLiteral("SELECT JJJE00, SFCS00, ZFBL00, GFJE00 FROM YJ_YWJJ00 WHERE ID0000 = :id AND YJDJH0 = :no") + lockSuffix,
        {{QStringLiteral("id"), lineId}, {QStringLiteral("no"), orderNo}});
    if (lines.empty())
        return call.refuse(QStringLiteral("医技单明细不存在!"), QStringLiteral("ID0000=%1").arg(lineId));

    if (op == u"3") {
        db.exec(QStringLiteral("DELETE FROM YJ_YWJJ00 WHERE ID0000 = :id AND YJDJH0 = :no"),
                {{QStringLiteral("id"), lineId}, {QStringLiteral("no"), orderNo}});
        return;
    }

    // A change keeps the line's own ratios (the editor shows none of them) and scales its other
    // share with the new amount.
    const db::Row& line = lines.first();
    if (count <= 0 || price < Money())
        return call.refuse(QStringLiteral("收费标准或收费次数不正确!"));
    // A line stored without a ratio counts as fully self-paid.
    const std::int64_t keptRatio = line.isNull(u"ZFBL00") ? 10000 : tenThousandths(line.number(u"ZFBL00"));
    // The old amount is rebuilt from the stored price and count with the rounding amountsOf uses,
    // so it is the amount the old other share was part of.
    const Money oldAmount = scaled(line.money(u"JJJE00"), tenThousandths(line.number(u"SFCS00"))).rounded(2);
    const Money newAmount = scaled(price, count).rounded(2);
    const Money oldOther = line.money(u"GFJE00");
    // With an old amount of 20.00, an other share of 5.00 and a new amount of 30.00 the result is
    // 7.50. The product of two unit counts can exceed 64 bits, hence the wider type. An old amount
    // of zero has no proportion to keep and would divide by zero, so the share becomes zero.
    const Money other = oldAmount.isZero()
                            ? Money()
                            : Money::fromUnits(roundedDiv(__int128(oldOther.units()) * newAmount.units(), oldAmount.units()))
                                  .rounded(2);
    const Amounts a = amountsOf(price, count, keptRatio, other);
    // ZFBL00 is not written: the stored ratio stays as it was, including a null one.
    db.exec(QStringLiteral("UPDATE YJ_YWJJ00 SET SFCS00 = :count, JJJE00 = :price, ZFJE00 = :cash, JZJE00 = :account, "
                           "GFJE00 = :other WHERE ID0000 = :id AND YJDJH0 = :no"),
            {{QStringLiteral("count"), double(count) / 10000.0}, {QStringLiteral("price"), price},
             {QStringLiteral("cash"), a.cash}, {QStringLiteral("account"), a.account}, {QStringLiteral("other"), a.other},
             {QStringLiteral("id"), lineId}, {QStringLiteral("no"), orderNo}});
}

} // namespace

// Registers the procedure under the name estimateOrder calls it by. The parameter names have to
// match the strings editOrderLine reads, and the two output parameters carry a refusal back to the
// caller.
void registerOrderLineProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_YJJJ00_EDIT00"),
                 {{QStringLiteral("AD_ID0000"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_YJDJH0"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_SFXMID"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_SFJE00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_SFSL00"), db::ParamDir::In, 1},
                  {QStringLiteral("AS_YBBZ00"), db::ParamDir::In, QStringLiteral("Y")},
                  {QStringLiteral("AD_ZFBL00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_GFBL00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_CZBZ00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 editOrderLine,
                 db::ProcAccess::Writes});
}

} // namespace his::server
