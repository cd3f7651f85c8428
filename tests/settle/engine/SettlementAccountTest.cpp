/*
 * Exercises the loading side of settlement against a seeded database: finding an account, choosing
 * its unsettled bills, totalling them by invoice item, and the services used when settling. A test
 * scripts the ask and chooser doubles, then drives a SettlementAccount through prepare,
 * setAccountType and a search or load, and reads the form. Other tests fill a FeeSelection and
 * question UnsettledFees directly, so a wrong total can be traced to the selection or to the
 * loading. Tests also set session-wide parameters, which must be in place before the call that
 * reads them. Expected amounts rest on the seeded bills, so changing one bill moves totals in
 * several tests.
 */
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"
#include "platform/db/StoredProc.h"
#include "settle/engine/FeeSettlement.h"
#include "settle/engine/HealthRecordUpload.h"
#include "settle/engine/SelfPaySettlement.h"
#include "settle/engine/SettlementAccount.h"
#include "settle/engine/SettlementServices.h"
#include "settle/engine/UnsettledFees.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

namespace his::settle {
namespace {


// The parse result is dereferenced unchecked, so the text has to be a valid amount; keep this to
// literals in the tests.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Answers every question with its default answer and records it, so a test sees the default.
class DefaultAnswers : public Ask {
public:
    // What a question looked like when it was asked. The button set is not kept, so a test cannot
    // check which buttons were offered.
    struct Shown {
        QString caption, text;
        Icon icon;
        Answer defaultAnswer;
    };
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons, Answer defaultAnswer) override
    {
        shown.push_back({caption, text, icon, defaultAnswer});
        // A scripted answer wins over the default, and one is used up per question in order. With
        // next = {No}, the first question gets No and a second one falls back to its own default.
        return next.empty() ? defaultAnswer : takeNext();
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    // Needs a non-empty queue, which message() checks before calling; front() on an empty vector
    // is undefined.
    Answer takeNext()
    {
        const Answer a = next.front();
        next.erase(next.begin());
        return a;
    }
    // Joins caption and text with a bar, the form in which the tests write an expected message, so
    // one contains() checks both.
    QStringList texts() const
    {
        QStringList t;
        for (const Shown& s : shown)
            t << s.caption + u'|' + s.text;
        return t;
    }
    // Grows over the life of the fixture, across several accounts; a test that looks at the first
    // question of a later load has to clear it first.
    std::vector<Shown> shown;
    std::vector<Answer> next;
};

// Stands in for the dialogs of a load: a test sets disease and pick beforehand, then reads
// diseaseModes and offered to see what the load passed in.
class FakeChoosers : public SettleChoosers {
public:
    interfaces::SpecialDiseaseChoice chooseBillSpecialDisease(const QString&, const QString&, const QString&, const QString&,
                                                              const QString& mode, const QString&, qint64) override
    {
        diseaseModes << mode;
        // The same text fills the first two members, which is why a test that sets TB1 expects TB1
        // as the disease name on the form. The last member turns true only for a non-empty
        // disease, so the default fake chooses none.
        return {disease, disease, !disease.isEmpty()};
    }
    std::optional<QString> pickRegistration(const db::ResultSet& registrations) override
    {
        // Rebuilt on each call, so it holds just the latest offer. It stays as it was when the
        // picker is not called, so a test proving that no picker opened must clear it itself.
        offered.clear();
        for (const db::Row& r : registrations)
            offered << r.str(u"GHH000");
        // Returned without checking it against the offered rows; an empty optional plays the user
        // cancelling.
        return pick;
    }
    QString disease;
    std::optional<QString> pick;
    QStringList offered, diseaseModes;
};

// Gives each test the same three patients: 501 pays for himself, 502 is insured and 503 belongs to
// the unit check-up class. The seeded dates are built around 20261214, the day the tests expect to
// be today; the expected age, "today only" ranges and totals depend on it.
class SettlementTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The seed rows are written in one save and kept by the commit below; returning before
        // that commit would leave the tests without their data.
        db::SaveScope seed(db());
        for (const auto& [id, name] : std::initializer_list<std::pair<int, const char*>>{{1, "自费"}, {3, "医保"}, {99, "单位体检"}})
            w(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (:id, :n)"), {{S("id"), id}, {S("n"), QString::fromUtf8(name)}});
        w(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0'), "
            "('1', 3, '市医保', '1', '0'), ('0', 99, '体检', '0', '0')"));
        w(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金'), (4, '特约记账')"));
        w(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (3, '检查费', '03'), (4, '化验费', '04'), "
            "(6, '材料费', '06')"));
        // The last column links a charge item to an invoice item. Item 20 points to 99, which was
        // not added to BM_FPXM00 above, so its lines have no invoice item to be summed under.
        // Items 16 and 19 share invoice item 6, so a card fee changes an amount but adds no row.
        w(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '药', 1), (13, '检查', 3), (14, '化验', 4), (16, '材料', 6), "
            "(19, '卡费', 6), (20, '无发票项目', 99)"));
        w(S("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB) VALUES ('TB1', '高血压', '1'), ('TB2', '糖尿病', '1')"));
        patient(501, "R501", "张三", 1, "0", "", "20261201", "100", "20.5", "50");
        patient(502, "R502", "李四", 3, "1", "YB502", "20261101", "300", "0", "0");
        patient(503, "R503", "王五", 99, "0", "", "20261201", "10", "0", "0");
        w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00, LBBH00, GHKS00, SFYY00, THBZ00) VALUES "
            "(601, 'R1', 501, '20261210', 1, 1, 1, 'N', '1'), (602, 'R2', 501, '20261214', 1, 1, 1, 'N', '1'), "
            "(603, 'R3', 502, '20261214', 3, 1, 1, 'N', '1'), (604, 'R4', 503, '20261214', 99, 1, 1, 'N', '1')"));
        w(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (1, '内科')"));
        // The self-pay patient: bills over several days, two registrations, a placeholder-dated bill,
        // a line without invoice item, a card fee, a bill of another account and a settled bill.
        bill(1001, 501, 1, "R1", 601, "20261210", {{13, "20"}, {14, "18"}});
        // The card fee of 5 sits on the same bill as a medicine line of 12.6, so leaving the fee
        // out has to work by line and not by bill.
        bill(1002, 501, 1, "R2", 602, "20261214", {{11, "12.6"}, {19, "5"}});
        // Carries registration "0", visit 0 and a date far before any range the tests use, so it
        // enters a selection only through the rule for placeholder dates.
        bill(1003, 501, 1, "0", 0, "19990101", {{16, "6"}});
        // Its 3 is listed among the fee lines but missing from the totals, because item 20 has no
        // invoice item.
        bill(1004, 501, 1, "R2", 602, "20261214", {{20, "3"}});
        // Deposit account 4 instead of 1: its 7 must not appear in any total of account type 1.
        bill(1005, 501, 4, "R2", 602, "20261214", {{11, "7"}});
        // The non-zero settlement number 9001 marks it as settled, so its 9 stays out of the
        // unsettled fees.
        bill(1006, 501, 1, "R1", 601, "20261210", {{11, "9"}}, 9001);
        // The insured patient: bills with special diseases and a correcting bill.
        bill(2001, 502, 1, "R3", 603, "20261214", {{13, "20"}, {14, "10"}});
        bill(2002, 502, 1, "R3", 603, "20261214", {{11, "30"}});
        bill(2003, 502, 1, "R3", 603, "20261214", {{11, "40"}, {14, "5"}});
        bill(2004, 502, 1, "R3", 603, "20261214", {{13, "-20"}});
        // Ties the -20 of bill 2004 to bill 2001. Bill 2004 has no prescription of its own, so
        // this link is what lets it follow 2001 into the TB1 selection.
        w(S("UPDATE SF_BRFY00 SET CXDJH0 = 2001 WHERE DJH000 = 2004"));
        // The disease of a bill comes from its prescription: 2001 gets TB1 and 2002 gets TB2,
        // while 2003 has no prescription and so counts as free of any disease.
        w(S("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, GHID00, GHH000, DJH000, TSBZBH, CFZT00) VALUES "
            "('C1', 502, 603, 'R3', 2001, 'TB1', '2'), ('C2', 502, 603, 'R3', 2002, 'TB2', '2')"));
        bill(3001, 503, 1, "R4", 604, "20261214", {{11, "1"}});
        seed.commit();
        // Together with icksfcyjs = "N" this leaves lines of item 19 out of the fees. Tests that
        // need the fee change the switch, not the item.
        session::chargeParameters.patients.cardFeeItemId = 19;
        session::chargeParameters.settle.icksfcyjs = S("N");
        session::chargeParameters.settle.mzjstsny = true;
    }
    void TearDown() override
    {
        // gParameter is global and outlives the fixture object, so it is dropped here, before the
        // base fixture is taken down.
        session::gParameter.reset();
        EngineDbTest::TearDown();
    }

    void w(const QString& sql, const db::Params& p = {}) { db().exec(sql, p); }
    // Writes the patient, a deposit account of type 1 and an active card together. The card number
    // is "C" plus the patient id, so 501 owns C501, which the card searches rely on. The insurance
    // number is stored both as id and as card number, and is empty for the uninsured.
    void patient(qint64 id, const char* record, const char* name, int feeClass, const char* cat, const char* ins,
                 const char* opened, const char* cash, const char* transfer, const char* arrears)
    {
        w(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, SFSY00) "
            "VALUES (:id, :r, :n, '男', '19900101', :fb, :cat, :ins, :ins, '1')"),
          {{S("id"), id}, {S("r"), QString::fromLatin1(record)}, {S("n"), QString::fromUtf8(name)}, {S("fb"), feeClass},
           {S("cat"), QString::fromLatin1(cat)}, {S("ins"), QString::fromLatin1(ins)}});
        w(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, XJYE00, ZZYE00, YXQFJE, SFDJ00, KHRQ00) VALUES (:id, 1, :c, :t, :a, '0', :o)"),
          {{S("id"), id}, {S("c"), m(cash)}, {S("t"), m(transfer)}, {S("a"), m(arrears)}, {S("o"), QString::fromLatin1(opened)}});
        w(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES (:card, :id, '1')"), {{S("card"), S("C%1").arg(id)}, {S("id"), id}});
    }
    // A settlement of 0 means the bill is still open; another number makes it a settled one. The
    // bill date is copied to each line, so a test that moves a bill to another day by hand has to
    // update both tables.
    void bill(qint64 no, qint64 patient, int account, const char* reg, qint64 visit, const char* date,
              std::vector<std::pair<qint64, const char*>> lines, qint64 settlement = 0)
    {
        w(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, CZYXM0, CZRQ00) "
            "VALUES (:no, :jz, :acc, :reg, :visit, :p, '收费员', :d)"),
          {{S("no"), no}, {S("jz"), settlement}, {S("acc"), account}, {S("reg"), QString::fromLatin1(reg)}, {S("visit"), visit},
           {S("p"), patient}, {S("d"), QString::fromLatin1(date)}});
        int n = 0;
        for (const auto& [item, amount] : lines)
            w(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00) "
                "VALUES (:no, :mx, :item, 'x', :a, :a, 0, 0, :d)"),
              {{S("no"), no}, {S("mx"), no * 10 + ++n}, {S("item"), item}, {S("a"), m(amount)}, {S("d"), QString::fromLatin1(date)}});
    }
    void parameter(const char* name, const char* value) { test::setSystemParameter(db(), name, value); }
    // Everything a load could change, to compare before and after.
    QString snapshot()
    {
        QStringList rows;
        // Bills are compared by number, settlement and date, which are the columns a settlement or
        // a re-dating would change. The other tables are compared by row count alone.
        for (const db::Row& r : db().query(S("SELECT DJH000, JZDH00, CZRQ00 FROM SF_BRFY00 ORDER BY DJH000")))
            rows << r.str(u"DJH000") + u'/' + r.str(u"JZDH00") + u'/' + r.str(u"CZRQ00");
        for (const char* t : {"SF_FYMX00", "SF_JZB000", "SF_BRZHXX", "XT_YBTSBZ", "JK_MZZYSC"})
            rows << db().queryValue(S("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toString();
        return rows.join(u',');
    }

    DefaultAnswers ask;
    FakeChoosers choosers;
};

// Every search route finds its account or gives its words; typed numbers are values, never SQL.
TEST_F(SettlementTest, SearchRoutes)
{
    // The fee classes whose patients may be found by record number, with a stray blank and a
    // non-number to show that the list is still read. Class 1 is in it, so R501 loads; class 3 is
    // not, so R502 ends in the message that there is no such patient.
    session::chargeParameters.patients.paramCkbrablhjs = S("5, 1,x");
    struct Case {
        const char* route;
        const char* card;
        const char* record;
        const char* reg;
        SearchOutcome::Kind kind;
        const char* message;
        qint64 patient;
    };
    // A registration narrows a card search instead of replacing the card: C501 with R2 loads, with
    // R3 of patient 502 it finds nothing, and R2 without a card is refused. The record route
    // accepts R2 alone. The quoted inputs must match no row, as the whole text is compared as one
    // value.
    const Case cases[] = {
        {"card", "C501", "", "", SearchOutcome::Kind::Loaded, "", 501},
        {"card", "C501", "", "R2", SearchOutcome::Kind::Loaded, "", 501},
        {"card", "C501", "", "R3", SearchOutcome::Kind::Message, "该卡不存在|系统查找不到该卡对应的病人预交金账户信息！", 0},
        {"card", "C999", "", "", SearchOutcome::Kind::Message, "该卡不存在|系统查找不到该卡对应的病人预交金账户信息！", 0},
        {"card", "' OR '1'='1", "", "", SearchOutcome::Kind::Message, "该卡不存在|系统查找不到该卡对应的病人预交金账户信息！", 0},
        {"card", "", "", "R2", SearchOutcome::Kind::Message, "非法操作|非法操作,请先读卡后,再进行本操作!", 0},
        {"card", "", "", "", SearchOutcome::Kind::Message, "非法操作|请先输入病人就诊卡号或病人挂号号,再进行操作!", 0},
        {"record", "", "R501", "", SearchOutcome::Kind::Loaded, "", 501},
        {"record", "", "", "R2", SearchOutcome::Kind::Loaded, "", 501},
        {"record", "", "R502", "", SearchOutcome::Kind::Message, "该病人不存在|系统查找不到该病人预交金账户信息！", 0},
        {"record", "", "R501' OR ''='", "", SearchOutcome::Kind::Message, "该病人不存在|系统查找不到该病人预交金账户信息！", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.card + c.record + c.reg);
        // A fresh account for each case, so a patient id left by an earlier success cannot hide a
        // failed search; the failing cases expect 0.
        SettlementAccount account(db(), session::loggedInOperator());
        account.prepare();
        account.setAccountType(1);
        account.form().cardNo = QString::fromUtf8(c.card);
        account.form().recordNo = QString::fromUtf8(c.record);
        account.form().registrationNo = QString::fromLatin1(c.reg);
        const SearchOutcome out = QByteArray(c.route) == "card" ? account.findByCard(ask, choosers) : account.findByRecord(ask, choosers);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.caption + (out.text.isEmpty() ? QString() : u'|' + out.text), QString::fromUtf8(c.message));
        EXPECT_EQ(account.patientId(), c.patient);
    }
}

