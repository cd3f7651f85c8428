#include "Seed.h"
#include "platform/core/Text.h"

#include "platform/db/StoredProc.h"
#include "registration/engine/RegistrationChange.h"
#include "registration/engine/RegistrationQuery.h"
#include "interfaces/engine/BankPos.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/LoginIni.h"

#include <QDir>
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace his::registration {
namespace {

Money yuanOf(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The bank's terminal in process: approves refunds with the code given, or answers the code; counts requests.
class RefundTerminal : public interfaces::BankPosLibrary {
public:
    QString returnCode = QStringLiteral("00");
    std::vector<interfaces::PosRequest> requests;
    bool present() override { return true; }
    int bankcbc(QByteArray& exchange) override
    {
        const interfaces::PosRequest q = interfaces::decodePosRequest(exchange);
        requests.push_back(q);
        interfaces::PosReply r;
        r.returnCode = returnCode;
        if (r.approved()) {
            r.JYJE00 = q.SKJE00;
            r.MISLSH = QStringLiteral("9000") + QString::number(requests.size());
            r.ZDLSH0 = r.MISLSH;
            r.JYRQ00 = QStringLiteral("1216");
            r.XTCKH0 = QStringLiteral("TK") + QString::number(requests.size());
        } else {
            r.CWSM00 = QStringLiteral("交易失败");
        }
        exchange.replace(interfaces::PosRequestSize, interfaces::PosReplySize, interfaces::encodePosReply(r));
        return 0;
    }
};

// A 12.00 class (普通门诊) and a 20.00 class (专家门诊), a free class (义诊), three patients (the
// second with a deposit account), a table of 10 numbers of which 2 are given, and a full table.
class RegistrationChangeTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金结算'), (1, '门诊预交金')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')",
            "INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (3, '义诊', 0, 'Y')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (7, '挂号费')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID) VALUES (71, '普通挂号', 12, 7), (72, '专家挂号', 20, 7), "
            "(73, '义诊挂号', 0, 7)",
            "INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (1, 1, 71, 'N', 'N'), (2, 2, 72, 'N', 'N'), "
            "(3, 3, 73, 'N', 'N')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) VALUES "
            "(1, 'BL1', '张伟', '男', '19800229', 1, '0', '0', '0'), (2, 'BL2', '黄丽', '女', '19751012', 1, '0', '0', '0'), "
            "(3, 'BL3', '陈明', '男', '19900101', 1, '0', '0', '0')",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (2, 1, 7, 7, 0, 0)",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        seed.commit();
        test::addTable(db(), {500, "20261214", "08:00:00", "12:00:00", 10, 2});
        test::addTable(db(), {501, "20261214", "08:00:00", "12:00:00", 3, 3});
    }

    // One registration booked by the registration save; its number.
    QString book(qint64 patient, const char* className, const char* total, bool depositFirst = false, bool slip = false,
                 bool onAccount = false)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRGHXX"));
        p.set(S("AD_BRID00"), patient);
        p.set(S("AS_GHLBMC"), S(className));
        p.set(S("AS_FBMC00"), S("自费"));
        p.set(S("AS_XM0000"), S("病人"));
        p.set(S("AD_GHF000"), yuanOf(total));
        p.set(S("AD_ZFJE00"), yuanOf(total));
        p.set(S("AD_GHKS00"), 11);
        p.set(S("AD_JZYS00"), 101);
        p.set(S("AD_GHHBID"), 500);
        p.set(S("AD_GHY000"), 7);
        p.set(S("AS_GHYXM0"), S("收费员"));
        p.set(S("AS_YJJDK0"), depositFirst ? S("Y") : S("N"));
        p.set(S("AS_YJJXH0"), slip ? S("1") : S("0"));
        if (onAccount)
            p.set(S("AS_CZBZ00"), S("0"));
        p.execProc();
        EXPECT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
        save.commit();
        return p.str(S("AS_GHH000"));
    }

    // The change window as the list fills it for the registration, shown.
    std::unique_ptr<RegistrationChange> open(const QString& mode, const QString& regNo, qint64 patient, qint64 paymentClass = 0)
    {
        auto w = std::make_unique<RegistrationChange>(db(), ask, settings);
        w->SetMode(mode);
        w->LoadPatient(patient);
        w->PaymentClass = paymentClass;
        const db::Row r = db().query(S("SELECT * FROM VW_SF_BRGH00 WHERE GHH000 = :no"), {{S("no"), regNo}}).first();
        w->entry.recordNo = r.str(u"BRBLH0");
        w->entry.name = r.str(u"XM0000");
        w->entry.sex = r.str(u"XB0000");
        w->entry.birthDate = r.str(u"CSRQ00");
        w->entry.regNo = regNo;
        w->RegistrationNumberChanged();
        w->entry.visitKind = r.str(u"SFCZMC");
        w->entry.feeClass = r.str(u"FBMC00");
        w->entry.className = r.str(u"GHLBMC");
        w->entry.deptNo = r.str(u"GHKS00");
        w->entry.deptName = r.str(u"GHKSMC");
        w->entry.doctorNo = r.str(u"JZYS00");
        w->entry.doctorName = r.str(u"JZYSXM");
        w->Show();
        return w;
    }

    Money sum(const char* sql, const QString& regNo)
    {
        return db().query(S(sql), {{S("no"), regNo}}).first().at(0).toMoney();
    }
    int used(qint64 table)
    {
        return int(db().queryValue(S("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), table}}).toInt());
    }
    int rows() { return test::count(db(), S("SELECT (SELECT COUNT(*) FROM SF_BRFY00) + (SELECT COUNT(*) FROM SF_JZB000) + "
                                            "(SELECT COUNT(*) FROM SF_BRJFB0) + (SELECT COUNT(*) FROM SF_FYMX00)")); }
    Money balance(qint64 patient)
    {
        return db().query(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), patient}}).first().at(0).toMoney();
    }

    RegistrationSettings settings;
};

