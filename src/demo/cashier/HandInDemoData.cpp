#include "HandInDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "shell/PasswordForms.h"

#include <utility>

namespace his::cashier {

namespace {
QString u8(const char* text) { return QString::fromUtf8(text); }

// A month of 刘晓's (1031) takings for the hand-in reports: each day cash and card charges, a
// deposit and now and then a refund, handed in at 17:30 through the hand-in procedure; every
// other sheet confirmed by 陈会计.
void seedHandInMonth(db::Connection& c)
{
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00) VALUES (1031, '1031', :name, '1', 101, '3')"),
           {{QStringLiteral("name"), u8("刘晓")}});
    const QDate today = c.serverNow().date();
    qint64 djh = 870000;
    for (int back = 30; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        const struct {
            int accountClass, mode;
            qint64 fen;
            const char* time;
            const char* flag;
        } rows[] = {{0, 1, 5000 + back * 100, "09:00:00", "0"},
                    {0, 8, 3000 + back * 10, "10:00:00", "0"},
                    {1, 1, 10000, "11:00:00", "0"},
                    {0, 1, back % 5 == 0 ? -1200 : 0, "15:00:00", "1"}};
        for (const auto& r : rows) {
            if (r.fen == 0)
                continue;
            c.exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, "
                                  "CZYXM0, JFBZ00) VALUES (:djh, 0, :lb, :je, :rq, :sj, :zffs, :mc, 0, 1031, :xm, :bz)"),
                   {{QStringLiteral("djh"), ++djh}, {QStringLiteral("lb"), r.accountClass}, {QStringLiteral("je"), Money::fromFen(r.fen)},
                    {QStringLiteral("rq"), day.toString(QStringLiteral("yyyyMMdd"))}, {QStringLiteral("sj"), QString::fromLatin1(r.time)},
                    {QStringLiteral("zffs"), r.mode}, {QStringLiteral("mc"), r.mode == 1 ? u8("现金") : u8("银行卡")},
                    {QStringLiteral("xm"), u8("刘晓")}, {QStringLiteral("bz"), QString::fromLatin1(r.flag)}});
        }
        db::StoredProc p(c, QStringLiteral("SP_SF_JKB000_REG000_YJ"));
        p.set(QStringLiteral("AS_JSRQ00"), day.toString(QStringLiteral("yyyyMMdd")));
        p.set(QStringLiteral("AS_JSSJ00"), QStringLiteral("17:30:00"));
        p.set(QStringLiteral("AD_CZY000"), 1031);
        p.set(QStringLiteral("AS_CZYXM0"), u8("刘晓"));
        p.set(QStringLiteral("AS_SFY000"), u8("刘晓_1031"));
        p.set(QStringLiteral("AD_SFY000"), 1031);
        p.set(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
        p.execProc();
        if (!p.str(QStringLiteral("AS_YHMSG0")).trimmed().isEmpty())
            throw db::DbError::refusal(p.str(QStringLiteral("AS_YHMSG0")));
        if (back % 2 == 0)
            c.exec(QStringLiteral("INSERT INTO BM_JKQR00 (JKDH00, QRRQ00, QRSJ00, QRRY00, QRRYXM) VALUES (:jk, :rq, '18:00:00', 5001, :xm)"),
                   {{QStringLiteral("jk"), p.str(QStringLiteral("AS_JKDH00")).toLongLong()},
                    {QStringLiteral("rq"), day.toString(QStringLiteral("yyyyMMdd"))}, {QStringLiteral("xm"), u8("陈会计")}});
    }
}

} // namespace

void seedHandInDemoData(db::Connection& c)
{
    const char* const windows[] = {"收费一窗", "收费二窗", "收费三窗"};
    for (int i = 0; i < 3; ++i)
        c.exec(QStringLiteral("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00) VALUES (:no, :name, '2', 101, '1')"),
               {{QStringLiteral("no"), QString::number(i + 1)}, {QStringLiteral("name"), u8(windows[i])}});
    const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        c.exec(QStringLiteral("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (:xh, :mc, '23:00:00', '0')"),
               {{QStringLiteral("xh"), i + 1}, {QStringLiteral("mc"), u8(days[i])}});
    c.exec(QStringLiteral("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, PJSFTD, XTDM00, MZZYBZ, SFYX00) VALUES ('5', :name, 'N', '4', '0', 'Y')"),
           {{QStringLiteral("name"), u8("缴款单")}});
    // Hand-in sheet books: 1001 from 5001001, 1002 from 5002001, 2001 from 5003001.
    int book = 500;
    for (const auto& [op, first] : {std::pair{1001, "5001"}, {1002, "5002"}, {2001, "5003"}}) {
        const QString prefix = QString::fromLatin1(first);
        c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                              "VALUES (:id, :op, 'Y', '5', :first, :first, :last, '1')"),
               {{QStringLiteral("id"), ++book}, {QStringLiteral("op"), QString::number(op)},
                {QStringLiteral("first"), prefix + QStringLiteral("001")}, {QStringLiteral("last"), prefix + QStringLiteral("999")}});
    }
    // 5001 陈会计 (password 5678) of the finance office confirms hand-in sheets.
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, BMBH00, YGXZ00) "
                          "VALUES (5001, '5001', :name, '1', :hash, 101, '2')"),
           {{QStringLiteral("name"), u8("陈会计")}, {QStringLiteral("hash"), shell::HashPassword(5001, QStringLiteral("5678"))}});
    c.exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (5001, '01'), (5001, 'CW')"));
    c.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('4', '4JKQR0', :name, :name, '1')"),
           {{QStringLiteral("name"), u8("收费员缴款确认")}});
    c.exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '4JKQR0')"));
    seedHandInMonth(c);
}

} // namespace his::cashier