// A record number two patients share offers their accounts to choose from.
TEST_F(SettlementTest, TwoAccountsForOneRecordNumberAreOffered)
{
    {
        db::SaveScope save(db());
        w(S("UPDATE BM_BRXXB0 SET BRBLH0 = 'R501' WHERE BRID00 = 503"));
        save.commit();
    }
    // Both patients now carry R501, and both of their fee classes, 1 and 99, have to be listed
    // here for the search to find two accounts.
    session::chargeParameters.patients.paramCkbrablhjs = S("1,99");
    SettlementAccount account(db(), session::loggedInOperator());
    account.prepare();
    account.setAccountType(1);
    account.form().recordNo = S("R501");
    const SearchOutcome out = account.findByRecord(ask, choosers);
    ASSERT_EQ(out.kind, SearchOutcome::Kind::Choose);
    ASSERT_EQ(out.accounts.size(), 2);
    // Nobody is loaded while the choice is open; only chooseAccount sets the patient.
    EXPECT_EQ(account.patientId(), 0);
    account.chooseAccount(out.accounts[0], ask, choosers);
    EXPECT_EQ(account.patientId(), 501);
}

// The loaded patient, account and totals; the record search is the only one without a card.
TEST_F(SettlementTest, LoadedFields)
{
    SettlementAccount account(db(), session::loggedInOperator());
    account.prepare();
    account.setAccountType(1);
    // Answers the today-only question with No, which keeps the range open from 1 December. The
    // queue is empty again afterwards, so the insured patient further down gets the default
    // answer.
    ask.next = {Answer::No};
    account.loadPatient(501, ask, choosers);
    const SettleForm& f = account.form();
    EXPECT_EQ(f.recordNo, S("R501"));
    EXPECT_EQ(f.name, S("张三"));
    EXPECT_EQ(f.sex, S("男"));
    EXPECT_EQ(f.age, S("36岁"));
    EXPECT_EQ(f.feeClassName, S("自费"));
    EXPECT_EQ(f.accountClassName, S("门诊预交金"));
    EXPECT_EQ(f.cashBalance, S("100.00"));
    EXPECT_EQ(f.transferBalance, S("20.50"));
    EXPECT_EQ(f.allowedArrears, S("50.00"));
    EXPECT_EQ(f.fromDate, QDate(2026, 12, 1)) << "No keeps the range from the opening date";
    EXPECT_EQ(f.toDate, QDate(2026, 12, 14));
    // 20 + 18 from bill 1001, 12.6 from 1002 and 6 from the placeholder bill 1003. The card fee of
    // 5 and the 3 without an invoice item are left out, as are the bill of account 4 and the
    // settled one.
    EXPECT_EQ(f.total, S("56.6"));
    EXPECT_EQ(f.cash, S("56.6"));
    EXPECT_EQ(f.other, S("0"));
    // The total row plus four invoice items: medicine, examination, laboratory and material.
    ASSERT_EQ(f.items.size(), 5u);
    EXPECT_EQ(f.items[0].name, S("合计"));
    EXPECT_EQ(f.items[0].amount, m("56.6"));
    EXPECT_TRUE(f.captionSuffix.isEmpty());
    EXPECT_TRUE(f.confirmEnabled());
    EXPECT_EQ(account.focus(), SettleFocus::Confirm);
    EXPECT_EQ(account.settleRegNo(), S("0"));
    // Every line of the total row, each item's own on its row; the lines need no invoice item.
    EXPECT_EQ(account.feeLines(0).size(), 5);
    EXPECT_EQ(account.feeLines(3).size(), 1);

    // The insured patient's caption names the insurance kind.
    SettlementAccount insured(db(), session::loggedInOperator());
    insured.prepare();
    insured.setAccountType(1);
    insured.loadPatient(502, ask, choosers);
    EXPECT_EQ(insured.form().captionSuffix, S(",类别:市医保"));
    EXPECT_EQ(insured.form().fromDate, QDate(2026, 12, 14)) << "an insured patient's default is today only";
}

