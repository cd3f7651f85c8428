// The hand-in: the sheet takes each open payment of the cashier up to the cut-off once, its
// figures are the sums of what it took, and the confirmation needs the right and another's sheet.
#include "cashier/engine/CutOffTimes.h"
#include "cashier/engine/HandIn.h"
#include "cashier/engine/SheetConfirmation.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>

namespace his::cashier {
namespace {

// Dereferences the parse result unchecked, so the text must be a well-formed amount.
Money m(const char* yuan) { return *Money::parse(QString::fromLatin1(yuan)); }

// Finance and FinanceKindFive get the confirmation right in SetUp(), Clerk does not. The numbers
// are repeated as literals in some of the SQL, so they have to be changed together.
constexpr qint64 Cashier1 = 1001, Cashier2 = 1002, Finance = 2001, Clerk = 2002, FinanceKindFive = 2003;
const QDate Today(2026, 12, 14);   // the fixed clock: 09:30:00, so the latest cut-off is 09:25:00

// One payment row as the test seeds it, with the receipt kind and whether the hand-in at 09:25
// must take it.
struct Pay {
    // djh to flag are stored by seed(). The kind and the taken mark are not written to the
    // database; they are what the first test compares the sheet with. A settlement of 0 means
    // none, and a receipt of 0 is stored as NULL, because charges reach their invoice through the
    // settlement.
    qint64 djh, cashier;
    int accountClass;
    const char* amount;
    int mode;
    const char* date;
    const char* time;
    qint64 settlement, receipt;
    const char* flag;
    const char* kind;
    bool taken;
};
// The rows taken come to 50 - 10 + 100 - 30 = 110.00 cash, 20 + 5 = 25.00 transfer, 35.50 card
// (the voided deposit cancels out) and 12.30 wallet. These sums return in the tests for the
// preview, the list and the stations.
const Pay Payments[] = {
    {1, Cashier1, 0, "50.00", 1, "20261214", "08:00:00", 101, 0, "0", "1", true},      // charge, cash
    {2, Cashier1, 0, "20.00", 2, "20261214", "08:10:00", 102, 0, "0", "1", true},      // charge, transfer
    {3, Cashier1, 0, "35.50", 8, "20261214", "08:20:00", 103, 0, "0", "1", true},      // charge, bank card
    {4, Cashier1, 0, "12.30", 18, "20261214", "08:30:00", 104, 0, "0", "1", true},     // charge, wallet
    {5, Cashier1, 0, "-10.00", 1, "20261214", "08:40:00", 105, 0, "1", "1", true},     // charge refund
    {6, Cashier1, 1, "100.00", 1, "20261214", "08:50:00", 0, 601, "0", "7", true},     // deposit
    {7, Cashier1, 1, "-30.00", 1, "20261214", "09:00:00", 0, 602, "1", "2", true},     // deposit refund
    {8, Cashier1, 1, "40.00", 8, "20261214", "09:05:00", 0, 603, "2", "7", true},      // voided deposit
    {9, Cashier1, 1, "-40.00", 8, "20261214", "09:06:00", 0, 603, "2", "7", true},     // its counter row
    {10, Cashier1, 0, "0.00", 1, "20261214", "09:10:00", 0, 0, "0", "1", true},        // a 0.00 row
    {11, Cashier1, 0, "15.00", 1, "20261214", "09:25:01", 106, 0, "0", "1", false},    // after the cut-off
    {12, Cashier2, 0, "25.00", 1, "20261214", "08:00:00", 107, 0, "0", "1", false},    // another cashier
    {13, Cashier1, 0, "5.00", 2, "20261213", "23:00:00", 0, 0, "0", "1", true},        // the day before
};

// The net amounts of one receipt kind on a sheet, by payment mode. Tests build it from the seeded
// payments as well as from the stored sheet and compare the two.
struct Figures {
    Money cash, transfer, card, wallet, total;
};

// The tests share the seeded payments and call the two handIn() helpers, which return the result
// unjudged, so that a refusal can be checked as well as a success. Changes a test makes to
// settings apply to its later hand-ins.
class HandInTest : public test::EngineDbTest {
protected:
    // Seeds employees, the confirmation right, receipt kinds, modes, payments and their receipts
    // in one committed save. Tests that add rows do so in saves of their own, before the hand-in
    // that should see them.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (10, '门诊收费处', '000001')"));
        // The last value is the employee kind. Kind "5" is there to be refused as a confirmer even
        // though that employee holds the right.
        for (const auto& [id, name, badge, kind] :
             {std::tuple{Cashier1, "王收费", "wsf", "1"}, {Cashier2, "李收费", "lsf", "1"}, {Finance, "赵财务", "zcw", "2"},
              {Clerk, "钱会计", "qkj", "2"}, {FinanceKindFive, "孙出纳", "scn", "5"}})
            db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :xkh, 10, :xz)"),
                      {{S("id"), id}, {S("xm"), S(name)}, {S("xkh"), S(badge)}, {S("xz"), S(kind)}});
        // The right to confirm is reached in three steps: the module 4JKQR0 exists, the group CW
        // is given it, and employees 2001 and 2003 are members of CW. Clerk 2002 is left out on
        // purpose.
        db().exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '4JKQR0', '缴款确认', '1')"));
        db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '4JKQR0')"));
        db().exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (2001, 'CW'), (2003, 'CW')"));
        for (const auto& [code, name] : {std::pair{"1", "门诊发票"}, {"2", "预交金退款单"}, {"5", "缴款单"}, {"7", "预交金收据"}})
            db().exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES (:bh, :mc)"), {{S("bh"), S(code)}, {S("mc"), S(name)}});
        for (const auto& [id, name] : {std::pair{1, "现金"}, {2, "转账"}, {8, "银行卡"}, {18, "电子钱包"}})
            db().exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :mc)"), {{S("id"), id}, {S("mc"), S(name)}});
        for (const Pay& p : Payments)
            seed(p);
        // Invoices of the settlements, deposit receipts (603 voided), and the invoice items.
        for (qint64 jz = 101; jz <= 107; ++jz) {
            // Receipt ids are the settlement plus 400 and printed numbers the settlement padded to
            // seven digits: settlement 101 has invoice 501 with the number 0000101.
            db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00) VALUES (:jz, :pj, 1)"), {{S("jz"), jz}, {S("pj"), jz + 400}});
            receipt(jz + 400, "1", QString::number(jz).rightJustified(7, u'0'), "0");
        }
        receipt(601, "7", S("0000007"), "0");
        receipt(602, "2", S("0000050"), "0");
        // State "1" marks the deposit receipt as voided. It belongs to payments 8 and 9, which
        // cancel each other out, and must be counted as voided on the sheet.
        receipt(603, "7", S("0000008"), "1");
        // The items of 501 add up to payment 1, 30 + 20 = 50. Invoice 506 belongs to the late
        // payment 11, so its 15 for the same item must not reach the first sheet.
        db().exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) VALUES (501, 1, '西药费', 30), (501, 2, '检查费', 20), "
                    "(502, 3, '治疗费', 20), (506, 1, '西药费', 15)"));
        save.commit();
    }

    // Opens no save of its own; the caller does and commits it. The expectations in Pay are not
    // stored.
    void seed(const Pay& p)
    {
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, JFBZ00, "
                    "PJH000) VALUES (:djh, 1, :lb, :je, :rq, :sj, :zffs, :jz, :czy, 'x', :bz, :pjh)"),
                  {{S("djh"), p.djh}, {S("lb"), p.accountClass}, {S("je"), m(p.amount)}, {S("rq"), S(p.date)}, {S("sj"), S(p.time)},
                   {S("zffs"), p.mode}, {S("jz"), p.settlement}, {S("czy"), p.cashier}, {S("bz"), S(p.flag)},
                   {S("pjh"), p.receipt ? db::Value(p.receipt) : db::Value()}});
    }
    // Adds a bare receipt without amounts or a group number; tests about splitting and reprinting
    // fill those in before they start.
    void receipt(qint64 id, const char* type, const QString& no, const char* state)
    {
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00) VALUES (:id, :no, :zt, :lx)"),
                  {{S("id"), id}, {S("no"), no}, {S("zt"), S(state)}, {S("lx"), S(type)}});
    }

    // Takes the connection as a parameter because the station test hands in from several at once.
    // Cashier and hand-in have to go through the same one.
    Registered handIn(db::Connection& c, qint64 cashier, const char* time, const QString& serial = S("J0001"))
    {
        return commitHandIn(c, settings, Finance, S("赵财务"), cashierById(c, cashier), Today,
                            S(time), serial);
    }
    Registered handIn(qint64 cashier, const char* time) { return handIn(db(), cashier, time); }

    // The sheet's figures per receipt kind as stored, cash and card net of their refunds.
    std::map<QString, Figures> sheetFigures(const QString& sheet)
    {
        std::map<QString, Figures> f;
        for (const db::Row& r : db().query(S("SELECT * FROM BM_JKB000 WHERE JKDH00 = :d"), {{S("d"), sheet.toLongLong()}}))
            f[r.str(u"PJBH00")] = {r.money(u"XJJE00") + r.money(u"HSZFJE"), r.money(u"ZZJE00"), r.money(u"YHKJE0") + r.money(u"HSYHK0"),
                                   r.money(u"DZQBJE"), r.money(u"ZJJE00")};
        return f;
    }
    QString text(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }

    HandInSettings settings;
};

