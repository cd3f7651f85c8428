// The invoice list windows' rules besides the reprint itself: the e-bill retry after a refused
// reissue, the invoicing system's void before its transfer, the self-service first print and its
// statement log, the lists of each window, the cancelled-settlement invoice and the template day list.
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "receipts/engine/FPPrintReprint.h"
#include "receipts/engine/InvoiceListPrints.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::receipts {
namespace {

// The e-bill library refusing the operation codes of a set, recording every call.
class ListsBillStandIn : public invoice::BillServiceLibrary {
public:
    ListsBillStandIn(QStringList& calls, QList<int> refused, int connected = 0, QList<int> lost = {})
        : m_calls(calls), m_refused(std::move(refused)), m_connected(connected), m_lost(std::move(lost))
    {
    }
    bool present() override { return true; }
    int connect() override { return m_connected; }
    int call(const invoice::BillCall& c, QString& billNo) override
    {
        m_calls << QStringLiteral("%1/%2").arg(c.operationCode).arg(c.key.trimmed());
        // The platform acted, but its answer never reaches the program.
        if (m_lost.contains(c.operationCode))
            throw std::runtime_error("the station went down during the call");
        billNo = QStringLiteral("EB%1").arg(c.settlementNo);
        return m_refused.contains(c.operationCode) ? 7 : 0;
    }
    int batch(const invoice::BillCall&) override { return 0; }

private:
    QStringList& m_calls;
    QList<int> m_refused;
    int m_connected;
    QList<int> m_lost;
};

// The invoicing system answering its void with the reply the test gives it.
class ListsInvoicingStandIn : public invoice::InvoicingLibrary {
public:
    ListsInvoicingStandIn(QStringList& calls, QString voidReply) : m_calls(calls), m_voidReply(std::move(voidReply)) {}
    // A connected invoicing system answers 1, unlike the bill library, where 0 means success. The
    // transfer succeeds by answering 成功. The void gives the reply passed in: of the two the tests
    // use, 成功 is accepted and the one starting with 失败 is a refusal.
    int connect() override { return 1; }
    int advConnect(const QString&, const QString&, const QString&) override { return 1; }
    QString cardNo() override { return {}; }
    QString currentNo(const QString&) override { return S("1"); }
    QString transfer(const QString&, int, const QString&) override
    {
        m_calls << S("transfer");
        return S("成功");
    }
    QString voidInvoice(const QString&) override
    {
        m_calls << S("void");
        return m_voidReply;
    }
    void disconnect() override {}

private:
    QStringList& m_calls;
    QString m_voidReply;
};

class InvoiceListsTest : public test::EngineDbTest {
protected:
    void voidKeptAcrossARefusedOfflineReissue(bool viaInvoicing);
    void voidLeftWithoutAnAnswer(Answer voidedThere);
    // Settlement 8861 and invoice 9961 of patient 761 come with items of 60 + 40 = 100 and a book
    // whose next number is 00099. The invoice is valid and printed, so a plain reprint asks about
    // the old paper.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (761, 'BL761', '王思远', 1)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (8861, 9961, 0, 761, '20261214', '09:30:00', 0, 0, "
                    "100, 100, 100, 0, 0, 100, 1001, '收费员甲', 1)"));
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, CZY000) "
                    "VALUES (9961, 9961, '00042', '0', '1', 'Y', 761, '王思远', '20261214', 1001)"));
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (9961, 1, '西药费', 60, 1), "
                    "(9961, 6, '检查费', 40, 1)"));
        save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                    "VALUES (61, '1001', 'Y', '1', '00099', '00001', '00199', '1')"));
        save.commit();
        session::chargeParameters.receipts.mzfppdsfxybr = S("Y");
    }
    void TearDown() override
    {
        invoice::setBillServiceLibrary(nullptr);
        invoice::setInvoicingLibrary(nullptr);
        session::chargeParameters.numberBooks.useNewBillInterface = S("N");
        session::chargeParameters.invoice.kpLjdlkpxtfs = 0;
        EngineDbTest::TearDown();
    }
    QString one(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // Gives whatever the window of that kind shows, which may be nothing, so a caller that takes
    // first() needs data that the list admits. The search is run anew each time.
    db::ResultSet listed(InvoiceList list, const QString& recordNo = S("BL761"))
    {
        InvoiceSearch s;
        s.list = list;
        s.recordNo = recordNo;
        s.from = s.to = QDate(2026, 12, 14);
        return SearchInvoices(db(), s);
    }
    session::Operator cashier() const { return {1001, S("收费员甲"), 3, S("1001")}; }
    // Each call builds a new InvoiceReprint and lists the invoice again, so a retry knows of an
    // earlier attempt only through the database. That is what the tests of kept voids depend on.
    std::optional<ReprintDone> print(ReprintSettings settings, InvoiceList list = InvoiceList::Reprint)
    {
        settings.bookSent = S("1");
        InvoiceReprint r(db(), ask, cashier());
        return r.reprint(listed(list).first(), LoadCurrentReceiptNo(db(), 1001, true).number, settings);
    }
    void exec(const QString& sql)
    {
        db::SaveScope save(db());
        save.exec(sql);
        save.commit();
    }
};

