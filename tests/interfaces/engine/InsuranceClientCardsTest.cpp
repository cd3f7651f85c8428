/*
 * Reads cards through the insurance client's request and reply files, held in memory, and checks
 * the numbers returned, the port flag, the dialogs and the blacklist. In the read tests the client
 * answers while the request is being written, or not at all, and the waits run on timers that move
 * a fixed clock instead of taking real time. The blacklist tests go step by step: write a request,
 * put the reply there, read it. That order matters, because the reply echoes the id of the request
 * written last.
 */
#include "InsuranceFixture.h"

#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "platform/db/Connection.h"

#include <QMetaObject>

namespace his::test {
namespace {

using namespace his::interfaces;

// Timers that fire on the next turn of the event loop, moving the fixed clock by their interval:
// the card service's pauses pass at once and still count their time.
class InstantTimer : public Timer {
public:
    // The clock is kept by reference and must outlive the timer.
    InstantTimer(FixedClock& clock, QObject* parent) : Timer(parent), m_clock(clock) {}
    void start(int ms) override
    {
        m_interval = ms;
        m_active = true;
        // The queued call runs on a later turn of the event loop, so timeout never fires inside
        // start() and the caller can finish its own set-up first. With the timer as context
        // object, Qt drops the call if the timer is destroyed before then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A stop() between the start and this turn cancels the shot: no time passes and no
                // signal is sent.
                if (!m_active)
                    return;
                // The state changes before the signal, so a slot of a single-shot timer finds it
                // inactive and can start it again.
                m_active = !m_singleShot;
                // The clock moves first, so a slot that looks at the time already sees the
                // interval as passed.
                m_clock.advanceMs(m_interval);
                Q_EMIT timeout();
            },
            Qt::QueuedConnection);
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    void setSingleShot(bool s) override { m_singleShot = s; }

private:
    FixedClock& m_clock;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

// Hands the code under test instant timers that all move the same clock. A timer belongs to the
// parent passed in, as usual with QObject.
class InstantTimers : public TimerFactory {
public:
    explicit InstantTimers(FixedClock& clock) : m_clock(clock) {}
    Timer* create(QObject* parent) override { return new InstantTimer(m_clock, parent); }

private:
    FixedClock& m_clock;
};

// A client that answers a card request the moment it is written.
class CardClient : public FakeInsuranceClient {
public:
    // Unset means a client that never answers. Once set, the same reply goes to every request
    // until a test replaces it.
    std::optional<QStringList> answerWith;
    QDateTime writeRequest(const QString& folder, const QByteArray& content) override
    {
        // The request is stored before the reply, so the folder clock makes the reply the newer
        // file: the first request is stamped 09:00:00.001 and its reply 09:00:00.002.
        const QDateTime t = FakeInsuranceClient::writeRequest(folder, content);
        ++requests;
        if (answerWith)
            reply(folder, *answerWith);
        return t;
    }
    // Requests are counted whether answered or not; zero proves that the client was not asked at
    // all.
    int requests = 0;
};

class InsuranceClientCardsTest : public InsuranceTest {
protected:
    void SetUp() override
    {
        InsuranceTest::SetUp();
        interfaces::setInsuranceClientLink(&cards);
        setTimerFactory(&instant);
        session::loginIni.insuranceClient.defaultDir = InsDir;
        session::loginIni.insuranceClient.clientExe = QStringLiteral("YYSFJK.EXE");
        session::loginIni.insuranceClient.cardPortInUse = QStringLiteral("1");
        // The probe compares with the member at the time of the call, so a test takes the client
        // away just by changing the running name.
        setInsuranceClientProbe([this](const QString& exe) { return exe == running; });
    }
    void TearDown() override
    {
        // The probe captures this fixture and the factory is one of its members, so both are
        // unhooked before the fixture goes.
        setInsuranceClientProbe({});
        setTimerFactory(nullptr);
        InsuranceTest::TearDown();
    }
    bool read(const QString& mode, QString& out1, QString& out2)
    {
        InsuranceClientRunning(QString());
        return ReadCardThroughInsuranceClient(mode, out1, out2);
    }
    QStringList shownTexts()
    {
        QStringList t;
        for (const ShownDialog& d : ask.shown())
            t << d.text;
        return t;
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }

    CardClient cards;
    InstantTimers instant{fixedClock};
    QString running = QStringLiteral("YYSFJK.EXE");
};

TEST_F(InsuranceClientCardsTest, OneCardNumbersStartAndRunByTheDataTypeAndByteCount)
{
    // The third character is the type and the fourth the byte count as one hex digit, with two
    // characters to a byte. In the first row, count 8 takes the 16 characters 1234567890123456,
    // leaves the final 78 and adds eight zeros. In the second, C means 12 bytes, which fill the 24
    // characters exactly. The GHIJ of the third row shows that the data is copied as text, not
    // decoded.
    struct Case {
        const char* data;
        const char* number;
    } cases[] = {
        {"0008123456789012345678", "123456789012345600000000"},                // type 0: after 4, 8 bytes, padded to 24
        {"001C0011223344556677889900AABBCCDD", "11223344556677889900AABB"},     // type 1: after 6, 12 bytes
        {"007A1234560123456789ABCDEFGHIJ", "0123456789ABCDEFGHIJ0000"},        // type 7: after 10, 10 bytes
        {"0098123456", ""},                                                     // type 9: no such type
        {"0005123456", ""},                                                     // a count below 7
        {"000G123456", ""},                                                     // a letter beyond F is no count
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneCardNumberFromData(QString::fromLatin1(c.data)), QString::fromLatin1(c.number)) << c.data;
}

TEST_F(InsuranceClientCardsTest, ASwipeThroughTheClientWritesTwoLinesAndTakesTheCardAndId)
{
    // The blanks around the card number are there to be trimmed.
    cards.answerWith = QStringList{"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno= 440100000001 ", "id0000=P000001"};
    QString out1, out2;
    ASSERT_TRUE(read(QStringLiteral("2"), out1, out2));
    EXPECT_EQ(out1, QStringLiteral("440100000001"));
    EXPECT_EQ(cards.requestLines(InsDir), (QStringList{"[mzghsk]", "request=true"}));

    // Mode 3: the person's id first (a leading letter dropped), the card number second.
    ASSERT_TRUE(read(QStringLiteral("3"), out1, out2));
    // P000001 without its leading letter.
    EXPECT_EQ(out1, QStringLiteral("000001"));
    EXPECT_EQ(out2, QStringLiteral("440100000001"));

    // An id of 18 characters (an identity number) stays whole; a longer one is cut to 15.
    cards.answerWith = QStringList{"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=C1", "id0000=44010019800101123X"};
    ASSERT_TRUE(read(QStringLiteral("3"), out1, out2));
    EXPECT_EQ(out1, QStringLiteral("44010019800101123X"));
    cards.answerWith = QStringList{"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=C1", "id0000=12345678901234567890"};
    ASSERT_TRUE(read(QStringLiteral("3"), out1, out2));
    // The first 15 of the 20 characters are kept.
    EXPECT_EQ(out1, QStringLiteral("123456789012345"));
    // None of the successful reads shows a dialog.
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(InsuranceClientCardsTest, RefusalsAndUnexpectedKeysAreToldAndReadNothing)
{
    // Mode 2 needs the cardno line and mode 3 an id0000 line after it; another key in that place
    // fails the read although the client reported success. In the last case the client succeeds as
    // well, but data type 9 gives no number. The message quotes the offending line as it came.
    struct Case {
        QStringList reply;
        QString mode;
        QString told;
    } cases[] = {
        {{"[mzghsk]", "reply=TRUE", "success=FALSE", "error=无卡"}, "2", "医保读卡失败,error=无卡"},
        {{"[mzghsk]", "reply=TRUE", "success=TRUE", "ickh00=1"}, "2", "医保读卡失败,ickh00=1"},
        {{"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=1", "name=x"}, "3", "医保读卡失败,name=x"},
        {{"[reset]", "reply=TRUE", "success=TRUE", "data=0098123456"}, "1", "医保读卡失败,非法卡类型！data=0098123456"},
    };
    for (const Case& c : cases) {
        cards.answerWith = c.reply;
        // One Ok per case, for the one dialog its failure shows.
        ask.answer(Answer::Ok);
        QString out1, out2;
        EXPECT_FALSE(read(c.mode, out1, out2)) << c.told.toStdString();
        // In the mode 3 case a valid card number came before the wrong key; it must not reach the
        // caller through the second output.
        EXPECT_TRUE(out2.isEmpty());
        ASSERT_FALSE(ask.shown().empty());
        EXPECT_EQ(ask.shown().back().text, c.told);
    }
}

TEST_F(InsuranceClientCardsTest, WithoutAClientOrAReplyTheProgramTakesItsOwnReader)
{
    // No client: nothing is asked and the reader is the program's.
    running = QStringLiteral("OTHER.EXE");
    // The flag is set to 1 beforehand so that the read's change to 0 can be seen.
    session::gCardPortInUse = QStringLiteral("1");
    QString out1, out2;
    // True with an empty number means that nothing failed and nothing was read: the caller goes on
    // with the program's own reader.
    EXPECT_TRUE(read(QStringLiteral("2"), out1, out2));
    EXPECT_TRUE(out1.isEmpty());
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("0"));
    EXPECT_EQ(cards.requests, 0);

    // A client that never answers: after the wait (600 ms and 100 looks 200 ms apart) the read fails.
    running = QStringLiteral("YYSFJK.EXE");
    session::gCardPortInUse = QStringLiteral("1");
    const QDateTime before = fixedClock.now();
    // No reply is scripted in this test, so this request stays unanswered.
    EXPECT_FALSE(read(QStringLiteral("2"), out1, out2));
    // That is 20600 ms on the fixed clock. The equality is exact because the clock moves only when
    // an instant timer fires, so one look more or less would show.
    EXPECT_EQ(before.msecsTo(fixedClock.now()), 600 + 100 * 200);
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("0"));
}

TEST_F(InsuranceClientCardsTest, AReleaseFreesThePortAndAOneCardReadTakesIt)
{
    session::gCardPortInUse = QStringLiteral("1");
    cards.answerWith = QStringList{"[control]", "reply=TRUE", "success=TRUE"};
    QString out1, out2;
    // Mode 0 releases the port: its request has a section of its own, and the flag goes from 1 to
    // 0.
    ASSERT_TRUE(read(QStringLiteral("0"), out1, out2));
    EXPECT_EQ(cards.requestLines(InsDir), (QStringList{"[control]", "Request=true"}));
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("0"));

