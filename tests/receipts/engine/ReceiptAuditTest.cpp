// The receipt audit: colours by kind, the footers, the filters and what each receipt's detail
// reopens with its mark; the audit mark of hand-in receipts.
#include "platform/core/Text.h"
#include "receipts/engine/ReceiptAudit.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::receipts {
namespace {

// Runs the receipt audit against a test database: a test writes receipt rows, reads them back
// through the view VW_SF_PJSYQK and hands such a row to the audit's colour, detail, settlement
// look-up or audit mark, or lists rows by a filter. Cashier 71, patient 901 and the date 20261214
// are shared by the seed data, the row writer and the default filter, so they have to change
// together. Dialogs go to the scripted `ask`, whose answers are queued before the call that shows
// them.
class ReceiptAuditTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (71, 'C71', '林收费', '1', 0)"));
        save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ, SFYX00) VALUES ('0', '挂号单', '1', 'Y'), ('1', '门诊发票', '1', 'Y'), "
                    "('7', '预交金收据', '3', 'Y'), ('5', '门诊缴款发票', '1', 'Y')"));
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (901, 'B901', '郑一', '女', 1)"));
        // The doubled quote is SQL escaping: the stored card number is K'901, which the filter
        // test later searches for to prove that the value is bound and not pasted into the
        // statement.
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('K''901', 901, '1')"));
        save.commit();
    }
    // Writes one printed receipt, dated the day that day() covers and with its number also as
    // FZPJH0. The amounts are dereferenced straight from Money::parse, so they must be valid money
    // texts. `oldNo` goes to OLDPJH, where the detail test puts the settlement of a voided
    // receipt.
    void usage(qint64 id, const char* type, const char* serial, const char* state, const char* name, const char* cash,
               const char* transfer = "0", const char* card = "0", const char* time = "10:00:00", qint64 oldNo = 0, qint64 patient = 901)
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, XM0000, BRID00, CZY000, "
                    "CZYXM0, XJJE00, ZZJE00, YHKJE0, OLDPJH) VALUES (:id, :id, :xh, :zt, :lx, 'Y', '20261214', :sj, :xm, :br, 71, "
                    "'林收费', :xj, :zz, :yhk, :old)"),
                  {{S("id"), id}, {S("xh"), S(serial)}, {S("zt"), S(state)}, {S("lx"), S(type)}, {S("sj"), S(time)},
                   {S("xm"), S(name)}, {S("br"), patient}, {S("xj"), *Money::parse(S(cash))}, {S("zz"), *Money::parse(S(transfer))},
                   {S("yhk"), *Money::parse(S(card))}, {S("old"), oldNo}});
        save.commit();
    }
    ReceiptAudit audit() { return ReceiptAudit(db(), ask, {71, S("林收费"), 0, {}}); }
    ReceiptAudit::Filter day()
    {
        ReceiptAudit::Filter f;
        f.from = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1));
        f.to = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59));
        return f;
    }
    void write(const char* sql) { write(S(sql)); }
    void write(const QString& sql)
    {
        db::SaveScope save(db());
        save.exec(sql);
        save.commit();
    }
    // Reads the view and not the table, since the view also carries QRBZ00 of the hand-in sheet in
    // BM_JKB000. The receipt must exist: first() is taken without a check.
    db::Row row(qint64 id)
    {
        return db().query(S("SELECT * FROM VW_SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), id}}).first();
    }
};

TEST_F(ReceiptAuditTest, EachKindHasItsColourAndAnAuditedHandInReceiptIsFuchsia)
{
    // State alone does not settle the colour. In state 1 a positive amount is red, a negative one
    // grey, and the name 票据作废 with no cash purple; in states 2 and 3 a negative amount is green.
    // Near zero the two signs differ: -0.4 in state 3 is green already, while 0.4 in state 2 is
    // still black and not blue.
    const struct {
        qint64 id;
        const char* type;
        const char* state;
        const char* name;
        const char* cash;
        const char* colour;
    } cases[] = {{1, "1", "0", "郑一", "10", "black"},        {2, "1", "1", "郑一", "10", "red"},
                 {3, "1", "1", "票据作废", "0", "purple"},    {4, "1", "1", "郑一", "-10", "grey"},
                 {5, "1", "2", "郑一", "10", "blue"},         {6, "1", "3", "郑一", "10", "teal"},
                 {7, "1", "2", "郑一", "-10", "green"},       {8, "1", "3", "郑一", "-0.4", "green"},
                 {9, "1", "2", "郑一", "0.4", "black"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        usage(c.id, c.type, "0001", c.state, c.name, c.cash);
        EXPECT_EQ(auditColour(row(c.id)), S(c.colour));
    }
    // Like the first case above, this receipt has state 0 and positive cash; what turns it fuchsia
    // is sheet 300, which points to it with QRBZ00 '1'.
    usage(20, "5", "5001", "0", "林收费", "100");
    write(S("INSERT INTO BM_JKB000 (JKDH00, PJH000, PJBH00, QRBZ00) VALUES (300, 20, '5', '1')"));
    EXPECT_EQ(auditColour(row(20)), S("fuchsia"));
    // The legend: each caption on the colour its rows are drawn in.
    QStringList legend;
    for (const AuditColour& c : auditLegend())
        legend << S(c.colour) + u':' + S(c.legend);
    EXPECT_EQ(legend, (QStringList{S("black:有效的票据"), S("red:已作废的票据"), S("teal:拆分后的票据"), S("blue:合并后的票据"),
                                   S("grey:虚拟的票据"), S("purple:未打印就作废的票据"), S("green:冲销的票据")}));
}

TEST_F(ReceiptAuditTest, TheFootersSkipDashSerialsAndTheFiltersNarrow)
{
    usage(1, "1", "0001", "0", "郑一", "10.50", "2", "1", "08:00:00");
    usage(2, "1", "0002", "2", "郑一", "20", "0", "0", "09:00:00");
    usage(3, "1", "-0002", "2", "郑一", "-20", "0", "0", "09:00:01");
    usage(4, "1", "0003", "3", "郑一", "7", "0", "3", "11:00:00");
    usage(5, "7", "7001", "0", "郑一", "100", "50", "0", "12:00:00");
    usage(6, "1", "0004", "0", "郑一", "1", "0", "0", "00:00:00");
    const db::ResultSet all = audit().QueryUsage(day());
    ASSERT_EQ(all.size(), 5) << "00:00:00 lies before the default from time";
    // Receipt 3 is listed but left out of the count and the sums because its serial begins with a
    // dash: cash is 10.50 + 20 + 7 + 100 = 137.50, transfer 2 + 50, card 1 + 3. Counting it would
    // give 5 receipts and 117.50.
    const ReceiptAudit::Totals t = ReceiptAudit::totals(all);
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.cash, *Money::parse(S("137.50")));
    EXPECT_EQ(t.transfer, *Money::parse(S("52")));
    EXPECT_EQ(t.card, *Money::parse(S("4")));
    const auto ids = [&](ReceiptAudit::Filter f) {
        QStringList out;
        for (const db::Row& r : audit().QueryUsage(f))
            out << QString::number(r.integer(u"PJH000"));
        return out;
    };
    ReceiptAudit::Filter f = day();
    // The filter's state has its own numbering, not that of PJZT00: 3 finds the stored state 2
    // with a positive amount, and 5 the negative row. With forPrint set, 3 no longer looks at the
    // sign and returns both.
    f.state = 3;
    EXPECT_EQ(ids(f), QStringList{S("2")}) << "merged: the positive rows";
    f.state = 5;
    EXPECT_EQ(ids(f), QStringList{S("3")}) << "reversals";
    f.forPrint = true;
    f.state = 3;
    EXPECT_EQ(ids(f), (QStringList{S("2"), S("3")})) << "the print list keeps both";
    f = day();
    f.typeName = S("预交金收据");
    EXPECT_EQ(ids(f), QStringList{S("5")});
    f = day();
    f.cardNo = S("K'901");
    EXPECT_EQ(ids(f).size(), 5) << "a card number with a quote is bound";
    // Newest first holds within a type only: receipt 5 is the latest, at 12:00:00, yet comes last,
    // because its type 7 follows the invoices of type 1.
    f.newestFirst = true;
    EXPECT_EQ(ids(f), (QStringList{S("4"), S("3"), S("2"), S("1"), S("5")}));
}

TEST_F(ReceiptAuditTest, ADetailReopensTheReceiptWithItsMark)
{
    {
        // Settlement 4001 names receipt 1, and sheet 300 names receipt 6. Receipts 4 and 7 get
        // neither, which is what makes their details refused below.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JFLBID, BRZJE0) VALUES (4001, 1, 901, 0, 30)"));
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, PJH000, PJXH00, JFJE00, JFBZ00, JFLBID, ZFFS00) VALUES "
                    "(8001, 901, 5, '7001', 150, '0', 1, 1)"));
        save.exec(S("INSERT INTO BM_JKB000 (JKDH00, PJH000, PJBH00, QRBZ00) VALUES (300, 6, '5', '0')"));
        save.commit();
    }
    usage(1, "1", "0001", "0", "郑一", "30");
    usage(2, "1", "0002", "1", "郑一", "30", "0", "0", "10:00:00", 4001);
    usage(3, "1", "0003", "2", "郑一", "30");
    usage(4, "1", "0004", "1", "郑一", "30");
    usage(5, "7", "7001", "0", "郑一", "100", "0", "-50");
    usage(6, "5", "5001", "0", "林收费", "612.5");
    usage(7, "5", "5002", "0", "林收费", "1");

    ReceiptDetail d = audit().ShowReceiptDetail(row(1));
    EXPECT_EQ(d.kind, ReceiptDetail::Invoice);
    EXPECT_EQ(d.serialText, S("NO:0001"));
    EXPECT_EQ(d.settlementNo, 4001);
    // From here on the parameter puts (稽核) before the serials, also in the deposit slips and the
    // hand-in report further down. A voided receipt shows (作废) in its place, not both.
    session::chargeParameters.numberBooks.paramPjjhpjsfyzsfpqf = S("Y");
    EXPECT_EQ(audit().ShowReceiptDetail(row(1)).serialText, S("(稽核)NO:0001"));
    d = audit().ShowReceiptDetail(row(2));
    EXPECT_EQ(d.serialText, S("(作废)NO:0002"));
    EXPECT_EQ(d.settlementNo, 4001);
    EXPECT_TRUE(d.accountClass.isEmpty());

    // Each is refused for a different reason: 3 was merged, 4 is voided but carries no old
    // settlement number, and 7 has state 0 yet no sheet pointing to it, so it gets the voided
    // message too.
    const struct {
        qint64 id;
        const char* message;
    } refused[] = {{3, "该发票被合并，系统不显示其详细信息!"}, {4, "查看发票信息失败!原因:发票对应的结算单号已无效!"},
                   {7, "该票据已作废,系统不再显示其详细信息!"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        ask.answer(Answer::Ok);
        EXPECT_EQ(audit().ShowReceiptDetail(row(c.id)).kind, ReceiptDetail::Refused);
        EXPECT_EQ(ask.last().text, S(c.message));
        EXPECT_EQ(ask.last().caption, S("系统提示"));
    }
    // A deposit receipt with cash and a card refund: the receipt first, then the refund slip.
    d = audit().ShowReceiptDetail(row(5));
    ASSERT_EQ(d.kind, ReceiptDetail::DepositSlips);
    ASSERT_EQ(d.slips.size(), 2u);
    EXPECT_TRUE(d.slips[0].receipt);
    // The amount is the receipt's own cash of 100, not the 150 of the deposit row, whose number
    // 8001 stands in the ninth text. Position counts: the empty entries keep the serial in tenth
    // place.
    EXPECT_EQ(d.slips[0].texts, (QStringList{S("现金"), S("郑一"), S("B901"), S("100.00"), {}, {}, {}, {}, S("8001"), S("(稽核)7001"),
                                             {}, {}, S("0")}));
    EXPECT_FALSE(d.slips[1].receipt);
    EXPECT_EQ(d.slips[1].texts.value(0), S("银行卡"));
    EXPECT_EQ(d.slips[1].texts.value(3), S("-50.00"));
    // A deposit whose patient row is gone still reprints, without the record number.
    write("INSERT INTO SF_BRJFB0 (DJH000, BRID00, PJH000, PJXH00, JFJE00, JFBZ00, JFLBID, ZFFS00) VALUES (8002, 999, 8, '7002', 20, '0', 1, 1)");
    usage(8, "7", "7002", "0", "无名", "20", "0", "0", "10:00:00", 0, 999);
    d = audit().ShowReceiptDetail(row(8));
    ASSERT_EQ(d.slips.size(), 1u);
    EXPECT_EQ(d.slips[0].texts.value(2), QString());
    EXPECT_EQ(d.slips[0].texts.value(9), S("(稽核)7002"));
    // A hand-in receipt: its sheet's daily report, marked.
    d = audit().ShowReceiptDetail(row(6));
    EXPECT_EQ(d.kind, ReceiptDetail::HandInReport);
    EXPECT_EQ(d.sheetNo, S("300"));
    EXPECT_EQ(d.serialText, S("(稽核)   5001"));
    // The settlement of an invoice; of any other type refused.
    EXPECT_EQ(audit().SettlementOf(row(1)), 4001);
    // Receipt 2 is voided and no settlement row names it; 4001 comes from its OLDPJH.
    EXPECT_EQ(audit().SettlementOf(row(2)), 4001);
    ask.answer(Answer::Ok);
    EXPECT_EQ(audit().SettlementOf(row(5)), 0);
    EXPECT_EQ(ask.last().text, S("您所选择的票据不是门诊发票,请选择门诊发票类型后再进行本操作!"));
    // The fee list: the refusals before the list itself.
    ask.answer(Answer::Ok);
    EXPECT_EQ(audit().FeeListSettlement(row(3)), 0);
    EXPECT_EQ(ask.last().text, S("该票据为合并的票据，系统不显示其清单明细!"));
    EXPECT_EQ(audit().FeeListSettlement(row(1)), 4001);
}