// The today-only question and its default answer by fee class.
TEST_F(SettlementTest, TodayOnlyQuestionDefaultsByClass)
{
    struct Case {
        qint64 patient;
        const char* selfPayDefault;
        Answer expected;
    };
    // The parameter sets the default for the self-pay patient only: 501 follows N and Y, while
    // insured 502 gets Yes even when it says N.
    const Case cases[] = {{501, "N", Answer::No}, {501, "Y", Answer::Yes}, {502, "N", Answer::Yes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patient);
        parameter("SF_FYJSZFBRTSMRZ", c.selfPayDefault);
        // Without this, front() below would still return the question asked in the first case.
        ask.shown.clear();
        SettlementAccount account(db(), session::loggedInOperator());
        account.prepare();
        account.setAccountType(1);
        account.loadPatient(c.patient, ask, choosers);
        ASSERT_FALSE(ask.shown.empty());
        const DefaultAnswers::Shown& q = ask.shown.front();
        EXPECT_EQ(q.caption, S("结算确认"));
        EXPECT_EQ(q.text, S("是否只结算本日的费用?\n\rY:结算本日, N:结算所有费用"));
        EXPECT_EQ(q.icon, Icon::Question);
        EXPECT_EQ(q.defaultAnswer, c.expected);
    }
    // Switched off, nothing is asked and the range runs from the opening date.
    session::chargeParameters.settle.mzjstsny = false;
    ask.shown.clear();
    SettlementAccount account(db(), session::loggedInOperator());
    account.prepare();
    account.setAccountType(1);
    account.loadPatient(501, ask, choosers);
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_EQ(account.form().fromDate, QDate(2026, 12, 1));
}