// A 12.00 cash registration cancelled: the prompt names 12.00, its bill, settlement and payment
// are negated, the number goes back; a second cancellation is refused and frees nothing.
TEST_F(RegistrationChangeTest, ACashCancellationNegatesEveryRowAndIsRefusedTheSecondTime)
{
    const QString no = book(1, "普通门诊", "12");
    ASSERT_EQ(used(500), 3);
    auto w = open(CancelMode, no, 1);
    EXPECT_EQ(w->PaidAtRegistration, yuanOf("12"));
    ASSERT_TRUE(w->Save(7, S("收费员"), 11));
    EXPECT_EQ(w->cashPrompt, S("请退还病人的挂号现金支付金额:12.00元"));
    EXPECT_EQ(sum("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE MZH000 = :no", no), Money());
    EXPECT_EQ(sum("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_JZB000 WHERE MZID00 IN (SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no)", no),
              Money());
    EXPECT_EQ(sum("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JZDH00 IN (SELECT JZDH00 FROM SF_JZB000 WHERE MZID00 IN "
                  "(SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no))",
                  no),
              Money());
    EXPECT_EQ(used(500), 2);
    EXPECT_EQ(db().queryValue(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), no}}).toString(), S("0"));

    const int before = rows();
    auto again = open(CancelMode, no, 1);
    EXPECT_FALSE(again->Save(7, S("收费员"), 11));
    ASSERT_TRUE(again->lastRefusal);
    EXPECT_EQ(again->lastRefusal->text, S("该挂号已经退号,不能再修改或退号!"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(used(500), 2);
}

// Stations cancelling the same registration at once: one commits, the others are refused, the
// number comes back once and the cash is paid back once.
TEST_F(RegistrationChangeTest, OneOfTheStationsCancellingAtOnceCommits)
{
    const QString no = book(1, "普通门诊", "12");
    std::atomic<int> saved{0}, refused{0}, failed{0};
    std::vector<std::thread> stations;
    for (int d = 0; d < 3; ++d)
        stations.emplace_back([&, d] {
            auto conn = his::test::database().connect(S("Station%1").arg(d));
            try {
                his::test::ScriptedAnswers answers;
                answers.answer(Answer::Ok);
                RegistrationChange w(*conn, answers, settings);
                w.SetMode(CancelMode);
                w.LoadPatient(1);
                w.entry.regNo = no;
                w.entry.visitKind = S("复诊");
                w.RegistrationNumberChanged();
                w.Show();
                (w.Save(7, S("收费员"), 11) ? saved : refused)++;
            } catch (...) {
                failed++;
            }
        });
    for (std::thread& t : stations)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(refused.load(), 2);
    EXPECT_EQ(used(500), 2);
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFJE00 < 0")), 1);
}

// 5.00 cash and 7.00 from the deposit account: the account gets 7.00 back, the prompt names 5.00.
TEST_F(RegistrationChangeTest, AnAccountPartGoesBackToTheAccountAndTheCashPromptNamesTheCashOnly)
{
    const QString no = book(2, "普通门诊", "12", true);
    ASSERT_EQ(balance(2), Money());
    auto w = open(CancelMode, no, 2);
    ASSERT_TRUE(w->Save(7, S("收费员"), 11));
    EXPECT_EQ(balance(2), yuanOf("7"));
    EXPECT_EQ(w->cashPrompt, S("请退还病人的挂号现金支付金额:5.00元"));
}

// A cancellation's refunds are the rows that pay money back: the cash part of each registration,
// never the empty cash row of a fee the deposit account paid whole (the hand-in counts refund rows).
TEST_F(RegistrationChangeTest, OnlyMoneyPaidBackIsARefundOfTheCancellation)
{
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRZHXX SET ZYE000 = 19, XJYE00 = 19 WHERE BRID00 = 2"));
        s.commit();
    }
    struct Case {
        const char* name;
        qint64 patient;
        bool depositFirst, onAccount;
        const char *paidBack, *balance;
        int refunds;
    };
    const Case cases[] = {{"cash", 1, false, false, "-12", "19", 1},
                          {"from the account whole", 2, false, true, "0", "19", 0},
                          {"the account first, covering the whole fee", 2, true, false, "0", "19", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = book(c.patient, "普通门诊", "12", c.depositFirst, false, c.onAccount);
        auto w = open(CancelMode, no, c.patient);
        ASSERT_TRUE(w->Save(7, S("收费员"), 11));
        const QString ofCancellation = S(" FROM SF_BRJFB0 WHERE JZDH00 IN (SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH <> 0 AND MZID00 IN "
                                         "(SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no))");
        EXPECT_EQ(sum(qPrintable(S("SELECT COALESCE(SUM(JFJE00), 0)") + ofCancellation), no), yuanOf(c.paidBack));
        const auto rowsWhere = [&](const char* where) {
            return int(db().queryValue(S("SELECT COUNT(*)") + ofCancellation + S(where), {{S("no"), no}}).toInt());
        };
        EXPECT_EQ(rowsWhere(" AND JFBZ00 = '1'"), c.refunds);
        EXPECT_EQ(rowsWhere(" AND JFBZ00 = '1' AND JFJE00 >= 0"), 0);
        EXPECT_EQ(balance(2), yuanOf(c.balance));
    }
}

// A replacement card on a change: its fee item (IC_SFDM) and price are loaded for a patient with
// a card record, added to the fee and stored on the card; a typed number is refused where only the
// reader may give one.
TEST_F(RegistrationChangeTest, AReplacementCardAddsItsFeeAndKeepsItsItem)
{
    const QString no = book(1, "普通门诊", "12");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID) VALUES (74, '补卡费', 5, 7)"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('IC_SFDM', '74'), ('XT_SGLRKH', 'N'), ('SF_SFSYICK', 'N')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C9', 1, '1'), ('C10', 1, '0')"));
        s.commit();
    }
    settings.cardWithRegistration = true;
    auto w = open(ChangeMode, no, 1);
    ASSERT_TRUE(w->HasCardRecord);
    w->entry.replacementCard = true;
    w->LoadCardFee();
    EXPECT_EQ(w->CardFee, yuanOf("5"));
    EXPECT_EQ(w->CardFeeItemId, 74);
    w->RecomputeFees();
    EXPECT_EQ(w->total(), yuanOf("17"));
    w->entry.replacementCardNo = S("C10");
    w->entry.cardSwiped = false;
    ask.answer(Answer::Ok);
    EXPECT_FALSE(w->Save(7, S("收费员"), 11));
    EXPECT_EQ(ask.last().text, S("您所输入的卡号非法,系统要求从读卡器中读取!"));
    w->entry.cardSwiped = true;
    ASSERT_TRUE(w->Save(7, S("收费员"), 11)) << (w->lastRefusal ? w->lastRefusal->text.toStdString() : "");
    EXPECT_EQ(db().queryValue(S("SELECT SFDM00 || '/' || ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = 'C10'")).toString().left(4), S("74/5"));
}