    // Mode 1 takes its number from the data line, by the same rules as the one-card numbers above.
    cards.answerWith = QStringList{"[reset]", "reply=TRUE", "success=TRUE", "data=0008123456789012345678"};
    ASSERT_TRUE(read(QStringLiteral("1"), out1, out2));
    EXPECT_EQ(out1, QStringLiteral("123456789012345600000000"));
    // The release left the flag at 0, so the 1 comes from this read, which keeps the port.
    EXPECT_EQ(session::gCardPortInUse, QStringLiteral("1"));
}

// The blacklist upkeep after a card swipe: the card state the client reports is kept per centre
// class, reply values bound as they are (quotes included).
TEST_F(InsuranceClientCardsTest, ACardSwipeKeepsTheBlacklistByTheReportedState)
{
    // The centre class 31 expected in the blacklist entry is the one in this row, whose centre
    // name the swipe's reply repeats.
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('31', 3, '市医保', '31', '0')"));
    // The request must come first, since answer() adds the id of the latest request. A failed
    // ASSERT inside the lambda leaves only the lambda; the test itself runs on.
    const auto swipe = [&](const QString& state, const QString& name) {
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, QStringLiteral("-1"), 0));
        cards.answer(InsDir, QStringLiteral("[mzghsk]"),
                      {"success=TRUE", "error=", "cardno=4401'01", "id0000=P1", "xming0=" + name, "icztmc=" + state,
                       "fzxmc0=市医保"});
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊挂号_刷卡"));
    };
    // 挂失 (reported lost) puts the card on the list. The quotes in the number and the name would
    // break a statement put together from plain text.
    swipe(QStringLiteral("挂失"), QStringLiteral("O'Brien"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));
    db::ResultSet rows = db().query(QStringLiteral("SELECT YBZXLB, YBKH00, XM0000, ZT0000 FROM IC_YBHMD0"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.first().str(u"YBZXLB"), QStringLiteral("31"));
    EXPECT_EQ(rows.first().str(u"YBKH00"), QStringLiteral("4401'01"));
    EXPECT_EQ(rows.first().str(u"XM0000"), QStringLiteral("O'Brien"));
    EXPECT_EQ(rows.first().str(u"ZT0000"), QStringLiteral("挂失"));

    // 正常 (normal) for the same card takes its entry off again.
    swipe(QStringLiteral("正常"), QStringLiteral("O'Brien"));
    EXPECT_TRUE(db().query(QStringLiteral("SELECT YBKH00 FROM IC_YBHMD0")).empty());

    // A refused swipe keeps the list as it is.
    swipe(QStringLiteral("挂失"), QStringLiteral("A"));
    ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, QStringLiteral("-1"), 0));
    // The reply says success=TRUE but carries an error text, and that alone makes it a refusal.
    // Card X9 is new to the list, so if the refusal were ignored the count below would be 2.
    cards.answer(InsDir, QStringLiteral("[mzghsk]"), {"success=TRUE", "error=卡已过期", "cardno=X9", "icztmc=挂失"});
    insReply = ReadInsuranceReplyFile(QStringLiteral("门诊挂号_刷卡"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM IC_YBHMD0")).toInt(), 1);
}

TEST_F(InsuranceClientCardsTest, AnAreaWithoutSubCentreTurnsTheSwipeIntoAFailure)
{
    // With this switch on, the sub-centre is looked up by the area code of the reply.
    session::chargeParameters.interfaces.zyXnhfzxmc = QStringLiteral("Y");
    exec(QStringLiteral("INSERT INTO BM_DQFZX0 (XZQH00, DQMC00, FZXMC0) VALUES ('440101', '越秀', '越秀分中心')"));
    const auto swipe = [&](const QString& area) {
        ASSERT_TRUE(WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), insRequest, QStringLiteral("-1"), 0));
        cards.answer(InsDir, QStringLiteral("[mzghsk]"),
                      {"success=TRUE", "error=", "cardno=C1", "xzqh00=" + area, "icztmc=挂失", "fzxmc0=市医保"});
        insReply = ReadInsuranceReplyFile(QStringLiteral("门诊挂号_刷卡"));
    };
    swipe(QStringLiteral("440101"));
    // The reply named 市医保; the name found for area 440101 has replaced it.
    EXPECT_EQ(insReply.centreName, QStringLiteral("越秀分中心"));
    EXPECT_EQ(insReply.success, QStringLiteral("TRUE"));

    // The unknown area shows a dialog, which needs an answer; the swipe before it showed none.
    ask.answer(Answer::Ok);
    swipe(QStringLiteral("449999"));
    const QString text =
        QStringLiteral("医保接口返回值行政区号:[XZQH00=449999]在表BM_DQFZX0中找不到所对应的分中心名称,请与系统管理员联系!");
    // The client had answered TRUE. The failed lookup turns the reply into a failure, with the
    // dialog's text as its error, so a caller that checks only the reply stops too.
    EXPECT_EQ(insReply.success, QStringLiteral("FALSE"));
    EXPECT_EQ(insReply.error, text);
    EXPECT_EQ(ask.shown().back().text, text);
    // This is the entry made by the first swipe.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM IC_YBHMD0")).toInt(), 1);
}