TEST_F(InvoiceListsTest, AVoidAcceptedAndAReissueRefusedIsRecordedShownAndTheRetrySendsOnlyTheReissue)
{
    QStringList calls;
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    // Only code 10 is refused: the platform accepts the void of 00042 and then turns down the
    // issue of 00099. From then on the platform and the local invoice disagree, and the record of
    // the void is what bridges them.
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(calls, QList<int>{10}));
    ask.answer(Answer::Yes);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(print({}));
    EXPECT_EQ(calls, (QStringList{S("2/00042"), S("10/00099")}));
    EXPECT_EQ(ask.last().caption, S("提示"));
    EXPECT_TRUE(ask.last().text.contains(S("不会再次作废电子票据")));
    // The platform's void is kept on record; the invoice and the book here are as they were.
    EXPECT_TRUE(FiscalBillVoided(db(), 9961));
    // PJZT00 is still 0, so the invoice stays valid and can be listed for the retry, while FSJKBZ
    // is 2 after the void at the platform.
    EXPECT_EQ(one(S("SELECT PJZT00 || '/' || FSJKBZ FROM SF_PJSYQK WHERE PJH000 = 9961")), S("0/2"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00099"));

    calls.clear();
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(calls, QList<int>{}));
    ask.answer(Answer::Yes);
    const auto done = print({});
    ASSERT_TRUE(done);
    // Code 2 is missing from the second attempt: the record keeps the void from being sent twice.
    // The serial is 00099 again because the refused attempt took no number.
    EXPECT_EQ(calls, QStringList{S("10/00099")});
    EXPECT_FALSE(done->printPaper);
    EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9961")), S("1"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00100"));
}

// With the platform out of reach (mode 1) the old invoice is voided by the invoicing system (CBCXQQ
// unticked) or by the platform's offline void; the reissue then refused, the void is kept and the
// retry sends only the reissue (and the transfer).
void InvoiceListsTest::voidKeptAcrossARefusedOfflineReissue(bool viaInvoicing)
{
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
    QStringList billCalls, invoicingCalls;
    // The connect result 5 puts the platform out of reach, so the offline codes 12 and 1 apply.
    // Refusing 1 stops the attempt at the reissue, after the void went through.
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(billCalls, QList<int>{1}, 5));
    invoice::setInvoicingLibrary(std::make_unique<ListsInvoicingStandIn>(invoicingCalls, S("成功")));
    ReprintSettings settings;
    settings.invoicingSystem = true;
    // This setting decides who voids the old invoice: true sends code 12 to the platform, false
    // sends the void to the invoicing system. The reissue goes to the platform either way.
    settings.voidFiscalBill = !viaInvoicing;
    settings.invoicingTypeCode = S("01");
    ask.answer(Answer::Yes);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(print(settings));
    // The transfer is absent in both ways because it follows the reissue, which was refused. The
    // message then says which side holds the void.
    EXPECT_EQ(billCalls, viaInvoicing ? QStringList{S("1/00099")} : (QStringList{S("12/00042"), S("1/00099")}));
    EXPECT_EQ(invoicingCalls, viaInvoicing ? QStringList{S("void")} : QStringList{});
    EXPECT_EQ(ask.last().caption, S("提示"));
    EXPECT_TRUE(ask.last().text.contains(viaInvoicing ? S("开票系统已作废原发票") : S("不会再次作废电子票据")))
        << ask.last().text.toStdString();
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), S("1"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00099"));

    billCalls.clear();
    invoicingCalls.clear();
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(billCalls, QList<int>{}, 5));
    ask.answer(Answer::Yes);
    const auto done = print(settings);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->printPaper);
    EXPECT_EQ(billCalls, QStringList{S("1/00099")});
    EXPECT_EQ(invoicingCalls, QStringList{S("transfer")});
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00100"));
}

