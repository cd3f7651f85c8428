// The invoice reprint: the list, the registration under the book's next number, the refusals, the
// self-service invoice never printed, the e-bill calls and two stations on one invoice.
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "receipts/engine/FPPrintReprint.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace his::receipts {
namespace {

// The e-bill library answering each operation code with the result the test gives it.
class ReprintBillStandIn : public invoice::BillServiceLibrary {
public:
    ReprintBillStandIn(bool reachable, QStringList& calls, int refusedCode) : m_reachable(reachable), m_calls(calls), m_refused(refusedCode) {}
    bool present() override { return true; }
    // Zero is the answer of a platform within reach; 1 leads to the offline mode or to a refusal,
    // depending on the book mode. The invoicing library below counts the other way round: there 0
    // is the failure.
    int connect() override { return m_reachable ? 0 : 1; }
    int call(const invoice::BillCall& c, QString& billNo) override
    {
        m_calls << QStringLiteral("%1/%2").arg(c.operationCode).arg(c.key.trimmed());
        billNo = QStringLiteral("EB%1").arg(c.settlementNo);
        return c.operationCode == m_refused ? 7 : 0;
    }
    int batch(const invoice::BillCall&) override { return 0; }

private:
    bool m_reachable;
    QStringList& m_calls;
    int m_refused;
};

// The invoicing system out of reach: every log-on fails.
class ReprintInvoicingDown : public invoice::InvoicingLibrary {
public:
    int connect() override { return 0; }
    int advConnect(const QString&, const QString&, const QString&) override { return 0; }
    QString cardNo() override { return {}; }
    QString currentNo(const QString&) override { return {}; }
    QString transfer(const QString&, int, const QString&) override { return {}; }
    QString voidInvoice(const QString&) override { return {}; }
    void disconnect() override {}
};

class FPPrintReprintTest : public test::EngineDbTest {
protected:
    // The base fixture goes first because it provides the database the inserts use. The rows form
    // one consistent set: the items add up to 60 + 40 = 100, the total of the settlement, and a
    // reprint's copied items are summed against it.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (751, 'BL751', '陈一鸣', 1)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (8851, 9951, 0, 751, '20261214', '09:30:00', 0, 0, "
                    "100, 100, 100, 0, 0, 100, 1001, '收费员甲', 1)"));
        // PJZT00 '0' is a valid invoice and '1' a voided one; SFDY00 'Y' says that it was printed.
        // A printed invoice makes the reprint ask about the old paper, so tests starting from this
        // row script that answer.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, CZY000) "
                    "VALUES (9951, 9951, '00042', '0', '1', 'Y', 751, '陈一鸣', '20261214', 1001)"));
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (9951, 1, '西药费', 60, 1), "
                    "(9951, 6, '检查费', 40, 1)"));
        // The book belongs to operator 1001 and its next number is 00099. Taking one number gives
        // 00100: the carry runs through two digits and the width of five stays.
        save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                    "VALUES (51, '1001', 'Y', '1', '00099', '00001', '00199', '1')"));
        save.commit();
        session::chargeParameters.receipts.mzfppdsfxybr = S("Y");
    }
    void TearDown() override
    {
        invoice::setBillServiceLibrary(nullptr);
        session::chargeParameters.numberBooks.useNewBillInterface = S("N");
        invoice::SetReprintedSerialSource({});
        EngineDbTest::TearDown();
    }
    QString one(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // Searches anew at each call, so after a reprint it gives the new invoice and its id, not the
    // row read before. The patient must have exactly one listed invoice on that day.
    db::Row listed()
    {
        InvoiceSearch s;
        s.recordNo = S("BL751");
        s.from = s.to = QDate(2026, 12, 14);
        const db::ResultSet rows = SearchInvoices(db(), s);
        EXPECT_EQ(rows.size(), 1u);
        return rows.first();
    }
    // The id ties the cashier to the data: 1001 is the CZY000 of invoice 9951 and, as text, the
    // user of book 51. An operator with another id is refused this printed invoice.
    session::Operator cashier() const { return {1001, S("收费员甲"), 3, S("1001")}; }
    // Lists the invoice and reads the book's next number at the moment of the call, so a second
    // call in one test takes the following number. The bookSent passed in is overwritten with 1; a
    // test of an unsent book has to call InvoiceReprint itself. Dialog answers must be scripted
    // beforehand.
    std::optional<ReprintDone> reprint(const session::Operator& op, ReprintSettings settings = {})
    {
        settings.bookSent = S("1");
        InvoiceReprint r(db(), ask, op);
        return r.reprint(listed(), LoadCurrentReceiptNo(db(), op.id, true).number, settings);
    }
};

