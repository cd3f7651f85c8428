/*
 * Checks the file exchange with the insurance client: the bytes and folder of a request, when a
 * reply counts as ready, and what reading it yields or refuses. Tests use the fixture's simulated
 * client, whose folders hold the request, the reply and their times, unless they set the link to
 * nullptr and work on disk. The usual path is to write a request, let the client answer, ask
 * InsuranceReplyReady and call ReadInsuranceReplyFile. The request comes first because a reply is
 * judged against its id, time and section. Answers to dialogs are queued before the call that
 * shows them.
 */
#include "InsuranceFixture.h"

#include "platform/core/Workstation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace his::test {
namespace {

using namespace his::interfaces;

// Golden request files hold the exact GBK bytes; HIS_REGENERATE_GOLDEN=1 rewrites them
// (see golden/README.md).
void expectGolden(const QByteArray& actual, const char* name)
{
    const QString path = QStringLiteral(HIS_GOLDEN_DIR "/") + QString::fromLatin1(name);
    // Being set is enough, whatever the value. In this mode nothing is compared, so a run that
    // rewrites the files says nothing about whether the bytes were right.
    if (qEnvironmentVariableIsSet("HIS_REGENERATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
    // The comparison is on raw bytes; the decoded text is added only to make a failure readable.
    EXPECT_EQ(actual, in.readAll()) << name << "\n" << text::fromGbk(actual).toStdString();
}

class InsuranceExchangeTest : public InsuranceTest {
protected:
    // Yields an empty array when the folder has no request, so a test can check for "nothing
    // written" without a separate case.
    QByteArray written(const QString& folder = InsDir) { return client.folders[folder].request.value_or(QByteArray()); }
    // Commits in a scope of its own, so the rows are stored before the code under test opens its
    // own statements or scopes.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
};

TEST_F(InsuranceExchangeTest, CardSwipeAsksForRuralCoopAndWritesTwoLinesAndTheId)
{
    // The card swipe asks whether the patient is a rural one; No sends the request to the
    // insurance folder.
    ask.answer(Answer::No);
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, {}, 0));
    EXPECT_EQ(ask.last().text, QStringLiteral("是农村合作医疗病人吗？"));
    EXPECT_EQ(ask.last().caption, QStringLiteral("询问"));
    expectGolden(written(), "mzghsk.txt");
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("1"));
}

TEST_F(InsuranceExchangeTest, ARuralCoopPatientTypesTheCertificateAndNameTrimmedIntoTheRuralFolder)
{
    session::gRuralCoopExchangeDir = RuralDir;
    exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, YBID00, BRXM00) VALUES (21, 'NH001', '张三')"));
    const QString stored = QStringLiteral("请输入该合作医疗病人的医疗证号:");
    const QString blank = QStringLiteral("请输入该合作医疗病人的医疗证号!");
    const QString nameAsked = QStringLiteral("请输入该合作医疗病人姓名:");
    // An empty optional means that the input box is cancelled. The prompts are the input boxes
    // expected after the yes/no question, and the lines are those the request must contain.
    struct Case {
        const char* what;
        qint64 patient;
        std::optional<QString> number, name;
        QStringList prompts, lines;
    } cases[] = {
        {"stored certificate, both typed", 21, QStringLiteral(" NH009 "), QStringLiteral(" 李四 "), {stored, nameAsked},
         {QStringLiteral("id0000=NH009"), QStringLiteral("cardno=NH009"), QStringLiteral("yy_xming0=李四")}},
        {"name cancelled", 21, QStringLiteral("NH001"), std::nullopt, {stored, nameAsked},
         {QStringLiteral("id0000=NH001"), QStringLiteral("cardno=NH001")}},
        {"no patient, number cancelled", 0, std::nullopt, std::nullopt, {blank}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one client and one dialog queue, so both are emptied. insRequest is
        // deliberately carried over: the second case must not write the name typed in the first,
        // and the third must clear the NH001 left by the second.
        client.folders.clear();
        ask.clear();
        ask.answer(Answer::Yes);
        c.number ? ask.type(*c.number) : ask.cancelInput();
        // A name is queued only where the name prompt is expected; cancelling the number in the
        // last case ends the questions.
        if (c.prompts.size() > 1)
            c.name ? ask.type(*c.name) : ask.cancelInput();
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, {}, c.patient));
        // One more than the prompts, because the yes/no question is dialog 0; prompt i is
        // therefore dialog i + 1.
        ASSERT_EQ(ask.shown().size(), size_t(c.prompts.size() + 1));
        for (qsizetype i = 0; i < c.prompts.size(); ++i) {
            EXPECT_EQ(ask.shown()[size_t(i + 1)].text, c.prompts[i]);
            EXPECT_EQ(ask.shown()[size_t(i + 1)].caption, QStringLiteral("输入框"));
        }
        const QStringList request = client.requestLines(RuralDir);
        for (const QString& line : c.lines)
            EXPECT_TRUE(request.contains(line)) << line.toStdString();
        // Counting instead of searching also catches a line written twice, and proves that a
        // cancelled input leaves out its line instead of sending it empty.
        EXPECT_EQ(request.filter(QStringLiteral("id0000=")).size(), c.lines.isEmpty() ? 0 : 1);
        EXPECT_EQ(request.filter(QStringLiteral("yy_xming0=")).size(), c.name ? 1 : 0);
        // The call writes the typed number back into the request data, trimmed: " NH009 " becomes
        // "NH009", and a cancelled box leaves it empty.
        EXPECT_EQ(insRequest.personId, c.number ? c.number->trimmed() : QString());
    }
}

