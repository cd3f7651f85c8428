/*
 * Seeds cashier windows, cut-off times, sheet books and a finance operator, then generates two
 * thirty-day histories that end yesterday. seedHandInDemoData is the entry point and calls
 * seedHandInMonth before seedWorkloadMonth, because the first inserts employee 1031, under whose
 * number both book. The hand-in month alternates between inserting a day's takings and calling the
 * stored procedure that hands them in. The workload month writes plain rows linked by computed
 * numbers. Dates count back from the server's date, so the content depends on the day of the run.
 */
#include "HandInDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/PasswordForms.h"

#include <utility>

namespace his::cashier {

namespace {
// The Chinese literals are UTF-8 bytes and have to be decoded as such; a Latin-1 conversion would
// garble them.
QString u8(const char* text) { return QString::fromUtf8(text); }

// A month of 刘晓's (1031) takings for the hand-in reports: each day cash and card charges, a
// deposit and now and then a refund, handed in at 17:30 through the hand-in procedure; every
// other sheet confirmed by 陈会计.
void seedHandInMonth(db::Connection& c)
{
    // 刘晓 is inserted here and not again in the workload month, which relies on this row.
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00) VALUES (1031, '1031', :name, '1', 101, '3')"),
           {{QStringLiteral("name"), u8("刘晓")}});
    // The database server's date is used, not the local clock, so the rows fit what queries on the
    // server call today.
    const QDate today = c.serverNow().date();
    qint64 djh = 870000;
    // Runs from the oldest day to yesterday. Each day's takings go in just before its hand-in, so
    // later days do not exist yet when the procedure runs.
    for (int back = 30; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        const struct {
            int accountClass, mode;
            // Amounts are in fen and shift with the day so that totals differ: back = 30 gives
            // 80.00 cash and 33.00 by card, back = 1 gives 51.00 and 30.10. The refund of 12.00 is
            // negative and falls on every fifth day.
            qint64 fen;
            const char* time;
            const char* flag;
        } rows[] = {{0, 1, 5000 + back * 100, "09:00:00", "0"},
                    {0, 8, 3000 + back * 10, "10:00:00", "0"},
                    {1, 1, 10000, "11:00:00", "0"},
                    {0, 1, back % 5 == 0 ? -1200 : 0, "15:00:00", "1"}};
        for (const auto& r : rows) {
            // An amount of 0 stands for a day without a refund. Skipping it before ++djh leaves no
            // gap in the numbers: 30 days with three rows and six refunds run from 870001 to
            // 870096.
            if (r.fen == 0)
                continue;
            c.exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, "
                                  "CZYXM0, JFBZ00) VALUES (:djh, 0, :lb, :je, :rq, :sj, :zffs, :mc, 0, 1031, :xm, :bz)"),
                   {{QStringLiteral("djh"), ++djh}, {QStringLiteral("lb"), r.accountClass}, {QStringLiteral("je"), Money::fromFen(r.fen)},
                    {QStringLiteral("rq"), day.toString(QStringLiteral("yyyyMMdd"))}, {QStringLiteral("sj"), QString::fromLatin1(r.time)},
                    {QStringLiteral("zffs"), r.mode}, {QStringLiteral("mc"), r.mode == 1 ? u8("现金") : u8("银行卡")},
                    {QStringLiteral("xm"), u8("刘晓")}, {QStringLiteral("bz"), QString::fromLatin1(r.flag)}});
        }
        // A new call object per day keeps one day's results from being read as the next day's.
        db::StoredProc p(c, QStringLiteral("SP_SF_JKB000_REG000_YJ"));
        p.set(QStringLiteral("AS_JSRQ00"), day.toString(QStringLiteral("yyyyMMdd")));
        // The hand-in time lies after the day's last row at 15:00, so all of that day's takings
        // fall before it.
        p.set(QStringLiteral("AS_JSSJ00"), QStringLiteral("17:30:00"));
        p.set(QStringLiteral("AD_CZY000"), 1031);
        p.set(QStringLiteral("AS_CZYXM0"), u8("刘晓"));
        p.set(QStringLiteral("AS_SFY000"), u8("刘晓_1031"));
        p.set(QStringLiteral("AD_SFY000"), 1031);
        p.set(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
        p.execProc();
        // The procedure reports a refusal as text in AS_YHMSG0; blank or only spaces means
        // success. Throwing here ends the seeding before a confirmation is written for a sheet
        // that was refused.
        if (!p.str(QStringLiteral("AS_YHMSG0")).trimmed().isEmpty())
            throw db::DbError::refusal(p.str(QStringLiteral("AS_YHMSG0")));
        // Even values of back are confirmed, fifteen sheets of the thirty; yesterday's, back = 1,
        // stays open. The sheet number comes from the procedure's AS_JKDH00.
        if (back % 2 == 0)
            c.exec(QStringLiteral("INSERT INTO BM_JKQR00 (JKDH00, QRRQ00, QRSJ00, QRRY00, QRRYXM) VALUES (:jk, :rq, '18:00:00', 5001, :xm)"),
                   {{QStringLiteral("jk"), p.str(QStringLiteral("AS_JKDH00")).toLongLong()},
                    {QStringLiteral("rq"), day.toString(QStringLiteral("yyyyMMdd"))}, {QStringLiteral("xm"), u8("陈会计")}});
    }
}