TEST_F(FPPrintReprintTest, AReprintTakesTheBooksNumberVoidsTheOldRowAndCopiesItsItems)
{
    EXPECT_EQ(LoadCurrentReceiptNo(db(), 1001, true).number, S("00099"));
    EXPECT_EQ(LoadCurrentReceiptNo(db(), 1001, false).number, S("0"));
    ask.answer(Answer::Yes);
    const auto done = reprint(cashier());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->serial, S("00099"));
    EXPECT_NE(done->invoiceId, 9951);
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00100"));
    // One comparison covers both halves of the voiding: the state turned to 1, and NEWPJH naming
    // the row that replaces it. For a new id of 9952 the text would be 1/9952.
    EXPECT_EQ(one(S("SELECT PJZT00 || '/' || CAST(NEWPJH AS TEXT) FROM SF_PJSYQK WHERE PJH000 = 9951")),
              S("1/") + QString::number(done->invoiceId));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 = :id"), {{S("id"), done->invoiceId}}).toMoney(),
              *Money::parse(S("100")));
    // The settlement's invoice is now the new one, listed once under the new serial.
    EXPECT_EQ(one(S("SELECT FPBH00 FROM VW_SF_FP0000 WHERE JZDH00 = 8851")), S("00099"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM VW_SF_FP0000 WHERE JZDH00 = 8851")), S("1"));
}

TEST_F(FPPrintReprintTest, TheVoidedNoteNamesTheListedSerialOnlyWhenSwitchedOn)
{
    // The serial comes from a replaceable function, so the test can swap in each answer. With the
    // switch at Y a real serial gives the note, while 0, the serial of an invoice without paper,
    // and no value at all both give an empty text.
    invoice::SetReprintedSerialSource([] { return std::optional<QString>(S("00042")); });
    session::chargeParameters.invoicePaper.askPrintPaperInvoice = S("N");
    EXPECT_EQ(invoice::VoidedInvoiceNote(), QString());
    session::chargeParameters.invoicePaper.askPrintPaperInvoice = S("Y");
    EXPECT_EQ(invoice::VoidedInvoiceNote(), S("票据号00042已作废"));
    invoice::SetReprintedSerialSource([] { return std::optional<QString>(S("0")); });
    EXPECT_EQ(invoice::VoidedInvoiceNote(), QString());
    invoice::SetReprintedSerialSource([] { return std::optional<QString>(); });
    EXPECT_EQ(invoice::VoidedInvoiceNote(), QString());
    session::chargeParameters.invoicePaper.askPrintPaperInvoice = S("N");
}

TEST_F(FPPrintReprintTest, RefusalsLeaveTheDatabaseUntouched)
{
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> arrange;
        session::Operator op;
        const char* caption;
    };
    QStringList calls;
    // The second case gives the operator the cashier's name with another id, so the refusal comes
    // from the id and not from the name. In the last case SFDY00 'N' keeps the question about the
    // old paper away.
    for (const Case& c : std::vector<Case>{
             {"negative total", [](db::Connection& d) { d.exec(S("UPDATE SF_JZB000 SET BRZJE0 = -5")); }, cashier(), "系统提示"},
             {"other operator's", [](db::Connection&) {}, {1002, S("收费员甲"), 3, S("1002")}, "非法操作"},
             {"e-bill mode 2",
              [&calls](db::Connection&) {
                  // Mode M with the platform out of reach is refused, whereas mode Y in the same
                  // situation goes on offline, as the test of the checks shows.
                  session::chargeParameters.numberBooks.useNewBillInterface = S("M");
                  invoice::setBillServiceLibrary(std::make_unique<ReprintBillStandIn>(false, calls, -1));
              },
              cashier(), "错误"},
             {"unsent book",
              [&calls](db::Connection& d) {
                  d.exec(S("UPDATE BM_PJLYQK SET FSJKBZ = '0'"));
                  session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
                  invoice::setBillServiceLibrary(std::make_unique<ReprintBillStandIn>(true, calls, -1));
              },
              cashier(), "错误"},
             {"link down",
              [](db::Connection&) {
                  session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
                  invoice::setInvoicingLibrary(std::make_unique<ReprintInvoicingDown>());
              },
              cashier(), "错误"},
             {"voided meanwhile", [](db::Connection& d) { d.exec(S("UPDATE SF_PJSYQK SET SFDY00 = 'N'")); }, cashier(), "操作失败"}}) {
        session::chargeParameters.numberBooks.useNewBillInterface = S("N");
        const db::Row row = listed();
        {
            db::SaveScope save(db());
            c.arrange(db());
            save.commit();
        }
        const db::Row now = [&] {
            InvoiceSearch s;
            s.recordNo = S("BL751");
            s.from = s.to = QDate(2026, 12, 14);
            return SearchInvoices(db(), s).first();
        }();
        // The void happens after the row was read: the row in hand still says valid while the
        // table says voided. This is the position of a station whose list is out of date, and it
        // must end in 操作失败, not in a second replacement.
        if (QByteArray(c.name) == "voided meanwhile") {
            db::SaveScope save(db());
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1' WHERE PJH000 = 9951"));
            save.commit();
        }
        // Three cases get as far as the question about the old paper, so they need a Yes before
        // the Ok that closes the refusal. The negative total and the other operator's invoice are
        // refused without that question, and the unprinted invoice has no paper to ask about.
        const bool asked =
            QByteArray(c.name).startsWith("e-bill") || QByteArray(c.name) == "unsent book" || QByteArray(c.name) == "link down";
        if (asked)
            ask.answer(Answer::Yes);   // the old paper is back
        ask.answer(Answer::Ok);
        ReprintSettings settings;
        settings.bookSent = QByteArray(c.name) == "unsent book" ? S("0") : S("1");
        settings.invoicingSystem = QByteArray(c.name) == "link down";
        InvoiceReprint r(db(), ask, c.op);
        EXPECT_FALSE(r.reprint(now, S("00099"), settings)) << c.name;
        EXPECT_EQ(ask.last().caption, S(c.caption)) << c.name;
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00099")) << c.name;
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), S("1")) << c.name;
        // Each case is undone by the same statements, whatever it changed, so the next one starts
        // from the fixture's values.
        db::SaveScope save(db());
        save.exec(S("UPDATE SF_JZB000 SET BRZJE0 = 100"));
        save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0', SFDY00 = 'Y'"));
        save.exec(S("UPDATE BM_PJLYQK SET FSJKBZ = '1'"));
        save.commit();
        invoice::setBillServiceLibrary(nullptr);
        // The fixture's own TearDown covers the bill library but not the invoicing library or the
        // parameter below, so both are reset inside the loop.
        invoice::setInvoicingLibrary(nullptr);
        session::chargeParameters.invoice.kpLjdlkpxtfs = 0;
        Q_UNUSED(row);
    }
}

