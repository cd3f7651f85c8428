/*
 * Works out what a prescription line dispensed from a shared cabinet becomes in a railway
 * submission. The cabinet number found for a line steers the work: an empty one adds nothing to
 * the row count, and a found one is what the expansion needs to fetch the component drugs. The
 * count, the refusal check and the expansion read the database afresh and share no state.
 */
#include "RailwayCabinets.h"

#include "PanyuDesignatedOutpatient.h"
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::schemes {

QString railwayCabinetNo(db::Connection& db, const charge::FeeLine& line)
{
    // Only prescription lines that carry an item reach the lookup; the counting below takes an
    // empty string as no cabinet.
    if (line.rowKind != charge::RowKindRx || !line.hasItem())
        return {};
    return drugCabinetNo(db, line.execDeptId, line.itemId);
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
        // The line already has one row of its own, so a cabinet with 3 counted components adds 2.
        extra += num - 1;
    }
    return extra;
}

std::optional<QString> railwaySubmissionRefusal(db::Connection& db, const charge::FeeBill& bill)
{
    // A total of exactly zero passes. A negative bill is refused here before its cabinets are
    // looked at.
    if (bill.totals().amount < Money())
        return S("病人登记的总费用为负数,请重新输入收费项目!");
    const QString package = unsplittablePackage(db, bill);
    if (!package.isEmpty())
        return S("药品[") + package + S("]的药柜组成数量为零,不能提交广铁医保!");
    return std::nullopt;
}

std::vector<QStringList> railwayCabinetRows(db::Connection& db, const charge::FeeLine& l, const QString& cabinet,
                                            const QString& itemClass, qint64 billNo, const QDate& today,
                                            const QString& centre)
{
    std::vector<QStringList> rows;
    // The quantity's raw units are carried straight into Money, the type the split works in, so no
    // decimal conversion comes between.
    for (const PackagePart& part : packageParts(db, l.execDeptId, cabinet, l.itemId, l.detailId,
                                                Money::fromUnits(l.quantity.units()), session::chargeParameters.rounding.rxAmountRounding)) {
        // Indexes not set below stay empty strings, which keeps each component at the full sixteen
        // columns.
        QStringList row(16);
        row[0] = itemClass;
        // The centre's code is looked up for the component drug, not for the line's own item,
        // because the component is what gets sent.
        row[1] = db.queryValue(S("SELECT A.YBXMBH FROM VW_SF_YBSFDY A JOIN BM_BRFBB0 C ON A.FBBH00 = C.FBBH00 "
                                 "WHERE A.SFXMID = :lvSFXMID AND A.YBZXLB = :lvYBZXLB AND A.SFYP00 = 'Y' AND C.FBMC00 = '广铁医保'"),
                               {{S("lvSFXMID"), part.drugId.toLongLong()}, {S("lvYBZXLB"), centre}})
                     .toString()
                     .trimmed();
        row[2] = part.name;
        row[6] = today.toString(S("yyyy-MM-dd"));
        row[8] = part.price.plainText();
        row[9] = S("0");
        row[10] = part.amount.plainText();
        row[11] = S("0");
        row[12] = QString::number(billNo);
        rows.push_back(row);
    }
    return rows;
}

} // namespace his::schemes