// The selection as a table: each mode, a registration with its "0" bills, the card-fee switch,
// a placeholder-dated bill and a correcting bill.
TEST_F(SettlementTest, SelectionCases)
{
    // One selection and what it must yield. An empty total means that totals() has no total at
    // all, which differs from a total of zero.
    struct Case {
        const char* name;
        qint64 patient;
        const char* from;
        const char* reg;
        int mode;
        const char* disease;
        bool cardFeeExcluded;
        const char* total;
        int items;   // invoice-item rows after the total row
        int lines;
        bool wholeBills;
    };
    // For 502 the parts are 20 + 10 on bill 2001, 30 on 2002, 40 + 5 on 2003 and -20 on 2004,
    // together 85. TB1 takes 2001 and 2004, giving 10; the disease-free part is 2003, giving 45;
    // both make 55. Mode 2 lists the two parts separately, so laboratory appears twice and there
    // are four rows; mode 1 with whole bills merges them into three.
    const Case cases[] = {
        {"all bills of the range, placeholder bill re-dated", 501, "20261210", "", 0, "", true, "56.6", 4, 5, false},
        {"today only: the placeholder bill still counts", 501, "20261214", "", 0, "", true, "18.6", 2, 3, false},
        {"one registration with the bills of no registration", 501, "20261201", "R2", 0, "", true, "18.6", 2, 3, false},
        {"card fee taking part", 501, "20261201", "R2", 0, "", false, "23.6", 2, 4, false},
        {"mode 0", 502, "20261214", "", 0, "", true, "85", 3, 6, false},
        {"mode 3: the disease's bills, a correcting bill with them", 502, "20261214", "", 3, "TB1", true, "10", 2, 3, false},
        {"mode 3 with a disease no bill carries", 502, "20261214", "", 3, "TB9", true, "", 0, 0, false},
        {"mode 4: bills without any disease", 502, "20261214", "", 4, "TB1", true, "45", 2, 2, false},
        {"mode 2: disease bills and disease-free bills", 502, "20261214", "", 2, "TB1", true, "55", 4, 5, false},
        {"mode 1: a lab line on a bill without the disease takes whole bills", 502, "20261214", "", 1, "TB1", true, "55", 3, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeeSelection s = selectionFromParameters();
        s.cardFeeExcluded = c.cardFeeExcluded;
        s.patientId = c.patient;
        s.accountType = 1;
        s.fromDate = QString::fromLatin1(c.from);
        s.toDate = S("20261214");
        s.registrationNo = QString::fromLatin1(c.reg);
        s.mode = c.mode;
        s.diseaseCode = QString::fromLatin1(c.disease);
        UnsettledFees fees(db(), s);
        const SettleTotals t = fees.totals();
        EXPECT_EQ(t.total ? t.total->plainText() : QString(), QString::fromLatin1(c.total));
        // Read from the selection held by fees and after totals(), because the mode 1 case starts
        // without whole bills and the flag is settled while the fees are worked out.
        EXPECT_EQ(fees.selection().wholeBills, c.wholeBills);
        // One is taken off for the total row, which is there even when nothing was selected.
        EXPECT_EQ(int(fees.invoiceItems(t.total.value_or(Money())).size()) - 1, c.items);
        EXPECT_EQ(fees.lines(0).size(), c.lines);
        Money items;
        // The amount passed in becomes the amount of the total row. Passing zero lets the loop add
        // up every row and still get the sum of the items alone.
        for (const InvoiceItemTotal& i : fees.invoiceItems(Money()))
            items += i.amount;
        EXPECT_EQ(items, t.total.value_or(Money())) << "the items add up to the total";
    }
}

// The settlement procedure books the bills of the disease it is handed (as the window listed
// them), not those of a disease some other window chose.
TEST_F(SettlementTest, TheSettlementProcedureBooksTheBillsOfTheDiseaseItIsHanded)
{
    installOpenBillSelector();
    db::SaveScope save(db());
    db::StoredProc p(db(), S("SP_SF_BRFY00_JS0000"));
    p.set(S("AD_BRID00"), 502);
    p.set(S("AD_JFLBID"), 1);
    p.set(S("AS_KSRQ00"), S("20261214"));
    p.set(S("AS_JSRQ00"), S("20261214"));
    p.set(S("AS_GHH000"), QString());
    // Padded with blanks to twelve characters, while the prescription holds plain "TB1"; the
    // procedure has to match the two all the same.
    p.set(S("AS_TSBZBH"), S("TB1").leftJustified(12, u' '));
    // The same mode 3 as in the selection table, so the procedure must book the bills that the
    // window counted: 2001 and 2004.
    p.set(S("AS_BZJSLX"), 3);
    p.execProc();
    // The procedure reports a refusal through this text, so it is checked before the settlement
    // number is read.
    ASSERT_TRUE(p.str(S("AS_YHMSG0")).isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
    const qint64 settlement = p.integer(S("AD_JZDH00"));
    ASSERT_GT(settlement, 0);
    const db::ResultSet booked =
        db().query(S("SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :jz ORDER BY DJH000"), {{S("jz"), settlement}});
    ASSERT_EQ(booked.size(), 2);
    EXPECT_EQ(booked[0].integer(u"DJH000"), 2001);
    EXPECT_EQ(booked[1].integer(u"DJH000"), 2004) << "the correcting bill goes with its bill";
    // The bills are checked inside the save and then released, so the booking does not stay in the
    // database.
    save.rollback();
}

// The settlement writes what the selection counted: the placeholder-dated bill takes the last day
// of the range, only inside the settlement's save and only for the chosen registration.
TEST_F(SettlementTest, PlaceholderBillsAreRedatedInTheSettlementsSave)
{
    FeeSelection s = selectionFromParameters();
    s.patientId = 501;
    s.accountType = 1;
    s.fromDate = s.toDate = S("20261214");
    s.registrationNo = S("R2");
    UnsettledFees fees(db(), s);
    {
        db::SaveScope save(db());
        EXPECT_EQ(fees.redatePlaceholderBills(), 0) << "the bill of no registration stays";
        // Bill 1003 has registration "0", so it is reached only when no registration is chosen.
        // The change is made on the selection inside fees, which the next call reads.
        fees.selection().registrationNo.clear();
        EXPECT_EQ(fees.redatePlaceholderBills(), 1);
        save.commit();
    }
    EXPECT_EQ(db().queryValue(S("SELECT CZRQ00 FROM SF_BRFY00 WHERE DJH000 = 1003")).toString(), S("20261214"));
    // 12.6 + 6: the placeholder bill counted as belonging to the range before, and now does so by
    // its real date.
    EXPECT_EQ(fees.totals().total, m("18.6")) << "the same bills as before the re-dating";
}

// Mode 1 without a lab line outside the disease: the disease's other lines and every lab line,
// each part listed on its own.
TEST_F(SettlementTest, ModeOneSplitsLines)
{
    {
        db::SaveScope save(db());
        // Removes the laboratory line of 5 from bill 2003, the only one on a bill without TB1.
        // With it the selection would switch to whole bills, as the mode 1 case of the table
        // shows.
        w(S("DELETE FROM SF_FYMX00 WHERE DJH000 = 2003 AND XMBH00 = 14"));
        save.commit();
    }
    FeeSelection s = selectionFromParameters();
    s.patientId = 502;
    s.accountType = 1;
    s.fromDate = s.toDate = S("20261214");
    s.mode = 1;
    s.diseaseCode = S("TB1");
    UnsettledFees fees(db(), s);
    EXPECT_EQ(fees.specialDiseaseSplitAmount(), Money());
    EXPECT_EQ(fees.totals().total, m("10"));
    EXPECT_FALSE(fees.selection().wholeBills);
    const auto items = fees.invoiceItems(m("10"));
    ASSERT_EQ(items.size(), 3u);
    // The examination of 20 and its correction of -20 cancel out, yet the row stays with an amount
    // of 0; the laboratory line of 10 makes up the whole total.
    EXPECT_EQ(items[1].name + items[1].amount.plainText(), S("检查费0"));
    EXPECT_EQ(items[2].name + items[2].amount.plainText(), S("化验费10"));
    EXPECT_EQ(fees.lines(4).size(), 1);
}

// Settling by registration with two open registrations asks which; a cancel stops the loading
// before the totals. One registration is taken without asking.
TEST_F(SettlementTest, RegistrationPicker)
{
    // Turns on settling by registration. It is off in the other loads, where settleRegNo() is "0"
    // and the bills of both registrations are taken together.
    session::chargeParameters.settle.ptbrsfaghhjs = true;
    SettlementAccount account(db(), session::loggedInOperator());
    account.prepare();
    account.setAccountType(1);
    ask.next = {Answer::No};
    choosers.pick = std::nullopt;
    account.loadPatient(501, ask, choosers);
    // Bill 1003 is open too, but its registration "0" is not offered.
    EXPECT_EQ(choosers.offered, (QStringList{S("R1"), S("R2")}));
    EXPECT_FALSE(account.form().itemsOpen) << "a cancelled picker stops before the totals";
    EXPECT_TRUE(account.form().total.isEmpty());
    EXPECT_TRUE(account.form().registrationNo.isEmpty());

    ask.next = {Answer::No};
    choosers.pick = S("R2");
    account.loadPatient(501, ask, choosers);
    EXPECT_EQ(account.form().registrationNo, S("R2"));
    EXPECT_EQ(account.form().refundMark, S("1"));
    EXPECT_EQ(account.settleRegNo(), S("R2"));
    // 12.6 from R2 and 6 from the bill of no registration, which goes along with whichever
    // registration is chosen.
    EXPECT_EQ(account.form().total, S("18.6"));

    // Today only: one registration has open bills; it is taken without the picker.
    choosers.offered.clear();
    // The form still holds R2 from the load before; emptying it makes the last check prove that
    // the registration was found again. R1 has bills of 10 December only, so today leaves R2 as
    // the single choice.
    account.form().registrationNo.clear();
    ask.next = {Answer::Yes};
    account.loadPatient(501, ask, choosers);
    EXPECT_TRUE(choosers.offered.isEmpty());
    EXPECT_EQ(account.form().registrationNo, S("R2"));
}

// The maternity box by fee class, the workstation's interface kind and the patient.
TEST_F(SettlementTest, MaternityRules)
{
    struct Case {
        qint64 patient;
        const char* preset;
        const char* interfaceKind;
        const char* maternityMode;
        bool visible, checked;
        const char* kind;
    };
    // Shown and checked are separate results: with maternity mode "1" the box is shown and the
    // preset decides the tick, while the interface kind "SY" ticks it even against a preset of
    // "0". For 501 a preset of "1" is dropped.
    const Case cases[] = {
        {501, "1", "", "0", false, false, ""},       // not insured: hidden and unchecked whatever the fee window said
        {502, "0", "SY", "0", true, true, "sy"},     // the maternity interface: always
        {502, "0", "", "1", true, false, "sy"},      // maternity applies: shown, the preset kept
        {502, "1", "", "1", true, true, "sy"},
        {502, "1", "", "0", false, false, ""},       // maternity does not apply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.patient) + c.preset + c.interfaceKind + c.maternityMode);
        session::loginIni.insuranceClient.interfaceKindUpper = QString::fromLatin1(c.interfaceKind);
        session::chargeParameters.interfaces.maternityInsMode = QString::fromLatin1(c.maternityMode);
        SettlementAccount account(db(), session::loggedInOperator());
        account.prepare();
        account.setAccountType(1);
        account.setMaternityPreset(QString::fromLatin1(c.preset));
        account.loadPatient(c.patient, ask, choosers);
        EXPECT_EQ(account.form().maternityVisible, c.visible);
        EXPECT_EQ(account.form().maternityChecked, c.checked);
        // The load also writes the interface kind to the session: "sy" whenever the box is shown,
        // even unticked, and empty otherwise. interfaceKindUpper is the input, interfaceKind the
        // result.
        EXPECT_EQ(session::loginIni.insuranceClient.interfaceKind, QString::fromLatin1(c.kind));
    }
}

// The special disease chosen over the bills sets the selection mode from SF_TSBZJSLX.
TEST_F(SettlementTest, SpecialDiseaseSetsTheMode)
{
    parameter("SF_TSBZJSLX", "3");
    choosers.disease = S("TB1");
    SettlementAccount account(db(), session::loggedInOperator());
    account.prepare();
    account.setAccountType(1);
    // Has to come before the load, which passes the chooser mode "Y" because charged documents
    // were handed over.
    account.setChargedDocuments(S("0,C1"), QString());
    account.loadPatient(502, ask, choosers);
    EXPECT_EQ(choosers.diseaseModes, QStringList{S("Y")}) << "from the fee window a single disease takes its code";
    EXPECT_EQ(account.selectionMode(), 3);
    EXPECT_EQ(account.form().diseaseName, S("TB1"));
    // Mode 3 with TB1 again: 20 + 10 on bill 2001 and -20 on its correction 2004.
    EXPECT_EQ(account.form().total, S("10"));
}

// Unit check-ups are refused; a previous invoice with undispensed prescriptions stops the
// loading before the invoice items.
TEST_F(SettlementTest, LoadingStops)
{
    SettlementAccount unit(db(), session::loggedInOperator());
    unit.prepare();
    unit.setAccountType(1);
    unit.loadPatient(503, ask, choosers);
    EXPECT_TRUE(ask.texts().contains(S("提示|单位体检非此处结算")));
    EXPECT_FALSE(unit.form().itemsOpen);

    {
        db::SaveScope save(db());
        // Settled under 9002, so it counts as an earlier invoice. Its prescription below has state
        // 1, unlike the state 2 of the seeded ones, and that makes it undispensed.
        bill(2005, 502, 1, "R3", 603, "20261214", {{11, "1"}}, 9002);
        w(S("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, DJH000, CFZT00) VALUES ('C9', 502, 2005, '1')"));
        save.commit();
    }
    session::chargeParameters.settle.sfpdybCf0000 = true;
    ask.shown.clear();
    SettlementAccount insured(db(), session::loggedInOperator());
    insured.prepare();
    insured.setAccountType(1);
    insured.loadPatient(502, ask, choosers);
    EXPECT_TRUE(ask.texts().contains(S("栖梧软件提示您|该病人上一张发票有未发药的处方,请病人到药房发药后再做结算!")));
    EXPECT_FALSE(insured.form().itemsOpen);
    // The focus goes back to the card number, ready for another patient, instead of on to the
    // confirm button.
    EXPECT_EQ(insured.focus(), SettleFocus::CardNo);
}

// Loading only reads: after any load no row is written, the placeholder bill keeps its date and
// no save is open.
TEST_F(SettlementTest, LoadingWritesNothing)
{
    const QString before = snapshot();
    // Covers a full load, an insured one and the refused check-up patient, each first by id and
    // then by card, so the paths that stop early are compared as well.
    for (qint64 patient : {501, 502, 503}) {
        SettlementAccount account(db(), session::loggedInOperator());
        account.prepare();
        account.setAccountType(1);
        account.loadPatient(patient, ask, choosers);
        EXPECT_FALSE(db().inSave());
        account.form().cardNo = S("C%1").arg(patient);
        account.findByCard(ask, choosers);
        EXPECT_FALSE(db().inSave());
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(db().queryValue(S("SELECT CZRQ00 FROM SF_BRFY00 WHERE DJH000 = 1003")).toString(), S("19990101"));
}

// The services the confirm and the settlement call.
TEST_F(SettlementTest, Services)
{
    // The list is matched by whole entries with blanks trimmed: class 3 is in "1,3" but not in
    // "13", and " 1 " still allows class 1.
    const std::tuple<qint64, const char*, bool> arrears[] = {{3, "1,3", true}, {3, "13", false}, {3, "-1", false}, {1, " 1 ", true}};
    for (const auto& [feeClass, list, allowed] : arrears)
        EXPECT_EQ(ArrearsSettleAllowed(feeClass, QString::fromLatin1(list)), allowed) << list;
    EXPECT_FALSE(ArrearsSettleAllowed(3)) << "the default lists none";
    // Mode 2 gives the second amount less the first, 100 - 30 = 70; mode 1 gives the first and
    // mode 0 the second.
    EXPECT_EQ(PickAmountByMode(2, m("30"), m("100")), m("70"));
    EXPECT_EQ(PickAmountByMode(1, m("30"), m("100")), m("30"));
    EXPECT_EQ(PickAmountByMode(0, m("30"), m("100")), m("100"));

    {
        db::SaveScope save(db());
        w(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, MZID00, YBDJH0, HJJE00) VALUES "
            "(9101, 502, '20261214', 603, 'Y1', 30), (9102, 502, '20261214', 603, 'Y2', -30), (9103, 502, '20261214', 603, 'Y3', 30)"));
        save.commit();
    }
    // Two charges of 30 and one reversal of -30 leave 2 - 1 = 1. The settlement number matters
    // too: 1, which none of the three rows has, gives 0 for the same patient.
    EXPECT_EQ(CountTodayInsuranceCharges(db(), 502, 9103), 1) << "three rows, one reversal";
    EXPECT_EQ(CountTodayInsuranceCharges(db(), 502, 1), 0);

    EXPECT_EQ(FindPendingCorrections(db(), S("R3"), S("20261214"), S("20261214"), 502).count, 0) << "off unless SF_SFFYGZTS is M";
    // An unknown patient gives a zero amount here but an empty result from RefreshDepositBalance
    // below, so only the latter tells a missing account from an empty one.
    EXPECT_EQ(GetAccountTyje01(db(), 999), Money());
    const auto balance = RefreshDepositBalance(db(), 501);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->cash + u'/' + balance->transfer, S("100.00/20.50"));
    EXPECT_FALSE(RefreshDepositBalance(db(), 999));
}