TEST_F(InvoiceListsTest, TheInvoicingSystemsVoidBeforeARefusedOfflineReissueIsNotSentAgain)
{
    voidKeptAcrossARefusedOfflineReissue(true);
}

TEST_F(InvoiceListsTest, ThePlatformsOfflineVoidBeforeARefusedReissueIsNotSentAgain)
{
    voidKeptAcrossARefusedOfflineReissue(false);
}

// A void whose answer never came (the station went down in the call) is shown at the next reprint
// of the invoice; the cashier says from the platform's records whether it stands.
void InvoiceListsTest::voidLeftWithoutAnAnswer(Answer voidedThere)
{
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    QStringList calls;
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(calls, QList<int>{}, 5, QList<int>{12}));
    ask.answer(Answer::Yes);
    EXPECT_THROW(print({}), std::runtime_error);
    EXPECT_EQ(calls, QStringList{S("12/00042")});
    // The request was written down before the call and outlives the exception; state 0 marks it as
    // still open. Were it saved only afterwards, the next reprint would find no trace to ask
    // about.
    EXPECT_EQ(one(S("SELECT ZFLX00 || '/' || ZT0000 FROM SF_FPZFJL WHERE PJH000 = 9961")), S("E/0"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), S("1"));

    calls.clear();
    invoice::setBillServiceLibrary(std::make_unique<ListsBillStandIn>(calls, QList<int>{}, 5));
    ask.answer(Answer::Yes);
    ask.answer(voidedThere);
    // The dialogs of the first attempt are already in the list, so the count taken here is the
    // index of the next one. At that index stands the question about the old paper, and one
    // further on the question about the open void.
    const size_t before = ask.shown().size();
    ASSERT_TRUE(print({}));
    // After the question about the old invoice comes what the recovery found.
    ASSERT_GE(ask.shown().size(), before + 2);
    const test::ShownDialog& asked = ask.shown()[before + 1];
    EXPECT_EQ(asked.caption, S("发票补打"));
    EXPECT_TRUE(asked.text.contains(S("发票[00042]的作废请求"))) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains(S("财政电子票据平台"))) << asked.text.toStdString();
    // Yes closes the request as done and leaves just the reissue. No sends the void once more
    // before it. On both paths no open request remains and the invoice counts as voided at the
    // platform.
    EXPECT_EQ(calls, voidedThere == Answer::Yes ? QStringList{S("1/00099")} : (QStringList{S("12/00042"), S("1/00099")}));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_FPZFJL WHERE ZT0000 = '0'")), S("0"));
    EXPECT_TRUE(FiscalBillVoided(db(), 9961));
}

TEST_F(InvoiceListsTest, AVoidLeftWithoutAnAnswerAndFoundDoneThereIsNotSentAgain) { voidLeftWithoutAnAnswer(Answer::Yes); }

TEST_F(InvoiceListsTest, AVoidLeftWithoutAnAnswerAndNotFoundThereIsSentAgain) { voidLeftWithoutAnAnswer(Answer::No); }

TEST_F(InvoiceListsTest, ARefusedVoidInTheInvoicingSystemRegistersAndTransfersNothing)
{
    struct Case {
        const char* reply;
        bool ok;
        QStringList calls;
    };
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
    // The refused case has to come first: it leaves invoice and book untouched, so the accepted
    // one starts from the fixture's data without a reset. In the other order the second case would
    // meet a replaced invoice and a book at 00100.
    for (const Case& c : {Case{"失败:号码不存在", false, {S("void")}}, Case{"成功", true, {S("void"), S("transfer")}}}) {
        QStringList calls;
        invoice::setInvoicingLibrary(std::make_unique<ListsInvoicingStandIn>(calls, S(c.reply)));
        ReprintSettings settings;
        settings.invoicingSystem = true;
        settings.voidFiscalBill = false;
        settings.invoicingTypeCode = S("01");
        ask.answer(Answer::Yes);
        if (!c.ok) {
            ask.answer(Answer::Ok);   // the invoicing system's reply
            ask.answer(Answer::Ok);   // 开票系统作废票据失败！
        }
        const auto done = print(settings);
        EXPECT_EQ(bool(done), c.ok) << c.reply;
        EXPECT_EQ(calls, c.calls) << c.reply;
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), c.ok ? S("2") : S("1")) << c.reply;
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), c.ok ? S("00100") : S("00099")) << c.reply;
        if (done) {
            EXPECT_TRUE(done->transferred);
        }
    }
}

