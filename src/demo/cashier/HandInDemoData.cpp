#include "HandInDemoData.h"

#include "platform/db/Connection.h"
#include "shell/PasswordForms.h"

#include <utility>

namespace his::cashier {

namespace {
QString u8(const char* text) { return QString::fromUtf8(text); }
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
}

} // namespace his::cashier
