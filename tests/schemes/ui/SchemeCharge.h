#pragma once

// What the scheme charge tests key and hand to the save alike.

#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace his::test {

// An examination keyed at the charging office: one unit at `price`, its insurance code "Y" + id.
inline charge::FeeLine examinationLine(const char* id, const char* name, const char* price)
{
    charge::FeeLine l;
    l.itemId = QString::fromLatin1(id);
    l.name = QString::fromUtf8(name);
    l.unit = QStringLiteral("次");
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = charge::Fixed4::whole(1);
    l.selfPayRatio = charge::Fixed4::fromUnits(2000);
    l.insItemCode = QStringLiteral("Y") + l.itemId;
    l.invoiceItemCode = QStringLiteral("05");
    l.invoiceItemName = QStringLiteral("检查费");
    l.execDeptName = QStringLiteral("收费处");
    l.execDeptId = QStringLiteral("30");
    l.doctorName = QStringLiteral("李医生");
    l.doctorId = QStringLiteral("3");
    return l;
}

// The fee window's form of a patient charged by cashier `cashierId` of the charging office.
inline charge::ChargeForm schemeChargeForm(const char* name, const char* sex, const char* recordNo, const char* registrationNo,
                                           const QString& accountClassName, const char* feeClassName, qint64 cashierId)
{
    charge::ChargeForm form;
    form.patientName = QString::fromUtf8(name);
    form.sex = QString::fromUtf8(sex);
    form.recordNo = QString::fromLatin1(recordNo);
    form.registrationNo = QString::fromLatin1(registrationNo);
    form.accountClassName = accountClassName;
    form.invoiceNo = QStringLiteral("000120");
    form.operatorId = cashierId;
    form.operatorName = QStringLiteral("收费员甲");
    form.operatorDeptId = 30;
    form.feeClassName = QString::fromUtf8(feeClassName);
    return form;
}

// The income summary daily report's total over the lines of `day` in payment class `payClass`
// ("1" cash, "2" deposit) and fee kind `kind` ("0" all, "1" self-paid, "2" charged, "3" reduced):
// the sum of its subtotal lines. The report's batch is rolled back.
inline Money incomeSummaryTotal(db::Connection& db, const QString& day, const char* payClass, const char* kind)
{
    db::SaveScope save(db);
    db::StoredProc sp(db, QStringLiteral("SP_SF_KSSRHZ_RBB000"));
    sp.set(QStringLiteral("AS_KSRQ00"), day);
    sp.set(QStringLiteral("AS_KSSJ00"), QStringLiteral("00:00:00"));
    sp.set(QStringLiteral("AS_JSRQ00"), day);
    sp.set(QStringLiteral("AS_JSSJ00"), QStringLiteral("23:59:59"));
    sp.set(QStringLiteral("AS_TJLB00"), QString::fromLatin1(payClass));
    sp.set(QStringLiteral("AS_FYFSLB"), QString::fromLatin1(kind));
    sp.set(QStringLiteral("AS_KSLB00"), QStringLiteral("1"));
    sp.set(QStringLiteral("AS_CZYXM0"), QStringLiteral("0"));
    sp.set(QStringLiteral("AS_KSMC00"), QStringLiteral("所有科室"));
    sp.execProc();
    EXPECT_EQ(sp.str(QStringLiteral("AS_YHMSG0")).trimmed(), QString()) << sp.str(QStringLiteral("AS_SYSMSG")).toStdString();
    const Money total = db.queryValue(QStringLiteral("SELECT COALESCE(SUM(XMJE01), 0) FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = ' 小计'"),
                                      {{QStringLiteral("id"), sp.integer(QStringLiteral("AD_ID0000"))}})
                            .toMoney();
    save.rollback();
    return total;
}

// What one line of a bill holds after its settlement, in fen: its amount, self-paid and charged
// parts and, where given, its wholly self-paid part.
struct LineSplit {
    qint64 item, total, self, charged;
    std::optional<qint64> wholeSelf{};
};

// The lines of bill `billNo`, by item, hold `want`.
inline void expectLineSplits(db::Connection& db, qint64 billNo, const std::vector<LineSplit>& want)
{
    const db::ResultSet lines = db.query(QStringLiteral("SELECT XMBH00, HJJE00, ZFJE00, JZJE00, QZFJE0 FROM SF_FYMX00 WHERE DJH000 = :b "
                                                        "ORDER BY XMBH00"),
                                         {{QStringLiteral("b"), billNo}});
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const LineSplit& w = want[i];
        const db::Row& r = lines[int(i)];
        SCOPED_TRACE(w.item);
        EXPECT_EQ(r.integer(u"XMBH00"), w.item);
        EXPECT_EQ(r.money(u"HJJE00"), Money::fromFen(w.total));
        EXPECT_EQ(r.money(u"ZFJE00"), Money::fromFen(w.self));
        EXPECT_EQ(r.money(u"JZJE00"), Money::fromFen(w.charged));
        if (w.wholeSelf) {
            EXPECT_EQ(r.money(u"QZFJE0"), Money::fromFen(*w.wholeSelf));
        }
    }
}

// The day of the first line of bill `billNo`.
inline QString billDay(db::Connection& db, qint64 billNo)
{
    return db.queryValue(QStringLiteral("SELECT MIN(CZRQ00) FROM SF_FYMX00 WHERE DJH000 = :b"), {{QStringLiteral("b"), billNo}}).toString();
}

} // namespace his::test