// The registration row keeps its payment class in LBBH00 (the class itself in GHLB00): 0 for cash,
// 1 for the deposit account; the list hands it to the change window.
TEST_F(RegistrationChangeTest, TheRegistrationKeepsItsPaymentClass)
{
    const QString cash = book(1, "普通门诊", "12", true);
    QString account;
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRGHXX"));
        p.set(S("AD_BRID00"), 2);
        p.set(S("AS_GHLBMC"), S("普通门诊"));
        p.set(S("AS_FBMC00"), S("自费"));
        p.set(S("AS_XM0000"), S("病人"));
        p.set(S("AD_GHF000"), yuanOf("5"));
        p.set(S("AD_ZFJE00"), yuanOf("5"));
        p.set(S("AD_GHKS00"), 11);
        p.set(S("AD_GHY000"), 7);
        p.set(S("AS_GHYXM0"), S("收费员"));
        p.set(S("AS_CZBZ00"), S("0"));
        p.execProc();
        ASSERT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
        save.commit();
        account = p.str(S("AS_GHH000"));
    }
    RegistrationListCriteria c;
    c.from = QDate(2000, 1, 1);
    c.to = QDate(2100, 1, 1);
    const auto [sql, params] = registrationListQuery(c);
    std::map<QString, QString> classes;
    for (const db::Row& r : db().query(sql, params))
        classes[r.str(u"GHH000")] = QString::number(r.integer(u"LBBH00")) + S("/") + r.str(u"JFLBMC") + S("/") + r.str(u"GHLBMC");
    EXPECT_EQ(classes[cash], S("0/现金结算/普通门诊"));
    EXPECT_EQ(classes[account], S("1/门诊预交金/普通门诊"));
}