// A month of 刘晓's (1031) charges and registrations for the workload counts, and of the physio
// room's (8701) treatments and electrocardiograms for the labour fees: each day the room carries
// out its own treatment and sends an electrocardiogram to the ECG room (8702).
void seedWorkloadMonth(db::Connection& c)
{
    const auto q = [](const char* t) { return QString::fromUtf8(t); };
    // The first element spells out std::tuple and fixes the element type; the braces after it are
    // converted to that type.
    for (const auto& [id, name, order] : {std::tuple{8701, "理疗科", 87}, {8702, "心电图室", 88}})
        c.exec(q("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00, PXXH00) VALUES (:id, :name, '1', '100001', :px)"),
               {{q("id"), id}, {q("name"), q(name)}, {q("px"), order}});
    // The price is text and the result of parse is dereferenced unchecked, so a literal added here
    // must be a valid amount.
    for (const auto& [id, name, invoiceItem, price, code] : {std::tuple{87001, "理疗", 12, "15", "LL"}, {87002, "心电图", 8, "25", "XDT"}})
        c.exec(q("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, PYSM00, WBSM00, DW0000, BH0000, BMGZID) "
                 "VALUES (:id, :name, :price, :fp, :code, :code, '次', :code, '1')"),
               {{q("id"), id}, {q("name"), q(name)}, {q("price"), *Money::parse(q(price))}, {q("fp"), invoiceItem}, {q("code"), q(code)}});
    // Class 77 is the physio class that the daily registrations below use on even days.
    c.exec(q("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (77, '理疗挂号', 0, 'Y')"));
    const QDate today = c.serverNow().date();
    for (int back = 30; back >= 1; --back) {
        const QString day = today.addDays(-back).toString(q("yyyyMMdd"));
        // Numbers are a fixed base plus back, which links the day's rows without a lookup: back =
        // 12 gives settlement 8890012 and bill 8880012. The bases are far enough apart for thirty
        // days.
        const qint64 settlement = 8890000 + back, bill = 8880000 + back;
        // Every third day is insured, ten days in all, and then carries 20 in TCJJZF.
        const bool insured = back % 3 == 0;
        // The total of 55 is typed here and must equal the bill's two lines below, 30 for the
        // treatment and 25 for the electrocardiogram.
        c.exec(q("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, HJJE00, ZFJE00, SFYB00, TCJJZF, GRZHZF, XJFKJE, "
                 "JZY000, CZYXM0) VALUES (:jz, 0, 0, 0, :rq, '10:00:00', 55, 55, :yb, :tc, 0, 55, 1031, :xm)"),
               {{q("jz"), settlement}, {q("rq"), day}, {q("yb"), insured ? q("Y") : q("N")}, {q("tc"), insured ? 20 : 0}, {q("xm"), q("刘晓")}});
        c.exec(q("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, CZRQ00, CZSJ00, CZY000, CZYXM0) VALUES (:djh, :jz, :mzh, :rq, '10:00:00', 1031, :xm)"),
               {{q("djh"), bill}, {q("jz"), settlement}, {q("mzh"), q("WL") + day}, {q("rq"), day}, {q("xm"), q("刘晓")}});
        // The treatment is one line of 30 here, while its order below holds quantity 2 at 15; both
        // come to 30.
        for (const auto& [item, name, amount] : {std::tuple{87001, "理疗", 30}, {87002, "心电图", 25}})
            c.exec(q("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDW00, XMSL00, XMDJ00, HJJE00, KDKS00, ZXKS00, CZRQ00, CZSJ00) "
                     "VALUES (:djh, :item, :name, '次', 1, :je, :je, 8701, 8701, :rq, '10:00:00')"),
                   {{q("djh"), bill}, {q("item"), item}, {q("name"), q(name)}, {q("je"), amount}, {q("rq"), day}});
        c.exec(q("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:jz, 12, '治疗费', 55)"), {{q("jz"), settlement}});
        // back % 3 spreads the prescriptions evenly over the classes 0, 1 and 2, ten days each.
        c.exec(q("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, YPDLBH, DJH000) VALUES (:cf, 0, :lb, :djh)"),
               {{q("cf"), q("WL") + day}, {q("lb"), QString::number(back % 3)}, {q("djh"), bill}});
        // The treatment carried out by the room itself, the electrocardiogram by the ECG room.
        for (const auto& [slot, item, quantity, price, executing, time] :
             {std::tuple{1, 87001, 2, 15, 8701, "10:30:00"}, {2, 87002, 1, 25, 8702, "11:00:00"}}) {
            // Multiplying by ten leaves room for the slot: back = 12 gives orders 8870121 and
            // 8870122.
            const qint64 order = 8870000 + back * 10 + slot;
            // The ordering department is 8701 for both orders; the executing one differs and is
            // stored with the execution record below. SFDJH0 ties the order to the day's bill.
            c.exec(q("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, SFDJH0, KDKSBH, SL0000, XMZT00, ZXRQ00) "
                     "VALUES (:id, :gh, '0', :djh, 8701, :sl, '3', :rq)"),
                   {{q("id"), order}, {q("gh"), q("WL") + day}, {q("djh"), bill}, {q("sl"), quantity}, {q("rq"), day}});
            // An order has a single fee line, so the order number can serve as the line's own id
            // too.
            c.exec(q("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, SFXMID, SFCS00, JJJE00, SL0000) VALUES (:id, :id, :item, 1, :price, :sl)"),
                   {{q("id"), order}, {q("item"), item}, {q("price"), price}, {q("sl"), quantity}});
            c.exec(q("INSERT INTO YJ_YWZXJL (YJDJH0, ZXRQ00, ZXSJ00, ZXKSBH, ZXR000, ZXCS00) VALUES (:id, :rq, :sj, :zx, 1031, 1)"),
                   {{q("id"), order}, {q("rq"), day}, {q("sj"), q(time)}, {q("zx"), executing}});
        }
        // A cash registration each day, on the physio class every other day.
        const qint64 regSettlement = 8895000 + back, regBill = 8885000 + back;
        c.exec(q("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, THBZ00, DJH000, GHJE00, GHYXM0) "
                 "VALUES (:id, :no, 0, :lb, :rq, '09:30:00', '1', :djh, 5, :xm)"),
               {{q("id"), 8890000 + back}, {q("no"), q("WLGH") + day}, {q("lb"), back % 2 == 0 ? 77 : 1}, {q("rq"), day}, {q("djh"), regBill},
                {q("xm"), q("刘晓")}});
        c.exec(q("INSERT INTO SF_BRFY00 (DJH000, JZDH00, CZRQ00, CZSJ00, CZY000) VALUES (:djh, :jz, :rq, '09:30:00', 1031)"),
               {{q("djh"), regBill}, {q("jz"), regSettlement}, {q("rq"), day}});
        c.exec(q("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, HJJE00, XJFKJE, JZY000, CZYXM0) "
                 "VALUES (:jz, 0, 0, 0, :rq, '09:30:00', 5, 5, 1031, :xm)"),
               {{q("jz"), regSettlement}, {q("rq"), day}, {q("xm"), q("刘晓")}});
    }
}

} // namespace