// The Guangzhou format prints through its own windows but passes the same checks first.
TEST_F(FPPrintReprintTest, TheChecksOfEveryFormatGiveTheServiceMode)
{
    QStringList calls;
    struct Case {
        const char* mode;
        bool reachable;
        const char* bookSent;
        // The service mode: -1 without e-bills, 0 with the platform reached, 1 with it out of
        // reach and the reprint going on offline. No value means that the checks refused.
        std::optional<int> result;
    };
    for (const Case& c : std::vector<Case>{{"N", true, "1", -1},
                                           {"Y", true, "1", 0},
                                           {"Y", false, "1", 1},
                                           {"Y", true, "0", std::nullopt},
                                           {"M", false, "1", std::nullopt}}) {
        session::chargeParameters.numberBooks.useNewBillInterface = S(c.mode);
        invoice::setBillServiceLibrary(std::make_unique<ReprintBillStandIn>(c.reachable, calls, -1));
        ask.answer(Answer::Yes);
        if (!c.result)
            ask.answer(Answer::Ok);
        ReprintSettings settings;
        settings.bookSent = S(c.bookSent);
        InvoiceReprint r(db(), ask, cashier());
        EXPECT_EQ(r.checked(listed(), false, S("00099"), settings), c.result) << c.mode << c.reachable << c.bookSent;
        if (!c.result) {
            EXPECT_EQ(ask.last().caption, S("错误")) << c.mode;
        }
    }
    // The list is shared by the five cases and not cleared between them, so one look at the end
    // covers them together.
    EXPECT_TRUE(calls.isEmpty()) << "the checks call no e-bill operation";
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00099"));
}