// Paid 5.00 cash and 7.00 by bank card: the card row is paid back once, the prompt names the cash.
TEST_F(RegistrationChangeTest, ACardPartIsPaidBackByItsOwnRowOnce)
{
    const QString no = book(3, "普通门诊", "12");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00, YHKH00) SELECT DJH000, 1, '现金', 5, NULL FROM SF_BRJFB0 "
                    "WHERE BRID00 = 3"));
        db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00, YHKH00) SELECT DJH000, 2, '银行卡', 7, '6222' FROM "
                    "SF_BRJFB0 WHERE BRID00 = 3"));
        s.commit();
    }
    auto w = open(CancelMode, no, 3);
    ask.answer(Answer::Ok); // no sale of that reference at the terminal: the clerk pays it back there
    ASSERT_TRUE(w->Save(7, S("收费员"), 11));
    EXPECT_EQ(ask.last().text, S("挂号号 ") + no + S(": 银行卡(参考号6222)退款7.00元未能发送:找不到该笔刷卡交易,请在POS机上退款!"));
    EXPECT_EQ(w->cashPrompt, S("请退还病人的挂号现金支付金额:5.00元"));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_BRZFMX WHERE ZFFSMC = '银行卡' AND ZFJE00 < 0 AND YHKH00 = '6222'")), 1);
    EXPECT_FALSE(open(CancelMode, no, 3)->Save(7, S("收费员"), 11));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_BRZFMX WHERE ZFFSMC = '银行卡' AND ZFJE00 < 0")), 1);
}