TEST_F(InsuranceExchangeTest, MaternityRegistrationMarksTheVisitAndWritesTheRegistrationKeys)
{
    // The row is inserted without BXLB00, so the class found at the end can only come from the
    // call. It belongs to the request through R0001, the number set as regOutpatientNo below.
    exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00) VALUES (1, 'R0001', 7)"));
    // This interface kind turns the plain registration into a maternity one, although the
    // operation name stays the same.
    session::loginIni.insuranceClient.interfaceKind = QStringLiteral("sy");
    session::chargeParameters.insurance.sendRegDeptCode = QStringLiteral("Y");
    insRequest.sendsDeptCode = true;
    insRequest.deptCode = QStringLiteral("0301");
    insRequest.cardNo = QStringLiteral("C001");
    insRequest.personId = QStringLiteral("P001");
    insRequest.regDeptName = QStringLiteral("心血管内科门诊部");
    insRequest.regFee = QStringLiteral("12.00");
    insRequest.regOutpatientNo = QStringLiteral("R0001");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_挂号"), insRequest, {}, 0));
    expectGolden(written(), "symzgh.txt");
    EXPECT_EQ(insRequest.visitKind, QStringLiteral("生育"));
    // Writing this request has a side effect in the database: the visit itself is marked, which a
    // later reversal can go by.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT BXLB00 FROM SF_BRXXB0 WHERE GHID00 = 1")).toString(),
              QStringLiteral("生育"));
}

TEST_F(InsuranceExchangeTest, ReversalSectionFollowsTheRegistrationsClassAndCardlessGoesToRuralFolder)
{
    session::gRuralCoopExchangeDir = RuralDir;
    exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, YBGHH0, BXLB00) VALUES (1, 'R1', 'GH77', '工伤')"));
    // A card number equal to the person id marks a patient without a card. That alone chooses the
    // rural folder; no dialog answer is queued here.
    insRequest.cardNo = insRequest.personId = QStringLiteral("P001");
    // The blanks are intended: the registration is stored as GH77 and has to be found all the
    // same, since its class decides the section.
    insRequest.regSerialNo = QStringLiteral(" GH77 ");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_冲销"), insRequest, {}, 0));
    expectGolden(written(RuralDir), "symzghcx.txt");
    EXPECT_TRUE(written(InsDir).isEmpty());
}

TEST_F(InsuranceExchangeTest, OneCardSettlementSendsTheAmountInFen)
{
    insRequest.oneCardId = QStringLiteral("YKT01");
    // Given in yuan as text; 12.29 yuan has to go out as 1229 fen, a whole number.
    insRequest.oneCardAmount = QStringLiteral("12.29");
    insRequest.oneCardTtc = QStringLiteral("15");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_一卡通结算"), insRequest, {}, 0));
    expectGolden(written(), "yktjs.txt");
}