TEST_F(ReceiptAuditTest, TheAuditMarkGoesOnHandInReceiptsOnly)
{
    write(S("INSERT INTO BM_JKB000 (JKDH00, PJH000, PJBH00, QRBZ00) VALUES (300, 6, '5', '0'), (301, 7, '5', '0')"));
    usage(1, "1", "0001", "0", "郑一", "30");
    usage(6, "5", "5001", "0", "林收费", "612.5");
    usage(7, "5", "5002", "1", "林收费", "1");
    EXPECT_TRUE(audit().SetAudited(row(6), true));
    // SQL's || yields NULL if one part is NULL, so this single comparison also fails when the
    // flag, date, time or operator was not written.
    EXPECT_EQ(db().queryValue(S("SELECT QRBZ00 || '|' || QRRQ00 || '|' || QRSJ00 || '|' || QRRY00 FROM BM_JKB000 WHERE JKDH00 = 300"))
                  .toString(),
              S("1|20261214|09:30:00|71"));
    EXPECT_EQ(row(6).str(u"QRBZ00"), S("1"));
    EXPECT_TRUE(audit().SetAudited(row(6), false));
    EXPECT_EQ(db().queryValue(S("SELECT QRBZ00 || '|' || COALESCE(QRRQ00, '-') FROM BM_JKB000 WHERE JKDH00 = 300")).toString(), S("0|-"));
    // Two refusals follow, so two answers are queued. Receipt 1 is refused for its type and
    // receipt 7 for its voided state, and the sheet 301 of the latter must keep its flag 0.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(audit().SetAudited(row(1), true));
    EXPECT_EQ(ask.shown()[0].text, S("您所选择的票据不是门诊缴款发票,请选择门诊缴款发票类型后再进行本操作!"));
    EXPECT_FALSE(audit().SetAudited(row(7), true));
    EXPECT_EQ(ask.last().text, S("您所选择的门诊缴款发票已作废,不能进行审核!"));
    EXPECT_EQ(db().queryValue(S("SELECT QRBZ00 FROM BM_JKB000 WHERE JKDH00 = 301")).toString(), S("0"));
}

} // namespace
} // namespace his::receipts
