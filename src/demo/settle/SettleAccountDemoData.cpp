/*
 * Seeds three deposit-account patients who differ only in how their money compares with one open
 * bill of 50.00. The loop gives each a patient row, a card, an account, a bill line and a bill
 * head. The outcome of settling follows from the cash in the table and from the fee class, which
 * decides whether the account gets an arrears limit. The system parameter is inserted only if it
 * is missing, while the patients' rows are inserted unconditionally.
 */
#include "SettleAccountDemoData.h"

#include "demo/charge/ChargeDemoData.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

namespace his::settle {

void seedSettleAccountDemoData(db::Connection& c)
{
    // Public-expense patients may be settled into arrears.
    if (c.queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTCS00 WHERE NAME00 = 'SF_FYJSSFYXQFJS'")).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('SF_FYJSSFYXQFJS', :v, :note)"),
               {{QStringLiteral("v"), QString::number(charge::DemoFeeClassPublic)},
                {QStringLiteral("note"), QStringLiteral("结算允许欠费的费别")}});
    // Taken from the server's clock, and used both for the opening of the accounts and for the
    // bills, so that the bills are open on the server's current day.
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    struct Patient {
        qint64 id;
        const char* name;
        const char* sex;
        int feeClass;
        const char* cash;
    };
    // Each has one bill of 50.00 open today.
    const Patient patients[] = {{900111, "周建平", "男", charge::DemoFeeClassSelfPay, "120.00"},
                                {900112, "何丽娟", "女", charge::DemoFeeClassPublic, "30.00"},
                                {900113, "孙海涛", "男", charge::DemoFeeClassSelfPay, "20.00"}};
    // Against the bill of 50.00, the first patient has 120.00 and keeps 70.00. The second has
    // 30.00 and falls 20.00 short, within her arrears limit of 100. The third has 20.00, falls
    // 30.00 short and has no limit to draw on.
    for (const Patient& p : patients) {
        const QString card = QStringLiteral("YK%1").arg(p.id);
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, YBBRLB) "
                              "VALUES (:id, :record, :name, :sex, '19700101', :fee, '0', '', '', '0')"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("record"), QStringLiteral("BL%1").arg(p.id)},
                {QStringLiteral("name"), QString::fromUtf8(p.name)},
                {QStringLiteral("sex"), QString::fromUtf8(p.sex)},
                {QStringLiteral("fee"), p.feeClass}});
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) VALUES (:card, :card, :id, '1', '0', 'CK')"),
               {{QStringLiteral("card"), card}, {QStringLiteral("id"), p.id}});
        // The amounts in the table must parse, as the result is used without a check.
        const Money cash = *Money::parse(QString::fromLatin1(p.cash));
        // The arrears limit depends on the fee class alone: 100 yuan for the public class, and a
        // default Money for the others. It has to agree with the system parameter above, which
        // names the same class.
        c.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0, KHRQ00) "
                              "VALUES (:id, 1, :cash, :cash, 0, :arrears, 0, '0', '0', :today)"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("cash"), cash},
                {QStringLiteral("arrears"), p.feeClass == charge::DemoFeeClassPublic ? Money::fromYuan(100) : Money()},
                {QStringLiteral("today"), today}});
        // The remainder is taken first: 900111 % 1000 is 111, which gives bill 710111. Two
        // patients whose ids share the last three digits would get the same bill number.
        const qint64 bill = 710000 + p.id % 1000;
        const Money amount = Money::fromYuan(50);
        // The single line has quantity 1, so the same amount serves as price and as total, and its
        // id is the bill number times ten plus one, such as 7101111.
        c.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                              "JZJE00, GFJE00, QZFJE0, ZFBL00, ZXKS00, CZRQ00, CZSJ00) VALUES (:bill, :mx, 101600, '换药', '次', '次', "
                              ":amount, 1, :amount, :amount, 0, 0, 0, 1, 201, :today, '10:00:00')"),
               {{QStringLiteral("bill"), bill}, {QStringLiteral("mx"), bill * 10 + 1}, {QStringLiteral("amount"), amount},
                {QStringLiteral("today"), today}});
        // These bills belong to no visit: registration number '0' and visit id 0 are stored, and
        // no registration is seeded for the patients. The total repeats the one line's amount, so
        // a second line would need the two kept in step.
        c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                              "JZJE00, GFJE00, CZYXM0, CZY000, CZRQ00, CZSJ00) VALUES (:bill, 0, 1, '0', 0, :id, :name, :fee, :amount, "
                              ":amount, 0, 0, :clerk, 1001, :today, '10:00:00')"),
               {{QStringLiteral("bill"), bill},
                {QStringLiteral("id"), p.id},
                {QStringLiteral("name"), QString::fromUtf8(p.name)},
                {QStringLiteral("fee"), p.feeClass},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("clerk"), QStringLiteral("收费员")},
                {QStringLiteral("today"), today}});
    }
}

} // namespace his::settle