TEST_F(InsuranceExchangeTest, WindowBuiltSettlementKeepsItsSectionsAndBareLines)
{
    // These lines go out as given, without the keys that WriteInsuranceRequestFile would fill in.
    // After [mzsfmx] the values have no keys, so an item is known only by its ten lines in this
    // order, and cfxms0=1 announces one such item. Sorting, merging or dropping empty-looking
    // lines would shift the values.
    const QStringList lines{
        QStringLiteral("[mzsf]"), QStringLiteral("request=TRUE"), QStringLiteral("cardno=C001"),
        QStringLiteral("mzlsh0=MZ01"), QStringLiteral("cfxms0=1"), QStringLiteral("[yb0000]"),
        QStringLiteral("西药费=10.00"), QStringLiteral("[fyb000]"), QStringLiteral("材料费=2.50"),
        QStringLiteral("[mzsfmx]"), QStringLiteral("X001"), QStringLiteral("Y"), QStringLiteral("西药费"),
        QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24"), QStringLiteral("盒"), QStringLiteral("10.00"),
        QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("李医生"), QStringLiteral("[sfdyfp]"),
        QStringLiteral("fpsfdy=N")};
    ASSERT_TRUE(SaveInsuranceRequest(ask, lines, InsDir));
    expectGolden(written(), "mzsf.txt");
}