TEST_F(InvoiceListsTest, TheSelfServiceFirstPrintKeepsOrMovesTheStatementsAndRefusesAPrintedInvoice)
{
    struct Case {
        const char* name;
        bool selfService;
        const char* printed;
        const char* total;
        bool ok;
        bool keepsId;
    };
    // Compared with the first case, one thing changes each time. Without the self-service operator
    // the print registers a new row; an invoice already printed and a total of 0 are refused; a
    // total of -5 passes, so the check is against zero and not against amounts below it.
    for (const Case& c : std::vector<Case>{{"never printed", true, "N", "100", true, true},
                                           {"registered anew", false, "N", "100", true, false},
                                           {"printed", true, "Y", "100", false, true},
                                           {"zero total", true, "N", "0", false, true},
                                           {"negative total", true, "N", "-5", true, true}}) {
        exec(S("DELETE FROM SF_PJSYQK WHERE PJH000 <> 9961"));
        exec(S("DELETE FROM SST_YGBHDY"));
        if (c.selfService)
            exec(S("INSERT INTO SST_YGBHDY (YGBH00) VALUES (1001)"));
        exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0', NEWPJH = 0, SFDY00 = '%1', PJXH00 = '0'").arg(S(c.printed)));
        exec(S("UPDATE SF_JZB000 SET PJH000 = 9961, BRZJE0 = %1").arg(S(c.total)));
        exec(S("UPDATE BM_PJLYQK SET PJDQH0 = '00099'"));
        // Two statements printed before the invoice.
        exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, DYRQ00) VALUES "
               "(9971, 9961, '0', '0', '11', 'Y', 761, '20261214'), (9972, 9961, '0', '0', '11', 'Y', 761, '20261214')"));
        ReprintSettings settings;
        settings.firstPrint = true;
        if (!c.ok)
            ask.answer(Answer::Ok);
        // The self-service list is used because it also shows a total of 0, which the reprint list
        // leaves out. No question about old paper is scripted; a refusal is the one dialog to
        // answer.
        const auto done = print(settings, InvoiceList::SelfService);
        EXPECT_EQ(bool(done), c.ok) << c.name;
        if (!done) {
            EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00099")) << c.name;
            EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE FZPJH0 = 9961 AND PLBH00 = '11'")), S("2")) << c.name;
            continue;
        }
        // With a new id the two statements must move along: their FZPJH0 is compared below with
        // the invoice that was printed, so links left at 9961 would give 0 instead of 2.
        EXPECT_EQ(done->invoiceId == 9961, c.keepsId) << c.name;
        EXPECT_EQ(done->serial, S("00099")) << c.name;
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00100")) << c.name;
        // The statements point to the invoice printed.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE FZPJH0 = :id AND PLBH00 = '11'"),
                                  {{S("id"), done->invoiceId}})
                      .toInt(),
                  2)
            << c.name;
    }
}