// A change to the dearer class bills and prompts the difference; onto a full table it is refused
// and leaves no row.
TEST_F(RegistrationChangeTest, AChangeBillsTheDifferenceAndAFullTableRefuses)
{
    const QString no = book(1, "普通门诊", "12");
    auto full = open(ChangeMode, no, 1);
    full->entry.className = S("专家门诊");
    full->NumberTableId = 501;
    const int before = rows();
    EXPECT_FALSE(full->Save(7, S("收费员"), 11));
    ASSERT_TRUE(full->lastRefusal);
    EXPECT_EQ(full->lastRefusal->text, S("您所选择的医生的挂号号表的号数已不够用!"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(used(500), 3);

    auto w = open(ChangeMode, no, 1);
    w->entry.className = S("专家门诊");
    ASSERT_TRUE(w->Save(7, S("收费员"), 11)) << (w->lastRefusal ? (w->lastRefusal->text + w->lastRefusal->detail).toStdString() : "");
    EXPECT_EQ(w->cashPrompt, S("请向病人补收现金金额: 8.00元"));
    EXPECT_EQ(w->cashPromptCaption, S("收款提示"));
    EXPECT_EQ(db().queryValue(S("SELECT GHLBMC FROM VW_SF_BRGH00 WHERE GHH000 = :no"), {{S("no"), no}}).toString(), S("专家门诊"));
    // The cancellation afterwards pays back all of it.
    auto c = open(CancelMode, no, 1);
    ASSERT_TRUE(c->Save(7, S("收费员"), 11));
    EXPECT_EQ(c->cashPrompt, S("请退还病人的挂号现金支付金额:20.00元"));
}

// The zero-fee rule and each refusal before the procedure leave no row behind.
TEST_F(RegistrationChangeTest, RefusalsLeaveNoRow)
{
    const QString free = book(1, "义诊", "0");
    auto w = open(ChangeMode, free, 1);
    w->entry.className = S("普通门诊");
    int before = rows();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(w->Save(7, S("收费员"), 11));
    EXPECT_EQ(w->lastRefusal->caption, S("非法操作"));
    EXPECT_EQ(rows(), before);

    const QString no = book(2, "普通门诊", "12");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHH000, CFZT00, CFZJE0, BRID00) VALUES ('RX1', :no, '1', 10, 2)"), {{S("no"), no}});
        db().exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) VALUES (1, 'RX1', 900, 2)"));
        s.commit();
    }
    before = rows();
    auto d = open(CancelMode, no, 2);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(d->Save(7, S("收费员"), 11));
    EXPECT_EQ(d->lastRefusal->text, S("有处方未退药，不能退号!"));
    EXPECT_EQ(rows(), before);

    // The drug returned; an unbilled order is voided only when the clerk agrees, and not at all
    // while the parameter is off.
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE YF_MZCF00 SET CFZT00 = '3'"));
        db().exec(S("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES (1, :no, '0', 5, 1, '0')"),
                  {{S("no"), no}});
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_WJZCFSFYXTH', 'N')"));
        s.commit();
    }
    auto off = open(CancelMode, no, 2);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(off->Save(7, S("收费员"), 11));
    EXPECT_EQ(off->lastRefusal->text, S("参数[SF_WJZCFSFYXTH]未启用，含有未记帐的医技单无法退号!"));
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE XT_XTCS00 SET VALUE0 = 'Y' WHERE NAME00 = 'SF_WJZCFSFYXTH'"));
        s.commit();
    }
    ask.answer(Answer::No);
    EXPECT_FALSE(open(CancelMode, no, 2)->Save(7, S("收费员"), 11));
    EXPECT_EQ(ask.last().text, S("该挂号含有未记帐的医技单，是否作废？"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(db().queryValue(S("SELECT XMZT00 FROM YJ_YW0000")).toString(), S("0"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(open(CancelMode, no, 2)->Save(7, S("收费员"), 11));
    EXPECT_EQ(db().queryValue(S("SELECT XMZT00 FROM YJ_YW0000")).toString(), S("6"));
}

// An insured registration cancelled through the insurer's client: the reversal is sent once, under
// a mark; a refused reversal writes nothing; one whose local save fails after the insurer
// confirmed finishes at the next cancellation without sending again.
TEST_F(RegistrationChangeTest, AnInsuredCancellationReversesAtTheInsurerOnce)
{
    const QString exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
    QDir().mkpath(exchange);
    session::loginIni.insuranceClient.exchangeDir = exchange;
    session::loginIni.insuranceClient.defaultDir = exchange;
    const QString no = book(1, "普通门诊", "12");
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'GH77' WHERE GHH000 = :no"), {{S("no"), no}});
        db().exec(S("UPDATE BM_BRXXB0 SET YBKH00 = 'K1', YBID00 = 'P1' WHERE BRID00 = 1"));
        s.commit();
    }
    int sent = 0;
    QStringList reply;
    const auto insured = [&] {
        auto w = open(CancelMode, no, 1);
        w->InsuranceRegNo = S("GH77");
        w->wait = [&](interfaces::SplashTimer, interfaces::InsuranceReply& r) {
            ++sent;
            r = interfaces::InsuranceReply{};
            for (const QString& l : reply)
                interfaces::ParseInsuranceReplyLine(r, l);
            return r.success == u"TRUE" ? 1 : 2;
        };
        return w;
    };
    // Refused by the insurer: nothing written, no mark left.
    reply = {S("success=FALSE"), S("error=已结算")};
    int before = rows();
    EXPECT_FALSE(insured()->Save(7, S("收费员"), 11));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_GHCXBJ")), 0);

    // Confirmed, then the local save fails (the registration was taken by a blocking row): the
    // mark keeps the insurer's serial and the clerk is told.
    reply = {S("success=TRUE"), S("ghlsh0=CX01"), S("ghfy00=12.00")};
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRXXB0 SET SFYY00 = 'Y' WHERE GHH000 = :no"), {{S("no"), no}});
        s.commit();
    }
    ask.answer(Answer::Ok);
    EXPECT_FALSE(insured()->Save(7, S("收费员"), 11));
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(ask.last().text, S("医保挂号已冲销,本院退号未完成,请重新退号!(不会再次发送医保冲销)"));
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 || YBCXLS FROM SF_GHCXBJ WHERE GHH000 = :no"), {{S("no"), no}}).toString(), S("1CX01"));
    EXPECT_EQ(db().queryValue(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), no}}).toString(), S("1"));

    // The next cancellation finishes it without a second request.
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRXXB0 SET SFYY00 = 'N' WHERE GHH000 = :no"), {{S("no"), no}});
        s.commit();
    }
    auto w = insured();
    ASSERT_TRUE(w->Save(7, S("收费员"), 11)) << (w->lastRefusal ? w->lastRefusal->text.toStdString() : "");
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(db().queryValue(S("SELECT YBCXLS FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), no}}).toString(), S("CX01"));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_GHCXBJ")), 0);
}