// The self-pay list: a row per registration of card holders, the bills of no visit counted with
// each, the card fee left out unless it takes part.
TEST_F(SettlementTest, SelfPayList)
{
    {
        db::SaveScope save(db());
        // Gives the bill of no visit a real date inside the range, on the bill and on its line.
        w(S("UPDATE SF_BRFY00 SET CZRQ00 = '20261214' WHERE DJH000 = 1003"));
        w(S("UPDATE SF_FYMX00 SET CZRQ00 = '20261214' WHERE DJH000 = 1003"));
        save.commit();
    }
    SelfPaySettlement list(db());
    const db::ResultSet rows = list.registrations({QDate(2026, 12, 1), QDate(2026, 12, 14), {}, {}});
    ASSERT_EQ(rows.size(), 2);
    // R1 has 20 + 18 of its own plus the 6 of no visit, 44 in all, of which only the 6 is dated 14
    // December. R2 has 12.6 + 3 + 6 = 21.6, all of that day; unlike the settlement totals, this
    // list counts the 3 without an invoice item.
    EXPECT_EQ(rows[0].str(u"GHH000") + u'/' + rows[0].money(u"HJJE01").plainText() + u'/' + rows[0].money(u"DTHJ01").plainText(),
              S("R1/44/6"));
    EXPECT_EQ(rows[1].str(u"GHH000") + u'/' + rows[1].money(u"HJJE01").plainText() + u'/' + rows[1].money(u"DTHJ01").plainText(),
              S("R2/21.6/21.6"));
    EXPECT_EQ(rows[1].str(u"ICKH00"), S("C501"));
    EXPECT_EQ(list.registrations({QDate(2026, 12, 1), QDate(2026, 12, 14), {}, S("张")}).size(), 0) << "the name matches exactly";
    EXPECT_EQ(list.registrations({QDate(2026, 12, 1), QDate(2026, 12, 14), S("R2' OR '1'='1"), {}}).size(), 0);
    EXPECT_EQ(list.lines(602).size(), 2);
    // The same list object now returns the card fee line as well, so the switch is read on each
    // call and not once at construction.
    session::chargeParameters.settle.icksfcyjs = S("Y");
    EXPECT_EQ(list.lines(602).size(), 3);
}