TEST_F(InsuranceClientCardsTest, AReplacementNeedsAnInsuredCardHolder)
{
    ask.answer(Answer::Ok);
    // Patient 77 gets the message that no insured patient with a valid card was found; patient id
    // 0 is turned down as well.
    EXPECT_FALSE(ReplaceInsuranceCard(ask, 77));
    EXPECT_EQ(ask.shown().back().text, QStringLiteral("找不到持有效卡的医保病人！"));
    EXPECT_FALSE(ReplaceInsuranceCard(ask, 0));
}

TEST_F(InsuranceClientCardsTest, TheCentreCheckComparesTheHospitalsCentreWithTheClients)
{
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, SFXNH0) VALUES ('31', 3, '市医保', '0')"));
    // The patient's class 31 and fee number 3 match the row above, which gives the hospital's side
    // of the comparison, 市医保.
    exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) VALUES (71, 'A', 3, '31')"));
    QString reported;
    // The hook reads the variable at each call, so the test changes the client's centre by
    // assigning to it.
    setInsuranceWaitDialog([&](SplashTimer, InsuranceReply& reply) {
        reply.centreName = reported;
        return true;
    });
    reported = QStringLiteral("市医保");
    // An empty text means that the two centres agree; otherwise the text names both, the
    // hospital's first.
    EXPECT_TRUE(CheckInsuranceCentreMatch(71, insReply.cardNo, insReply.personId).isEmpty());
    // The check sends a normal swipe request even though the hook supplies the reply.
    EXPECT_EQ(cards.requestLines(InsDir).value(0), QStringLiteral("[mzghsk]"));
    reported = QStringLiteral("省医保");
    EXPECT_EQ(CheckInsuranceCentreMatch(71, insReply.cardNo, insReply.personId),
              QStringLiteral("该病人在院内所属的医保中心[市医保]同医保客户端的医保中心[省医保]不一致！[是][否]到查询->"
                             "门诊病人医保账号信息查询菜单下同步信息后再继续操作？"));
    // The hook refers to a local variable of this test and must be gone before the test returns.
    setInsuranceWaitDialog({});
}

} // namespace
} // namespace his::test