// A registration paid 5.00 in cash and 7.00 by bank card: the cancellation prompts the cash part
// only and pays the card part back at the terminal once, after the commit; a refused refund stays
// marked and is sent at the next start; one stopped during the call is never sent twice.
TEST_F(RegistrationChangeTest, TheCardPartOfACancellationIsPaidBackAtTheTerminalOnce)
{
    RefundTerminal terminal;
    interfaces::setBankPosLibrary(&terminal);
    struct Restore {
        ~Restore() { interfaces::setBankPosLibrary(nullptr); }
    } restore;
    const session::Operator op{7, S("收费员"), 11, {}};
    const auto paidByCard = [&](qint64 patient, const char* reference) {
        const QString no = book(patient, "普通门诊", "12");
        db::SaveScope s(db());
        const qint64 doc = db().queryValue(S("SELECT j.DJH000 FROM SF_BRJFB0 j JOIN SF_JZB000 z ON z.JZDH00 = j.JZDH00 JOIN SF_BRXXB0 r "
                                             "ON r.GHID00 = z.MZID00 WHERE r.GHH000 = :no"),
                                           {{S("no"), no}})
                                .toInt();
        db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00, YHKH00) VALUES (:doc, 1, '现金', 5, NULL), (:doc, 2, '银行卡', 7, :ck)"),
                  {{S("doc"), doc}, {S("ck"), S(reference)}});
        db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, BRXM00, JYLX00, JYJE00, MISLSH, JYRQ00, XTCKH0, ZT0000, DJH000) VALUES "
                    "(:id, :brid, '病人', '00', 7, :mis, '1214', :ck, '1', :doc)"),
                  {{S("id"), patient * 100}, {S("brid"), patient}, {S("mis"), S(reference)}, {S("ck"), S(reference)},
                   {S("doc"), doc}});
        s.commit();
        return no;
    };
    const auto state = [&](const QString& no) {
        return db().queryValue(S("SELECT COALESCE(MAX(ZT0000), '-') FROM SF_GHYHKTK WHERE GHH000 = :no"), {{S("no"), no}}).toString();
    };

    const QString a = paidByCard(1, "CK0001");
    auto w = open(CancelMode, a, 1);
    ask.answer(Answer::Ok); // the terminal's success box
    ASSERT_TRUE(w->Save(7, S("收费员"), 11)) << (w->lastRefusal ? w->lastRefusal->text.toStdString() : "");
    EXPECT_EQ(w->cashPrompt, S("请退还病人的挂号现金支付金额:5.00元"));
    ASSERT_EQ(terminal.requests.size(), 1u);
    EXPECT_EQ(terminal.requests[0].JYLX00, S("02"));
    EXPECT_EQ(terminal.requests[0].SKJE00, S("000000000700"));
    EXPECT_EQ(terminal.requests[0].SKCKH0, S("CK0001"));
    EXPECT_EQ(terminal.requests[0].SKLSH0, S("CK0001"));
    EXPECT_EQ(state(a), S("1"));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_POSLSZ WHERE JYLX00 = '02'")), 1);
    // A second start finds nothing to send.
    EXPECT_TRUE(FinishPendingCardRefunds(db(), ask, op, S("1.2.3.4")).isEmpty());
    EXPECT_EQ(terminal.requests.size(), 1u);

    // Refused by the bank: the cancellation stands, the clerk is told, the next start sends it.
    const QString b = paidByCard(2, "CK0002");
    terminal.returnCode = S("51");
    ask.answer(Answer::Ok); // the terminal's failure box
    ask.answer(Answer::Ok); // what is left to pay back
    ASSERT_TRUE(open(CancelMode, b, 2)->Save(7, S("收费员"), 11));
    EXPECT_EQ(ask.last().text, S("挂号号 ") + b + S(": 银行卡(参考号CK0002)退款7.00元未成功,请稍后重新退号完成银行卡退款或在POS机上退款!"));
    EXPECT_EQ(state(b), S("0"));
    EXPECT_EQ(db().queryValue(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), b}}).toString(), S("0"));
    terminal.returnCode = S("00");
    ask.answer(Answer::Ok);
    const QStringList again = FinishPendingCardRefunds(db(), ask, op, S("1.2.3.4"));
    EXPECT_EQ(again, QStringList{S("上次退号未完成的银行卡退款已重新发送,全部退回。")});
    EXPECT_EQ(state(b), S("1"));
    EXPECT_EQ(terminal.requests.size(), 3u);

    // Stopped during the call: without the bank's refund in the journal it goes to the clerk, never
    // sent again; with it, it counts as paid back.
    const QString c = paidByCard(3, "CK0003");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_GHYHKTK (GHH000, XTCKH0, BRID00, TKJE00, ZT0000) VALUES (:no, 'CK0003', 3, 7, '2'), "
                    "(:no, 'CK0004', 3, 1, '2')"),
                  {{S("no"), c}});
        db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, JYJE00, SKCKH0, ZT0000) VALUES (999, 3, '02', 1, 'CK0004', '0')"));
        s.commit();
    }
    const QStringList found = FinishPendingCardRefunds(db(), ask, op, S("1.2.3.4"));
    EXPECT_EQ(found, (QStringList{S("挂号号 ") + c + S(": 银行卡(参考号CK0003)退款7.00元已发往POS机但没有得到应答,请在POS机上查询该笔退款,未退的请在POS机上退款!"),
                                  S("挂号号 ") + c + S(": 银行卡(参考号CK0004)退款1.00元已由银行退回。")}));
    EXPECT_EQ(terminal.requests.size(), 3u);
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM SF_GHYHKTK WHERE XTCKH0 = 'CK0003'")).toString(), S("3"));
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM SF_GHYHKTK WHERE XTCKH0 = 'CK0004'")).toString(), S("1"));
    EXPECT_FALSE(db().inSave());
}