TEST_F(FPPrintReprintTest, ASelfServiceInvoiceNeverPrintedKeepsItsRowAndAnyOperatorMayPrintIt)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SST_YGBHDY (YGBH00) VALUES (1001)"));
        save.exec(S("UPDATE SF_PJSYQK SET SFDY00 = 'N', PJXH00 = '0'"));
        save.commit();
    }
    const session::Operator other{1003, S("收费员丙"), 4, S("1003")};
    {
        db::SaveScope save(db());
        // The other operator's book has numbers of four digits, so 0500 has to become 0501 with
        // its width kept.
        save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                    "VALUES (52, '1003', 'Y', '1', '0500', '0001', '0999', '1')"));
        save.commit();
    }
    const auto done = reprint(other);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->invoiceId, 9951);
    // Read in order: the serial taken from book 52, printed, operator 1003 in place of 1001, still
    // valid. The row is filled in rather than replaced, which is why the id stays 9951.
    EXPECT_EQ(one(S("SELECT PJXH00 || '/' || SFDY00 || '/' || CAST(CZY000 AS TEXT) || '/' || PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9951")),
              S("0500/Y/1003/0"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 52")), S("0501"));
    // Printed now: the next reprint registers a new row like any other.
    ask.answer(Answer::Yes);
    const auto again = reprint(other);
    ASSERT_TRUE(again);
    EXPECT_NE(again->invoiceId, 9951);
    EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9951")), S("1"));
}

TEST_F(FPPrintReprintTest, TheEBillModesDecideThePaperAndARefusedReissueKeepsTheInvoice)
{
    struct Case {
        const char* mode;
        bool reachable;
        int refused;
        bool ok;
        bool paper;
        QStringList calls;
    };
    // Within reach, the old serial is voided with code 2, the new one is issued with 10 and no
    // paper is printed. Out of reach the pair is 12 and 1, with paper. The void comes before the
    // reissue in both. In the last case the platform accepts the void and turns down the reissue,
    // so both calls are made while the invoice here stays valid.
    for (const Case& c : std::vector<Case>{{"N", true, -1, true, true, {}},
                                           {"Y", true, -1, true, false, {S("2/00042"), S("10/00099")}},
                                           {"Y", false, -1, true, true, {S("12/00042"), S("1/00099")}},
                                           {"Y", true, 10, false, true, {S("2/00042"), S("10/00099")}}}) {
        QStringList calls;
        invoice::setBillServiceLibrary(std::make_unique<ReprintBillStandIn>(c.reachable, calls, c.refused));
        session::chargeParameters.numberBooks.useNewBillInterface = S(c.mode);
        ask.answer(Answer::Yes);
        if (!c.ok)
            ask.answer(Answer::Ok);
        const auto done = reprint(cashier());
        EXPECT_EQ(bool(done), c.ok) << c.mode << c.reachable;
        if (done) {
            EXPECT_EQ(done->printPaper, c.paper) << c.mode << c.reachable;
        }
        EXPECT_EQ(calls, c.calls) << c.mode << c.reachable;
        // A refused reissue leaves the old invoice valid and the book where it was.
        EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9951")), c.ok ? S("1") : S("0"));
        // The next case expects the serials 00042 and 00099 again. So the replacement goes, the
        // old row becomes valid with its link cleared, the settlement points back to 9951 and the
        // book returns to its first number.
        db::SaveScope save(db());
        save.exec(S("DELETE FROM SF_PJSYQK WHERE PJH000 <> 9951"));
        // Each mode starts afresh: no e-bill of the invoice voided by an earlier one.
        save.exec(S("DELETE FROM SF_PJFSXX"));
        save.exec(S("DELETE FROM SF_FPZFJL"));
        save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0', NEWPJH = 0"));
        save.exec(S("UPDATE SF_JZB000 SET PJH000 = 9951"));
        save.exec(S("UPDATE BM_PJLYQK SET PJDQH0 = '00099'"));
        save.commit();
    }
}

TEST_F(FPPrintReprintTest, UnprintedSelfServiceInvoicesAreCountedByMonth)
{
    struct Case {
        const char* dates;   // of the patient's invoices, comma-separated
        const char* printed;
        bool selfService;
        const char* list;
        // The result adds up two findings: 1 for an unprinted invoice of the current month and 2
        // for one of an earlier month. So 3 means both, as for 20261130 together with 20261201.
        int expected;
    };
    const QDate today(2026, 12, 14);
    // With today at 14 December 2026, 20261201 is in the current month and gives 1, while 20261130
    // gives 2. The far limit lies a year back at the turn of the month: 20251201 still counts and
    // 20251130 does not. The last four cases each change one condition of the first and must give
    // 0.
    for (const Case& c : std::vector<Case>{{"20261201", "N", true, "1001", 1},
                                           {"20261214", "N", true, "1001", 1},
                                           {"20261130", "N", true, "1001", 2},
                                           {"20251201", "N", true, "1001", 2},
                                           {"20251130", "N", true, "1001", 0},
                                           {"20261130,20261201", "N", true, "1001", 3},
                                           {"20261201", "Y", true, "1001", 0},
                                           {"20261201", "N", false, "1001", 0},
                                           {"20261201", "N", true, "N", 0},
                                           {"20261201", "N", true, "0", 0}}) {
        {
            db::SaveScope save(db());
            save.exec(S("DELETE FROM SF_PJSYQK WHERE PJH000 <> 9951"));
            save.exec(S("DELETE FROM SST_YGBHDY"));
            if (c.selfService)
                save.exec(S("INSERT INTO SST_YGBHDY (YGBH00) VALUES (1001)"));
            int n = 0;
            for (const QString& d : S(c.dates).split(u',')) {
                const QString sql = S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, DYRQ00) "
                                      "VALUES (:id, 9951, '0', '0', '1', :dy, 751, :d)");
                save.exec(sql, {{S("id"), 9960 + n++}, {S("dy"), S(c.printed)}, {S("d"), d}});
            }
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1' WHERE PJH000 = 9951"));
            save.commit();
        }
        session::chargeParameters.invoice.sstZzjsfy = S(c.list);
        session::chargeParameters.invoice.fydjtszzjfp = S("Y");
        EXPECT_EQ(invoice::CheckSelfServiceUnprintedInvoices(db(), 751, today), c.expected) << c.dates << c.printed << c.list;
        session::chargeParameters.invoice.fydjtszzjfp = S("N");
        EXPECT_EQ(invoice::CheckSelfServiceUnprintedInvoices(db(), 751, today), 0);
    }
    session::chargeParameters.invoice.sstZzjsfy = S("N");
}

