/*
 * Checks how a card is read and then judged against the card register. ReadIcCard walks the
 * configured readers and card kinds, validates the number and its hospital, and leaves its result
 * in globals such as gCardNo and gCardNoCopy. ReadValidIcCard builds on such a read by looking the
 * card up in IC_YHXX00 and accepting it by its state, and the patient functions use the same
 * register. Tests put cards into a fake library, announce how many message boxes they expect, and
 * compare the texts shown.
 */
#include "CardFixture.h"

#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QDir>

using namespace his;
using namespace his::interfaces;
using his::test::CardTest;
using his::test::FakeCardLibrary;

namespace {

// A card of the own hospital: characters 2-7 are its id.
const QString ReadOwnCard = QStringLiteral("1100001000000123");
// Characters 2-7 are 100001, as in ReadOwnCard. The two numbers must name the same hospital or the
// card is refused.
const QString OwnInner = QStringLiteral("2100001ABCDEF@99");

class ReadCard : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // The three lists belong together by position: reader number, device name and card kinds,
        // with a semicolon after each reader's entry. A comma separates several kinds of one
        // reader.
        configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("SLE4442;"));
    }
    // The kind is cleared first, so a value left by an earlier read cannot pass for the result of
    // this one.
    bool read(const QString& filter = QStringLiteral("1"))
    {
        kind.clear();
        return ReadIcCard(filter, kind);
    }
    QString kind;
};

TEST_F(ReadCard, AcceptsAnOwnHospitalCardWithoutAskingForOtherHospitals)
{
    // The key is the reader number from the configuration. The values are the kind in the reader,
    // the card number and the inner number; an optional fourth is the code the reader answers.
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, OwnInner};
    // IC_YYID00 is empty: the own hospital needs no row there.
    ASSERT_TRUE(read());
    EXPECT_EQ(kind, QStringLiteral("SLE4442"));
    EXPECT_EQ(gCardNo, ReadOwnCard);
    EXPECT_EQ(gCardNoCopy, OwnInner);
    EXPECT_EQ(gCardMode, QStringLiteral("ICK"));
    EXPECT_EQ(session::loginIni.insuranceClient.card96Mode, 1);
}

