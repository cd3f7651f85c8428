// The health-check unit's invoice: the print procedure, the payment and the site's rewrite in one
// save; a cancelled payment leaves nothing; a reprint only by the operator who printed it.
#include "accounts/engine/CheckupInvoices.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// The tests start with one settlement, 51, of 120 for unit patient 941, not yet invoiced, and with
// a number range for each of two operators. Every print goes through toPrint and payWith, which
// stand for the desk's list and its payment dialog.
class CheckupInvoicesTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金'), (2, '转账'), (8, '银行卡')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00) VALUES (941, 'TJ941', '岚舟体检单位', '男')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('66941', 941, '1')"));
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00, BRID00, JZXE00) VALUES (3, 'TJ01', '岚舟体检单位', 'Y', 941, 0)"));
        // PJH000 0 puts the settlement in the print list; once its invoice is printed it moves to
        // the reprint list.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZRQ00, JZSJ00, BRZJE0, HJJE00, ZFJE00, JZY000, CZYXM0) "
                    "VALUES (51, 0, 941, '20261214', '09:00:00', 120, 120, 120, 1001, '王收费')"));
        db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (51, 11, '体检费', 120)"));
        // Operator 1001 is at 0000501 and 1002 at 0000801, so a serial shows whose range it was
        // drawn from.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) VALUES "
                    "(1, '1001', 'Y', '1', '0000501', '0000001', '0000999'), (2, '1002', 'Y', '1', '0000801', '0000001', '0000999')"));
        save.commit();
    }
    // Expects exactly one waiting settlement, so a test that adds another must first have printed
    // the earlier one.
    db::Row toPrint()
    {
        const db::ResultSet rows = CheckupInvoiceRows(db(), CheckupMode::Print, S("66941"), {});
        EXPECT_EQ(rows.size(), 1);
        return rows[0];
    }
    // Joins what a print could change: the invoice and payment counts, the operator's next number
    // and the settlement's invoice link. Equal text before and after shows that none of these
    // moved.
    QString snapshot()
    {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK")).toString() + u'|'
               + db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toString() + u'|'
               + db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString() + u'|'
               + db().queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = 51")).toString();
    }
    // Counts calls of the payment callback, cancelled ones included. Each test has its own fixture
    // object, so it starts at 0.
    int paid = 0;
    // Builds the payment callback. A null mode plays a cancelled payment; otherwise the text is
    // returned as the mode paid with. The callback keeps the fixture and the pointer, so both must
    // outlive it.
    CheckupPayment payWith(const char* mode)
    {
        return [this, mode](db::SaveScope& save, qint64 documentNo, Money amount) -> std::optional<QString> {
            ++paid;
            // The payment must run inside the save that holds the print, or cancelling could not
            // undo the invoice.
            EXPECT_TRUE(save.db().inSave());
            EXPECT_GT(documentNo, 0);
            EXPECT_EQ(amount, *Money::parse(u"120"));
            if (!mode)
                return std::nullopt;
            // Paying commits the shared save here, before returning; the cancelled path above
            // returns with it uncommitted.
            save.commit();
            return S(mode);
        };
    }
};

TEST_F(CheckupInvoicesTest, APaidInvoiceIsPrintedOnceAndLeavesTheList)
{
    // The answer is set before each print that reaches the question.
    ask.answer(Answer::Ok);
    const CheckupOutcome out = PrintCheckupInvoice(db(), ask, toPrint(), payWith("现金"), 1001, S("王收费"), S("0"));
    ASSERT_TRUE(out.done) << out.formMessage.toStdString();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(out.serial, S("0000501"));
    EXPECT_EQ(out.settlementNo, 51);
    EXPECT_EQ(db().queryValue(S("SELECT SFDY00 FROM SF_PJSYQK WHERE PJH000 = :pj"), {{S("pj"), out.invoiceId}}).toString(), S("Y"));
    EXPECT_EQ(db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString(), S("0000502"));
    EXPECT_TRUE(CheckupInvoiceRows(db(), CheckupMode::Print, S("66941"), {}).empty());
    // Found by name with the card left empty, the other way of searching the list.
    EXPECT_EQ(CheckupInvoiceRows(db(), CheckupMode::Reprint, {}, S("岚舟体检单位")).size(), 1);
    EXPECT_FALSE(db().inSave());
}