class FPPrintMergeTest : public FPPrintReprintTest {
protected:
    void SetUp() override
    {
        FPPrintReprintTest::SetUp();
        db::SaveScope save(db());
        // A second settlement of the patient, and one of a namesake.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (752, 'BL752', '陈一鸣', 1)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (8852, 9952, 0, 751, '20261214', '10:30:00', 0, 0, "
                    "20.01, 20.01, 20.01, 0, 0, 20.01, 1001, '收费员甲', 1), (8853, 9953, 0, 752, '20261214', '10:40:00', 0, 0, "
                    "5, 5, 5, 0, 0, 5, 1001, '收费员甲', 1)"));
        // These two rows carry a cash amount in XJJE00, while invoice 9951 was inserted without
        // one. The cash of a merge of 9951 and 9952 is therefore 20.01.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, CZY000, XJJE00) "
                    "VALUES (9952, 9952, '00043', '0', '1', 'Y', 751, '陈一鸣', '20261214', 1001, 20.01), "
                    "(9953, 9953, '00044', '0', '1', 'Y', 752, '陈一鸣', '20261214', 1001, 5)"));
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (9952, 1, '西药费', 20.01, 1), "
                    "(9953, 1, '西药费', 5, 1)"));
        save.commit();
    }
};

TEST_F(FPPrintMergeTest, TwoInvoicesOfThePatientBecomeOneUnderOneNumber)
{
    const auto done = MergeInvoices(db(), ask, cashier(), {9951, 9952}, S("00099"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->serial, S("00099"));
    EXPECT_EQ(done->totals.patientTotal, *Money::parse(S("120.01")));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 = :id"), {{S("id"), done->invoiceId}}).toMoney(),
              *Money::parse(S("120.01")));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJH000 IN (9951, 9952) AND PJZT00 = '1'")), S("2"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00100"));
    // The merged invoice merges no more.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(MergeInvoices(db(), ask, cashier(), {done->invoiceId, 9953}, S("00100")));
}

