/*
 * Generates thirty days of deposit history for three patients by arithmetic on the day and patient
 * index, so amounts, modes and refunds come out the same on each run while the dates follow the
 * server's clock. For each patient and day it writes a receipt, a deposit that refers to it, at
 * times a charge, and then a daily balance row. The patients' figures are summed as they are made,
 * and the hospital's balance row closes the day.
 */
#include "DepositBalanceDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <map>

namespace his::accounts {

void seedDepositBalanceDemoData(db::Connection& c)
{
    const auto text = [](const char* s) { return QString::fromUtf8(s); };
    // Paired by position with names, and the loops count to a fixed 3, so a further patient means
    // changing both arrays and both loop limits.
    const qint64 patients[] = {968001, 968002, 968003};
    const char* names[] = {"余月甲", "余月乙", "余月丙"};
    for (int i = 0; i < 3; ++i) {
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, SFYX00) VALUES (:id, :record, :name, '女', 1, 'Y')"),
               {{QStringLiteral("id"), patients[i]}, {QStringLiteral("record"), QStringLiteral("YE%1").arg(patients[i])},
                {QStringLiteral("name"), text(names[i])}});
        // Accounts are opened at zero and stay so here: the running balances built below go to
        // SF_YJJYE0 only.
        c.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, JCQFJE, SFDJ00, TYJE00, BJJE00) "
                              "VALUES (:id, 1, 0, 0, 0, 0, 0, '0', 0, 0)"),
               {{QStringLiteral("id"), patients[i]}});
    }
    // Their own cashier, whom no hand-in of the demo's staff takes in.
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, PYSM00, WBSM00) "
                          "VALUES (9680, '9680', :name, '1', 101, 'YSF', 'YSF')"),
           {{QStringLiteral("name"), text("余收费")}});
    const QDate today = c.serverNow().date();
    const int modes[] = {1, 2, 8, 18};
    const char* modeNames[] = {"现金", "转账", "银行卡", "电子钱包"};
    // Each patient's and the hospital's balance carried from day to day.
    std::map<qint64, Money> balance;
    // Both counters are raised before use, so the first document is 968101 and the first receipt
    // 968501. Deposits and charges share djh: 90 deposits and 45 charges end at 968235.
    qint64 djh = 968100, pjh = 968500;
    int serial = 0;
    // Runs from the oldest day to yesterday, because each day's opening balance is the closing
    // balance of the day before. Today gets no rows.
    for (int d = 30; d >= 1; --d) {
        const QString day = today.addDays(-d).toString(QStringLiteral("yyyyMMdd"));
        // Declared inside the loop so that the hospital's totals start from zero each day; only
        // balance lives across days.
        Money hospitalIn, hospitalOut, hospitalReceived, hospitalWalletIn, hospitalWalletOut;
        for (int i = 0; i < 3; ++i) {
            const qint64 patient = patients[i];
            // Shifts the mode by one for each day and patient. With d = 30 and i = 0, 30 % 4 = 2
            // picks mode 8.
            const int m = (d + i) % 4;
            const bool refund = (d + i) % 7 == 0;
            // The size lies between 20 and 219 yuan, and a refund is the same figure made
            // negative. For i = 0, d = 30 gives 510 % 200 + 20 = 130, while d = 28 is a multiple
            // of 7 and gives -96.
            const Money amount = Money::fromYuan(((d * 17 + i * 29) % 200 + 20)) * (refund ? -1 : 1);
            // Padded to six digits, from Y000001 to Y000090.
            const QString receipt = QStringLiteral("Y%1").arg(++serial, 6, 10, QChar(u'0'));
            c.exec(QStringLiteral("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, CZY000, CZYXM0, BRID00, XJJE00) "
                                  "VALUES (:pjh, :xh, '0', :type, :rq, '09:30:00', 9680, :czy, :id, :je)"),
                   {{QStringLiteral("pjh"), ++pjh}, {QStringLiteral("xh"), receipt}, {QStringLiteral("type"), refund ? QStringLiteral("2") : QStringLiteral("7")},
                    {QStringLiteral("rq"), day}, {QStringLiteral("czy"), text("余收费")}, {QStringLiteral("id"), patient}, {QStringLiteral("je"), amount}});
            // pjh is not raised again here: the deposit must point at the receipt inserted just
            // before it.
            c.exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, "
                                  "CZYXM0, JFBZ00, PJH000, PJXH00) VALUES (:djh, :id, 1, :je, :rq, '09:30:00', :fs, :fsmc, 0, 9680, :czy, :bz, :pjh, :xh)"),
                   {{QStringLiteral("djh"), ++djh}, {QStringLiteral("id"), patient}, {QStringLiteral("je"), amount}, {QStringLiteral("rq"), day},
                    {QStringLiteral("fs"), modes[m]}, {QStringLiteral("fsmc"), text(modeNames[m])}, {QStringLiteral("czy"), text("余收费")},
                    {QStringLiteral("bz"), refund ? QStringLiteral("1") : QStringLiteral("0")}, {QStringLiteral("pjh"), pjh}, {QStringLiteral("xh"), receipt}});
            // Every other day a charge settled from the account.
            const Money settled = (d + i) % 2 == 0 ? Money::fromYuan((d * 7 + i * 3) % 30 + 5) : Money();
            // An odd d + i leaves settled at zero and writes no charge. An even one gives 5 to 34
            // yuan, for example 210 % 30 + 5 = 5 for d = 30 and i = 0.
            if (settled != Money())
                c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, CZRQ00, CZSJ00) "
                                      "VALUES (:djh, 0, 1, :id, :je, :je, :rq, '14:00:00')"),
                       {{QStringLiteral("djh"), ++djh}, {QStringLiteral("id"), patient}, {QStringLiteral("je"), settled}, {QStringLiteral("rq"), day}});
            const Money wallet = modes[m] == 18 ? amount : Money();
            // Copied before the next line overwrites the map entry, since the row needs both
            // opening and closing balance. A patient's first day starts at zero: 968001 goes from
            // 0 to 0 + 130 - 5 = 125.
            const Money before = balance[patient];
            balance[patient] = before + amount - settled;
            // YJJSR0 takes only payments that are neither refunds nor wallet money. Wallet amounts
            // are split by sign: 159 paid at d = 30, i = 1 goes to DZQBSR, and the -139 refunded
            // at d = 7, i = 0 goes to DZQBTC.
            c.exec(QStringLiteral("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, CZSJ00, SQJC00, BQJC00, BRZJ00, BRJS00, YJJSR0, GRZHZF, TCJJZF, "
                                  "DZQBSR, DZQBTC) VALUES (:id, :rq, '23:59:59', :sq, :bq, :zj, :js, :sr, 0, 0, :qbsr, :qbtc)"),
                   {{QStringLiteral("id"), patient}, {QStringLiteral("rq"), day}, {QStringLiteral("sq"), before},
                    {QStringLiteral("bq"), balance[patient]}, {QStringLiteral("zj"), amount}, {QStringLiteral("js"), settled},
                    {QStringLiteral("sr"), refund || wallet != Money() ? Money() : amount},
                    {QStringLiteral("qbsr"), wallet > Money() ? wallet : Money()}, {QStringLiteral("qbtc"), wallet < Money() ? wallet : Money()}});
            // Refunds are negative, so this sum is net of them, whereas hospitalReceived below
            // leaves them out.
            hospitalIn += amount;
            hospitalOut += settled;
            if (!refund && wallet == Money())
                hospitalReceived += amount;
            if (wallet > Money())
                hospitalWalletIn += wallet;
            if (wallet < Money())
                hospitalWalletOut += wallet;
        }
        // Key 0 holds the hospital's balance, and the row is stored with BRID00 0, so no patient
        // may have that id. On the first day 477 comes in and 16 goes out, leaving 461, the sum of
        // the patients' 125, 159 and 177.
        const Money before = balance[0];
        balance[0] = before + hospitalIn - hospitalOut;
        c.exec(QStringLiteral("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, CZSJ00, SQJC00, BQJC00, BRZJ00, BRJS00, YJJSR0, GRZHZF, TCJJZF, "
                              "DZQBSR, DZQBTC) VALUES (0, :rq, '23:59:59', :sq, :bq, :zj, :js, :sr, 0, 0, :qbsr, :qbtc)"),
               {{QStringLiteral("rq"), day}, {QStringLiteral("sq"), before}, {QStringLiteral("bq"), balance[0]}, {QStringLiteral("zj"), hospitalIn},
                {QStringLiteral("js"), hospitalOut}, {QStringLiteral("sr"), hospitalReceived}, {QStringLiteral("qbsr"), hospitalWalletIn},
                {QStringLiteral("qbtc"), hospitalWalletOut}});
    }
}

} // namespace his::accounts