TEST_F(CheckupInvoicesTest, ACancelledPaymentLeavesNothing)
{
    const QString before = snapshot();
    ask.answer(Answer::Ok);
    const CheckupOutcome out = PrintCheckupInvoice(db(), ask, toPrint(), payWith(nullptr), 1001, S("王收费"), S("0"));
    EXPECT_FALSE(out.done);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inSave());
    // Declined at the question: the procedure never ran.
    ask.answer(Answer::Cancel);
    EXPECT_FALSE(PrintCheckupInvoice(db(), ask, toPrint(), payWith("现金"), 1001, S("王收费"), S("0")).done);
    // Still 1 from the cancelled attempt above: declining the question never reaches the payment.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(snapshot(), before);
}

// A unit whose limit is 1 pays nothing at the desk; the site's rewrite moves the cash to the
// mode paid with, in the same save.
TEST_F(CheckupInvoicesTest, TheLimitAndTheSiteDecideThePayment)
{
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE BM_TYDWB0 SET JZXE00 = 1"));
        save.commit();
    }
    ask.answer(Answer::Ok);
    EXPECT_TRUE(PrintCheckupInvoice(db(), ask, toPrint(), payWith("现金"), 1001, S("王收费"), S("970925")).done);
    // The invoice is done without the callback being called. This also uses up settlement 51,
    // hence the new settlement 52 below.
    EXPECT_EQ(paid, 0);
    {
        db::SaveScope save(db());
        // Back to 0, so that the second print asks for payment again.
        db().exec(S("UPDATE BM_TYDWB0 SET JZXE00 = 0"));
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZRQ00, JZSJ00, BRZJE0, HJJE00, ZFJE00, JZY000) "
                    "VALUES (52, 0, 941, '20261214', '10:00:00', 120, 120, 120, 1001)"));
        save.commit();
    }
    ask.answer(Answer::Ok);
    const CheckupOutcome out = PrintCheckupInvoice(db(), ask, toPrint(), payWith("转账"), 1001, S("王收费"), S("970925"));
    ASSERT_TRUE(out.done);
    // The whole 120 has moved to the transfer column ZZJE00 and cash is zero; the settlement row
    // carries the same amount in ZZFKJE.
    EXPECT_EQ(db().queryValue(S("SELECT ZZJE00 FROM SF_PJSYQK WHERE PJH000 = :pj"), {{S("pj"), out.invoiceId}}).toMoney(),
              *Money::parse(u"120"));
    EXPECT_EQ(db().queryValue(S("SELECT XJJE00 FROM SF_PJSYQK WHERE PJH000 = :pj"), {{S("pj"), out.invoiceId}}).toMoney(), Money());
    EXPECT_EQ(db().queryValue(S("SELECT ZZFKJE FROM SF_JZB000 WHERE JZDH00 = 52")).toMoney(), *Money::parse(u"120"));
}

TEST_F(CheckupInvoicesTest, OnlyThePrintingOperatorReprints)
{
    ask.answer(Answer::Ok);
    ASSERT_TRUE(PrintCheckupInvoice(db(), ask, toPrint(), payWith("现金"), 1001, S("王收费"), S("0")).done);
    // Read before any reprint, so it keeps the first invoice's PJH000, which the check of the old
    // invoice further down relies on.
    const db::Row printed = CheckupInvoiceRows(db(), CheckupMode::Reprint, S("66941"), {})[0];
    const CheckupOutcome other = ReprintCheckupInvoice(db(), ask, printed, 1002, S("李华"));
    EXPECT_FALSE(other.done);
    EXPECT_EQ(other.caption, S("警告"));
    EXPECT_EQ(other.message, S("该发票原打印操作员是王收费,只能由该操作员才能进行补打"));
    ask.answer(Answer::Ok);
    const CheckupOutcome again = ReprintCheckupInvoice(db(), ask, printed, 1001, S("王收费"));
    ASSERT_TRUE(again.done) << again.formMessage.toStdString();
    // The reprint takes a fresh number, the one after 0000501, rather than using the old one
    // again.
    EXPECT_EQ(again.serial, S("0000502"));
    EXPECT_EQ(db().queryValue(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = :pj"), {{S("pj"), printed.integer(u"PJH000")}}).toString(),
              S("1"));
    // Still one row: the reprint replaces the invoice in the list instead of adding a second.
    EXPECT_EQ(CheckupInvoiceRows(db(), CheckupMode::Reprint, S("66941"), {}).size(), 1);
}

} // namespace
} // namespace his::accounts
