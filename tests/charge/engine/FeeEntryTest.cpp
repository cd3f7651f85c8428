/*
 * Drives FeeEntry against a seeded test database: loading a visit, changing its insurance or
 * account class, importing and re-pricing documents, and pricing single items. A test gets an
 * entry from load(), adjusts its options and visit in memory, runs an operation and compares the
 * returned outcome, the bill and the tables. Boxes are scripted through ask: answers are queued
 * before the call, and what stays pending or comes unexpected is counted afterwards. Rows a test
 * changes itself go through a SaveScope that is committed before the operation that has to see
 * them.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/engine/FeeEntry.h"
#include "charge/engine/VisitDocuments.h"
#include "platform/db/Connection.h"
#include "support/ChargeEngineDbTest.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

using test::m;

// The charge rows' patients and visits, with the account classes the fee window lists.
class FeeEntryTest : public test::FeeEntryDbTest {
protected:
    // The entry as the fee window leaves it after loading the patient's visit.
    FeeEntry& load(qint64 patientId, qint64 openerAccountClass) { return loadVisit(patientId, openerAccountClass); }
    // Reduces a query to one integer, so a test can compare row counts taken before and after an
    // operation or read back a single column.
    qint64 scalar(const QString& sql) { return db().queryValue(sql).toInt(); }
    // A reason chooser that gives `reason` (none when empty) and records the prompts.
    ReasonChooser reasonGiven(const QString& reason)
    {
        // The lambda holds a copy of reason but writes to the fixture through this, so it must not
        // be called after the test object is gone. An empty reason stands for an operator who
        // closes the chooser without picking anything.
        return [this, reason](const QString& prompt, const QStringList& reasons) -> std::optional<QString> {
            prompts << prompt;
            offered = reasons;
            if (reason.isEmpty())
                return std::nullopt;
            return reason;
        };
    }

    // prompts grows with each call of the chooser and has to be cleared between the cases of a
    // loop, while offered is overwritten and holds the latest list alone.
    QStringList prompts, offered;
};

// Counts lines by their kind, not by position, so tests can tell imported prescription lines from
// registration lines wherever they stand on the bill.
int linesOfKind(const FeeBill& b, const QString& kind)
{
    int n = 0;
    for (const FeeLine& l : b.lines())
        n += l.rowKind == kind ? 1 : 0;
    return n;
}

// Once applied, this choice shows as insName "(特约)特约单位", fee class name "特约" and fee class number
// "4"; the tests below compare against exactly these texts.
InsClassChoice contractChoice()
{
    return {QStringLiteral("特约"), QStringLiteral("特约单位"), QStringLiteral("特约"), QStringLiteral("4"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

// Unlike contractChoice, this one makes changeInsClass ask for a certificate number first, so a
// test using it has to queue typed text. The third string, "市公医", becomes the fee class name.
InsClassChoice publicChoice()
{
    return {QStringLiteral("公医"), QStringLiteral("市公医"), QStringLiteral("市公医"), QStringLiteral("5"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

} // namespace

// Loads four combinations of patient and opener's account class and compares the visit, the bill's
// context and the account with the seeded values.
TEST_F(FeeEntryTest, TheLoadReadsThePatientsClassesAndTheOpenersAccount)
{
    struct Case {
        const char* what;
        qint64 patient;
        qint64 accountClass;
        bool ybAsArrears;
        qint64 feeClass;
        const char* insName;
        const char* centre;
        const char* patientClass;
        // Amounts are kept as text so that toString(2) is matched to the digit, "0.00" included.
        // The cash case leaves these fields empty because its account is not read.
        const char* balance;
        const char* arrears;
        const char* accountName;
    };
    const Case cases[] = {
        {"cash visit", 900001, 0, false, 1, "自费", "0", "0", "", "", ""},
        {"contract account", 900004, 4, false, 4, "特约单位", "0", "0", "500.00", "100.00", "合同单位记账"},
        {"insured deposit", 900002, 1, false, 3, "市职工医保", "1", "A", "500.00", "0.00", "门诊预交金"},
        {"insurance balance as arrears", 900002, 1, true, 3, "市职工医保", "1", "A", "500.00", "1234.56", "门诊预交金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntry& e = load(c.patient, c.accountClass);
        // Set after the load and before readAccount, which is where it takes effect: patient
        // 900002 gets allowed arrears of 0.00 without it and 1234.56 with it, while the balance
        // stays 500.00.
        e.options.ybAsArrears = c.ybAsArrears;
        EXPECT_EQ(e.visit().FeeClassNo, c.feeClass);
        EXPECT_EQ(e.visit().InsuranceName, QString::fromUtf8(c.insName));
        EXPECT_EQ(e.visit().current.centreClass, QString::fromLatin1(c.centre));
        EXPECT_EQ(e.visit().current.patientClass, QString::fromLatin1(c.patientClass));
        // Right after a load the saved and the current class must agree, because the saved one is
        // what an abandoned change goes back to.
        EXPECT_EQ(e.visit().saved.centreClass, e.visit().current.centreClass);
        EXPECT_EQ(e.visit().OpenerAccountClass, c.accountClass);
        // The bill carries the fee class as text and the visit as a number; pricing goes wrong if
        // the two drift apart, so both are compared.
        EXPECT_EQ(e.bill().context.feeClassNo, QString::number(c.feeClass));
        if (c.accountClass != 0) {
            const VisitAccount a = e.readAccount(c.accountClass);
            EXPECT_EQ(a.balance.toString(2), QString::fromLatin1(c.balance));
            EXPECT_EQ(a.allowedArrears.toString(2), QString::fromLatin1(c.arrears));
            EXPECT_EQ(a.className, QString::fromUtf8(c.accountName));
        }
    }
    EXPECT_EQ(ask.unexpected(), 0);
}

// Four different ways to leave a change unfinished must end alike: class "自费" back on the visit
// and the bill, no new row in SF_JSFBXG, the patient's own row still on fee class 1, and no save
// left open.
TEST_F(FeeEntryTest, AnAbandonedClassChangeRestoresTheLoadedClassAndWritesNothing)
{
    // The 5 is the attempt now being made: four earlier changes plus this one exceed the limit of
    // 4. The \r belongs to the text and must match too.
    const QString limitText = QStringLiteral("该病人修改“投保类别”次数5已经超过了限制次数4\r不允许再修改");
    const QString accountText = QStringLiteral("非现金结算，不能进行修改费别操作，应改为现金结算，再操作!");
    struct Case {
        const char* what;
        qint64 accountClass;
        int earlierChanges, limit;
        bool withItems;
        bool chosen;
        // Empty when the case expects no box. An answer queued without need would stay pending and
        // fail the check at the end of the loop.
        std::optional<Answer> answer;
        QString shown; // the last box, empty when none
    };
    const Case cases[] = {
        {"left without a row", 0, 0, 0, false, false, std::nullopt, {}},
        {"items on the bill, No to the question", 0, 0, 0, true, true, Answer::No,
         QStringLiteral("当前有已录入的费用，修改费别对这些已录入费用不影响（最好先将当前费用删除再进行修改费别操作！），是否继续？")},
        {"an account bill", 1, 0, 0, false, true, Answer::Ok, accountText},
        {"the limit reached", 0, 4, 4, false, true, Answer::Ok, limitText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ask.clear();
        FeeEntry& e = load(900001, 0);
        // Put on the visit after a cash load, so the refusal depends on the account class the bill
        // has now and not on the one handed to load().
        e.visit().AccountClassId = c.accountClass;
        e.options.classChangeLimit = c.limit;
        if (c.withItems)
            e.bill().line(0).name = QStringLiteral("血常规");
        // Old rows are deleted first so that patient 900001 has exactly the number of earlier
        // changes the case names, whatever was recorded before.
        if (c.earlierChanges > 0) {
            db::SaveScope save(db());
            save.exec(QStringLiteral("DELETE FROM SF_JSFBXG"));
            for (int i = 0; i < c.earlierChanges; ++i)
                save.exec(QStringLiteral("INSERT INTO SF_JSFBXG (BRID00) VALUES (900001)"));
            save.commit();
        }
        // Taken after the seeding above, otherwise the four rows inserted for the limit case would
        // look like rows written by the change itself.
        const qint64 changes = scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG"));
        if (c.answer)
            ask.answer(*c.answer);
        e.visit().current.feeClassNo = QStringLiteral("9"); // what the edit may show before it is left
        const auto result = e.changeInsClass(c.chosen ? std::optional(contractChoice()) : std::nullopt, ask, reasonGiven({}));
        EXPECT_EQ(result, ClassChangeResult::Restored);
        // The "9" put in before the call must be gone, so this proves that the class was restored
        // and not merely left untouched.
        EXPECT_EQ(e.visit().current.feeClassNo, QStringLiteral("1"));
        EXPECT_EQ(e.visit().current.feeClassName, QStringLiteral("自费"));
        EXPECT_EQ(e.visit().current.insName, QStringLiteral("自费"));
        EXPECT_EQ(e.visit().current.category, QStringLiteral("0"));
        EXPECT_EQ(e.bill().context.feeClassNo, QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG")), changes);
        EXPECT_EQ(scalar(QStringLiteral("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 900001")), 1);
        // The reason is asked for late: these four cases end before the chooser is reached, so it
        // must not have recorded a prompt.
        EXPECT_TRUE(prompts.isEmpty());
        // The first case shows no box at all, so there is no last one to read.
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ask.last().text, c.shown);
        }
        EXPECT_EQ(ask.unexpected(), 0);
        EXPECT_EQ(ask.pending(), 0);
        EXPECT_FALSE(db().inSave());
    }
}

// What a missing reason does depends on the bill. On an empty bill the change is applied all the
// same; with items already entered it returns NoReason and the new class is not taken over.
TEST_F(FeeEntryTest, AConfirmedClassChangeTakesTheChosenClassWithItsReason)
{
    struct Case {
        const char* what;
        bool withItems;
        const char* reason;
        ClassChangeResult result;
        bool applied;
    };
    const Case cases[] = {
        {"a reason chosen", false, "病人要求", ClassChangeResult::Applied, true},
        {"no reason, empty bill: applied all the same", false, "", ClassChangeResult::Applied, true},
        {"no reason, items on the bill: left as it is", true, "", ClassChangeResult::NoReason, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ask.clear();
        // The check below expects exactly one prompt, and the chooser appends to this list, so the
        // previous case's prompt has to go first.
        prompts.clear();
        FeeEntry& e = load(900005, 0);
        // The blanks around the first reason are deliberate test data: the setting is split at the
        // comma and trimmed, so the chooser must be offered "登记错误" and "病人要求".
        e.options.classChangeReasons = QStringLiteral(" 登记错误 ,病人要求");
        if (c.withItems) {
            e.bill().line(0).name = QStringLiteral("血常规");
            ask.answer(Answer::Yes);
        }
        const QString reason = QString::fromUtf8(c.reason);
        // A missing reason brings its own box. In the case with items it follows the question
        // about them, so Ok is queued behind Yes, in the order in which the boxes appear.
        if (reason.isEmpty())
            ask.answer(Answer::Ok);
        EXPECT_EQ(e.changeInsClass(contractChoice(), ask, reasonGiven(reason)), c.result);
        EXPECT_EQ(prompts, QStringList{QStringLiteral("该选择修改病人投保类别的原因!")});
        EXPECT_EQ(offered, (QStringList{QStringLiteral("登记错误"), QStringLiteral("病人要求")}));
        EXPECT_EQ(e.InsClassChangeReason, reason);
        if (reason.isEmpty()) {
            EXPECT_EQ(ask.last().text, QStringLiteral("未选择修改病人投保类别的原因！"));
        }
        // Comparing a comparison with applied lets one line cover both outcomes. Where applied is
        // false it shows that the new value was not taken, without naming the old one.
        EXPECT_EQ(e.visit().current.insName == QStringLiteral("(特约)特约单位"), c.applied);
        EXPECT_EQ(e.visit().current.feeClassNo == QStringLiteral("4"), c.applied);
        EXPECT_EQ(e.bill().context.feeClassName == QStringLiteral("特约"), c.applied);
        EXPECT_EQ(ask.unexpected(), 0);
        EXPECT_EQ(ask.pending(), 0);
    }
    // A later item is priced for the changed class.
    FeeEntry& e = load(900005, 0);
    ask.clear();
    e.changeInsClass(contractChoice(), ask, reasonGiven(QStringLiteral("登记错误")));
    EXPECT_EQ(e.priceClasses(QStringLiteral("100001")).feeClassNo, QStringLiteral("4"));
}

// The mode decides what a number that is no longer valid leads to: N drops the class, M asks and
// follows the answer, Y warns but keeps the class, and X keeps it without a box. N drops the class
// for an unknown number as well, and a valid one passes under M without a question.
TEST_F(FeeEntryTest, APublicMedicalClassAsksForTheCertificateAndItsModeDecides)
{
    struct Case {
        const char* mode;
        const char* cert;
        std::optional<Answer> answer; // to the box after the certificate
        bool kept;
        const char* shown;            // that box's text, empty when none
        const char* caption;
    };
    const Case cases[] = {
        {"N", "GY440002", Answer::Ok, false, "公医证号已失效! 请重新修改投保类别,再次输入公医证号!", "公医证号输入不对"},
        {"N", "NOSUCH", Answer::Ok, false, "公医证号不存在! 请重新修改投保类别,再次输入公医证号!", "公医证号输入不对"},
        {"M", "GY440002", Answer::Yes, true, "公医证号已失效! 是否继续费用登记?", "确认"},
        {"M", "GY440002", Answer::No, false, "公医证号已失效! 是否继续费用登记?", "确认"},
        {"M", "GY440003", std::nullopt, true, "", ""},
        {"Y", "GY440002", Answer::Ok, true, "公医证号已失效!", "公医证号输入不对"},
        {"X", "GY440002", std::nullopt, true, "", ""},
    };
    for (const Case& c : cases) {
        // Two M cases share the same certificate and differ in the answer alone, so " no" is added
        // to tell them apart in a failure. Comparing an empty optional with Answer::No gives
        // false, so cases without an answer are fine here.
        SCOPED_TRACE(std::string(c.mode) + " " + c.cert + (c.answer == Answer::No ? " no" : ""));
        ask.clear();
        FeeEntry& e = load(900005, 0);
        e.options.certCheckMode = QString::fromLatin1(c.mode);
        // The certificate prompt is the first box, ahead of the warning or question, so its text
        // is supplied before the answer.
        ask.type(QString::fromLatin1(c.cert));
        if (c.answer)
            ask.answer(*c.answer);
        const ClassChangeResult result = e.changeInsClass(publicChoice(), ask, reasonGiven(QStringLiteral("登记错误")));
        // Stops the test before shown()[0] is read from an empty list.
        ASSERT_GE(ask.shown().size(), 1u);
        EXPECT_EQ(ask.shown()[0].text, QStringLiteral("请输入该病人的公医证号!"));
        // The typed number stays on the entry even when the change is refused, as in both N cases.
        EXPECT_EQ(e.PublicMedicalCertNo, QString::fromLatin1(c.cert));
        // Tests the first character, so an empty text means that the certificate prompt must have
        // been the only box.
        if (*c.shown) {
            ASSERT_EQ(ask.shown().size(), 2u);
            EXPECT_EQ(ask.last().text, QString::fromUtf8(c.shown));
            EXPECT_EQ(ask.last().caption, QString::fromUtf8(c.caption));
        } else {
            EXPECT_EQ(ask.shown().size(), 1u);
        }
        EXPECT_EQ(result == ClassChangeResult::Applied, c.kept);
        EXPECT_EQ(e.visit().current.feeClassName == QStringLiteral("市公医"), c.kept);
        EXPECT_EQ(ask.unexpected(), 0);
        EXPECT_EQ(ask.pending(), 0);
    }
    FeeEntry& e = load(900005, 0);
    // The check also works without a class change: a valid number returns true and leaves
    // CertCheckMessage empty.
    EXPECT_TRUE(e.checkPublicMedicalCert(QStringLiteral("GY440003")));
    EXPECT_TRUE(e.CertCheckMessage.isEmpty());
}

// notSendToInsurerClass names a class for an insured patient whose card number equals his
// insurance id while registration fees are in cash. In the other cases it returns nothing and
// leaves the account class at 1.
TEST_F(FeeEntryTest, NotSendingToTheInsurerPicksTheAccountClassOnlyForTheCasesItCovers)
{
    struct Case {
        const char* what;
        // The right-hand sides read the old row, so in the last case YBKH00 takes the former id
        // while YBID00 itself becomes '0', which marks the patient as not insured.
        const char* update; // of patient 900002, insured, fee class 3, with a card of his own
        bool regFeesAsCash;
        bool applies;
    };
    const Case cases[] = {
        {"no card of his own", "UPDATE BM_BRXXB0 SET YBKH00 = YBID00 WHERE BRID00 = 900002", true, true},
        {"a card of his own", "", true, false},
        {"registration fees not in cash", "UPDATE BM_BRXXB0 SET YBKH00 = YBID00 WHERE BRID00 = 900002", false, false},
        {"not insured", "UPDATE BM_BRXXB0 SET YBKH00 = YBID00, YBID00 = '0' WHERE BRID00 = 900002", true, false},
    };
    // Kept from before the first case, since the updates overwrite the card number and the id and
    // could not be undone from the row itself.
    const db::Row own = db().query(QStringLiteral("SELECT YBKH00, YBID00 FROM BM_BRXXB0 WHERE BRID00 = 900002")).first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.update) {
            db::SaveScope save(db());
            save.exec(QString::fromLatin1(c.update));
            save.commit();
        }
        FeeEntry& e = load(900002, 1);
        e.options.regFeesAsCash = c.regFeesAsCash;
        // The order matters: false moves a covered visit from the deposit, 1, to cash, 0, and the
        // later call with true has to bring it back.
        const std::optional<QString> cleared = e.notSendToInsurerClass(false);
        EXPECT_EQ(cleared.has_value(), c.applies);
        EXPECT_EQ(e.visit().AccountClassId, c.applies ? 0 : 1);
        const std::optional<QString> ticked = e.notSendToInsurerClass(true);
        EXPECT_EQ(ticked.has_value(), c.applies);
        if (c.applies) {
            EXPECT_EQ(*cleared, QStringLiteral("现金结算"));
            EXPECT_EQ(*ticked, QStringLiteral("门诊预交金"));
        }
        // Holds for each case: a covered visit has returned to 1 and the others have not left it.
        EXPECT_EQ(e.visit().AccountClassId, 1);
        // Undone at the end of each turn, because the next case starts from the seeded row. "A
        // card of his own" makes no update and would otherwise inherit the card number of the
        // first case.
        db::SaveScope save(db());
        save.exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = :card, YBID00 = :id WHERE BRID00 = 900002"),
                  {{QStringLiteral("card"), own.str(u"YBKH00")}, {QStringLiteral("id"), own.str(u"YBID00")}});
        save.commit();
    }
}

// Covers the two calls the window makes in a row: notSendToInsurerClass names the class and
// changeAccountClass carries it out, adding the registration lines for cash and taking them off
// for the deposit.
TEST_F(FeeEntryTest, NotSendingToTheInsurerSwapsTheAccountClassWithItsRegistrationLines)
{
    {
        // The card number is set equal to the id, since notSendToInsurerClass returns no name for
        // a patient with a card of his own.
        db::SaveScope save(db());
        save.exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = YBID00 WHERE BRID00 = 900002"));
        save.commit();
    }
    FeeEntry& e = load(900002, 1);
    e.options.regFeesAsCash = true;
    int row = 0;
    struct Step {
        bool ticked;
        const char* accountClass;
        qint64 id;
        int regLines;
    };
    // The steps share one entry. The third repeats the first and must give 2 lines again, which
    // shows that the lines come back after being removed and are not doubled.
    const Step steps[] = {{false, "现金结算", 0, 2}, {true, "门诊预交金", 1, 0}, {false, "现金结算", 0, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.accountClass);
        const std::optional<QString> name = e.notSendToInsurerClass(s.ticked);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, QString::fromUtf8(s.accountClass));
        const AccountClassOutcome out = e.changeAccountClass(*name, row);
        EXPECT_FALSE(out.refusal);
        EXPECT_FALSE(out.failure);
        EXPECT_EQ(e.visit().AccountClassId, s.id);
        EXPECT_EQ(linesOfKind(e.bill(), RowKindRegAccount), s.regLines);
    }
    // It is 1 although two lines are on the bill, so it marks that the lines were added and does
    // not count them.
    EXPECT_EQ(e.visit().RegLinesAdded, 1);
    EXPECT_FALSE(db().inSave());
}

// Goes from cash to an unknown class, to the deposit and back to cash on one entry, with a
// prescription on the bill whose cash flag has to follow: "0" on an account, "1" in cash.
TEST_F(FeeEntryTest, AnAccountClassChangeReadsTheAccountAndRecordsTheCashFlags)
{
    FeeEntry& e = load(900001, 0);
    // Document numbers start with the day as yyyyMMdd. It is taken from the server, so that a
    // different clock on the test machine does not change the number.
    const QString rx = db().serverNow().date().toString(QStringLiteral("yyyyMMdd")) + QString::fromLatin1(RxDrugs);
    int row = 0;
    // The prescription has to be on the bill before the class changes, because the cash flags are
    // recorded for imported documents.
    ASSERT_EQ(e.importDocument(row, rx, ImportKindRx).status, ImportStatus::Added);

    AccountClassOutcome out = e.changeAccountClass(QStringLiteral("无此账户"), row);
    ASSERT_TRUE(out.refusal);
    EXPECT_EQ(*out.refusal, QStringLiteral("您所输入的账户类别不存在,请重新输入!"));
    // A refused name must leave the visit on the class it had.
    EXPECT_EQ(e.visit().AccountClassId, 0);

    out = e.changeAccountClass(QStringLiteral("门诊预交金"), row);
    EXPECT_EQ(e.visit().AccountClassId, 1);
    EXPECT_TRUE(out.account.found);
    EXPECT_EQ(out.account.total, m("80.00"));
    ASSERT_FALSE(e.importState().marks.cashFlags.empty());
    EXPECT_EQ(e.importState().marks.cashFlags.back(), std::make_pair(rx, QStringLiteral("0")));
    // The flag is not just kept in the import state; it has to reach the prescription's own row as
    // well.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx}}).toString(),
              QStringLiteral("0"));

    // Back in cash there is no account to find, so the balance shown before must fall to zero
    // instead of staying from the deposit.
    out = e.changeAccountClass(QStringLiteral("现金结算"), row);
    EXPECT_FALSE(out.account.found);
    EXPECT_EQ(e.visit().InsAccountBalance, Money());
    EXPECT_EQ(e.importState().marks.cashFlags.back(), std::make_pair(rx, QStringLiteral("1")));
}

// The discount re-pricing offers the diseases with discounted prices, as the table lists them.
TEST_F(FeeEntryTest, TheDiscountOffersTheDiseasesWithDiscountedPrices)
{
    // The list comparison covers the order as well as the names.
    EXPECT_EQ(ChargeCatalog(db()).discountDiseases(), (QStringList{QStringLiteral("慢性支气管炎"), QStringLiteral("2型糖尿病")}));
}

// Successful re-pricing changes stored prices, so the prescription lines leave the bill and have
// to be imported again. A refusal must keep the lines and add no row to SF_YHBRJL.
TEST_F(FeeEntryTest, RepricingTakesTheDocumentsOffOrRefusesWritingNothing)
{
    const QString rx = db().serverNow().date().toString(QStringLiteral("yyyyMMdd")) + QString::fromLatin1(RxDrugs);
    struct Case {
        const char* what;
        bool hardship;
        const char* feeClassName;
        bool refused;
        const char* done;
    };
    const Case cases[] = {
        {"a discount", false, "自费", false, "优惠单价处理成功,请重新添加\"处方单\"后再进行费用登记!"},
        {"hardship for a self-paying class", true, "自费", true, ""},
        {"hardship for a hardship class", true, "特困人员", false, "特困特殊处理成功,请重新添加\"处方单\"后再进行费用登记!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntry& e = load(900001, 0);
        int row = 0;
        ASSERT_EQ(e.importDocument(row, rx, ImportKindRx).status, ImportStatus::Added);
        // Changed in memory after the import. repriceHardship decides by this name: "自费" is
        // refused and "特困人员" accepted for the same patient and prescription.
        e.visit().current.feeClassName = QString::fromUtf8(c.feeClassName);
        const qint64 records = scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL"));
        // The discount needs a disease, a department and a doctor, the last two taken from the
        // first imported line; hardship needs no arguments.
        const RepricingOutcome out =
            c.hardship ? e.repriceHardship()
                       : e.repriceDiscount(QStringLiteral("慢性支气管炎"), e.bill().line(0).execDeptId.toLongLong(),
                                           e.bill().line(0).doctorId.toLongLong());
        EXPECT_EQ(out.failure.has_value(), c.refused);
        EXPECT_FALSE(db().inSave());
        if (c.refused) {
            EXPECT_EQ(out.failure->caption, QStringLiteral("操作失败"));
            EXPECT_GT(linesOfKind(e.bill(), RowKindRx), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL")), records);
            continue;
        }
        EXPECT_EQ(linesOfKind(e.bill(), RowKindRx), 0);
        // Checked here for hardship alone; the records a discount writes are counted per document
        // in the test that stops at a refusal.
        if (c.hardship) {
            EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL")), records);
        }
        // doneText completes the text it is given: the prefix ending in "请重新添加" gets the quoted
        // document kind and "后再进行费用登记!".
        const QString done = c.hardship ? QStringLiteral("特困特殊处理成功,请重新添加") : QStringLiteral("优惠单价处理成功,请重新添加");
        EXPECT_EQ(out.doneText(done), QString::fromUtf8(c.done));
    }
}

// The discount goes document by document and stops at the first refusal: the documents before
// it stay re-priced, the ones after it are not sent, and the bill keeps every line.
TEST_F(FeeEntryTest, TheDiscountStopsAtTheFirstRefusedDocument)
{
    const QString day = db().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const QString first = day + QString::fromLatin1(RxHerbal), second = day + QString::fromLatin1(RxInjection),
                  third = day + QString::fromLatin1(RxDrugs);
    {
        // The first document carries a discounted drug too.
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, "
                                 "GFJE00, QZFJE0, THBZ00) SELECT 600091, :rx, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, 1, 1, 0, 0, '0' "
                                 "FROM YF_MZCFMX WHERE CFID00 = 600001"),
                  {{QStringLiteral("rx"), first}});
        save.commit();
    }
    FeeEntry& e = load(900001, 0);
    int row = 0;
    for (const QString& rx : {first, second, third})
        ASSERT_EQ(e.importDocument(row, rx, ImportKindRx).status, ImportStatus::Added) << rx.toStdString();
    e.bill().recalcTotals(); // the window's RecalcGrid lists the documents
    // The prescription to be refused must lie between the two others, otherwise the test could not
    // tell "before it" from "after it".
    ASSERT_EQ(e.bill().rxNumbers()[1], second);
    const int lines = e.bill().lineCount();
    {
        // Another station charged the second meanwhile.
        db::SaveScope save(db());
        // Done after the import: the prescription came onto the bill while still unpaid, and only
        // the re-pricing meets the changed state.
        save.exec(QStringLiteral("UPDATE YF_MZCF00 SET CFZT00 = '1' WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), second}});
        save.commit();
    }
    const RepricingOutcome out = e.repriceDiscount(QStringLiteral("慢性支气管炎"), e.bill().line(0).execDeptId.toLongLong(),
                                                   e.bill().line(0).doctorId.toLongLong());
    ASSERT_TRUE(out.failure.has_value());
    EXPECT_EQ(out.failure->caption, QStringLiteral("操作失败"));
    EXPECT_EQ(out.failure->message, QStringLiteral("处方单已收费,不能进行优惠单价处理!"));
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(e.bill().lineCount(), lines) << "the grid is unchanged";
    // Counts the re-pricing records of one document, which shows how far the run got.
    const auto records = [&](const QString& rx) {
        return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL WHERE YJCFH0 = :rx"), {{QStringLiteral("rx"), rx}}).toInt();
    };
    EXPECT_EQ(records(first), 1) << "the first stays re-priced";
    // The line was copied at 12.60, so 10.08 shows that the first document's new price was saved
    // although the run failed later.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT LSDJ00 FROM YF_MZCFMX WHERE CFID00 = 600091")).toMoney(), Money::fromFen(1008));
    EXPECT_EQ(records(third), 0) << "the third is not sent";
    // Still at 12.60, the price its copy in the first document had before the discount.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT LSDJ00 FROM YF_MZCFMX WHERE CFID00 = 600001")).toMoney(), Money::fromFen(1260));
}

TEST_F(FeeEntryTest, ACashVisitsOpenRegistrationLinesComeOntoTheBill)
{
    FeeEntry& e = load(900001, 0);
    int row = 0;
    e.addOpenRegistrationLines(row);
    ASSERT_GE(e.bill().lineCount(), 2);
    const FeeLine& first = e.bill().line(0);
    EXPECT_EQ(first.docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(first.name, QStringLiteral("挂号费"));
    EXPECT_EQ(first.amount, Money::fromYuan(1));
    EXPECT_EQ(first.itemId, QStringLiteral("700001"));
    EXPECT_EQ(first.execDeptName, QStringLiteral("内科门诊"));
    EXPECT_EQ(first.doctorName, QStringLiteral("陈立"));
    EXPECT_EQ(first.invoiceItemName, QStringLiteral("挂号费"));
    EXPECT_EQ(first.selfPayRatio, Fixed4::whole(1));
    EXPECT_EQ(e.bill().line(1).docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(e.bill().line(1).amount, Money::fromYuan(5));
    // row is moved along by the call: from 0 to 1, the second of the two lines added.
    EXPECT_EQ(row, 1);
    // 1 for the registration and 5 for the second line give 6 without a separate recalculation by
    // the test.
    EXPECT_EQ(e.bill().totals().amount, Money::fromYuan(6));

    // An account visit has none.
    FeeEntry& other = load(900004, 4);
    row = 0;
    other.addOpenRegistrationLines(row);
    EXPECT_FALSE(other.bill().hasItems());
}

// Compares the four flags and the documents listed for immediate import. Automatic submission
// raises that list from 3 prescriptions to 4 prescriptions and 2 orders, while holding
// prescriptions back empties it and leaves the orders waiting as well.
TEST_F(FeeEntryTest, TheVisitsImportPlanTakesWhatTheParametersLetComeAtOnce)
{
    const QString today = db().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const QString drugs = today + QString::fromLatin1(RxDrugs);
    const QString injection = today + QString::fromLatin1(RxInjection);
    struct Case {
        const char* what;
        bool rxWait, autoSubmit;
        bool rxAtOnce, ordersAtOnce, rxWaiting, ordersWaiting;
        int rxNow, ordersNow;
    };
    const Case cases[] = {
        // A self-paying patient's orders wait behind their button.
        {"prescriptions at once", false, false, true, false, false, true, 3, 0},
        // With automatic submission the orders come, the infusion's prescription right after it.
        {"orders submitted", false, true, true, true, false, false, 4, 2},
        {"prescriptions held back", true, false, false, false, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntry& e = load(900001, 0);
        e.options.rxWaitForButton = c.rxWait;
        e.options.autoSubmitOrders = c.autoSubmit;
        const VisitImportPlan plan = e.planVisitImport(0, false, QString());
        EXPECT_EQ(plan.rxAtOnce, c.rxAtOnce);
        EXPECT_EQ(plan.ordersAtOnce, c.ordersAtOnce);
        EXPECT_EQ(plan.rxWaiting, c.rxWaiting);
        EXPECT_EQ(plan.ordersWaiting, c.ordersWaiting);
        int rx = 0, orders = 0;
        // The conditional picks one of the two counters and increments it; a document that is not
        // a prescription counts as an order.
        for (const VisitImportPlan::Document& d : plan.now)
            (d.kind == ImportKindRx ? rx : orders) += 1;
        EXPECT_EQ(rx, c.rxNow);
        EXPECT_EQ(orders, c.ordersNow);
        // front() and back() may only be read when the plan lists something, and the third case
        // has an empty list.
        if (c.rxNow > 0) {
            EXPECT_EQ(plan.now.front().docNo, drugs);
        }
        if (c.ordersNow > 0) {
            EXPECT_EQ(plan.now.back().docNo, injection);
            EXPECT_EQ(plan.now.back().kind, ImportKindRx);
        }
    }
    // An insured patient's orders come when his chosen disease has its number, and wait when it has none.
    FeeEntry& insured = load(900002, 1);
    EXPECT_TRUE(insured.planVisitImport(0, false, QString()).ordersAtOnce);
    EXPECT_FALSE(insured.planVisitImport(0, true, QString()).ordersAtOnce);
    EXPECT_TRUE(insured.planVisitImport(1, true, QString::fromLatin1(SpecialDisease)).ordersAtOnce);
}

namespace {
// Keeps the order of the documents, so the comparisons below check order as well as content.
QStringList docNos(const std::vector<UnbilledDocument>& docs)
{
    QStringList out;
    for (const UnbilledDocument& d : docs)
        out << d.docNo;
    return out;
}
} // namespace

// Runs one prescription and one order of patient 900002 through the filter types. With a disease
// chosen, 0 and 2 let both through, 1 and 3 the order alone, 4 the prescription alone, and 5
// neither.
TEST_F(FeeEntryTest, UnbilledDocumentsBySpecialDiseaseType)
{
    const QString today = db().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const QString rx = today + QString::fromLatin1(RxNoTest);
    const QString ct = QString::number(OrderInsured);
    const QString visit = today + QStringLiteral("0002");
    const QString disease = QString::fromLatin1(SpecialDisease);
    struct Case {
        int type;
        QString chosen;
        QStringList rx, orders;
    };
    const Case cases[] = {
        {0, disease, {rx}, {ct}},
        {1, disease, {}, {ct}},
        {1, QString(), {rx}, {ct}},  // no disease chosen: no condition
        {3, disease, {}, {ct}},
        {2, disease, {rx}, {ct}},    // the chosen disease and those without one
        {4, disease, {rx}, {}},
        {5, disease, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(docNos(unbilledVisitDocuments(db(), 900002, visit, UnbilledRx, c.type, c.chosen)), c.rx);
        EXPECT_EQ(docNos(unbilledVisitDocuments(db(), 900002, visit, UnbilledOrder, c.type, c.chosen)), c.orders);
    }
    // A group of orders counts once; the infusion carries its prescription; another visit's number finds none.
    const auto orders = unbilledVisitDocuments(db(), 900001, QString(), UnbilledOrder, 0, QString());
    // Guards the access to orders[1] below.
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1].linkedRx, today + QString::fromLatin1(RxInjection));
    EXPECT_TRUE(unbilledVisitDocuments(db(), 900001, visit, UnbilledOrder, 0, QString()).empty());
    // A billed prescription is no longer waiting.
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("UPDATE YF_MZCF00 SET DJH000 = 1 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx}});
        save.commit();
    }
    // Type 0 returned this prescription in the first case of the table, so the number now in
    // DJH000 is what removes it.
    EXPECT_TRUE(unbilledVisitDocuments(db(), 900002, visit, UnbilledRx, 0, QString()).empty());
}

// Checks how one item's price is split into cash, account and other. The parts add up to the
// price: 9 + 9 = 18 for the contract class, and 0.45 + 1.8 + 0.25 = 2.5 for the public class.
TEST_F(FeeEntryTest, ItemsArePricedForThePatientsFeeClassAndInsuranceMapping)
{
    struct Case {
        const char* what;
        const char* feeClass;
        const char* centre;
        const char* patientClass;
        qint64 item;
        const char* cash;
        const char* account;
        const char* other;
        const char* flag;
    };
    const Case cases[] = {
        {"self-pay", "1", "0", "0", 100300, "18", "0", "0", "N"},
        {"contract class default ratio 0.5", "4", "0", "0", 100300, "9", "9", "0", "N"},
        // Public class mapping: ratio 0.2, reduction 0.1 -> other 0.25; cash (2.5 - 0.25) x 0.2 = 0.45.
        {"public class with a reduction", "2", "0", "0", 101300, "0.45", "1.8", "0.25", "N"},
        {"insured catalogue item, wholly cash", "3", "1", "A", 100300, "18", "0", "0", "Y"},
    };
    LineDefaults defaults;
    defaults.registrationDeptByDefault = true;
    defaults.registrationDept = {QStringLiteral("201"), QStringLiteral("内科门诊")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry = std::make_unique<FeeEntry>(db());
        FeeVisit& v = entry->visit();
        v.saved.feeClassNo = QString::fromLatin1(c.feeClass);
        v.saved.centreClass = QString::fromLatin1(c.centre);
        v.saved.patientClass = QString::fromLatin1(c.patientClass);
        // Copies the saved class to the current one, so the saved fields have to be filled before
        // this call.
        entry->restoreInsClass();
        // itemByCode takes the item's code while the cases name items by id, so the code is looked
        // up first.
        const QString code =
            db().queryValue(QStringLiteral("SELECT BH0000 FROM BM_YYSFXM WHERE SFXMID = :id"), {{QStringLiteral("id"), c.item}}).toString();
        const std::optional<PricedItem> item = entry->itemByCode(code, QString());
        ASSERT_TRUE(item);
        ASSERT_TRUE(entry->enterItem(0, *item, defaults));
        const FeeLine& l = entry->bill().line(0);
        EXPECT_EQ(l.cash, m(c.cash));
        EXPECT_EQ(l.account, m(c.account));
        EXPECT_EQ(l.other, m(c.other));
        EXPECT_EQ(l.insItemFlag, QString::fromLatin1(c.flag));
        EXPECT_EQ(l.execDeptName, QStringLiteral("内科门诊")) << "the registration department by default";
        // enterItem has already refreshed the totals; with a single line they must equal that
        // line's account part.
        EXPECT_EQ(entry->bill().totals().account, m(c.account));
    }
    // An unknown code or id gives an empty result, which callers have to test before passing the
    // item to enterItem.
    EXPECT_FALSE(entry->itemByCode(QStringLiteral("NOSUCH"), QString()));
    EXPECT_FALSE(entry->itemById(QStringLiteral("999999"), QString()));
}