// The merged invoice is printed from the merge's preview and listed for a reprint under the first
// invoice's settlement with its own total; a reprint then takes it with every merged item.
TEST_F(FPPrintMergeTest, TheMergedInvoiceIsListedAndPrintedAgain)
{
    const auto done = MergeInvoices(db(), ask, cashier(), {9951, 9952}, S("00099"));
    ASSERT_TRUE(done);
    InvoiceSearch search;
    search.recordNo = S("BL751");
    search.from = search.to = QDate(2026, 12, 14);
    const db::ResultSet rows = SearchInvoices(db(), search);
    ASSERT_EQ(rows.size(), 1u) << "the merged invoice is listed";
    const db::Row& row = rows.first();
    EXPECT_EQ(row.integer(u"PJH000"), done->invoiceId);
    // The settlement shown is that of the first invoice merged, and its own total is only 100, so
    // the 120.01 below has to come from the merged invoice. DYBZ00 Y means that its paper exists,
    // which is why the reprint gets a Yes.
    EXPECT_EQ(row.integer(u"JZDH00"), 8851);
    EXPECT_EQ(row.str(u"DYBZ00").trimmed() + u'/' + row.money(u"BRZJE0").toString(2), S("Y/120.01"));
    ask.answer(Answer::Yes);
    const auto again = reprint(cashier());
    ASSERT_TRUE(again) << ask.last().text.toStdString();
    EXPECT_EQ(again->serial, S("00100"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 = :id"), {{S("id"), again->invoiceId}}).toMoney(),
              *Money::parse(S("120.01")));
    EXPECT_EQ(listed().integer(u"PJH000"), again->invoiceId);
}

// The merged invoice is on the hand-in sheet of a merged invoice already handed in (the first one's
// when both are), so money handed in never leaves the sheets; on none while none was handed in.
TEST_F(FPPrintMergeTest, TheMergedInvoiceStaysOnTheSheetOfAMergedInvoiceHandedIn)
{
    struct Case {
        const char* name;
        qint64 first, second, merged;
    };
    const Case cases[] = {{"neither handed in", 0, 0, 0},
                          {"the first handed in", 71, 0, 71},
                          {"the second handed in", 0, 72, 72},
                          {"both, on two sheets", 71, 72, 71}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::SaveScope save(db());
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0', NEWPJH = 0, JKDID0 = :jk WHERE PJH000 = 9951"), {{S("jk"), c.first}});
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0', NEWPJH = 0, JKDID0 = :jk WHERE PJH000 = 9952"), {{S("jk"), c.second}});
            save.commit();
        }
        // The number is read from the book each time because every successful merge takes one:
        // 00099 in the first round, 00100 in the second.
        const auto done = MergeInvoices(db(), ask, cashier(), {9951, 9952}, one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")));
        ASSERT_TRUE(done) << ask.last().text.toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT JKDID0 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), done->invoiceId}}).toInt(), c.merged);
        EXPECT_EQ(db().queryValue(S("SELECT XJJE00 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), done->invoiceId}}).toMoney(),
                  *Money::parse(S("20.01")));
        {
            db::SaveScope save(db());
            // The round's merged invoice is voided, or it would stay valid beside the two
            // originals that the next round revives.
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1' WHERE PJH000 = :id"), {{S("id"), done->invoiceId}});
            save.commit();
        }
    }
}