TEST_F(InsuranceExchangeTest, AFolderThatCannotBeCreatedStopsTheWrite)
{
    // Makes the simulated client fail to create the folder. The user is told by a message, which
    // needs the queued Ok, and the call returns false without having written a request.
    client.missingFolders << InsDir;
    ask.answer(Answer::Ok);
    EXPECT_FALSE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    EXPECT_EQ(ask.last().text, QStringLiteral("医保交换文件的目录/ybjk创建不成功,医保操作失败!"));
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(InsuranceExchangeTest, StaleFilesOfBothFoldersAreDeletedOnDisk)
{
    QTemporaryDir dir;
    interfaces::setInsuranceClientLink(nullptr);
    session::loginIni.insuranceClient.exchangeDir = dir.filePath(QStringLiteral("yb"));
    session::gRuralCoopExchangeDir = dir.filePath(QStringLiteral("nh"));
    for (const QString& f : {session::loginIni.insuranceClient.exchangeDir, session::gRuralCoopExchangeDir}) {
        QDir().mkpath(f);
        // The upper-case REPLY.TXT checks that old files are found whatever their case, which
        // matters on file systems that tell the two apart.
        for (const char* name : {"REPLY.TXT", "request.txt"}) {
            QFile file(QDir(f).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[old]\r\nreply=TRUE\r\n");
        }
    }
    insRequest.cardNo = QStringLiteral("C1");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检收费_冲销"), insRequest, {}, 0));
    // Only the new request is left here. The rural folder is cleared as well, although this
    // request does not go there, so no old answer can linger in either.
    EXPECT_EQ(QDir(session::loginIni.insuranceClient.exchangeDir).entryList(QDir::Files), QStringList{QStringLiteral("request.txt")});
    EXPECT_TRUE(QDir(session::gRuralCoopExchangeDir).entryList(QDir::Files).isEmpty());
    QFile req(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QStringLiteral("request.txt")));
    ASSERT_TRUE(req.open(QIODevice::ReadOnly));
    // The id is the third line, after the section and request=TRUE, and lines end in CR LF.
    EXPECT_TRUE(req.readAll().startsWith("[tjsfcx]\r\nrequest=TRUE\r\nrequestid="));
    EXPECT_FALSE(InsuranceReplyReady()) << "a reply from before the request is gone";
}

struct ReplyCase {
    const char* name;
    QStringList values;
    const char* success;
    const char* error;
};

TEST_F(InsuranceExchangeTest, RepliesFillTheValues)
{
    const ReplyCase cases[] = {
        {"success", {QStringLiteral("success=TRUE"), QStringLiteral("error="), QStringLiteral("zhzfe0=30.5")}, "TRUE", ""},
        {"refusal", {QStringLiteral("success=FALSE"), QStringLiteral("error=参保人已停保")}, "FALSE", "参保人已停保"},
        {"error text", {QStringLiteral("success=FALSE"), QStringLiteral("error=ORA-20001: 重复结算!*")}, "FALSE",
         "ORA-20001: 重复结算!*"},
        {"missing values", {}, "", ""},
    };
    for (const ReplyCase& c : cases) {
        // A fresh request for each case, so that the reply is answered with a current id and
        // nothing of the previous case remains.
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
        client.answer(InsDir, QStringLiteral("[mzsfcx]"), c.values);
        ASSERT_TRUE(InsuranceReplyReady()) << c.name;
        // A leftover to be overwritten: a reply without zhzfe0 has to give 0, not 99.
        insReply.accountPaid = Money::fromYuan(99);
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
        // A reply without a success line gives an empty text, neither TRUE nor FALSE. Code that
        // looks only for FALSE would take it for a success.
        EXPECT_EQ(insReply.success, QString::fromUtf8(c.success)) << c.name;
        EXPECT_EQ(insReply.error, QString::fromUtf8(c.error)) << c.name;
        // The case name also selects the amount expected here, so renaming "success" changes what
        // is checked.
        EXPECT_EQ(insReply.accountPaid.plainText(), QString::fromUtf8(c.name) == u"success" ? QStringLiteral("30.5") : QStringLiteral("0")) << c.name;
    }
}

// The reply carries the maternity flag (sfzrzy) of the request it answers as its second
// configured text; a request a window built itself sends none, and its reply carries "N".
TEST_F(InsuranceExchangeTest, TheReplyCarriesTheMaternityFlagOfItsOwnRequest)
{
    insRequest.cardNo = QStringLiteral("C1");
    insRequest.cancelDocNo = QStringLiteral("DJ1");
    insRequest.maternityDiseaseFlag = QStringLiteral("Y");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    EXPECT_TRUE(written().contains("sfzrzy=Y"));
    client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE")});
    const InsuranceReply first = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(first.extraTexts[1], QStringLiteral("Y"));

    // insRequest still holds Y at this point. The N below therefore shows that the flag is taken
    // from the request actually sent and not from the current request data.
    ASSERT_TRUE(SaveInsuranceRequest(ask, {QStringLiteral("[mzsfcx]"), QStringLiteral("request=TRUE")}, InsDir));
    client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE")});
    const InsuranceReply second = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(second.extraTexts[1], QStringLiteral("N"));
    EXPECT_EQ(first.extraTexts[1], QStringLiteral("Y")) << "the reply a caller kept stays as it was";
}

TEST_F(InsuranceExchangeTest, ReadinessNeedsTheSecondLineAndNoOtherRequestsId)
{
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    const QString id = QStringLiteral("requestid=") + LastInsuranceRequestId();
    // A single line may be a file still being written, so it is not ready. Blanks after the equals
    // sign are tolerated in "reply= TRUE ", while "reply = true" is not accepted. A reply without
    // an id passes, one with the id of another request does not.
    const std::pair<QStringList, bool> cases[] = {
        {{QStringLiteral("[mzsfcx]")}, false},
        {{QStringLiteral("[mzsfcx]"), QStringLiteral("reply=FALSE"), id}, false},
        {{QStringLiteral("[mzsfcx]"), QStringLiteral("reply = true"), id}, false},
        {{QStringLiteral("[mzsfcx]"), QStringLiteral("reply= TRUE "), id}, true},
        {{QStringLiteral("[mzsfcx]"), QStringLiteral("reply=TRUE"), QStringLiteral("success=TRUE")}, true},
        {{QStringLiteral("[mzsfcx]"), QStringLiteral("reply=TRUE"), QStringLiteral("requestid=20261214093000000-0")}, false},
    };
    for (const auto& [lines, ready] : cases) {
        client.reply(InsDir, lines);
        EXPECT_EQ(InsuranceReplyReady(), ready) << lines.join(u'|').toStdString();
    }
}

TEST_F(InsuranceExchangeTest, AStaleOrForeignReplyIsNeverTaken)
{
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("zhzfe0=1")});
    const std::optional<QByteArray> earlier = client.folders[InsDir].reply;
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    // Only the id gives the old answer away: its section and its content would fit the second
    // request as well.
    client.folders[InsDir].reply = earlier;   // the client answers the first request late
    EXPECT_FALSE(InsuranceReplyReady());
    // Reading repeats the check instead of relying on the caller to have asked for readiness, and
    // it reports FALSE with no amounts filled.
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_TRUE(insReply.accountPaid.isZero());
}

