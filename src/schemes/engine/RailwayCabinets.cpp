#include "RailwayCabinets.h"

#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::schemes {

namespace {

// a x b / c of four-decimal values to `places` decimals by the prescription rounding (RoundByMode:
// mode 1 up, otherwise to the nearest); 0 when c is 0.
Money scaled(Money a, Money b, Money c, int places)
{
    if (c.isZero())
        return Money();
    std::int64_t step = 1;
    for (int i = places; i < 4; ++i)
        step *= 10;
    __int128 num = __int128(a.units()) * b.units();
    __int128 den = __int128(c.units()) * step;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    const __int128 r = num - q * den;
    const bool up = session::gRxAmountRounding == 1 ? r > 0 : r * 1000000 > __int128(495001) * den;
    return Money::fromUnits(std::int64_t((q + (up ? 1 : 0)) * step));
}

Money one() { return Money::fromYuan(1); }

db::ResultSet cabinetComponents(db::Connection& db, const charge::FeeLine& l, const QString& cabinet)
{
    return db.query(S("SELECT b.YPBM00, b.YPMC00, b.YPGG00, COALESCE(a.LSJ000, b.LSJ000) AS LSJ000, b.M2J000, b.K2J000, "
                      "a.SL0000, a.YPNM00 FROM YF_YPCF00 a JOIN BM_YD0000 b ON a.YPNM00 = b.YPNM00 "
                      "WHERE a.YFBMBH = :lvYFBMBH AND a.GZBH00 = :lvGZBH00 AND a.FLAG00 = '0' ORDER BY a.YPNM00"),
                    {{S("lvYFBMBH"), l.execDeptId.trimmed().toLongLong()}, {S("lvGZBH00"), cabinet}});
}

Money parentQuantity(db::Connection& db, const charge::FeeLine& l, const QString& cabinet)
{
    return db
        .queryValue(S("SELECT SL0000 FROM YF_YPCF00 WHERE YFBMBH = :lvYFBMBH AND GZBH00 = :lvGZBH00 AND YPNM00 = :lvYPNM00 "
                      "AND FLAG00 = '1' AND SFSCYB = '1'"),
                    {{S("lvYFBMBH"), l.execDeptId.trimmed().toLongLong()},
                     {S("lvGZBH00"), cabinet},
                     {S("lvYPNM00"), l.itemId.trimmed().toLongLong()}})
        .toMoney();
}

} // namespace

QString railwayCabinetNo(db::Connection& db, const charge::FeeLine& line)
{
    if (line.rowKind != charge::RowKindRx || !line.hasItem())
        return {};
    return db
        .queryValue(S("SELECT GZBH00 FROM YF_YPCF00 WHERE YFBMBH = :lvYFBMBH AND YPNM00 = :lvYPNM00 AND FLAG00 = '1' "
                      "AND SFSCYB = '1'"),
                    {{S("lvYFBMBH"), line.execDeptId.trimmed().toLongLong()}, {S("lvYPNM00"), line.itemId.trimmed().toLongLong()}})
        .toString()
        .trimmed();
}

int CountCabinetConflicts(db::Connection& db, const charge::FeeBill& bill)
{
    int extra = 0;
    for (const charge::FeeLine& l : bill.lines()) {
        const QString cabinet = railwayCabinetNo(db, l);
        if (cabinet.isEmpty())
            continue;
        const int num = db.queryValue(S("SELECT COUNT(1) AS NUM FROM YF_YPCF00 WHERE YFBMBH = :lvYFBMBH AND GZBH00 = :lvGZBH00 "
                                        "AND FLAG00 = '0'"),
                                      {{S("lvYFBMBH"), l.execDeptId.trimmed().toLongLong()}, {S("lvGZBH00"), cabinet}})
                            .toInt();
        extra += num - 1;
    }
    return extra;
}

std::optional<QString> railwaySubmissionRefusal(db::Connection& db, const charge::FeeBill& bill)
{
    if (bill.totals().amount < Money())
        return S("病人登记的总费用为负数,请重新输入收费项目!");
    for (const charge::FeeLine& l : bill.lines()) {
        const QString cabinet = railwayCabinetNo(db, l);
        if (cabinet.isEmpty())
            continue;
        bool zero = parentQuantity(db, l, cabinet).isZero();
        for (const db::Row& c : cabinetComponents(db, l, cabinet))
            zero = zero || c.money(u"K2J000").isZero() || c.money(u"SL0000").isZero();
        if (zero)
            return S("药品[") + l.name.trimmed() + S("]的药柜[") + cabinet + S("]组成数量为零,不能提交广铁医保!");
    }
    return std::nullopt;
}

std::vector<QStringList> railwayCabinetRows(db::Connection& db, const charge::FeeLine& l, const QString& cabinet,
                                            const QString& itemClass, qint64 billNo, const QDate& today,
                                            const QString& centre)
{
    // The line's dosage units per package unit of the drug dispensed.
    const Money scale = [&] {
        const db::ResultSet r = db.query(S("SELECT a.ZHL000, b.K2J000 FROM YF_MZCFMX a JOIN BM_YD0000 b ON b.YPNM00 = a.YPNM00 "
                                           "WHERE a.CFID00 = :lvCFID00"),
                                         {{S("lvCFID00"), l.detailId.trimmed().toLongLong()}});
        return r.empty() ? Money() : scaled(r.first().money(u"ZHL000"), one(), r.first().money(u"K2J000"), 4);
    }();
    const Money parent = parentQuantity(db, l, cabinet);
    const Money lineQuantity = Money::fromUnits(l.quantity.units());
    std::vector<QStringList> rows;
    for (const db::Row& c : cabinetComponents(db, l, cabinet)) {
        const Money perPack = c.money(u"K2J000");
        const Money price = scaled(c.money(u"LSJ000"), one(), perPack, 4);
        const Money dispensed = scaled(scaled(lineQuantity, perPack, one(), 4), scale, one(), 4);
        const Money quantity = scaled(c.money(u"SL0000"), dispensed, parent, 4);
        const Money amount = scaled(price, quantity, one(), 2);
        const QString code = db.queryValue(S("SELECT A.YBXMBH FROM VW_SF_YBSFDY A JOIN BM_BRFBB0 C ON A.FBBH00 = C.FBBH00 "
                                             "WHERE A.SFXMID = :lvSFXMID AND A.YBZXLB = :lvYBZXLB AND A.SFYP00 = 'Y' "
                                             "AND C.FBMC00 = '广铁医保'"),
                                           {{S("lvSFXMID"), c.integer(u"YPNM00")}, {S("lvYBZXLB"), centre}})
                                 .toString()
                                 .trimmed();
        QStringList row(16);
        row[0] = itemClass;
        row[1] = code;
        row[2] = c.str(u"YPMC00");
        row[6] = today.toString(S("yyyy-MM-dd"));
        row[8] = price.plainText();
        row[9] = S("0");
        row[10] = amount.plainText();
        row[11] = S("0");
        row[12] = QString::number(billNo);
        rows.push_back(row);
    }
    return rows;
}

} // namespace his::schemes