TEST_F(FPPrintMergeTest, RefusedMergesLeaveNothing)
{
    struct Case {
        std::vector<qint64> ids;
        const char* caption;
    };
    // An empty choice and a single invoice are turned down as 系统提示. Invoices of two patients and
    // the id 9954, which has no row, end as 操作失败.
    for (const Case& c : std::vector<Case>{{{}, "系统提示"}, {{9951}, "系统提示"}, {{9951, 9953}, "操作失败"}, {{9951, 9954}, "操作失败"}}) {
        ask.answer(Answer::Ok);
        EXPECT_FALSE(MergeInvoices(db(), ask, cashier(), c.ids, S("00099"))) << c.ids.size();
        EXPECT_EQ(ask.last().caption, S(c.caption));
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJZT00 = '0'")), S("3"));
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), S("3"));
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00099"));
    }
    db::ResultSet rows = db().query(S("SELECT * FROM VW_SF_FP0000 WHERE BRXM00 = '陈一鸣' ORDER BY PJH000"));
    EXPECT_TRUE(OnePatientListed(rows)) << "namesakes pass the list's check; the procedure refuses them";
    // The candidate's text starts with the invoice id, and MergeCandidateId reads the id back from
    // it, so the two have to change together.
    EXPECT_EQ(MergeCandidateText(rows.first()), S("9951_陈一鸣_20261214_合计金额:100.00元"));
    EXPECT_EQ(MergeCandidateId(S("9951_陈一鸣_20261214_合计金额:100.00元")), 9951);
}

TEST_F(FPPrintReprintTest, TwoStationsOnOneInvoiceOneWinsAndOneNumberIsTaken)
{
    if (db().dialect().forUpdate().isEmpty())
        GTEST_SKIP() << "one writer at a time on the embedded database";
    {
        db::SaveScope save(db());
        // Unprinted, the invoice raises no question about old paper, so the one Ok scripted for
        // each station is left for the refusal that the loser gets.
        save.exec(S("UPDATE SF_PJSYQK SET SFDY00 = 'N'"));
        save.commit();
    }
    // Both stations work from this one row and the same number 00099, read before either starts,
    // so the loser acts on stale data.
    const db::Row row = listed();
    std::atomic<int> won{0};
    const int failures = test::runStations(2, [&](db::Connection& station, int) {
        test::ScriptedAnswers quiet;
        quiet.answer(Answer::Ok);
        InvoiceReprint r(station, quiet, cashier());
        ReprintSettings settings;
        settings.bookSent = S("1");
        if (r.reprint(row, S("00099"), settings))
            won++;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(won.load(), 1);
    // One number is gone, not two, and one valid invoice remains: the loser took nothing from the
    // book and left no second replacement behind.
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 51")), S("00100"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJZT00 = '0'")), S("1"));
}

} // namespace
} // namespace his::receipts