// Needed for comparing whole maps of figures with EXPECT_EQ; all five amounts must agree.
bool operator==(const Figures& a, const Figures& b)
{
    return a.cash == b.cash && a.transfer == b.transfer && a.card == b.card && a.wallet == b.wallet && a.total == b.total;
}
// GoogleTest finds this function by the type's namespace and uses it for failure messages. It has
// to stay in the same namespace as Figures, or a mismatch would be printed as raw bytes.
void PrintTo(const Figures& f, std::ostream* os)
{
    *os << f.cash.toString(2).toStdString() << '/' << f.transfer.toString(2).toStdString() << '/' << f.card.toString(2).toStdString()
        << '/' << f.wallet.toString(2).toStdString() << '/' << f.total.toString(2).toStdString();
}

// Builds the expected sheet from the payment table itself, compares the stored one with it, and
// then checks receipts, number range and items. At the end it shows that a second sheet takes just
// what the first left open.
TEST_F(HandInTest, TheSheetsFiguresAreTheSumsOfThePaymentsItTook)
{
    const Registered r = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    std::map<QString, Figures> expected;
    for (const Pay& p : Payments) {
        // The mark on the payment is the sheet's number, or 0 while it is open. Checking it for
        // all rows also catches a payment taken that should not be.
        const qint64 mark = db().queryValue(S("SELECT JKBID0 FROM SF_BRJFB0 WHERE DJH000 = :d"), {{S("d"), p.djh}}).toInt();
        EXPECT_EQ(mark, p.taken ? r.sheet.toLongLong() : 0) << "payment " << p.djh;
        if (!p.taken)
            continue;
        Figures& f = expected[S(p.kind)];
        const Money a = m(p.amount);
        f.total += a;
        (p.mode == 1 ? f.cash : p.mode == 2 ? f.transfer : p.mode == 8 ? f.card : f.wallet) += a;
    }
    EXPECT_EQ(sheetFigures(r.sheet), expected);
    // Refunds stand apart from what the receipts took; a void's counter row is no refund.
    for (const auto& [kind, columns] : {std::pair{"1", "50.00|-10.00|40.00|1|0.00|122.80"}, {"2", "0.00|-30.00|-30.00|1|0.00|0.00"},
                                        {"7", "100.00|0.00|100.00|0|0.00|100.00"}}) {
        // For invoices: 50.00 received in cash, 10.00 refunded, 40.00 to hand in, one refund. The
        // subtotal 122.80 is 50 + 25 + 35.50 + 12.30, without the refund. For deposits the voided
        // 40.00 and its counter row leave the card refund at 0.00.
        const db::Row row = db().query(S("SELECT XJJE00, HSZFJE, JKJE00, HSZFH0, HSYHK0, PJHJJE FROM BM_JKB000 WHERE JKDH00 = :d AND "
                                         "PJBH00 = :k"),
                                       {{S("d"), r.sheet.toLongLong()}, {S("k"), S(kind)}})
                                .first();
        EXPECT_EQ(QStringList({row.money(u"XJJE00").toString(2), row.money(u"HSZFJE").toString(2), row.money(u"JKJE00").toString(2),
                               row.str(u"HSZFH0").trimmed(), row.money(u"HSYHK0").toString(2), row.money(u"PJHJJE").toString(2)})
                      .join(u'|'),
                  S(columns))
            << "kind " << kind;
    }
    // Item '07' holds the cash of all kinds together: 40 - 30 + 100 = 110.00.
    EXPECT_EQ(db().queryValue(S("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07'")).toMoney(),
              expected[S("1")].cash + expected[S("2")].cash + expected[S("7")].cash);
    // Every receipt of a payment taken is covered, the late payment's is not; the sheet's own receipt too.
    for (qint64 id : {501, 502, 503, 504, 505, 601, 602, 603})
        EXPECT_EQ(text(S("SELECT JKDID0 FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), id}}), r.sheet) << id;
    // 506 belongs to the late payment and 507 to the other cashier.
    for (qint64 id : {506, 507})
        EXPECT_EQ(text(S("SELECT JKDID0 FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), id}}), S("0")) << id;
    // The sheet is a receipt as well, of kind '5', carrying the serial passed to the hand-in and
    // covered by its own sheet.
    EXPECT_EQ(text(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PLBH00 = '5' AND JKDID0 = :d"), {{S("d"), r.sheet.toLongLong()}}), S("J0001"));
    // The one voided deposit receipt is 603.
    EXPECT_EQ(text(S("SELECT PJZFH0 FROM BM_JKB000 WHERE JKDH00 = :d AND PJBH00 = '7'"), {{S("d"), r.sheet.toLongLong()}}), S("1"));
    // The range runs over the invoices of settlements 101 to 105 and stops before 0000106, which
    // belongs to the late payment.
    EXPECT_EQ(text(S("SELECT PJQSH0 || '-' || PJZZH0 FROM BM_JKB000 WHERE JKDH00 = :d AND PJBH00 = '1'"), {{S("d"), r.sheet.toLongLong()}}),
              S("0000101-0000105"));
    EXPECT_EQ(text(S("SELECT SFY000 FROM BM_JKB000 WHERE JKDH00 = :d AND PJBH00 = '1'"), {{S("d"), r.sheet.toLongLong()}}), S("1001"));
    // 30 comes from invoice 501 alone; with the late invoice 506 it would be 45.
    EXPECT_EQ(text(S("SELECT XMJE00 FROM BM_JKMXB0 WHERE JKDH00 = :d AND XMMC00 = '西药费'"), {{S("d"), r.sheet.toLongLong()}}).toDouble(), 30.0);

    // The late payment goes on the next sheet, alone; nothing is left for a third.
    const Registered next = commitHandIn(db(), settings, Finance, S("赵财务"), cashierById(db(), Cashier1), Today, S("09:25:01"), S("J2"));
    EXPECT_FALSE(next.ok()) << "a second past the latest cut-off";
    {
        db::SaveScope save(db());
        // Payment 11 cannot be reached by a later cut-off while the clock stands at 09:30, so its
        // time is moved before the latest one allowed.
        db().exec(S("UPDATE SF_BRJFB0 SET JFSJ00 = '09:24:00' WHERE DJH000 = 11"));
        save.commit();
    }
    const Registered second = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(second.ok()) << second.message.toStdString();
    // Only payment 11 is left, so the sheet shows its 15.00 cash and nothing from the first sheet.
    EXPECT_EQ(sheetFigures(second.sheet)[S("1")], (Figures{m("15"), Money(), Money(), Money(), m("15")}));
    EXPECT_EQ(handIn(Cashier1, "09:25:00").message, S("系统查找不到收费员未缴款的记录！"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 = 0")), S("1")) << "only the other cashier's";
}

// An invoice split before the hand-in: its new invoices go on the sheet with its money, numbers
// and items; the source's paper is counted back without money.
TEST_F(HandInTest, ASplitInvoicesNewInvoicesGoOnTheSheetWithItsMoney)
{
    {
        db::SaveScope save(db());
        // The split works on a receipt's group, which receipt() does not set; here each invoice
        // becomes its own group.
        db().exec(S("UPDATE SF_PJSYQK SET FZPJH0 = PJH000 WHERE PLBH00 = '1'"));
        // 0.03 cannot be halved in whole fen. The two new invoices must share it unevenly, and the
        // sums below would show a fen lost or gained.
        db().exec(S("UPDATE SF_PJSYQK SET XJJE00 = 50, ZZJE00 = 0.03 WHERE PJH000 = 501"));
        // The cashier's invoice book, from which the new invoices take 0000201 and 0000202.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '1', '0000201', '0000201', '0000300')"));
        // The procedure makes one invoice per call: ad_FPSL00 is the number wanted in all and
        // ad_FPZS00 the one being made. Both calls run in one save, so the split is committed as a
        // whole.
        for (int i = 1; i <= 2; ++i) {
            db::StoredProc p(db(), S("SP_SF_FPCF00_REG000_NEW"));
            p.set(S("AD_PJH000"), 501);
            p.set(S("as_SFBDFP"), S("Y"));
            p.set(S("ad_CZY000"), Cashier1);
            p.set(S("as_CZYXM0"), S("王收费"));
            p.set(S("ad_FPSL00"), 2);
            p.set(S("ad_FPZS00"), i);
            p.execProc();
            // An empty message means success. Checked after each call, so that a failed half is
            // not committed.
            ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
        }
        save.commit();
    }
    const Registered r = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const db::Params sheet{{S("d"), r.sheet.toLongLong()}};
    // The source's 50.00 cash and 0.03 transfer follow the new invoices to the fen.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = 501 AND JKDID0 = :d"), sheet), S("2"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XJJE00) FROM SF_PJSYQK WHERE YPJH00 = 501"), {}).toMoney(), m("50"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(ZZJE00) FROM SF_PJSYQK WHERE YPJH00 = 501"), {}).toMoney(), m("0.03"));
    // The last number is now that of the second new invoice, and the split invoice 501 is the one
    // voided.
    EXPECT_EQ(text(S("SELECT PJQSH0 || '-' || PJZZH0 || '|' || CAST(PJZFH0 AS TEXT) FROM BM_JKB000 WHERE JKDH00 = :d AND PJBH00 = '1'"), sheet),
              S("0000101-0000202|1"));
    // The voided source counts as paper but without money, since its amount lives on in the new
    // invoices.
    EXPECT_EQ(db().queryValue(S("SELECT PJZFJE FROM BM_JKB000 WHERE JKDH00 = :d AND PJBH00 = '1'"), sheet).toMoney(), Money());
    // Both items appear once with their full amounts, neither doubled through the source nor lost
    // in the split.
    for (const auto& [item, amount] : {std::pair{"西药费", "30"}, {"检查费", "20"}})
        EXPECT_EQ(db().queryValue(S("SELECT XMJE00 FROM BM_JKMXB0 WHERE JKDH00 = :d AND XMMC00 = :mc"),
                                  {{S("d"), r.sheet.toLongLong()}, {S("mc"), S(item)}})
                      .toMoney(),
                  m(amount))
            << item;
}

// A deposit receipt printed again after its payment was handed in: the marked payment stays as it
// was, and the new receipt goes on that payment's sheet.
TEST_F(HandInTest, ADepositReceiptPrintedAgainAfterTheHandInStaysOnItsSheet)
{
    // The hand-in comes first on purpose: it marks payment 6, whose receipt 601 is then printed
    // again.
    const Registered r = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Kept for comparison at the end, as a reprint must not move any money on a sheet already
    // made.
    const auto before = sheetFigures(r.sheet);
    qint64 reprinted = 0;
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_FPBD00_REG000"));
        p.set(S("AD_PJH000"), 601);
        // For a deposit receipt the new number is passed in, and AS_CZBZ00 is "2". The invoice
        // reprint in the next test passes "1" and no number.
        p.set(S("AS_YJJXH0"), S("0000009"));
        p.set(S("AD_CZY000"), Cashier1);
        p.set(S("AS_CZYXM0"), S("王收费"));
        p.set(S("AS_CZBZ00"), S("2"));
        p.execProc();
        ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
        reprinted = p.integer(S("AD_NEWPJH"));
        save.commit();
    }
    ASSERT_GT(reprinted, 0);
    // The marked payment still names the old receipt 601, has no printed number and keeps its
    // sheet. The three values are read as one string, "601/-/" and the sheet.
    EXPECT_EQ(text(S("SELECT CAST(PJH000 AS TEXT) || '/' || COALESCE(PJXH00, '-') || '/' || CAST(JKBID0 AS TEXT) FROM SF_BRJFB0 "
                   "WHERE DJH000 = 6")),
              S("601/-/") + r.sheet);
    // The new receipt carries its new number and is covered by the same sheet as the payment.
    EXPECT_EQ(text(S("SELECT PJXH00 || '/' || CAST(JKDID0 AS TEXT) FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), reprinted}}),
              S("0000009/") + r.sheet);
    EXPECT_EQ(sheetFigures(r.sheet), before);
}

// An invoice printed again after its settlement was handed in: the new paper carries the old one's
// money and goes on the sheet the old one is on; the sheet's figures stay as they were.
TEST_F(HandInTest, AnInvoicePrintedAgainAfterTheHandInStaysOnItsSheet)
{
    {
        db::SaveScope save(db());
        // The amounts are set before the hand-in so that the reprint has something to copy; the
        // group number is filled in as for the split.
        db().exec(S("UPDATE SF_PJSYQK SET FZPJH0 = PJH000, XJJE00 = 50, ZZJE00 = 0.03 WHERE PJH000 = 501"));
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '1', '0000201', '0000201', '0000300')"));
        save.commit();
    }
    const Registered r = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Precondition of the test: the old invoice must be on the sheet before it is printed again.
    ASSERT_EQ(text(S("SELECT JKDID0 FROM SF_PJSYQK WHERE PJH000 = 501")), r.sheet);
    const auto before = sheetFigures(r.sheet);
    qint64 reprinted = 0;
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_FPBD00_REG000"));
        p.set(S("AD_PJH000"), 501);
        // No number is passed here. The new one is taken from the cashier's book, hence 0000201
        // below.
        p.set(S("AD_CZY000"), Cashier1);
        p.set(S("AS_CZYXM0"), S("王收费"));
        p.set(S("AS_CZBZ00"), S("1"));
        p.execProc();
        ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
        reprinted = p.integer(S("AD_NEWPJH"));
        save.commit();
    }
    ASSERT_GT(reprinted, 0);
    EXPECT_EQ(text(S("SELECT PJXH00 || '/' || CAST(JKDID0 AS TEXT) FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), reprinted}}),
              S("0000201/") + r.sheet);
    EXPECT_EQ(db().queryValue(S("SELECT XJJE00 FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), reprinted}}).toMoney(), m("50"));
    EXPECT_EQ(db().queryValue(S("SELECT ZZJE00 FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), reprinted}}).toMoney(), m("0.03"));
    // The old paper is voided and points to its successor through NEWPJH.
    EXPECT_EQ(text(S("SELECT PJZT00 || '/' || CAST(NEWPJH AS TEXT) FROM SF_PJSYQK WHERE PJH000 = 501")),
              S("1/") + QString::number(reprinted));
    // The settlement now leads to the new invoice, so later look-ups starting from settlement 101
    // arrive at the valid paper.
    EXPECT_EQ(text(S("SELECT CAST(PJH000 AS TEXT) FROM SF_JZB000 WHERE JZDH00 = 101")), QString::number(reprinted));
    EXPECT_EQ(sheetFigures(r.sheet), before);
}

// The clock stands at 09:30:00 and the lead is five minutes, so 09:25:00 is just allowed and
// 09:25:01 is one second too late.
TEST_F(HandInTest, TheCutOffMustLieTheLeadMinutesBeforeTheServerTime)
{
    // No value means no objection; a refusal carries the text to show.
    EXPECT_FALSE(checkBeforeServerTime(db(), settings, Today, S("09:25:00")));
    const auto late = checkBeforeServerTime(db(), settings, Today, S("09:25:01"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->text, S("操作无效,缴款的截至时间必须比服务器时间早5分钟"));
    // The procedure holds to it as well, whatever a window let through.
    EXPECT_EQ(handIn(Cashier1, "09:25:01").message, S("操作无效,缴款的截至时间必须比服务器时间早5分钟"));
    // This call does make a sheet. The next line reads its stored time back, which must have been
    // filled up to 09:25:00.
    EXPECT_EQ(handIn(Cashier1, "9:25:0").message, QString()) << "a time without leading zeros is read and stored whole";
    EXPECT_EQ(text(S("SELECT MAX(JKSJ00) FROM BM_JKB000")), S("09:25:00"));
    // Minute 61 is refused for its form, with a message different from the one for a time too
    // late.
    EXPECT_EQ(handIn(Cashier1, "09:61:00").message, S("缴款截至时间不正确!"));
}

// A preview makes a real sheet, lets the callback read it and then undoes everything. The checks
// after it look at the three places a hand-in writes to: sheets, payments and receipts.
TEST_F(HandInTest, ThePreviewLeavesNoSheet)
{
    QString seen;
    // The callback runs while the sheet still exists, so whatever the pages need must be read
    // inside it; afterwards the number leads nowhere.
    const Registered r = previewHandIn(db(), settings, Finance, S("赵财务"), cashierById(db(), Cashier1), Today, S("09:25:00"),
                                       S("J0001"), [&](const QString& sheet) {
                                           seen = text(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = :d"), {{S("d"), sheet.toLongLong()}});
                                       });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(seen.toDouble(), 110.0) << "the pages are made from the sheet";
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_JKB000")), S("0"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 <> 0")), S("0"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE JKDID0 <> 0")), S("0"));
}

// Ten rows are payments 1 to 9 and 13. The hand-in also marks payment 10 with its 0.00, which the
// list leaves out, so the list may be shorter than the sheet by such rows while the sums agree.
TEST_F(HandInTest, TheListShowsWhatTheSheetTakes)
{
    const OpenPayments list = listOpenPayments(db(), Cashier1, S("20261214"), S("09:25:00"));
    EXPECT_EQ(list.rows.size(), 10) << "without the 0.00 row and the late one";
    EXPECT_EQ(list.cash, m("110"));
    EXPECT_EQ(list.statusLine, S("现金: 110.00元; 转账: 25.00元; 银行卡: 35.50元; 电子钱包: 12.30元; "));
}

// The first sheet is closed, so money paid back later must not change it; the negative amount goes
// to the next sheet, which may then be below zero.
TEST_F(HandInTest, ARefundOfAHandedInPaymentLandsInTheNextSheet)
{
    const Registered first = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(first.ok());
    const auto before = sheetFigures(first.sheet);
    db::SaveScope save(db());
    // The refund is seeded after the first hand-in and committed before the second, with a time
    // that is still before the cut-off.
    seed({20, Cashier1, 0, "-50.00", 1, "20261214", "09:20:00", 0, 0, "1", "1", true});
    save.commit();
    const Registered second = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(sheetFigures(first.sheet), before);
    EXPECT_EQ(sheetFigures(second.sheet)[S("1")], (Figures{m("-50"), Money(), Money(), Money(), m("-50")}));
}

// What no payment row holds reaches the sheet through the settlements its payments paid: the part
// on account or paid by the insurer (记账) and the public-medical part, each settlement once, and
// a refund's or a cancellation's negation (with what is left) taken back on the sheet of its
// payout. The receipts' subtotal adds them to the money taken, as the printed sheet adds it up.
TEST_F(HandInTest, TheSettlementsAccountAndOtherPartsReachTheSheet)
{
    struct Settlement {
        qint64 jz, replaces;
        const char *total, *self, *account, *other;
    };
    // In each row the total is the sum of the three parts, as in 30 + 50 + 20 = 100. Settlement
    // 204 has no payment of its own: it must be found through 203, which it and 205 both replace,
    // when the payout under 205 is taken.
    const Settlement settlements[] = {
        {201, 0, "100.00", "30.00", "50.00", "20.00"},    // paid in four modes: counted once
        {202, 0, "80.00", "0.00", "80.00", "0.00"},       // the insurer paid all: a 0.00 cash row
        {203, 0, "60.00", "12.00", "40.00", "8.00"},      // paid on an earlier sheet, refunded in part today
        {204, 203, "-60.00", "-12.00", "-40.00", "-8.00"},   // its negation
        {205, 203, "30.00", "6.00", "20.00", "4.00"},     // what is left, the refund's payout under it
        {206, 0, "50.00", "10.00", "30.00", "10.00"},     // paid on an earlier sheet, cancelled today
        {207, 206, "-50.00", "-10.00", "-30.00", "-10.00"},  // the cancellation, its payout under it
    };
    {
        db::SaveScope save(db());
        for (const Settlement& z : settlements)
            db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, HJJE00, ZFJE00, JZJE00, GFJE00) "
                        "VALUES (:jz, 0, :cx, 1, :hj, :zf, :jzje, :gf)"),
                      {{S("jz"), z.jz}, {S("cx"), z.replaces}, {S("hj"), m(z.total)}, {S("zf"), m(z.self)},
                       {S("jzje"), m(z.account)}, {S("gf"), m(z.other)}});
        // Payments 201, 202, 208 and 209 share settlement 201, 14 + 10 + 4 + 2 = 30, its own part.
        // Counting the account part per payment would add its 50.00 four times.
        for (const Pay& p : {Pay{201, Cashier2, 0, "14.00", 1, "20261214", "08:10:00", 201, 0, "0", "1", true},
                             Pay{202, Cashier2, 0, "10.00", 8, "20261214", "08:10:00", 201, 0, "0", "1", true},
                             Pay{208, Cashier2, 0, "4.00", 2, "20261214", "08:10:00", 201, 0, "0", "1", true},
                             Pay{209, Cashier2, 0, "2.00", 18, "20261214", "08:10:00", 201, 0, "0", "1", true},
                             Pay{203, Cashier2, 0, "0.00", 1, "20261214", "08:20:00", 202, 0, "0", "1", true},
                             Pay{204, Cashier2, 0, "12.00", 1, "20261213", "08:30:00", 203, 0, "0", "1", false},
                             Pay{205, Cashier2, 0, "-6.00", 1, "20261214", "08:40:00", 205, 0, "1", "1", true},
                             Pay{206, Cashier2, 0, "10.00", 1, "20261213", "08:50:00", 206, 0, "0", "1", false},
                             Pay{207, Cashier2, 0, "-10.00", 1, "20261214", "09:00:00", 207, 0, "1", "1", true}})
            seed(p);
        // Marks the payments of the day before as already on a sheet, so that the original
        // settlements 203 and 206 are not counted again.
        db().exec(S("UPDATE SF_BRJFB0 SET JKBID0 = 900 WHERE DJH000 IN (204, 206)"));
        save.commit();
    }
    const Registered r = handIn(Cashier2, "09:25:00");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Payment 12 (25.00 cash, its settlement 107 with no account part) is on the sheet too.
    // 记账 50 + 80 - 40 + 20 - 30; other 20 - 8 + 4 - 10; subtotal 39 cash + 10 card + 4 transfer + 2 wallet + 86.
    const db::Row row = db().query(S("SELECT * FROM VW_SF_JKB000 WHERE JKDH00 = :d AND PJBH00 = '1'"), {{S("d"), r.sheet.toLongLong()}}).first();
    const char* const columns[] = {"XJJE00", "YHKJE0", "ZZJE00", "DZQBJE", "JZJE00", "GFJE00", "PJHJJE", "HSZFJE", "HSZFH0", "JKJE00", "ZJJE00"};
    QStringList got;
    // HSZFH0 is a count of refunds and is read as text; the other columns are amounts, printed
    // with two decimals.
    for (const char* c : columns)
        got << (S(c) == u"HSZFH0" ? row.str(QString::fromLatin1(c)).trimmed() : row.money(QString::fromLatin1(c)).toString(2));
    // Cash is 14 + 25 = 39.00, less 6 + 10 refunded leaves 23.00 to hand in. The total 23 + 10 + 4
    // + 2 = 39.00 equals the cash received just by these numbers.
    EXPECT_EQ(got.join(u'|').toStdString(), "39.00|10.00|4.00|2.00|80.00|6.00|141.00|-16.00|2|23.00|39.00")
        << "cash|card|transfer|wallet|account|other|subtotal|cash refunds|refunds|to hand in|total";
    // The printed note: (1) = (2)+(3)+(4)+(5)+(6)+(0).
    EXPECT_EQ(row.money(u"PJHJJE"), row.money(u"XJJE00") + row.money(u"ZZJE00") + row.money(u"YHKJE0") + row.money(u"JZJE00") +
                                        row.money(u"GFJE00") + row.money(u"DZQBJE"));
}

// Goes through a whole confirmation: refused without the right, confirmed, refused a second time,
// taken back. The lists are read in between to see the sheet change sides.
TEST_F(HandInTest, AnotherCashiersSheetIsConfirmedByAHolderOfTheRight)
{
    const Registered r = handIn(Cashier1, "09:25:00");
    ASSERT_TRUE(r.ok());
    const qint64 sheet = r.sheet.toLongLong();
    // An empty text means that nothing stands against confirming. Clerk lacks the right, while
    // FinanceKindFive has it and fails on the employee kind.
    EXPECT_EQ(confirmRefusal(db(), Clerk, sheet), S("本操作员不能确认")) << "no right";
    EXPECT_EQ(confirmRefusal(db(), FinanceKindFive, sheet), S("本操作员不能确认")) << "employee kind 5";
    EXPECT_EQ(confirmRefusal(db(), Finance, sheet), QString());
    // The procedure refuses what the window would, on its own.
    EXPECT_EQ(confirmSheet(db(), sheet, Clerk, S("钱会计"), false).message, S("没有缴款确认的权限,不能确认!"));
    // The refused attempt must not have left a confirmation behind.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_JKQR00")), S("0"));
    const Confirmed ok = confirmSheet(db(), sheet, Finance, S("赵财务"), false);
    EXPECT_TRUE(ok.ok()) << ok.message.toStdString();
    // Name, date and time of the confirmation; the time is the fixed clock's.
    EXPECT_EQ(text(S("SELECT QRRYXM || QRRQ00 || QRSJ00 FROM BM_JKQR00 WHERE JKDH00 = :d"), {{S("d"), sheet}}), S("赵财务2026121409:30:00"));
    EXPECT_EQ(listSheets(db(), {Today, Today, S("00:00:00"), S("23:59:59"), {}, true, {}}).size(), 3) << "three receipt kinds";
    EXPECT_EQ(confirmSheet(db(), sheet, Finance, S("赵财务"), false).message, S("缴款单[%1]已确认!").arg(sheet));
    // The last argument reverses the action: true takes the confirmation back, after which the
    // sheet is listed as unconfirmed again.
    EXPECT_TRUE(confirmSheet(db(), sheet, Finance, S("赵财务"), true).ok());
    EXPECT_EQ(listSheets(db(), {Today, Today, S("00:00:00"), S("23:59:59"), S("王收费"), false, {}}).size(), 3);
    EXPECT_EQ(unconfirmedSheets(db(), Cashier1), std::vector<qint64>{sheet});
    // A site that keeps several hospitals lists its own department's hospital's sheets only.
    EXPECT_EQ(unconfirmedSheets(db(), Cashier1, sheetHospital(S("A00001"), S("000001 "))), std::vector<qint64>{sheet});
    EXPECT_TRUE(unconfirmedSheets(db(), Cashier1, sheetHospital(S("A00001"), S("000002"))).empty());
    // For this site no hospital is returned, which means the sheets are not limited to one.
    EXPECT_EQ(sheetHospital(S("970745"), S("000002")), QString());
    // The cashiers' department belongs to hospital 000001, so filtering by 000002 finds none of
    // the sheets.
    SheetFilter other{Today, Today, S("00:00:00"), S("23:59:59"), {}, false, S("000002")};
    EXPECT_EQ(listSheets(db(), other).size(), 0);
}

TEST_F(HandInTest, NobodyConfirmsHisOwnSheet)
{
    // The finance operator hands in his own takings; he may not confirm that sheet.
    db::SaveScope save(db());
    // Finance is given a payment of his own, since the seeded ones belong to the cashiers and
    // there would be nothing to hand in.
    seed({30, Finance, 0, "8.00", 1, "20261214", "09:00:00", 0, 0, "0", "1", true});
    save.commit();
    const Registered own = handIn(Finance, "09:25:00");
    ASSERT_TRUE(own.ok());
    // He holds the right, so the refusal comes from the sheet being his. The window's check gives
    // its general text, the procedure names the reason.
    EXPECT_EQ(confirmRefusal(db(), Finance, own.sheet.toLongLong()), S("本操作员不能确认"));
    EXPECT_EQ(confirmSheet(db(), own.sheet.toLongLong(), Finance, S("赵财务"), false).message, S("不能确认本人的缴款单!"));
}

// Covers the input check, saving and loading, and last the effect of a saved time on a hand-in.
// That last part relies on the times saved here, so the order matters.
TEST_F(HandInTest, CutOffTimesAreSavedAsTimesOfDay)
{
    db::SaveScope save(db());
    const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        db().exec(S("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (:xh, :mc, '17:00:00', '0')"),
                  {{S("xh"), i + 1}, {S("mc"), S(days[i])}});
    save.commit();
    // The list runs from Monday to Sunday. The first entry lacks its leading zeros on purpose; it
    // is accepted and stored as 05:00:00.
    QStringList times{S("5:0:0"), S("06:00:00"), S("07:00:00"), S("08:00:00"), S("09:00:00"), S("10:00:00"), S("11:00:00")};
    EXPECT_EQ(firstBadCutOffTime(times), std::nullopt);
    // Each wrong text is put at a different place, and the result must be that index. "8" shows
    // that an hour alone is not enough, "08:00:60" that seconds end at 59.
    for (const auto& [bad, at] : {std::pair{"", 2}, {"25:00:00", 3}, {"abc", 6}, {"8", 0}, {"08:00:60", 1}}) {
        QStringList wrong = times;
        wrong[at] = S(bad);
        EXPECT_EQ(firstBadCutOffTime(wrong), std::optional<int>(at)) << bad;
    }
    saveCutOffTimes(db(), times);
    const auto rows = loadCutOffTimes(db());
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].time, S("05:00:00"));
    EXPECT_EQ(rows[6].day, S("星期日"));
    // Monday's automatic time lies before a cut-off while payments up to it are open.
    settings.autoTimeBlocks = true;
    // Monday's time is now 05:00:00, before the cut-off of 09:25:00, and Cashier1 has open
    // payments, so the hand-in is held back.
    EXPECT_TRUE(checkAutoHandInTime(db(), settings, Cashier1, Today, S("09:25:00")));
    // On Saturday the time is 10:00:00, which the cut-off has not reached, so there is no
    // objection although Cashier2 has an open payment.
    EXPECT_FALSE(checkAutoHandInTime(db(), settings, Cashier2, QDate(2026, 12, 19), S("09:25:00"))) << "Saturday 10:00";
}

// Another cashier's takings are handed in when the setting allows it or by the finance office's
// right; a badge number opens nothing.
TEST_F(HandInTest, AnothersTakingsNeedTheSettingOrTheRight)
{
    struct Case {
        bool othersAllowed, financeRight;
        qint64 cashier;
        bool refused;
    };
    // The operator is Cashier1 throughout. Either the setting or the right is enough for another's
    // takings, and his own need neither.
    for (const Case& c : {Case{true, false, Cashier2, false}, Case{false, false, Cashier2, true}, Case{false, true, Cashier2, false},
                          Case{false, false, Cashier1, false}}) {
        settings.othersAllowed = c.othersAllowed;
        settings.financeRight = c.financeRight;
        const auto refusal = checkCashierIsOperator(settings, c.cashier, Cashier1);
        EXPECT_EQ(bool(refusal), c.refused) << c.othersAllowed << c.financeRight << c.cashier;
        if (refusal) {
            EXPECT_EQ(refusal->text, S("缴款收费员和操作员姓名不一致无法操作!"));
        }
    }
}

// When the hand-in follows the hand-over time, the cut-off must be that time, both read as
// "HH:NN:SS".
TEST_F(HandInTest, TheCutOffFollowsTheHandOverTime)
{
    // The rule applies just while this setting is on; the end of the test switches it off and lets
    // two different times pass.
    settings.byShiftTime = true;
    // The pairs with "17:30" and "9:5:0" would fail if the texts were compared as they are; they
    // have to be brought to the full form first.
    for (const auto& [handover, cutOff, refused] : {std::tuple{"17:30:00", "17:30:00", false}, {"17:30", "17:30:00", false},
                                                    {"9:5:0", "09:05:00", false}, {"17:30:00", "17:29:59", true}}) {
        const auto refusal = checkShiftTime(settings, S(handover), S(cutOff));
        EXPECT_EQ(bool(refusal), refused) << handover << ' ' << cutOff;
        if (refusal) {
            EXPECT_EQ(refusal->text, S("操作无效,系统要求缴款的截至时间必须是交接班时间(") + S(cutOff) + S(")!"));
        }
    }
    settings.byShiftTime = false;
    EXPECT_FALSE(checkShiftTime(settings, S("17:30:00"), S("09:00:00")));
}

// The daily settle before a hand-in settles the open account bills of patients without
// insurance in the same save; an insured patient's bill stays open.
TEST_F(HandInTest, TheDailySettleRunsInTheHandInsSave)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00) VALUES (1, 1, 100, 100, 0)"));
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, YBDJH0, CZRQ00, CZSJ00, CZY000) VALUES "
                    "(801, 0, 1, 1, NULL, '20261214', '08:00:00', 1001), (802, 0, 1, 2, 'YB01', '20261214', '08:00:00', 1001)"));
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00) VALUES "
                    "(801, 1, '西药费', 12, 12, 0, 0), (802, 1, '西药费', 8, 8, 0, 0)"));
        save.commit();
    }
    // The last argument asks for the daily settle before the hand-in; the helper handIn() does not
    // pass it.
    const Registered r = commitHandIn(db(), settings, Finance, S("赵财务"), cashierById(db(), Cashier1), Today, S("09:25:00"),
                                      S("J1"), true);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // A settlement number other than 0 means the bill was settled; bill 802 must still have 0.
    EXPECT_NE(text(S("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = 801")), S("0"));
    EXPECT_EQ(text(S("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = 802")), S("0"));
}

// A charge committing while the cashier hands in is on the sheet or stays open; two stations
// handing in one cashier take each payment once.
TEST_F(HandInTest, StationsTakeEachPaymentOnce)
{
    // Counted from several stations at once, hence atomic.
    std::atomic<int> sheets{0};
    constexpr int Charges = 30;
    EXPECT_EQ(test::runStations(3, [&](db::Connection& c, int station) {
                  if (station == 0) {
                      for (int i = 0; i < Charges; ++i) {
                          // One save per charge, so that they become visible one by one between
                          // the hand-ins and not as a single block.
                          db::SaveScope save(c);
                          // The time 09:00:00 lies before the cut-off, so a charge can be left out
                          // just because it was not committed yet, and a later hand-in must still
                          // take it. Numbers from 1000 on avoid the seeded ones.
                          c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, "
                                   "JFBZ00) VALUES (:djh, 1, 0, 1, '20261214', '09:00:00', 1, 0, 1001, '0')"),
                                 {{S("djh"), 1000 + i}});
                          save.commit();
                      }
                      return;
                  }
                  // Ten attempts per station; some may be refused because the other one was
                  // quicker or nothing is open, so a refusal is not an error here.
                  for (int i = 0; i < 10; ++i)
                      if (handIn(c, Cashier1, "09:25:00", S("S%1").arg(station)).ok())
                          ++sheets;
              }),
              0);
    // Takes what was committed after the stations' last attempts. The loop ends because a hand-in
    // with nothing open is refused.
    while (handIn(Cashier1, "09:25:00").ok())
        ++sheets;
    EXPECT_GE(sheets.load(), 1);
    // Every payment of the cashier is on exactly one sheet, and each sheet's cash is what it marked.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND JKBID0 = 0 AND JFRQ00 || JFSJ00 <= '2026121409:25:00'")),
              S("0"));
    // Compares, sheet by sheet, the cash to hand in with the cash payments marked for it. A
    // payment counted by two sheets but marked for one would show up here.
    for (const db::Row& r : db().query(S("SELECT JKDH00, SUM(JKJE00) AS XJ FROM BM_JKB000 GROUP BY JKDH00")))
        EXPECT_EQ(r.money(u"XJ"), db().queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JFCZY0 = 1001 AND "
                                                    "ZFFS00 = 1 AND JKBID0 = :d"),
                                                 {{S("d"), r.integer(u"JKDH00")}})
                                      .toMoney());
    // 110.00 of seeded cash and 30 charges of 1.00 make 140.00 over all sheets, however many there
    // are.
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JKJE00) FROM BM_JKB000")).toMoney(), m("110") + m("1") * Charges);
}

} // namespace
} // namespace his::cashier