TEST_F(ReadCard, RefusesWithTheSystemsWords)
{
    // For a bad character the figure at the end of the message is the count of good characters
    // before it: "110a001" gives 3, "2100001-" gives 7, and an empty number gives 0. Blank cards
    // share code 24 with an ordinary failed read.
    struct Case {
        const char* name;
        QString cardNo;
        QString innerNo;
        QString message;
    } cases[] = {
        {"blank: F run at the start, 30 characters or fewer", QStringLiteral("FFFFFFFFFFFFFFF0123456789ABCDE"), {},
         QStringLiteral("ERR24:MW-RD-UZ:SLE4442:24")},
        {"blank: zeros at 15-29 of a 31-character number", QStringLiteral("12345678901234") + QString(15, u'0') + QStringLiteral("12"), {},
         QStringLiteral("ERR24:MW-RD-UZ:SLE4442:24")},
        {"blank: 9D01 with ten zeros", QStringLiteral("9D01ABCDEFGHIJ0000000000"), {}, QStringLiteral("ERR24:MW-RD-UZ:SLE4442:24")},
        {"lower-case letter", QStringLiteral("110a001"), {}, QStringLiteral("读卡号失败，该卡不是合法卡片！:3")},
        {"empty number", QString(""), {}, QStringLiteral("读卡号失败，该卡不是合法卡片！:0")},
        {"bad character in the inner number", ReadOwnCard, QStringLiteral("2100001-"), QStringLiteral("读卡号失败，该卡不是合法卡片！:7")},
        {"number and inner number of different hospitals", ReadOwnCard, QStringLiteral("2100002000"),
         QStringLiteral("该卡不是合法卡片！:1100001000000123:2100002000")},
        {"hospital not accepted", QStringLiteral("1999999000000001"), {}, QStringLiteral("该卡不是本院合法使用卡片！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.readers[1] = {QStringLiteral("SLE4442"), c.cardNo, c.innerNo};
        ask.clear();
        // Announced before the read, since the box has to be answered while the read is still
        // running.
        expectBoxes(1);
        EXPECT_FALSE(read());
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        // Matches the last two cases, where the hospital is wrong although both numbers are well
        // formed. The globals and the kind must be empty then, or a caller could go on with a
        // refused card.
        if (c.message.startsWith(u"该卡不是")) {
            EXPECT_TRUE(gCardNo.isEmpty() && gCardNoCopy.isEmpty() && kind.isEmpty());
        }
    }
}

TEST_F(ReadCard, AcceptsACardOfAHospitalOnTheAcceptedList)
{
    // 999999 is what characters 2-7 of the card below hold. The same number is refused in the
    // table above, where this row is absent.
    exec(QStringLiteral("INSERT INTO IC_YYID00 (YYID00) VALUES ('999999')"));
    library.readers[1] = {QStringLiteral("SLE4442"), QStringLiteral("1999999000000001"), {}};
    EXPECT_TRUE(read());
    EXPECT_EQ(gCardNo, QStringLiteral("1999999000000001"));
}

TEST_F(ReadCard, ForeignCardHintIsAWarningBoxWhenTheParameterAsks)
{
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_BRWJKSFQYXTS', 'Y', '4')"));
    // Made after the row is inserted and for system 4, the row's SYXT00, so that the parameter can
    // be found.
    session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    session::gErrorDisplayMode = QStringLiteral("1");   // the hint ignores the error channel
    library.readers[1] = {QStringLiteral("SLE4442"), QStringLiteral("1999999000000001"), {}};
    expectBoxes(1);
    EXPECT_FALSE(read());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！")});
}

// The two numbers are changed differently: A12345 gets SB put in front, while the MT of MT9876 is
// replaced by MTYB, giving MTYB9876.
TEST_F(ReadCard, InsuranceKindsGetTheirPrefixAndMtNumbersBecomeMtyb)
{
    configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("YB-SBK;"));
    library.readers[1] = {QStringLiteral("YB-SBK"), QStringLiteral("A12345"), QStringLiteral("MT9876")};
    ASSERT_TRUE(read(QStringLiteral("2")));
    EXPECT_EQ(gCardNo, QStringLiteral("SBA12345"));
    EXPECT_EQ(gCardNoCopy, QStringLiteral("MTYB9876"));
}

TEST_F(ReadCard, KindFilterAllowsOnlyItsClass)
{
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, {}};
    expectBoxes(1);
    EXPECT_FALSE(read(QStringLiteral("2")));   // SLE4442 is a hospital kind
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("卡类型不正确,不是此类病人的卡类型!")});
    // The filter is applied before the library is called, so a kind that is not allowed never
    // reaches the reader.
    EXPECT_TRUE(library.calls.empty());
    // Filter 3 lets the hospital kind through, and the card that was just refused is now read.
    EXPECT_TRUE(read(QStringLiteral("3")));
}

TEST_F(ReadCard, NextKindIsTriedOnlyAfterACodeOf23OrMore)
{
    // Two kinds for one reader, tried from left to right.
    configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("M1,SLE4442;"));
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, {}};   // M1 answers 23
    ASSERT_TRUE(read());
    EXPECT_EQ(library.kindsTried(), (QStringList{"1/M1", "1/SLE4442"}));
    EXPECT_EQ(kind, QStringLiteral("SLE4442"));

    library.calls.clear();
    // Code 7 is below 23, so the read stops at M1 and SLE4442 is not tried. The message is made of
    // code, device, kind and code again.
    library.readers[1] = {{}, {}, {}, 7};
    expectBoxes(1);
    EXPECT_FALSE(read());
    EXPECT_EQ(library.kindsTried(), QStringList{"1/M1"});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ERR7:MW-RD-UZ:M1:7")});
}

// Moving to the next reader follows a looser rule than moving to the next kind: code 5 would not
// lead to another kind, yet it leads to reader 3.
TEST_F(ReadCard, SecondReaderIsTriedAndTheErrorNamesTheLastReaderAndKind)
{
    configure(QStringLiteral("1;3;"), QStringLiteral("MW-RD-UZ;YKT-1;"), QStringLiteral("SLE4442;M1;"));
    library.readers[1] = {{}, {}, {}, 5};   // any code moves on to the next reader
    library.readers[3] = {QStringLiteral("M1"), ReadOwnCard, {}};
    ASSERT_TRUE(read());
    EXPECT_EQ(library.kindsTried(), (QStringList{"1/SLE4442", "3/M1"}));
    // This is the zero-based position in the configured list, not the reader number, which is 3.
    EXPECT_EQ(gCurrentReaderIndex, 1);
    EXPECT_EQ(gCardReaderType, QStringLiteral("YKT-1"));

    // With reader 3 gone both readers fail. The code 5 of the first is dropped, and only the last
    // reader's code 24 is told.
    library.readers.erase(3);
    expectBoxes(1);
    EXPECT_FALSE(read());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ERR24:YKT-1:M1:24")});
}