// The health-record choices: a mark per line and the closing choice, in one save.
TEST_F(SettlementTest, HealthRecordMarks)
{
    {
        db::SaveScope save(db());
        // Settlement 9001 is tied to visit 601, which is where visitId() and the diagnosis come
        // from; the seeded bill 1006 already carries this number.
        w(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, MZID00) VALUES (9001, 501, 601)"));
        w(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (9001, 1, '西药费', 9), (9001, 3, '检查费', 20)"));
        w(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZDMC00) VALUES (1, 601, 'R1', '感冒')"));
        save.commit();
    }
    HealthRecordUpload upload(db());
    upload.load(9001, 501);
    EXPECT_EQ(upload.visitId(), 601);
    EXPECT_EQ(upload.diagnoses().size(), 1);
    ASSERT_EQ(upload.lines().size(), 2u);
    // The marks are changed in memory and reach the database through record(), so unticking all
    // and ticking one line again ends as one "0" and one "1".
    upload.markAll(false);
    upload.lines()[1].upload = true;
    upload.record(false, true);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(db().queryValue(S("SELECT JKJKBZ FROM SF_JZMX00 WHERE XMBH00 = 1")).toString(), S("0"));
    EXPECT_EQ(db().queryValue(S("SELECT JKJKBZ FROM SF_JZMX00 WHERE XMBH00 = 3")).toString(), S("1"));
    const db::ResultSet choice = db().query(S("SELECT JZSCBZ, BRSCBZ, MZZYID FROM JK_MZZYSC WHERE JZDH00 = 9001"));
    ASSERT_EQ(choice.size(), 1);
    // The three columns read together: "0" and "1" are the two arguments of record() in their
    // order, followed by visit 601.
    EXPECT_EQ(choice.first().str(u"JZSCBZ") + choice.first().str(u"BRSCBZ") + choice.first().str(u"MZZYID"), S("01601"));

    // Unlike markAll(), this needs no record() call: both lines are marked in the database
    // straight afterwards, including the one stored as "0" above.
    upload.markAllForUpload();
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZMX00 WHERE JKJKBZ = '1'")).toInt(), 2);
}

} // namespace
} // namespace his::settle
