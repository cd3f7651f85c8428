/*
 * Seeds contracted units, their members with cards and accounts, two approvers, a guarantee, the
 * account-patient registrations, an unsettled charge and a settled check-up. The rows are joined
 * by fixed ids repeated in the SQL text, so changing an id in one of the tables means changing it
 * in the later statements too. Order matters: the later UPDATE statements adjust patient and
 * account rows that the member loop has to have inserted already. Dates come from the database
 * server's clock, apart from birth dates and times of day.
 */
#include "ContractUnitDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/PasswordForms.h"

#include <QDate>

namespace his::accounts {

void seedContractUnitDemoData(db::Connection& c)
{
    const auto text = [](const char* t) { return QString::fromUtf8(t); };
    struct Unit {
        qint64 id;
        const char* no;
        const char* name;
        const char* py;
        const char* active;
        qint64 patient;   // a check-up unit's own patient
    };
    // A patient of 0 means none and is stored as NULL. Only unit 9603 names one, 962009, whose
    // patient row is inserted later by the member loop.
    const Unit units[] = {{9601, "TY01", "岚舟港务集团", "LZGWJT", "Y", 0},
                          {9602, "TY02", "岚舟纺织厂", "LZFZC", "N", 0},
                          {9603, "TJ01", "岚舟体检单位", "LZTJDW", "Y", 962009}};
    for (const Unit& u : units)
        c.exec(QStringLiteral("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, DWQC00, PY0000, WB0000, DWZL00, DWBXBH, SFYX00, "
                              "JZXE00, JZKYJE, BRID00) VALUES (:id, :no, :name, :name, :py, :py, :kind, :no, :yx, 0, 0, :brid)"),
               {{QStringLiteral("id"), u.id},
                {QStringLiteral("no"), text(u.no)},
                {QStringLiteral("name"), text(u.name)},
                {QStringLiteral("py"), text(u.py)},
                {QStringLiteral("kind"), text("事业")},
                {QStringLiteral("yx"), text(u.active)},
                {QStringLiteral("brid"), u.patient ? db::Value(u.patient) : db::Value()}});
    struct Member {
        qint64 id;
        const char* name;
        const char* sex;
        const char* birth;
        qint64 unit;
        const char* transfer;
    };
    // Each unit number must be one of the ids above. Member 962009 is the check-up unit's own
    // patient and therefore bears the unit's name.
    const Member members[] = {{962001, "林海生", "男", "19720301", 9601, "120.00"},
                              {962002, "苏雅琴", "女", "19800612", 9601, "0"},
                              {962003, "方志远", "男", "19650917", 9601, "35.50"},
                              {962009, "岚舟体检单位", "男", "19900101", 9603, "0"}};
    for (const Member& m : members) {
        // The unit's name is stored next to its id. The choice below knows two cases, 9601 and
        // everything else, so a member of another unit would need a further case to get the right
        // name.
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, "
                              "TYDWID, TYDWMC, SFYX00) VALUES (:id, :record, :name, :sex, :birth, 1, '0', '', '', :unit, :unitName, 'Y')"),
               {{QStringLiteral("id"), m.id},
                {QStringLiteral("record"), QStringLiteral("BL%1").arg(m.id)},
                {QStringLiteral("name"), text(m.name)},
                {QStringLiteral("sex"), text(m.sex)},
                {QStringLiteral("birth"), text(m.birth)},
                {QStringLiteral("unit"), m.unit},
                {QStringLiteral("unitName"), m.unit == 9601 ? text("岚舟港务集团") : text("岚舟体检单位")}});
        // The card number is 66 followed by the patient id, so 962001 holds card 66962001.
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) "
                              "VALUES (:card, :card, :id, '1', 'ICK', 'CK')"),
               {{QStringLiteral("card"), QStringLiteral("66%1").arg(m.id)}, {QStringLiteral("id"), m.id}});
        const Money transfer = *Money::parse(text(m.transfer));
        // The opening balance is all transfer money: 962003 starts with 35.50 in both ZYE000 and
        // ZZYE00 and with no cash. The total must stay the sum of the two parts, which the later
        // cash update for 962001 also respects.
        c.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, JCQFJE, YBZHYE, SFDJ00, "
                              "YBSBK0, TYJE00) VALUES (:id, 1, :zz, 0, :zz, 0, 0, 0, '0', '0', 0)"),
               {{QStringLiteral("id"), m.id}, {QStringLiteral("zz"), transfer}});
    }
    // The approvers: 周主任 (badge DB9610, guarantees) and 吴科长 (QF9611, arrears), both "8888".
    const struct {
        qint64 id;
        const char* badge;
        const char* name;
        const char* kind;
    } approvers[] = {{9610, "DB9610", "周主任", "1"}, {9611, "QF9611", "吴科长", "2"}};
    // Each approver needs two rows under the same YGBH00: the staff entry, and the approval entry
    // whose BZ0000 says which kind of approval it is, 1 for guarantees and 2 for arrears.
    for (const auto& a : approvers) {
        c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, PYSM00, BMBH00) VALUES (:id, :badge, :name, '0', :badge, NULL)"),
               {{QStringLiteral("id"), a.id}, {QStringLiteral("badge"), text(a.badge)}, {QStringLiteral("name"), text(a.name)}});
        // The hash is made from the employee number as well as the password, so it is computed for
        // each row and cannot be copied from one approver to another.
        c.exec(QStringLiteral("INSERT INTO ZY_DBQXB0 (YGBH00, BZ0000, DBKLHX) VALUES (:id, :kind, :hash)"),
               {{QStringLiteral("id"), a.id},
                {QStringLiteral("kind"), text(a.kind)},
                {QStringLiteral("hash"), session::HashPassword(a.id, QStringLiteral("8888"))}});
    }
    // 方志远 owes up to 100.00 on 周主任's guarantee for a month.
    const QDate today = c.serverNow().date();
    // The guarantee runs from today to today plus 30 days. It names approver 9610, so that number
    // must match the first approver above.
    c.exec(QStringLiteral("INSERT INTO SF_BRDB00 (BRDBID, BRID00, JFLBID, SSLB00, DBJE00, DBRQ00, DBSJ00, DBJSRQ, DBJSSJ, DBYY00, "
                          "SFYX00, YGBH00, CZY000, CZYXM0) VALUES (96001, 962003, 1, '1', 100, :rq, '09:00:00', :end, '17:00:00', "
                          ":yy, 'Y', 9610, 1001, :czy)"),
           {{QStringLiteral("rq"), today.toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral("end"), today.addDays(30).toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral("yy"), text("单位担保")},
            {QStringLiteral("czy"), text("王收费")}});
    // The member loop inserted this limit as 0. It has to equal the guarantee's DBJE00 of 100,
    // because the amount is held both in the guarantee and on the account.
    c.exec(QStringLiteral("UPDATE SF_BRZHXX SET YXQFJE = 100 WHERE BRID00 = 962003 AND JFLBID = 1"));
    // 林海生 and 苏雅琴 are the port's account patients this year; 林海生 registered today.
    const QString yearStart = QString::number(today.year()) + QStringLiteral("0101");
    // The period ends with the following year: when today falls in 2026 it runs from 20260101 to
    // 20271231.
    const QString yearEnd = QString::number(today.year() + 1) + QStringLiteral("1231");
    // The patient id doubles as the registration's own key JZBRID, which keeps the two rows
    // distinct without a counter.
    for (const qint64 id : {962001, 962002})
        c.exec(QStringLiteral("INSERT INTO BM_JZBRB0 (JZBRID, BRID00, TYDWID, BRGFZH, KSRQ00, JSRQ00, JZSX00, SFYX00, CZY000, CZYXM0, "
                              "CZRQ00) VALUES (:id, :id, 9601, :gf, :ks, :js, 5000, 'Y', 1001, :czy, :ks)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("gf"), QStringLiteral("GF%1").arg(id)},
                {QStringLiteral("ks"), yearStart},
                {QStringLiteral("js"), yearEnd},
                {QStringLiteral("czy"), text("王收费")}});
    // Builds the same certificate text as the loop above, for example GF962001, so that the
    // patient row and the registration agree.
    c.exec(QStringLiteral("UPDATE BM_BRXXB0 SET BRGFZH = 'GF' || CAST(BRID00 AS TEXT) WHERE BRID00 IN (962001, 962002)"));
    // Today's visit. Its id 962101 and number TY962101 are repeated as MZID00 and MZH000 in the
    // charge below.
    c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, LBBH00, GHKS00, JZKS00, "
                          "GHYXM0, SFYY00, THBZ00) VALUES (962101, :no, 962001, 1, :rq, '08:30:00', 1, 1, 201, 201, :clerk, 'N', '1')"),
           {{QStringLiteral("no"), QStringLiteral("TY962101")},
            {QStringLiteral("rq"), today.toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral("clerk"), text("收费员")}});
    // 林海生 paid 50.00 in cash; his blood test of today's visit is charged to his deposit account
    // and not yet settled.
    c.exec(QStringLiteral("UPDATE SF_BRZHXX SET XJYE00 = 50, ZYE000 = ZZYE00 + 50 WHERE BRID00 = 962001 AND JFLBID = 1"));
    // After the cash update the account stands at 120 + 50 = 170. This charge is not taken off
    // that balance, since it is still unsettled.
    const Money bloodTest = *Money::parse(QStringLiteral("18.00"));
    // With a quantity of 1, one value serves as unit price, total and self-paid amount. The text
    // bound to dw likewise fills both XMGG00 and XMDW00.
    c.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, "
                          "GFJE00, QZFJE0, ZFBL00, ZXKS00, CZRQ00, CZSJ00) VALUES (962301, 9623011, 100300, :mc, :dw, :dw, :je, 1, :je, :je, "
                          "0, 0, 0, 1, 201, :rq, '10:00:00')"),
           {{QStringLiteral("mc"), text("血常规")},
            {QStringLiteral("dw"), text("次")},
            {QStringLiteral("je"), bloodTest},
            {QStringLiteral("rq"), today.toString(QStringLiteral("yyyyMMdd"))}});
    // The bill head shares DJH000 962301 with the detail row above and must carry the same total.
    // JZDH00 is 0 because no settlement has taken the bill in.
    c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                          "GFJE00, CZYXM0, CZY000, CZRQ00, CZSJ00) VALUES (962301, 0, 1, 'TY962101', 962101, 962001, :xm, 1, :je, :je, 0, "
                          "0, :clerk, 1001, :rq, '10:00:00')"),
           {{QStringLiteral("xm"), text("林海生")},
            {QStringLiteral("je"), bloodTest},
            {QStringLiteral("clerk"), text("收费员")},
            {QStringLiteral("rq"), today.toString(QStringLiteral("yyyyMMdd"))}});
    // The check-up unit's settled check-ups of today, waiting for their invoice.
    c.exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZRQ00, JZSJ00, HJJE00, BRZJE0, ZFJE00, JZJE00, XJFKJE, "
                          "ZZFKJE, JZY000, CZYXM0, JFLBID) VALUES (962201, 0, 962009, :rq, '09:10:00', 360, 360, 360, 0, 0, 0, 1001, "
                          ":czy, 1)"),
           {{QStringLiteral("rq"), today.toString(QStringLiteral("yyyyMMdd"))}, {QStringLiteral("czy"), text("张敏")}});
    // The only detail line, so its 360 must equal the total of settlement 962201 above. That
    // settlement has PJH000 0, as no invoice has been made for it.
    c.exec(QStringLiteral("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (962201, 5, :mc, 360)"),
           {{QStringLiteral("mc"), text("体检费")}});
}

} // namespace his::accounts
