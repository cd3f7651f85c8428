/*
 * Exercises the transfer of invoices to an external invoicing system and the issue of electronic
 * bills, each against a seeded database and a library copied into the workstation directory. A
 * test writes the library's ini file to set how it behaves, calls the engine, then reads the
 * library's log to see what was sent and in which order. The same tests check the traces left in
 * the database: the transfer log, the invoice's serial and its flag. Session globals choose the
 * operator and the switches, so they must be set before the engine object is made or called.
 * Prompts go to a scripted dialog whose answer is queued before the call that asks.
 */
#include "invoice/InvoiceSeed.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/engine/InvoicingText.h"
#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "session/PasswordForms.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;

// The SQL in the fixtures repeats these two ids as the literals 7001 and 8001, so a change here
// has to be carried into those statements as well.
constexpr qint64 Settlement = 7001;
constexpr qint64 Invoice = 8001;

// Gives each test one self-pay invoice, an operator with an invoicing account and both libraries
// in place. Tests change single switches or scripts from this working state.
class Invoicing : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedPatients(db());
        seedInvoice(db(), Settlement, Invoice, SelfPay, S("0009001"), twoItems());
        db::SaveScope s(db());
        // The header row ties settlement 7001 to patient 501, and its DJH000 of 9101 links the two
        // detail rows that follow. Their amounts are 2 x 12.3 = 24.6 and 1 x 75.9.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00) VALUES (9101, 7001, 501)"));
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00) VALUES "
                    "(9101, 1, 11, '阿莫西林', 12.3, 2, 24.6, 1), (9101, 2, 12, '血常规', 75.9, 1, 75.9, 0.2)"));
        // The account's password as the shell's password forms store it.
        db().exec(S("INSERT INTO BM_KPYHDY (XKH000, SYZT00, USER00, TZH000, PWS000) VALUES ('SFY01', '1', 'kpuser', "
                    "'TAX001', :pw)"),
                  {{S("pw"), session::LegacyEncodePassword(S("secret"))}});
        s.commit();
        // The badge is in lower case while the account row holds SFY01. The log-on tests still
        // expect kpuser, so the account lookup has to match regardless of case.
        session::gOperatorBadgeNo = S("sfy01");
        session::gOperatorId = 1001;
        session::gOperatorName = S("收费员甲");
        session::chargeParameters.numberBooks.kpInvoiceTypeCode = S("01");
        session::chargeParameters.invoice.useFiscalBillInterface = S("Y");
        session::chargeParameters.operatorPrinting.useInvoicingSystem = S("Y");
        install(HIS_KPJK_LIB, S("KpJk.dll"));
        install(HIS_EBILL_LIB, S("HisCallBillPrint.dll"));
    }
    void TearDown() override
    {
        // The parameter object may have been built on this test's database, so it is released
        // before the base class tears that down.
        session::gParameter.reset();
        EngineDbTest::TearDown();
    }

    void install(const char* built, const QString& name)
    {
        // QFile::copy does not overwrite, so the target name must still be free. A failed
        // assertion leaves only this helper; the test itself runs on.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), libs::libraryPath(name)));
    }
    void script(const char* file, const QString& text)
    {
        QFile f(workstationDir.filePath(QString::fromLatin1(file)));
        // Truncating replaces the whole script: a key such as Refuse=1 is gone once a later script
        // omits it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QStringList calls(const char* file)
    {
        QFile f(workstationDir.filePath(QString::fromLatin1(file)));
        // A log that was never created reads as no calls, which lets a test assert that the
        // library stayed untouched. Calling first() or last() on the result needs at least one
        // entry.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // Entries are decoded from GBK, although the scripts are written in UTF-8. The piece after
        // the final line break is empty and is dropped.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                lines << text::fromGbk(line);
        return lines;
    }
    // Tests index these rows by age, for example [2] for the third entry, and so depend on the
    // order by id.
    db::ResultSet logRows() { return db().query(S("SELECT * FROM SF_ZRKPQK ORDER BY ZRKPID")); }
    QString serial() { return db().queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = 8001")).toString(); }

    // Each call builds a new object from the operator logged in at that moment, so a changed badge
    // takes effect at the next kp(). The account values checked between calls are globals, not
    // members.
    InvoicingSystem kp() { return InvoicingSystem(db(), ask, session::loggedInOperator()); }
};

TEST(InvoiceNumberFit, ZerosOnTheLeftAndNothingOverWidth)
{
    // With width 8, 987 gains five zeros and an empty number becomes eight zeros. Ten digits yield
    // nullopt instead of a shortened number, which could name a different invoice.
    const struct {
        const char* number;
        std::optional<QString> fitted;
    } cases[] = {{"987", QStringLiteral("00000987")},
                 {"", QStringLiteral("00000000")},
                 {"12345678", QStringLiteral("12345678")},
                 {"1234567890", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(FitInvoiceNumber(QString::fromLatin1(c.number), 8), c.fitted);
    }
    EXPECT_EQ(BuildInvoicingTypeLine(QStringLiteral("01"), QStringLiteral("987")),
              QString::fromUtf8("票据类型=01|票据号=00000987"));
    // A number that does not fit makes the whole line nullopt, so a caller has no key line to
    // send.
    EXPECT_EQ(BuildInvoicingTypeLine(QStringLiteral("01"), QStringLiteral("1234567890")), std::nullopt);
}

TEST_F(Invoicing, DataTextMatchesTheGoldenFile)
{
    QFile golden(QString::fromUtf8(HIS_GOLDEN_DIR) + S("/invoicing_text.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // One line: markers and keys, each entry ended by its tab.
    const QString expected = QString::fromUtf8(golden.readAll()).trimmed();
    // The expected text was trimmed of outer whitespace, including the file's last line break, so
    // the built text must not begin or end with whitespace either.
    EXPECT_EQ(BuildInvoicingText(db(), ask, Settlement, session::gOperatorName), expected);
}

// The refund a clearing paid out before its invoice travels with the transfer; other transfers say 0.
TEST_F(Invoicing, TheTransferCarriesTheRefundItIsGiven)
{
    script("KpJk.ini", S("[KP]\r\nUser=kpuser\r\nTaxNo=TAX001\r\nPassword=secret\r\nCurrentNo=00001234\r\n"));
    const QString number = kp().GetInvoicingCurrentNo(S("01"));
    // 1250 fen are 12.50 yuan, and the text writes them without the trailing zero as 12.5.
    ASSERT_TRUE(kp().TransferInvoiceToInvoicingSystem(S("01"), number, 1, Settlement, Money::fromFen(1250)));
    EXPECT_TRUE(calls("KpJk.log").last().contains(S("\t预交金退款金额=12.5\t")));
    ASSERT_TRUE(kp().TransferInvoiceToInvoicingSystem(S("01"), number, 1, Settlement));
    EXPECT_TRUE(calls("KpJk.log").last().contains(S("\t预交金退款金额=0\t")));
}

TEST_F(Invoicing, DataTextFollowsItsSwitches)
{
    // Closing an expected entry with its tab makes the match cover the whole value: 0 followed by
    // a tab is not found in 0.5.
    const QString tab = S("\t");
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<QString> present, absent;
    };
    const std::vector<Case> cases = {
        {"regional format",
         [] { session::chargeParameters.invoicePaper.invoiceTypeFlag = S("1"); },
         {S("流水号=MZ0001") + tab, S("IC卡费=0") + tab, S("站点开票人=收费员甲") + tab},
         {S("预交金总额=")}},
        {"site with the date after the number",
         [] { session::gSiteHospitalId = S("970576"); },
         {S("门诊号=BL501") + tab + S("挂号日期=20261214") + tab},
         {S("取药信息=") + tab + S("挂号日期=")}},
        {"item codes raised",
         [this] {
             // The row is committed before the Tparameter is created on the same database, so the
             // setting is there for it to read.
             db::SaveScope s(db());
             db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_FPBHCSBSJK', '100', '999')"));
             s.commit();
             session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
         },
         {S("收费项目=101") + tab + S("金额=60.00") + tab}, {}},
        {"list cut to its limit", [] { session::chargeParameters.invoice.kpSfqdzrxdts = 1; },
         {S("项目名称=阿莫西林") + tab}, {S("项目名称=血常规")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning {} also clears the switches from SetUp. Each case therefore starts from the
        // default charge parameters and no parameter object, and set() has to run after both
        // resets.
        session::chargeParameters = {};
        session::gParameter.reset();
        c.set();
        const QString text = BuildInvoicingText(db(), ask, Settlement, session::gOperatorName);
        for (const QString& p : c.present)
            EXPECT_TRUE(text.contains(p)) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
}

TEST_F(Invoicing, MissingInvoiceGivesAnEmptyText)
{
    ask.answer(Answer::Ok);
    // QString() compares equal to any empty string, so this does not tell a null result from an
    // empty one. The user learns the reason from the prompt.
    EXPECT_EQ(BuildInvoicingText(db(), ask, 9999, session::gOperatorName), QString());
    EXPECT_EQ(ask.last().text, S("系统查找不到满足条件的发票信息!"));
    EXPECT_EQ(ask.last().caption, S("系统提示"));
}

TEST_F(Invoicing, TransferIssuesTheInvoiceAndLogsIt)
{
    script("KpJk.ini", S("[KP]\r\nUser=kpuser\r\nTaxNo=TAX001\r\nPassword=secret\r\nCurrentNo=00001234\r\n"));
    // Argument 1 adds the current number to the state text; 0 reports the connection alone.
    EXPECT_EQ(kp().ShowInvoicingSystemState(1), S("-连接开票系统成功!,当前可用票号:00001234"));
    EXPECT_EQ(kp().ShowInvoicingSystemState(0), S("-连接开票系统成功!"));
    const QString number = kp().GetInvoicingCurrentNo(S("01"));
    EXPECT_TRUE(kp().TransferInvoiceToInvoicingSystem(S("01"), number, 1, Settlement));

    const QStringList sent = calls("KpJk.log");
    ASSERT_FALSE(sent.isEmpty());
    // The account log-on comes before any other call, and the log records only that the password
    // was accepted, not its text.
    EXPECT_EQ(sent.first(), S("PAdvConnect|kpuser|TAX001|password ok|1"));
    // A transfer without a refund sends exactly the text that BuildInvoicingText gives for the
    // settlement, so it can be rebuilt here for comparison.
    EXPECT_EQ(sent.last(), S("PZrPj|1|01||") + BuildInvoicingText(db(), ask, Settlement, session::gOperatorName));
    // The password leaves no trace in the process's values.
    EXPECT_EQ(gKpUser, S("kpuser"));
    EXPECT_EQ(gKpTaxNo, S("TAX001"));

    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().str(u"PLBH00"), S("01"));
    EXPECT_EQ(rows.first().integer(u"JZDH00"), Settlement);
    EXPECT_EQ(rows.first().str(u"PJXH00"), S("00001234"));
    // PJZT00 tells the kind of entry, 0 for a transfer and 1 for a void; CGBZ00 is 1 on success
    // and 0 on failure.
    EXPECT_EQ(rows.first().str(u"PJZT00"), S("0"));
    EXPECT_EQ(rows.first().str(u"CGBZ00"), S("1"));
    EXPECT_EQ(rows.first().str(u"BZ0000"), S("开票成功"));
    EXPECT_EQ(rows.first().integer(u"CZY000"), 1001);
    EXPECT_EQ(rows.first().str(u"ZRRQ00"), S("20261214"));
    // Success replaces the seeded serial 0009001 with the number from the invoicing system.
    EXPECT_EQ(serial(), S("00001234"));
}

TEST_F(Invoicing, RefusedTransferIsLoggedAndShown)
{
    // The reply is 12 + 250 = 262 characters long, enough to pass the 200 that the log keeps. The
    // prompt shows all 262, while the log row ends after 188 of the x characters.
    const QString longReply = S("票据号已被使用,开票失败") + QString(250, u'x');
    script("KpJk.ini", S("[KP]\r\nCurrentNo=00001234\r\nRefuse=1\r\nRefuseReply=") + longReply + S("\r\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(kp().TransferInvoiceToInvoicingSystem(S("01"), S("00001234"), 1, Settlement));
    EXPECT_EQ(ask.last().caption, S("转入开票不成功"));
    EXPECT_EQ(ask.last().text, longReply);
    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().str(u"CGBZ00"), S("0"));
    EXPECT_EQ(rows.first().str(u"BZ0000"), longReply.left(200));
    // A refused transfer must leave the invoice's own serial as it was.
    EXPECT_EQ(serial(), S("0009001"));
}

TEST_F(Invoicing, OfflineSystemSendsNothing)
{
    script("KpJk.ini", S("[KP]\r\nOffline=1\r\n"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(kp().ShowInvoicingSystemState(0), S("-连接开票系统失败！"));
    EXPECT_EQ(ask.last().text, S("连接开票系统失败！"));
    EXPECT_EQ(ask.last().caption, S("错误"));

    ask.answer(Answer::Ok);
    const QString number = kp().GetInvoicingCurrentNo(S("01"));
    EXPECT_EQ(number, QString());
    EXPECT_EQ(ask.last().text, S("取得开票系统当前票据号时发生错误，当前票据号为空"));
    // The empty number from the failed query is passed on deliberately: the transfer has to refuse
    // it without a PZrPj call, yet still write its log row.
    EXPECT_FALSE(kp().TransferInvoiceToInvoicingSystem(S("01"), number, 1, Settlement));
    for (const QString& call : calls("KpJk.log"))
        EXPECT_FALSE(call.startsWith(S("PZrPj"))) << call.toStdString();
    // The unsent invoice waits for the re-transfer window.
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows().first().str(u"CGBZ00"), S("0"));
}

TEST_F(Invoicing, NoMappingRowRefusesTheAccountLogOn)
{
    session::gOperatorBadgeNo = S("other");
    // A leftover user is planted so that the next check proves the failed lookup clears it, rather
    // than finding it empty from the start.
    gKpUser = S("kpuser");
    EXPECT_EQ(kp().ConnectInvoicingSystem(), 0);
    EXPECT_EQ(gKpUser, QString());
    EXPECT_TRUE(calls("KpJk.log").isEmpty());
    // The plain log-on needs no account.
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
    EXPECT_EQ(kp().ConnectInvoicingSystem(), 1);
    // Comparing the whole log shows that the refused account log-on added nothing and that the
    // plain one made a single call.
    EXPECT_EQ(calls("KpJk.log"), QStringList{S("PConnect|1")});
}

TEST_F(Invoicing, VoidsByTheirKeyLine)
{
    script("KpJk.ini", S("[KP]\r\n"));
    EXPECT_TRUE(kp().VoidInvoiceInInvoicingSystem(S("01"), S("987"), Settlement));
    EXPECT_EQ(calls("KpJk.log").last(), S("PDelPj|票据类型=01|票据号=00000987"));
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows().first().str(u"PJZT00"), S("1"));
    EXPECT_EQ(logRows().first().str(u"CGBZ00"), S("1"));

    // Too long for its key: never sent cut.
    EXPECT_FALSE(kp().VoidInvoiceInInvoicingSystem(S("01"), S("1234567890"), Settlement));
    // The last entry is a log-on, so the connection was made but no PDelPj followed it.
    EXPECT_EQ(calls("KpJk.log").last(), S("PAdvConnect|kpuser|TAX001|password ok|1"));

    script("KpJk.ini", S("[KP]\r\nRefuse=1\r\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(kp().VoidInvoiceInInvoicingSystem(S("01"), S("987"), Settlement));
    EXPECT_EQ(ask.last().caption, S("操作失败"));
    // The rows so far are the successful void and the refused one; the overlong number wrote none.
    EXPECT_EQ(logRows().size(), 2);

    // Not connected: the void is logged as failed, for the re-transfer.
    script("KpJk.ini", S("[KP]\r\nConnect=0\r\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(kp().VoidInvoiceInInvoicingSystem(S("01"), S("987"), Settlement));
    ASSERT_EQ(logRows().size(), 3);
    EXPECT_EQ(logRows()[2].str(u"CGBZ00"), S("0"));
    // The connection works again, so the unchanged counts below come from the switch and not from
    // a failed log-on.
    script("KpJk.ini", S("[KP]\r\n"));

    session::chargeParameters.invoice.kpCxzrsfzfyfp = S("N");
    const int before = int(calls("KpJk.log").size());
    // With the switch at N a void reports success without calling the library or logging, so the
    // caller can carry on.
    EXPECT_TRUE(kp().VoidInvoiceInInvoicingSystem(S("01"), S("987"), Settlement));
    EXPECT_EQ(int(calls("KpJk.log").size()), before);
    EXPECT_EQ(logRows().size(), 3);
}

TEST_F(Invoicing, LogWaitsForTheCallersSave)
{
    // The log entry has to survive both endings of the caller's transaction, since a failed
    // transfer must stay on record even when the settlement is rolled back. The row count goes
    // from 0 to 1 in the first pass and from 1 to 2 in the second.
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        const int before = logRows().size();
        {
            db::SaveScope callers(db());
            kp().LogInvoicingTransfer(S("01"), S("1"), S("0"), Settlement, S("1"), S("开票成功"));
            // A connection sees its own uncommitted rows, so an unchanged count means the insert
            // has been held back, not merely left uncommitted.
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_ZRKPQK")).toInt(), before);
            if (commit)
                callers.commit();
            else
                callers.rollback();
        }
        EXPECT_EQ(logRows().size(), before + 1);
    }
}

// Reuses the seeded invoice and adds the bill service. FSJKBZ is read from the same row as the
// serial, so a test can check that both changed or that neither did.
class EBill : public Invoicing {
protected:
    EBillService bills() { return EBillService(db(), ask, session::loggedInOperator()); }
    QString flag() { return db().queryValue(S("SELECT FSJKBZ FROM SF_PJSYQK WHERE PJH000 = 8001")).toString(); }
};

TEST_F(EBill, ModeFollowsTheSwitchAndThePlatform)
{
    // N gives -1 even with the platform reachable. Y and M both give 0 when it is reachable and
    // differ only when it is not: 1 lets paper invoices go on, 2 blocks them.
    const struct {
        const char* param;
        const char* script;
        int mode;
    } cases[] = {{"N", "Reachable=1", -1}, {"Y", "Reachable=1", 0}, {"Y", "Reachable=0", 1}, {"M", "Reachable=0", 2},
                 {"M", "Reachable=1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " " + c.script);
        session::chargeParameters.numberBooks.useNewBillInterface = QString::fromLatin1(c.param);
        script("HisCallBillPrint.ini", S("[SERVICE]\r\n") + QString::fromLatin1(c.script) + S("\r\n"));
        EXPECT_EQ(bills().GetBillServiceMode(), c.mode);
    }
    // The library gets neither a connection nor its parameters.
    EXPECT_EQ(calls("HisCallBillPrint.log").first(), S("PConnectCallBillService|no connection|no parameters|0"));

    // Without the library: the platform counts as unreachable.
    QFile::remove(libs::libraryPath(S("HisCallBillPrint.dll")));
    // The last script still says Reachable=1, so the mode of 1 below is due to the missing library
    // alone.
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    ask.answer(Answer::Ok);
    EXPECT_EQ(bills().GetBillServiceMode(), 1);
    EXPECT_EQ(ask.last().text, S("未找到HisCallBillPrint.dll，请拷贝该文件到应用程序目录下！"));
}

TEST_F(EBill, IssuedBillsRecordTheirNumberAndFlag)
{
    session::gInvoicePrinter = S("发票打印机");
    // Connected, without a paper number: the service's number becomes the serial.
    script("HisCallBillPrint.ini", S("[SERVICE]\r\nBillNo=EB0001\r\n"));
    // Mode 0 with invoice number 0 means no paper number exists, which is why EB0001 may take the
    // place of the serial.
    const SettlementBill connected = bills().IssueSettlementBill(0, SelfPay, Settlement, S("0"));
    ASSERT_TRUE(connected.issued());
    EXPECT_FALSE(connected.paperInvoiceFollows);
    EXPECT_EQ(connected.invoiceId, Invoice);
    EXPECT_EQ(serial(), S("EB0001"));
    EXPECT_EQ(flag(), S("1"));
    EXPECT_EQ(calls("HisCallBillPrint.log").last(),
              S("PCallBillService|no connection|no parameters|发票打印机||0|1001|501|7001|8001|0|0|0|EB0001"));

    // Not connected ("Y"), on the numbered paper: flagged for the later upload, paper follows.
    const SettlementBill offline = bills().IssueSettlementBill(1, SelfPay, Settlement, S("0009001"));
    ASSERT_TRUE(offline.issued());
    EXPECT_TRUE(offline.paperInvoiceFollows);
    // The same invoice was flagged 1 by the connected call, so the offline issue overwrites that
    // flag with 3.
    EXPECT_EQ(flag(), S("3"));
    // Each of the two issues adds its own row to SF_PJFSXX with state 1.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJFSXX WHERE FSZT00 = '1' AND JZDH00 = 7001")).toInt(), 2);
}

TEST_F(EBill, FailedCallIsReportedAndFlagsNothing)
{
    script("HisCallBillPrint.ini", S("[SERVICE]\r\nResult=5\r\n"));
    ask.answer(Answer::Ok);
    const SettlementBill bill = bills().IssueSettlementBill(0, SelfPay, Settlement, S("0"));
    EXPECT_FALSE(bill.issued());
    EXPECT_FALSE(bill.paperInvoiceFollows);
    EXPECT_EQ(ask.last().text, S("财政电子票据开具失败,本次不打印发票！"));
    // The library's own result code is handed back unchanged for the caller to inspect.
    EXPECT_EQ(bill.callResult, 5);
    EXPECT_EQ(flag(), QString());
    EXPECT_EQ(serial(), S("0009001"));
    // The failed attempt is still recorded, with state 0, while the invoice row keeps its serial
    // and gets no flag.
    EXPECT_EQ(db().queryValue(S("SELECT FSZT00 FROM SF_PJFSXX WHERE JZDH00 = 7001")).toString(), S("0"));
}

TEST_F(EBill, ChecksBeforeTheSave)
{
    // A null message means the save may go on. Mode 0 needs the book marked as sent with 1, and
    // its refusal names the number; modes -1 and 1 pass without that mark. Mode 2 is refused even
    // though the book was sent.
    const struct {
        int mode;
        const char* bookSent;
        const char* invoiceNo;
        const char* message;
    } cases[] = {{-1, "", "123", nullptr},
                 {0, "1", "123", nullptr},
                 {1, "", "0", nullptr},
                 {2, "1", "0", "新财政发票远程连接失败,无法正常打印发票！"},
                 {0, "", "123", "票据号[123]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Clearing first keeps one case's prompt and answer from being taken for the next one's.
        ask.clear();
        if (c.message)
            ask.answer(Answer::Ok);
        EXPECT_EQ(bills().CheckBeforeSave(c.mode, QString::fromLatin1(c.bookSent), QString::fromLatin1(c.invoiceNo)),
                  c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(ask.last().text, QString::fromUtf8(c.message));
        }
    }
}

} // namespace
} // namespace his::invoice