void seedHandInDemoData(db::Connection& c)
{
    const char* const windows[] = {"收费一窗", "收费二窗", "收费三窗"};
    for (int i = 0; i < 3; ++i)
        c.exec(QStringLiteral("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00) VALUES (:no, :name, '2', 101, '1')"),
               {{QStringLiteral("no"), QString::number(i + 1)}, {QStringLiteral("name"), u8(windows[i])}});
    // Monday comes first because i + 1 is stored as the weekday number, 1 for Monday up to 7 for
    // Sunday, the same count as QDate::dayOfWeek.
    const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        c.exec(QStringLiteral("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (:xh, :mc, '23:00:00', '0')"),
               {{QStringLiteral("xh"), i + 1}, {QStringLiteral("mc"), u8(days[i])}});
    // Kind 5 is the hand-in sheet; the books below carry it in PJLXBM.
    c.exec(QStringLiteral("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, PJSFTD, XTDM00, MZZYBZ, SFYX00) VALUES ('5', :name, 'N', '4', '0', 'Y')"),
           {{QStringLiteral("name"), u8("缴款单")}});
    // Hand-in sheet books: 1001 from 5001001, 1002 from 5002001, 2001 from 5003001.
    int book = 500;
    // Each operator gets 999 sheet numbers, for example 5001001 to 5001999 for 1001. The book ids
    // become 501 to 503, as the counter is raised before use.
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
           {{QStringLiteral("name"), u8("陈会计")}, {QStringLiteral("hash"), session::HashPassword(5001, QStringLiteral("5678"))}});
    // The right to confirm comes through group CW: 5001 belongs to it, the module is registered
    // next, and the grant after that joins the two.
    c.exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (5001, '01'), (5001, 'CW')"));
    c.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('4', '4JKQR0', :name, :name, '1')"),
           {{QStringLiteral("name"), u8("收费员缴款确认")}});
    c.exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '4JKQR0')"));
    // Comes after employee 5001 is inserted, since the month's confirmations are booked under that
    // number.
    seedHandInMonth(c);
    seedWorkloadMonth(c);
}

} // namespace his::cashier