TEST_F(InsuranceExchangeTest, SectionsMustMatchButAMaternityReplyAnswersAPlainRequest)
{
    // One No for each of the two card swipes below, as both ask about the rural scheme.
    ask.answer(Answer::No).answer(Answer::No);
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, {}, 0));
    // The section belongs to a different operation. The reply is refused even though it says
    // success=TRUE and answers the current request.
    client.answer(InsDir, QStringLiteral("[mzsfsk]"), {QStringLiteral("success=TRUE")});
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊挂号_刷卡"));
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_EQ(insReply.error, QStringLiteral("接口文件类型不对！"));

    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, {}, 0));
    // The accepted section is the plain one, mzghsk, with "sy" in front.
    client.answer(InsDir, QStringLiteral("[symzghsk]"), {QStringLiteral("success=TRUE"), QStringLiteral("id0000=P1")});
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊挂号_刷卡"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
    EXPECT_EQ(insReply.cardNo, QStringLiteral("P1")) << "an empty card number takes the person id";
}

TEST_F(InsuranceExchangeTest, ItemQueryRowsGoIntoTheCallersSave)
{
    session::loginIni.insuranceClient.exchangeDir = InsDir;
    ASSERT_TRUE(SaveInsuranceRequest(ask, {QStringLiteral("[xmsfcx]"), QStringLiteral("request=TRUE")}, InsDir));
    // An item takes four lines without keys: code, class, a third text and the doctor's name. The
    // empty third line must stay, or the doctor would move up one place. The second item stops
    // after two lines, yet cfxms0=2 is right because the item has begun.
    client.answer(InsDir, QStringLiteral("[xmsfcx]"),
                  {QStringLiteral("success=TRUE"), QStringLiteral("cfxms0=2"), QStringLiteral("[xmsfmx]"),
                   QStringLiteral("A1"), QStringLiteral("甲类"), QStringLiteral(""), QStringLiteral("王医生"),
                   QStringLiteral("B2"), QStringLiteral("乙类")});
    {
        // The read joins the save that is already open and must not commit by itself, so that the
        // caller can undo the rows together with its own changes.
        db::SaveScope save(db());
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费项目查询"));
        save.rollback();
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0) << "the caller's rollback undoes them";

    // The same request may be answered and read again; this time no outer save is open and the
    // rows stay.
    client.answer(InsDir, QStringLiteral("[xmsfcx]"),
                  {QStringLiteral("success=TRUE"), QStringLiteral("cfxms0=2"), QStringLiteral("[xmsfmx]"),
                   QStringLiteral("A1"), QStringLiteral("甲类"), QStringLiteral(""), QStringLiteral("王医生"),
                   QStringLiteral("B2"), QStringLiteral("乙类")});
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费项目查询"));
    const db::ResultSet rows = db().query(
        QStringLiteral("SELECT ID0000, BZSM01, BZSM02, BZSM03, SJYSXM FROM BM_YYSFTJ ORDER BY BZSM01"));
    ASSERT_EQ(rows.size(), 2);
    // The rows are stored under the id returned in chargeStatId, which is how a caller finds the
    // rows of its own query.
    EXPECT_EQ(rows[0].integer(u"ID0000"), insReply.chargeStatId);
    EXPECT_EQ(rows[0].str(u"SJYSXM"), QStringLiteral("王医生"));
    EXPECT_EQ(rows[1].str(u"BZSM02"), QStringLiteral("乙类"));
    EXPECT_TRUE(rows[1].str(u"SJYSXM").isEmpty()) << "lines missing at the end leave their values empty";
}

TEST_F(InsuranceExchangeTest, LogCopiesAreNamedByTheProgramOnly)
{
    // This parameter switches the log copies on.
    session::chargeParameters.insurance.paramYbbrcyjssfbcwj = QStringLiteral("Y");
    insRequest.cardNo = QStringLiteral("C1");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检收费_冲销"), insRequest, {}, 0));
    // Card number and name contain path parts. The names checked below are made of time, section,
    // request id and direction only, so text from a reply cannot decide where a copy is stored.
    client.answer(InsDir, QStringLiteral("[tjsfcx]"),
                  {QStringLiteral("success=TRUE"), QStringLiteral("cardno=../../x"), QStringLiteral("xming0=a/b")});
    insReply = ReadInsuranceReplyFile(QStringLiteral("体检收费_冲销"));
    const QDir folder(InsuranceExchangeLogFolder());
    EXPECT_EQ(folder.dirName(), QStringLiteral("2026年12月医保文件交换日志"));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // The colons in the time are full-width ones, since Windows allows no ordinary colon in file
    // names. The id is the time down to the millisecond plus a counter, which keeps requests of
    // the same instant apart.
    EXPECT_EQ(files[0], QStringLiteral("2026.12.14_09：30：00_[tjsfcx]_20261214093000000-1_Reply.txt"));
    EXPECT_EQ(files[1], QStringLiteral("2026.12.14_09：30：00_[tjsfcx]_20261214093000000-1_Request.txt"));
    QFile reply(folder.filePath(files[0]));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    // The copy holds the bytes as received, not a decoded and re-encoded text, so it shows what
    // the client really wrote.
    EXPECT_EQ(reply.readAll(), client.folders[InsDir].reply.value());
}