// At a session's start the marks an earlier run left are finished or shown: a reversal the insurer
// confirmed completes its cancellation without a request; a committed cancellation only loses its
// mark; a request never answered stays marked and the registration valid.
TEST_F(RegistrationChangeTest, MarksLeftByAnEarlierRunAreFinishedAtTheStart)
{
    const QString confirmed = book(1, "普通门诊", "12");
    const QString unanswered = book(2, "普通门诊", "12");
    const QString done = book(3, "普通门诊", "12");
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'GH1'"));
        db().exec(S("UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE GHH000 = :no"), {{S("no"), done}});
        db().exec(S("INSERT INTO SF_GHCXBJ (GHH000, ZT0000, YBGHH0, YBCXLS, YBGHFY) VALUES (:a, '1', 'GH1', 'CX09', 12), "
                    "(:b, '0', 'GH1', NULL, NULL), (:c, '1', 'GH1', 'CX08', 12)"),
                  {{S("a"), confirmed}, {S("b"), unanswered}, {S("c"), done}});
        s.commit();
    }
    const QStringList found = FinishPendingReversals(db(), ask, settings, S("0"), 7, S("收费员"), 11);
    ASSERT_EQ(found.size(), 3) << found.join(u'\n').toStdString();
    const auto text = [&](const QString& no) {
        for (const QString& t : found)
            if (t.contains(no))
                return t;
        return QString();
    };
    EXPECT_EQ(text(confirmed), S("挂号号 ") + confirmed + S(": 医保挂号已冲销,本院退号已补做完成。请退还病人的挂号现金支付金额:12.00元"));
    EXPECT_EQ(db().queryValue(S("SELECT THBZ00 || YBCXLS FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), confirmed}}).toString(), S("0CX09"));
    EXPECT_EQ(text(unanswered), S("挂号号 ") + unanswered + S(": 医保冲销已发送但未收到医保结果,该挂号仍有效。请向医保核实后再退号!"));
    EXPECT_EQ(db().queryValue(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), unanswered}}).toString(), S("1"));
    EXPECT_EQ(text(done), S("挂号号 ") + done + S(": 退号已完成,医保冲销标记已清除。"));
    EXPECT_EQ(db().queryValue(S("SELECT GHH000 FROM SF_GHCXBJ")).toString(), unanswered);
    EXPECT_FALSE(db().inSave());
}