TEST_F(ReadCard, StaffFilterTriesTheStaffKindsOnly)
{
    configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("M1;"));
    // Under filter 0 the kinds come from the two staff settings. The M1 configured for the reader
    // does not limit them, as the second half shows by trying SLE4442.
    session::gStaffCardType = QStringLiteral("M1");
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, {}};
    expectBoxes(1);
    EXPECT_FALSE(read(QStringLiteral("0")));   // 23, but one staff kind: no next kind
    EXPECT_EQ(library.kindsTried(), QStringList{"1/M1"});

    library.calls.clear();
    // The same code 23 from M1 now has a second staff kind to move on to, and that one matches the
    // card.
    session::gStaffCardType2 = QStringLiteral("SLE4442");
    EXPECT_TRUE(read(QStringLiteral("0")));
    EXPECT_EQ(library.kindsTried(), (QStringList{"1/M1", "1/SLE4442"}));
}

TEST_F(ReadCard, NoReaderConfigured)
{
    // A list of kinds is no use without a reader, so this is told as a settings error and not as a
    // failed read.
    configure(QString(), QString(), QStringLiteral("SLE4442;"));
    expectBoxes(1);
    EXPECT_FALSE(read());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("login.ini中卡参数设置错误！")});
}

TEST_F(ReadCard, UnusableLibraryIsReportedOnTheLastReaderOnly)
{
    configure(QStringLiteral("1;2;"), QStringLiteral("A;B;"), QStringLiteral("SLE4442;SLE4442;"));
    library.unusable = true;
    EXPECT_FALSE(read());   // the first reader's failure ends the read silently
    EXPECT_TRUE(shownTexts().isEmpty());
    expectBoxes(1);
    // With a single reader the first is also the last, so the same library failure is now told.
    configure(QStringLiteral("1;"), QStringLiteral("A;"), QStringLiteral("SLE4442;"));
    EXPECT_FALSE(read());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("读卡号失败")});
}