TEST_F(InvoiceListsTest, AStatementReprintIsLoggedOnlyForAnUnprintedInvoice)
{
    exec(S("UPDATE SF_PJSYQK SET SFDY00 = 'N'"));
    // The statement log shows names kept in other tables, so the patient's sex and the name of
    // type 11 are put in first. The invoice was set to unprinted above, or the first call would be
    // refused.
    exec(S("UPDATE BM_BRXXB0 SET BRXB00 = '男' WHERE BRID00 = 761"));
    exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES ('11', '结算单')"));
    const db::Row row = listed(InvoiceList::SelfService).first();
    EXPECT_TRUE(RecordStatementReprint(db(), ask, cashier(), row));
    const db::ResultSet log = StatementPrintLog(db(), 9961);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().str(u"CZYXM0").trimmed(), S("收费员甲"));
    EXPECT_EQ(log.first().str(u"SFDY00").trimmed(), S("Y"));
    // The row names its type and the patient's sex.
    EXPECT_EQ(log.first().str(u"PLMC00").trimmed(), S("结算单"));
    EXPECT_EQ(log.first().str(u"XB0000").trimmed(), S("男"));
    // A statement row carries the serial 0 and the state of a valid row. PLBH00 is what tells it
    // apart: 11 here, 1 for an invoice.
    EXPECT_EQ(one(S("SELECT PJXH00 || '/' || PJZT00 FROM SF_PJSYQK WHERE PLBH00 = '11'")), S("0/0"));
    // The statement rows are no invoices: the lists do not show them.
    EXPECT_EQ(listed(InvoiceList::SelfService).size(), 1);

    exec(S("UPDATE SF_PJSYQK SET SFDY00 = 'Y' WHERE PJH000 = 9961"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(RecordStatementReprint(db(), ask, cashier(), listed(InvoiceList::SelfService).first()));
    EXPECT_EQ(ask.last().text, S("已打印过发票，不能进行结算单补打！"));
    EXPECT_EQ(StatementPrintLog(db(), 9961).size(), 1);
}

TEST_F(InvoiceListsTest, EachWindowListsItsOwnInvoices)
{
    struct Case {
        const char* total;
        int reprint, selfService, certificate;
    };
    // 0.01 and 0 lie on either side of a limit: the reprint and certificate lists drop a total of
    // 0, the self-service list keeps it. At -5 the certificate list alone drops the invoice. The
    // cancelled list stays empty, as no settlement names this one in CXJZDH.
    for (const Case& c : std::vector<Case>{{"100", 1, 1, 1}, {"0.01", 1, 1, 1}, {"0", 0, 1, 0}, {"-5", 1, 1, 0}}) {
        exec(S("UPDATE SF_JZB000 SET BRZJE0 = %1").arg(S(c.total)));
        EXPECT_EQ(listed(InvoiceList::Reprint).size(), c.reprint) << c.total;
        EXPECT_EQ(listed(InvoiceList::SelfService).size(), c.selfService) << c.total;
        EXPECT_EQ(listed(InvoiceList::Certificate).size(), c.certificate) << c.total;
        EXPECT_EQ(listed(InvoiceList::Cancelled).size(), 0) << c.total;
    }
    // A voided invoice is in no list.
    exec(S("UPDATE SF_JZB000 SET BRZJE0 = 100"));
    exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1'"));
    for (InvoiceList l : {InvoiceList::Reprint, InvoiceList::SelfService, InvoiceList::Certificate})
        EXPECT_TRUE(listed(l).empty());
}

// The Guangzhou template invoice printed directly registers the reprint at once, under the book's
// number; an invoice voided meanwhile is refused and nothing is kept.
TEST_F(InvoiceListsTest, TheGuangzhouReprintIsRegisteredAtOnce)
{
    const db::Row row = listed(InvoiceList::Reprint).first();
    QString taken;
    // No answer about old paper is scripted although the invoice is printed: this call only
    // registers. The number used comes back in taken.
    const auto id = InvoiceReprint(db(), ask, cashier()).registerOnly(row, S("00099"), taken);
    ASSERT_TRUE(id);
    EXPECT_NE(*id, 9961);
    EXPECT_EQ(taken, S("00099"));
    EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9961")), S("1"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00100"));

    ask.answer(Answer::Ok);
    // The same row is passed again; it still describes 9961 as valid, but the table has it voided
    // since the first call. The refusal must leave the next number, 00100, in the book.
    EXPECT_FALSE(InvoiceReprint(db(), ask, cashier()).registerOnly(row, S("00100"), taken));
    EXPECT_EQ(ask.last().caption, S("操作失败"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 61")), S("00100"));
}

class CancelledInvoiceTest : public InvoiceListsTest {
protected:
    // CXJZDH 8861 is the link: the new settlement negates that one with a total of -100 and was
    // made by another cashier. The original keeps its invoice 9961, whose items the sheet prints.
    void SetUp() override
    {
        InvoiceListsTest::SetUp();
        // The settlement cancelled: its negation names it.
        exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
               "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (8862, 9962, 8861, 761, '20261214', '11:00:00', 0, 0, "
               "-100, -100, -100, 0, 0, -100, 1002, '收费员乙', 1)"));
    }
};