TEST_F(InsuranceExchangeTest, InterfaceLogWritesOneBoundRowWhenSwitchedOn)
{
    session::gOperatorName = QStringLiteral("收费员甲");
    // Logging is still off, so the call leaves the table empty instead of failing.
    WriteInsuranceInterfaceLog(QStringLiteral("7"), QStringLiteral("R1"), QStringLiteral("O'Brien"),
                               QStringLiteral("结算"), QStringLiteral("[mzsf]request"), QStringLiteral("开始"), {},
                               QStringLiteral("0"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YBJKRZ")).toInt(), 0);
    session::loginIni.insuranceClient.settleLogging = QStringLiteral("Y");
    // The apostrophe in O'Brien would end a literal in SQL pieced together from text; a bound
    // value stores it unchanged.
    WriteInsuranceInterfaceLog(QStringLiteral("7"), QStringLiteral("R1"), QStringLiteral("O'Brien"),
                               QStringLiteral("结算"), QStringLiteral("[mzsf]request"), QStringLiteral("开始"), {},
                               QStringLiteral("0"));
    const db::ResultSet rows = db().query(QStringLiteral("SELECT BRXM00, JKLX00, CZRQ00, CZSJ00, CZYXM0, MZLX00 FROM BM_YBJKRZ"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(u"BRXM00"), QStringLiteral("O'Brien"));
    EXPECT_EQ(rows[0].str(u"JKLX00"), QStringLiteral("[mzsf]request"));
    // Date, time and operator are not arguments of the call; they are taken from the clock and
    // from gOperatorName.
    EXPECT_EQ(rows[0].str(u"CZRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(rows[0].str(u"CZSJ00"), QStringLiteral("09:30:00"));
    EXPECT_EQ(rows[0].str(u"CZYXM0"), QStringLiteral("收费员甲"));
    EXPECT_EQ(rows[0].str(u"MZLX00"), QStringLiteral("0"));
}

TEST_F(InsuranceExchangeTest, AClientThatEchoesNothingIsTaken)
{
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    // For a client that sends no id, the time of the reply file and its section are the checks
    // that remain.
    client.answerWithoutId(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("zhzfe0=12.5")});
    ASSERT_TRUE(InsuranceReplyReady());
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
    EXPECT_EQ(insReply.accountPaid.plainText(), QStringLiteral("12.5"));
}

TEST_F(InsuranceExchangeTest, AReplyWrittenBeforeTheRequestIsNeverTaken)
{
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    // Even one that echoes the right id: the file is older than the request.
    client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("zhzfe0=1")});
    // One millisecond is enough. The time is compared before the file is opened, which the zero
    // count of reads confirms for both the readiness check and the read.
    client.folders[InsDir].replyWritten = client.folders[InsDir].requestWritten.addMSecs(-1);
    EXPECT_FALSE(InsuranceReplyReady());
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_EQ(insReply.error, QStringLiteral("医保接口返回的不是本次交易的结果！"));
    EXPECT_TRUE(insReply.accountPaid.isZero());
    EXPECT_EQ(client.replyReads, 0) << "refused unread";

    // Equality has to pass, because a file system with coarse time steps can give a quick reply
    // the same time as its request.
    client.folders[InsDir].replyWritten = client.folders[InsDir].requestWritten;
    EXPECT_TRUE(InsuranceReplyReady()) << "written in the same instant as the request counts as after it";
}

TEST_F(InsuranceExchangeTest, OnDiskAReplyCountsByItsModificationTime)
{
    QTemporaryDir dir;
    interfaces::setInsuranceClientLink(nullptr);
    session::loginIni.insuranceClient.exchangeDir = dir.filePath(QStringLiteral("yb"));
    session::gRuralCoopExchangeDir.clear();
    insRequest.cardNo = QStringLiteral("C1");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检收费_冲销"), insRequest, {}, 0));
    QFile reply(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QStringLiteral("Reply.txt")));
    ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
    // No requestid line is written, so the modification time alone decides in this test.
    reply.write(EncodeRequestLines({QStringLiteral("[tjsfcx]"), QStringLiteral("reply=TRUE"), QStringLiteral("success=TRUE")}));
    // Buffered data written later, at close, would set the modification time anew and undo the
    // change below.
    ASSERT_TRUE(reply.flush());
    const QDateTime now = reply.fileTime(QFileDevice::FileModificationTime);
    ASSERT_TRUE(reply.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
    reply.close();
    EXPECT_FALSE(InsuranceReplyReady()) << "a minute older than the request";
    // Setting the time needs an open file. ReadWrite keeps the content, whereas WriteOnly would
    // cut the file to zero length.
    ASSERT_TRUE(reply.open(QIODevice::ReadWrite));
    ASSERT_TRUE(reply.setFileTime(now.addSecs(1), QFileDevice::FileModificationTime));
    reply.close();
    EXPECT_TRUE(InsuranceReplyReady());
    insReply = ReadInsuranceReplyFile(QStringLiteral("体检收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
}

TEST_F(InsuranceExchangeTest, AReplyBeyondASaneSizeIsRefusedUnread)
{
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
    client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE")});
    // Only the reported size is raised, the reply itself stays small. The size is thus judged
    // before any byte is read, and the limit holds inclusively: MaxInsuranceReplyBytes passes, one
    // byte more does not.
    client.folders[InsDir].replySize = MaxInsuranceReplyBytes + 1;
    EXPECT_FALSE(InsuranceReplyReady());
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_EQ(insReply.error, QStringLiteral("医保接口返回的结果文件过大！"));
    EXPECT_EQ(client.replyReads, 0);
    client.folders[InsDir].replySize = MaxInsuranceReplyBytes;
    EXPECT_TRUE(InsuranceReplyReady()) << "the limit itself is allowed";
}

TEST_F(InsuranceExchangeTest, RepliesAreDecodedAsTheSettingsFilesAre)
{
    // The same text in three encodings, told apart by the content alone. The byte order mark must
    // not become part of the first line, or the section would no longer match.
    const std::pair<const char*, QByteArray> cases[] = {
        {"GBK", text::toGbk(QStringLiteral("[mzsfcx]\r\nreply=TRUE\r\nxming0=张三\r\n"))},
        {"UTF-8", QStringLiteral("[mzsfcx]\r\nreply=TRUE\r\nxming0=张三\r\n").toUtf8()},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + QStringLiteral("[mzsfcx]\r\nreply=TRUE\r\nxming0=张三\r\n").toUtf8()},
    };
    for (const auto& [name, bytes] : cases) {
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
        client.replyBytes(InsDir, bytes);
        ASSERT_TRUE(InsuranceReplyReady()) << name;
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
        EXPECT_EQ(insReply.name, QStringLiteral("张三")) << name;
        // Neither a success line nor an id is sent here, so an empty error shows that the section
        // was recognised and the reply accepted.
        EXPECT_TRUE(insReply.error.isEmpty()) << name;
    }
}

struct RangeCase {
    QString line;
    const char* key;   // "" when the value is in range
};

TEST_F(InsuranceExchangeTest, CountsAndAmountsOutOfRangeFailTheReply)
{
    // Configured in capitals and sent in small letters below: extra keys are matched without
    // regard to case and are held to the same limits as the built-in ones.
    session::chargeParameters.insurance.extraAmountKeys[0] = QStringLiteral("TCZF00");
    // Amounts must be finite, written without exponent and below 1000000000000 in size. Digits
    // after the second decimal must be zero: 1.50000 passes, while 0.005 and 48.50100 fail instead
    // of being rounded. The item count must be a whole number from 0 up. Text that is no number at
    // all, such as abc, does not fail the reply.
    const RangeCase cases[] = {
        {QStringLiteral("zhzfe0=nan"), "zhzfe0"},
        {QStringLiteral("jjzfe0=inf"), "jjzfe0"},
        {QStringLiteral("grzfe0=-inf"), "grzfe0"},
        {QStringLiteral("zhzfe0=1e400"), "zhzfe0"},
        {QStringLiteral("jjzfe0=1e1"), "jjzfe0"},
        {QStringLiteral("jjzfe0=19.00001"), "jjzfe0"},
        {QStringLiteral("jjzfe0=19.000010"), "jjzfe0"},
        {QStringLiteral("jjzfe0=19.00010"), "jjzfe0"},
        {QStringLiteral("jjzfe0=48.50100"), "jjzfe0"},
        {QStringLiteral("jjzfe0=0.005"), "jjzfe0"},
        {QStringLiteral("jjzfe0=1.50000"), ""},
        {QStringLiteral("zhzfe0=1000000000000"), "zhzfe0"},
        {QStringLiteral("FYBFY0=NaN"), "FYBFY0"},
        {QStringLiteral("tczf00=inf"), "tczf00"},
        {QStringLiteral("cfxms0=-1"), "cfxms0"},
        {QStringLiteral("cfxms0=3.5"), "cfxms0"},
        {QStringLiteral("zhzfe0=-999999999999.99"), ""},
        {QStringLiteral("zhzfe0=abc"), ""},
        {QStringLiteral("cfxms0=0"), ""},
    };
    for (const RangeCase& c : cases) {
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊收费_冲销"), insRequest, {}, 0));
        // The valid grzfe0=5 stands before the tested line. In the -inf case the key appears
        // twice, and the bad second value still has to be noticed.
        client.answer(InsDir, QStringLiteral("[mzsfcx]"), {QStringLiteral("success=TRUE"), QStringLiteral("grzfe0=5"), c.line});
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费_冲销"));
        const bool bad = *c.key != 0;
        EXPECT_EQ(insReply.success, bad ? QStringLiteral("FALSE") : QStringLiteral("TRUE")) << c.line.toStdString();
        EXPECT_EQ(insReply.error, bad ? QStringLiteral("医保接口返回的数值不合理:") + QString::fromLatin1(c.key) : QString())
            << c.line.toStdString();
        if (bad) {
            // The 5 was valid, yet it is not taken over: the whole reply is checked before a value
            // is filled in, so callers never see half a reply.
            EXPECT_TRUE(insReply.selfPaid.isZero()) << "a refused reply fills nothing";
        }
    }
}

TEST_F(InsuranceExchangeTest, AnItemCountBeyondTheItemsSentInsertsNothing)
{
    session::loginIni.insuranceClient.exchangeDir = InsDir;
    // The five lines after [xmsfmx] make two items, the second one incomplete, so 3 is already one
    // too many. 100000000 would mean a huge loop of inserts, and the last value does not fit into
    // 64 bits; it must be refused and not wrap round to a small count.
    for (const char* count : {"3", "100000000", "99999999999999999999"}) {
        ASSERT_TRUE(SaveInsuranceRequest(ask, {QStringLiteral("[xmsfcx]"), QStringLiteral("request=TRUE")}, InsDir));
        client.answer(InsDir, QStringLiteral("[xmsfcx]"),
                      {QStringLiteral("success=TRUE"), QStringLiteral("cfxms0=") + QString::fromLatin1(count),
                       QStringLiteral("[xmsfmx]"), QStringLiteral("A1"), QStringLiteral("甲类"), QString(),
                       QStringLiteral("王医生"), QStringLiteral("B2")});
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊收费项目查询"));
        EXPECT_EQ(insReply.success, QStringLiteral("FALSE")) << count;
        EXPECT_EQ(insReply.error, QStringLiteral("医保接口返回的数值不合理:cfxms0")) << count;
    }
    // Not even the complete first item is stored, as the count is checked before the first insert.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0);
}

TEST_F(InsuranceExchangeTest, ANewWorkstationHasAnExchangeFolderForTheClient)
{
    interfaces::setInsuranceClientLink(nullptr);
    // The defaults must be on disk before ReadLoginIni, which takes the exchange folder from them.
    workstation::writeDefaults(workstationDir.path());
    session::ReadLoginIni();
    EXPECT_EQ(session::loginIni.insuranceClient.exchangeDir, QStringLiteral("ybjk"));
    insRequest.cardNo = QStringLiteral("C1");
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("体检收费_冲销"), insRequest, {}, 0));
    // The setting is the relative name ybjk. It is resolved against the workstation folder, and
    // the write creates the folder if it is not there yet.
    EXPECT_TRUE(QFile::exists(workstationDir.filePath(QStringLiteral("ybjk/request.txt"))))
        << "the folder lies in the workstation folder";
}

} // namespace
} // namespace his::test