// The query binds its conditions and ends with the total row; a reprint of slip type "9" takes the
// operator's next slip number and voids the old receipt, any other type reuses the serial.
TEST_F(RegistrationChangeTest, TheQueryEndsWithTheTotalRowAndAReprintOfTypeNineTakesTheNextNumber)
{
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '7', 'Y', '0', '00100', '00100', '00199')"));
        s.commit();
    }
    const QString a = book(1, "普通门诊", "12", false, true);
    book(2, "普通门诊", "12");
    RegistrationQueryCriteria q;
    q.from = q.to = QDate::fromString(a.left(8), S("yyyyMMdd"));
    q.name = S("张'");
    RegistrationCondition c = registrationQueryCondition(q);
    EXPECT_FALSE(c.sql.contains(S("张")));
    db::ResultSet rows = loadRegistrationResults(db(), c);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(u"GHH000"), S("合计数"));
    EXPECT_EQ(rows[0].str(u"GHRQ00"), S("0"));
    q.name = S("张");
    EXPECT_EQ(loadRegistrationResults(db(), registrationQueryCondition(q)).size(), 2);
    q.name.clear();
    rows = loadRegistrationResults(db(), registrationQueryCondition(q));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].str(u"GHRQ00"), S("2"));
    EXPECT_EQ(registrationFeeStatus(rows), S("挂号下所发生的总费用:24元"));

    SlipReprint same = ReprintRegistrationSlip(db(), a, S("1"), 7, S("收费员"));
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.slip.gRegSlipSerialNo, S("[补]00100"));
    SlipReprint next = ReprintRegistrationSlip(db(), a, S("9"), 7, S("收费员"));
    ASSERT_TRUE(next.ok) << next.message.toStdString();
    EXPECT_EQ(next.slip.gRegSlipSerialNo, S("[补]00101"));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJZT00 = '1' AND PJXH00 = '00100'")), 1);
    EXPECT_EQ(db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString(), S("00102"));
    // No slip book left: refused, nothing written.
    {
        db::SaveScope s(db());
        db().exec(S("UPDATE BM_PJLYQK SET SYBZ00 = 'N'"));
        s.commit();
    }
    const int before = test::count(db(), S("SELECT COUNT(*) FROM SF_PJSYQK"));
    EXPECT_FALSE(ReprintRegistrationSlip(db(), a, S("9"), 7, S("收费员")).ok);
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM SF_PJSYQK")), before);
}

// Validity days take digits only: "1.5" and "." are refused and store nothing.
TEST_F(RegistrationChangeTest, ValidityDaysTakeDigitsOnly)
{
    const QString no = book(1, "普通门诊", "12");
    const qint64 id = db().queryValue(S("SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), no}}).toInt();
    const struct { const char* typed; bool ok; int stored; } cases[] = {{"1.5", false, 1}, {".", false, 1}, {"", false, 1},
                                                                         {"3", true, 3}, {"12", true, 12}};
    for (const auto& c : cases) {
        const DaysOutcome out = SaveValidityDays(db(), id, S(c.typed));
        EXPECT_EQ(out.ok, c.ok) << c.typed;
        EXPECT_EQ(db().queryValue(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), id}}).toInt(), c.stored) << c.typed;
    }
}

// The list binds its criteria, pads the keys and leaves out cancelled registrations.
TEST_F(RegistrationChangeTest, TheListBindsPaddedKeysAndLeavesOutCancelled)
{
    const QString a = book(1, "普通门诊", "12");
    book(2, "普通门诊", "12");
    RegistrationListCriteria c;
    c.from = c.to = QDate::fromString(a.left(8), S("yyyyMMdd"));
    c.recordNo = S("BL1");
    auto [sql, params] = registrationListQuery(c);
    EXPECT_FALSE(sql.contains(S("BL1")));
    EXPECT_EQ(params.back().second.toString(), S("BL1").leftJustified(30, QLatin1Char(' ')));
    EXPECT_EQ(db().query(sql, params).size(), 1);
    ASSERT_TRUE(open(CancelMode, a, 1)->Save(7, S("收费员"), 11));
    EXPECT_EQ(db().query(sql, params).size(), 0);
}

} // namespace
} // namespace his::registration