TEST_F(CancelledInvoiceTest, TheCancelledInvoiceReadsNegativeCapitalsAndPrintsEveryItem)
{
    const db::ResultSet rows = listed(InvoiceList::Cancelled);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().integer(u"JZDH00"), 8862);
    EXPECT_EQ(rows.first().str(u"FPBH00").trimmed(), S("00042"));
    EXPECT_EQ(rows.first().str(u"CZYXM0").trimmed(), S("收费员乙"));

    struct Case {
        const char* stored;
        const char* capitals;
    };
    // The stored sign does not matter: -100 and 100 both give 负壹佰元整. At -0.5 the yuan part is
    // dropped and 负伍角整 remains.
    for (const Case& c : {Case{"-100", "负壹佰元整"}, Case{"100", "负壹佰元整"}, Case{"-0.5", "负伍角整"}}) {
        exec(S("UPDATE SF_JZB000 SET BRZJE0 = %1 WHERE JZDH00 = 8862").arg(S(c.stored)));
        const auto sheet = ReadCancelledSettlementInvoice(db(), ask, S("琮溪医院"), 8862);
        ASSERT_TRUE(sheet) << c.stored;
        EXPECT_EQ(sheet->memos.value(S("qrlbHJDXJE")), S(c.capitals)) << c.stored;
        EXPECT_EQ(sheet->memos.value(S("Memo1")), S("琮溪医院取消结算发票"));
    }
    // Fourteen items: none is lost past the twelfth; a zero amount is left out.
    for (int k = 10; k < 23; ++k)
        exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (9961, %1, '项目%1', %2, 1)")
                 .arg(k)
                 .arg(k == 22 ? 0 : 1));
    const auto sheet = ReadCancelledSettlementInvoice(db(), ask, S("琮溪医院"), 8862);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->items.size(), 14u);
    EXPECT_EQ(sheet->items.front().name, S("西药费"));
    EXPECT_EQ(sheet->items.back().name, S("项目21"));

    exec(S("DELETE FROM SF_PJSYMX"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ReadCancelledSettlementInvoice(db(), ask, S("琮溪医院"), 8862));
    EXPECT_EQ(ask.last().caption, S("发票显示"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ReadCancelledSettlementInvoice(db(), ask, S("琮溪医院"), 0)) << "an empty list prints nothing";
}

TEST_F(InvoiceListsTest, TheTemplateDayListGroupsItemsWithASubtotalPerCategory)
{
    exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (71, '西药费', '01'), (72, '检查费', '02')"));
    exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7101, '阿莫西林', 71), (7102, 'B超', 72), (7103, '维C', 71)"));
    exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, MZID00, CZRQ00) VALUES (7201, 8861, 761, 0, '20261213'), "
           "(7202, 8861, 761, 0, '20261214')"));
    // Amoxicillin is charged on two days: 1 + 2 = 3 boxes for 12.5 + 25 = 37.5. The vitamin is
    // charged and taken back: 1 - 1 = 0 and 3 - 3 = 0.
    exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00, GJBM00) VALUES "
           "(7201, 1, 7101, '阿莫西林', '0.25g', '盒', 12.5, 1, 12.5, 1, 'X01'), "
           "(7202, 2, 7101, '阿莫西林', '0.25g', '盒', 12.5, 2, 25, 1, 'X01'), "
           "(7202, 3, 7102, 'B超', '', '次', 60, 1, 60, 1, 'J01'), "
           "(7201, 4, 7103, '维C', '', '瓶', 3, 1, 3, 1, 'X02'), (7202, 5, 7103, '维C', '', '瓶', 3, -1, -3, 1, 'X02')"));
    const DayList list = ReadTemplateDayList(db(), 761, 8861);
    QStringList lines;
    for (const db::Row& r : list.lines)
        lines << r.str(u"XMMC00").trimmed() + u'|' + r.str(u"XMSL00").trimmed() + u'|' + r.str(u"HJJE00").trimmed() + u'|'
                     + r.str(u"XJJE00").trimmed();
    // The two amoxicillin lines are one; the vitamin lines that cancel out are left out.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(S("阿莫西林|3"))) << lines[0].toStdString();
    // In a subtotal line the quantity and HJJE00 are empty and the sum stands in XJJE00, hence the
    // three bars in a row. Only the start is compared, so trailing decimals such as 37.50 pass.
    EXPECT_TRUE(lines[1].startsWith(S("西药费小计|||37.5"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(S("B超|1"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(S("检查费小计|||60"))) << lines[3].toStdString();
    ASSERT_EQ(list.master.size(), 1);
    EXPECT_EQ(list.master.first().money(u"HJJE00"), *Money::parse(S("97.5")));
    EXPECT_EQ(list.master.first().str(u"XM0000").trimmed(), S("王思远"));
    EXPECT_EQ(list.master.first().str(u"MINRQ0").trimmed(), S("20261213"));

    struct Choice {
        const char* layout;
        const char* site;
        bool chosen;
    };
    // Layout and site both count: the layout must match FYQD in capitals, and site 970683 is
    // excluded even then.
    for (const Choice& c : {Choice{"FYQD", "970001", true}, Choice{"FYQD", "970683", false}, Choice{"YN", "970001", false},
                            Choice{"fyqd", "970001", false}})
        EXPECT_EQ(TemplateDayListChosen(S(c.layout), S(c.site)), c.chosen) << c.layout << c.site;
}

} // namespace
} // namespace his::receipts