TEST_F(ReadCard, ErrorModeOneWritesTheErrorFile)
{
    // Mode 1 sends the message to a file in the workstation directory instead of a box. No card is
    // set up, so the read is sure to fail.
    session::gErrorDisplayMode = QStringLiteral("1");
    EXPECT_FALSE(read());
    const QStringList files = QDir(workstationDir.path()).entryList({QStringLiteral("error_*.txt")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(ReadCard, InsuranceClientSwipeForInsuranceKindsOnAOneCardReader)
{
    // FZ is the prefix given to this kind, and it turns the client's 778899 into FZ778899.
    addKind(QStringLiteral("YB-FZYB"), QStringLiteral("1"), QStringLiteral("FZ"), QStringLiteral("6"));
    configure(QStringLiteral("1;"), QStringLiteral("YKT-1;"), QStringLiteral("YB-FZYB;"));
    client.readOk = true;
    client.cardNo = QStringLiteral("778899");
    ASSERT_TRUE(read());
    EXPECT_EQ(client.modes, std::vector<QString>{QStringLiteral("2")});
    // The number came from the insurance client alone, and the card library was not called.
    EXPECT_TRUE(library.calls.empty());
    EXPECT_EQ(gCardNo, QStringLiteral("FZ778899"));
    // The client supplies a single number, so the copy equals the card number, prefix included.
    EXPECT_EQ(gCardNoCopy, QStringLiteral("FZ778899"));

    // A failed swipe is reported in the same form as a reader failure, with code 24.
    client.readOk = false;
    client.modes.clear();
    expectBoxes(1);
    EXPECT_FALSE(read());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ERR24:YKT-1:YB-FZYB:24")});
}

// --- the register -----------------------------------------------------------------------------

class ValidCard : public ReadCard {
protected:
    // Resets the outputs before each call. The employee number starts at -1 so that a value never
    // written can be told from a real 0.
    bool readValid()
    {
        cardNo.clear();
        faceNo.clear();
        patientId.clear();
        employeeNo = -1;
        return ReadValidIcCard(QStringLiteral("0"), cardNo, employeeNo, faceNo, patientId);
    }
    QString cardNo, faceNo, patientId;
    int employeeNo = -1;
};

TEST_F(ValidCard, ValidStaffCardGivesItsHolder)
{
    addCard(ReadOwnCard, OwnInner, 1, 7, 0);
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, OwnInner};
    // Starts from another mode to show that a successful read overwrites it with ICK.
    gCardMode = QStringLiteral("CK");
    ASSERT_TRUE(readValid());
    EXPECT_EQ(cardNo, ReadOwnCard);
    EXPECT_EQ(employeeNo, 7);
    EXPECT_EQ(faceNo, QStringLiteral("F-") + ReadOwnCard);
    EXPECT_EQ(gCardMode, QStringLiteral("ICK"));
}

TEST_F(ValidCard, OtherStatesAndUnregisteredCardsShowTheirText)
{
    // State 1 is the only one accepted, so it is missing here. State 9 has no text of its own and
    // gets the general advice to ask the administrator.
    struct Case {
        int state;   // -1: not in the register
        const char* text;
    } cases[] = {
        {0, "此卡为空白卡"}, {2, "此卡为暂停使用卡"}, {3, "此卡为作废卡"}, {4, "此卡为无效卡"},
        {9, "请找管理员求助"}, {-1, "在数据库中不存在此IC卡,请入库登记！"},
    };
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, OwnInner};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The register is emptied each round so that the row of the previous state cannot answer
        // for this one. For -1 it stays empty.
        exec(QStringLiteral("DELETE FROM IC_YHXX00"));
        if (c.state >= 0)
            addCard(ReadOwnCard, OwnInner, c.state, 7);
        ask.clear();
        expectBoxes(1);
        EXPECT_FALSE(readValid());
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.text)});
    }
}

TEST_F(ValidCard, TheInnerNumberMustMatchTheRegister)
{
    // The card number is registered and its state is valid, but the inner number differs. That
    // counts as not registered, with the same text as an unknown card.
    addCard(ReadOwnCard, QStringLiteral("2100001OTHER"), 1, 7);
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, OwnInner};
    expectBoxes(1);
    EXPECT_FALSE(readValid());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("在数据库中不存在此IC卡,请入库登记！")});
}

TEST_F(ValidCard, FailedReadGivesFalseWithTheReadersMessageOnly)
{
    // One box in total: after a failed read the register is not consulted, so no second message
    // follows.
    expectBoxes(1);
    EXPECT_FALSE(readValid());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ERR24:MW-RD-UZ:SLE4442:24")});
    EXPECT_EQ(employeeNo, -1);
}

// The card stock procedure as the old-card registration calls it.
bool g_stockFails = false;
// The registered procedure outlives a single test, hence the static flag that lets it be
// registered once per process.
void registerStockProcedure()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    db::ProcedureDef def;
    def.name = QStringLiteral("SP_IC_ICKRK0");
    for (const char* p : {"P_ICKNBH", "P_ICKH00", "P_YWCZ00", "P_ICKMM0", "P_KLDH00", "P_KMH000", "P_SFDM00", "P_YGBH00"})
        def.params.push_back({QString::fromLatin1(p), db::ParamDir::In, db::Value()});
    // Puts the card in with state 0, blank, which is why a freshly registered card still cannot be
    // used.
    def.body = [](db::ProcCall& call) {
        call.db().exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, ZT0000, KLDH00, KMH000, SFDM00, YGBH00) "
                                      "VALUES (:no, :inner, '0', :kind, :face, :fee, :op)"),
                       {{QStringLiteral("no"), call.str(QStringLiteral("P_ICKH00"))},
                        {QStringLiteral("inner"), call.str(QStringLiteral("P_ICKNBH"))},
                        {QStringLiteral("kind"), call.str(QStringLiteral("P_KLDH00"))},
                        {QStringLiteral("face"), call.str(QStringLiteral("P_KMH000"))},
                        {QStringLiteral("fee"), call.str(QStringLiteral("P_SFDM00"))},
                        {QStringLiteral("op"), call.integer(QStringLiteral("P_YGBH00"))}});
        // Thrown after the insert on purpose: the caller has to undo a row that is already
        // written, not merely skip writing it.
        if (g_stockFails)
            throw std::runtime_error("ORA-20001: stock refused!*");
    };
    db::registerProcedure(def);
}

TEST_F(ValidCard, AnOldCardIsRegisteredOnTheSpotAndMustBeReadAgain)
{
    registerStockProcedure();
    session::gOperatorId = 12;
    // The blanks around the value are deliberate. The registered row must hold 9000000002 without
    // them.
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('IC_SFDM', ' 9000000002 ')"));
    library.readers[1] = {QStringLiteral("SLE4442"), QStringLiteral("OLD123"), {}};

    g_stockFails = true;
    expectBoxes(1);
    EXPECT_FALSE(readValid());
    // Reset at once, because the flag is global and would make the registration below fail as
    // well.
    g_stockFails = false;
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("旧卡入库失败！")});
    // The insert made before the exception has been rolled back.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM IC_YHXX00")).toInt(), 0);

    ask.clear();
    int state = -1, employee = 0;
    QString no, patient, face;
    expectBoxes(1);
    // The result is false even though the registration succeeds, because the card is now known but
    // still blank. The numbers and state 0 are filled in all the same, with the card number
    // serving as face number.
    EXPECT_FALSE(ReadIcCardRecord(QStringLiteral("0"), no, employee, patient, face, state));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("旧卡入库成功！")});
    EXPECT_EQ(no, QStringLiteral("OLD123"));
    EXPECT_EQ(face, QStringLiteral("OLD123"));
    EXPECT_EQ(state, 0);
    const db::ResultSet rows = db().query(QStringLiteral("SELECT ZT0000, SFDM00, YGBH00, KLDH00 FROM IC_YHXX00 WHERE ICKH00 = 'OLD123'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().str(u"SFDM00"), QStringLiteral("9000000002"));
    EXPECT_EQ(rows.first().integer(u"YGBH00"), 12);
    EXPECT_EQ(rows.first().str(u"ZT0000"), QStringLiteral("0"));

    ask.clear();
    expectBoxes(1);   // read again: now a blank card
    EXPECT_FALSE(readValid());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("此卡为空白卡")});
}

TEST_F(ValidCard, PatientCardLookups)
{
    // Patient 501 has a valid card of the default kind, 502 a valid CK card, and 503 a card in
    // state 3, void. The kinds looked up are therefore 1, 2 and 0, where 0 stands for no valid
    // card.
    addCard(ReadOwnCard, OwnInner, 1, 0, 501);
    addCard(QStringLiteral("CK000001"), QStringLiteral("CK000001"), 1, 0, 502, QStringLiteral("CK"));
    addCard(QStringLiteral("1100001000000999"), QStringLiteral("1100001000000999"), 3, 0, 503);
    EXPECT_TRUE(PatientHasValidCard(QStringLiteral("501")));
    EXPECT_FALSE(PatientHasValidCard(QStringLiteral("503")));
    EXPECT_EQ(GetPatientCardKind(QStringLiteral("501")), 1);
    EXPECT_EQ(GetPatientCardKind(QStringLiteral("502")), 2);
    EXPECT_EQ(GetPatientCardKind(QStringLiteral("503")), 0);

    EXPECT_TRUE(CheckPatientCard(QStringLiteral("0"), QStringLiteral("503")));   // no valid card: no read
    EXPECT_TRUE(library.calls.empty());
    library.readers[1] = {QStringLiteral("SLE4442"), ReadOwnCard, OwnInner};
    EXPECT_TRUE(CheckPatientCard(QStringLiteral("0"), QStringLiteral("501")));
    // Patient 504 has a valid card too, but the reader still holds the card of 501. The check
    // compares the card read with the patient and does not stop at both being valid.
    addCard(QStringLiteral("1100001000000777"), QStringLiteral("1100001000000777"), 1, 0, 504);
    expectBoxes(1);
    EXPECT_FALSE(CheckPatientCard(QStringLiteral("0"), QStringLiteral("504")));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("此卡不是该病人的卡")});
}

} // namespace
