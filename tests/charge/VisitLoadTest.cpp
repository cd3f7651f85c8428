/*
 * Opens the charge window on seeded visits and checks what it loads, which buttons and
 * insurance-class changes it refuses, and how a picked item is priced. The fixture's open() copies
 * a visit from the database into a new window, then runs the mode set-up and the account load.
 * Charge parameters are process-wide, so a test sets them before the step that reads them, and the
 * fixture resets them before and after. Answers to modal dialogs are queued on dialogs before the
 * action that raises them, because that action returns only once its dialog has closed.
 */
#include "charge/ChargeDemoData.h"
#include "charge/ChargeGlobals.h"
#include "charge/FeePickers.h"
#include "charge/TfrmMZSF_FYXX00_REG000.h"
#include "charge/VisitLoading.h"
#include "common/ChargeParameters.h"
#include "common/TfrmSelectDialog.h"
#include "shell/DemoData.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace his;
using namespace his::charge;

namespace {

class VisitLoad : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        common::resetChargeParameters();
        resetChargeEntryValues();
        // Dictionaries and demo visits go in under one save scope, dictionaries first, and are
        // committed before any window reads them.
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        seedChargeDemoData(db());
        save.commit();
    }
    void TearDown() override
    {
        // The window goes first, while the globals and the database it was opened on are still in
        // place; DbTest::TearDown() comes last.
        window.reset();
        setFeeWindowPickers({});
        common::resetChargeParameters();
        resetChargeEntryValues();
        DbTest::TearDown();
    }
    // A window as an opener leaves it for the seeded visit of the patient.
    TfrmMZSF_FYXX00_REG000& open(qint64 patientId, const QString& mode, double accountClass)
    {
        // The inner joins need a registration, a patient and a fee class, so a patient lacking one
        // gives no row and a patient with two visits gives two.
        const db::ResultSet visit =
            db().query(QStringLiteral("SELECT V.GHID00, V.GHH000, P.BRXM00, P.FBBH00, F.FBMC00 FROM SF_BRXXB0 V "
                                      "JOIN BM_BRXXB0 P ON P.BRID00 = V.BRID00 JOIN BM_BRFBB0 F ON F.FBBH00 = P.FBBH00 "
                                      "WHERE V.BRID00 = :id"),
                       {{QStringLiteral("id"), patientId}});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_EQ(visit.size(), 1);
        // Assigning here destroys the window of an earlier open(), so a reference kept from that
        // call must not be used afterwards.
        window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
        const db::Row& v = visit.first();
        window->edMZH000->setText(v.str(u"GHH000"));
        window->edBRXM00->setText(v.str(u"BRXM00"));
        window->edFBBH00->setText(v.str(u"FBBH00"));
        window->edFBMC00->setText(v.str(u"FBMC00"));
        window->edYBMC00->setText(v.str(u"FBMC00"));
        window->edGHKS01->setText(QStringLiteral("201"));
        window->edGHKS00->setText(QStringLiteral("内科门诊"));
        window->state().RegistrationId = double(v.integer(u"GHID00"));
        window->state().PatientId = double(patientId);
        // The edits and ids above are filled before these two calls, in the order an opener would
        // leave them; the account load takes the class the opener chose.
        window->InitChargeMode(mode);
        window->LoadPatientAccounts(accountClass);
        window->show();
        return *window;
    }
    qint64 scalar(const QString& sql) { return db().queryValue(sql).toInt(); }

    std::unique_ptr<TfrmMZSF_FYXX00_REG000> window;
};

// The mode texts given to InitChargeMode: the tests pair the first with account class 0 and the
// second with classes 1 and 4.
const QString Charge = QStringLiteral("收费登记");
const QString Contract = QStringLiteral("特约病人费用登记");

} // namespace

TEST_F(VisitLoad, SeededVisitsLoadClassesBalancesAndFlags)
{
    struct Case {
        const char* what;
        qint64 patient;
        QString mode;
        double accountClass;
        bool ybAsArrears;
        double feeClass;
        const char* insName;
        const char* centre;
        const char* patientClass;
        const char* balance;
        const char* arrears;
        const char* accountName;
    };
    // The last two rows are the same visit and differ only in the parameter: with it on, the
    // arrears go from 0.00 to 1234.56 while the balance stays 500.00.
    const Case cases[] = {
        {"cash visit", 900001, Charge, 0, false, 1, "自费", "0", "0", "0.00", "0.00", "现金结算"},
        {"contract account", 900004, Contract, 4, false, 4, "特约单位", "0", "0", "500.00", "100.00", "合同单位记账"},
        {"insured deposit", 900002, Contract, 1, false, 3, "市职工医保", "1", "A", "500.00", "0.00", "门诊预交金"},
        {"insurance balance as arrears", 900002, Contract, 1, true, 3, "市职工医保", "1", "A", "500.00", "1234.56", "门诊预交金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for every row, N included, so that a row never inherits the setting of the one
        // before.
        common::gParamYbgrzhzwyxqfje = c.ybAsArrears ? QStringLiteral("Y") : QStringLiteral("N");
        TfrmMZSF_FYXX00_REG000& w = open(c.patient, c.mode, c.accountClass);
        EXPECT_EQ(w.state().FeeClassNo, c.feeClass);
        EXPECT_EQ(w.state().InsuranceName, QString::fromUtf8(c.insName));
        EXPECT_EQ(w.state().InsCentreClass, QString::fromLatin1(c.centre));
        EXPECT_EQ(w.state().InsPatientClass, QString::fromLatin1(c.patientClass));
        EXPECT_EQ(w.edZHYE00->text(), QString::fromLatin1(c.balance));
        EXPECT_EQ(w.edYXQF00->text(), QString::fromLatin1(c.arrears));
        EXPECT_EQ(w.edYJJZH0->currentText(), QString::fromUtf8(c.accountName));
        // The class the opener passed is kept apart from the class in use, which the load may
        // change.
        EXPECT_EQ(w.state().OpenerAccountClass, c.accountClass);
        EXPECT_EQ(gInsuranceCentreName, QString::fromUtf8(c.insName));
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

TEST_F(VisitLoad, CashVisitShowsItsOpenRegistrationLinesAndTheCaption)
{
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    ASSERT_GE(w.bill().lineCount(), 2);
    const FeeLine& first = w.bill().line(0);
    const FeeLine& second = w.bill().line(1);
    EXPECT_EQ(first.docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(first.name, QStringLiteral("挂号费"));
    EXPECT_EQ(first.amount, Money::fromYuan(1));
    EXPECT_EQ(first.itemId, QStringLiteral("700001"));
    EXPECT_EQ(first.execDeptName, QStringLiteral("内科门诊"));
    EXPECT_EQ(first.doctorName, QStringLiteral("陈立"));
    EXPECT_EQ(first.invoiceItemName, QStringLiteral("挂号费"));
    EXPECT_EQ(first.selfPayRatio, Fixed4::whole(1));
    EXPECT_EQ(second.docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(second.amount, Money::fromYuan(5));
    // On a cash visit only the name is filled in the caption; balance, class and unit stay blank
    // between their labels.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("门诊病人费用登记 -- [医保账户余额: 、姓名:王小明、类别:、单位:]"));
    EXPECT_EQ(w.sptZHLBMC->text(), QStringLiteral("账户类别"));

    // An account visit never shows them; the deposit shows on a cash visit only when asked.
    TfrmMZSF_FYXX00_REG000& other = open(900004, Contract, 4);
    // From here on w, first and second refer to the destroyed window, so only the new reference is
    // used.
    EXPECT_FALSE(other.bill().line(0).hasItem());
    EXPECT_EQ(other.sptZHLBMC->text(), QStringLiteral("账 户(&Z)"));
}

TEST_F(VisitLoad, AContractVisitWithACeilingClassIsReminded)
{
    // The parameter is a comma-separated list of fee classes; this patient's class is 4, which
    // matches the second entry as a whole.
    common::gParamSftsjzsx = QStringLiteral("2,4");
    dialogs.answer(ui::Answer::Ok);
    open(900004, Contract, 4);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("该病人费别为特约,请记得输入记账上限200元"));

    // Drops the first reminder, so the empty check below speaks for the second open() alone.
    dialogs.clear();
    common::gParamSftsjzsx = QStringLiteral("2,14");  // 4 only inside 14: no reminder
    open(900004, Contract, 4);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(VisitLoad, AnInsuredCardHolderIsSwitchedToCashWhenRegistrationFeesGoToCash)
{
    // Own card, not rural, not class C, SF_YJJGHZXJ on: cash although the opener passed class 1.
    common::gParamYjjghzxj = true;
    dialogs.answer(ui::Answer::Ok);  // the registration-account step is still a stand-in
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    // The opener passed 1, yet the class in use ends as 0, the cash class.
    EXPECT_EQ(w.state().AccountClassId, 0);
    EXPECT_EQ(w.edYJJZH0->currentText(), QStringLiteral("现金结算"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("挂号记账")));
}

TEST_F(VisitLoad, RegistrationKindLimitsRefuseTheImportButtons)
{
    struct Case {
        int limit;
        // A pointer to a member of the window, so that one table can drive different buttons; it
        // is bound to the open window at the click.
        QPushButton* TfrmMZSF_FYXX00_REG000::*button;
        const char* refusal; // empty: the button goes on
    };
    // Limit 1 refuses the prescription button, limit 2 the medical-technology ones, and limit 3
    // both kinds. For example, SpeedButton1 is refused under 1 and 3 but goes on under 2.
    const Case cases[] = {
        {1, &TfrmMZSF_FYXX00_REG000::SpeedButton1, "该号别不能开处方单！"},
        {3, &TfrmMZSF_FYXX00_REG000::SpeedButton1, "该号别不能开处方单！"},
        {2, &TfrmMZSF_FYXX00_REG000::SpeedButton1, ""},
        {2, &TfrmMZSF_FYXX00_REG000::SpeedButton2, "该号别不能开医技单！"},
        {3, &TfrmMZSF_FYXX00_REG000::SpeedButton2, "该号别不能开医技单！"},
        {1, &TfrmMZSF_FYXX00_REG000::SpeedButton2, ""},
        {3, &TfrmMZSF_FYXX00_REG000::btnYJDL, "该号别不能开医技单！"},
        {2, &TfrmMZSF_FYXX00_REG000::btnYJXG, "该号别不能开医技单！"},
    };
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        dialogs.clear();
        // One window serves all rows, so the limit has to be read at the click and not only while
        // loading.
        w.state().RegKindLimit = c.limit;
        if (*c.refusal)
            dialogs.answer(ui::Answer::Ok);
        else
            dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });  // the import dialog, cancelled
        (w.*(c.button))->click();
        ASSERT_FALSE(dialogs.shown().empty());
        if (*c.refusal) {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
        } else {
            // The front entry is checked because the import dialog must be the first thing shown,
            // with no refusal ahead of it.
            EXPECT_EQ(dialogs.shown().front().kind, test::ShownDialog::Kind::Modal);
        }
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

TEST_F(VisitLoad, ClassChangeChecksByCountLimitAndBill)
{
    struct Case {
        int earlier, limit;
        bool cash, refused;
        const char* warning;
    };
    // The count includes the change being made: 4 earlier ones make 5, over the limit of 4, so it
    // is refused. A limit of 0 sets no bound, and 3 earlier ones then only warn about the 4th. A
    // bill that is not cash is refused even with no earlier change.
    const Case cases[] = {
        {4, 4, true, true, "该病人修改“投保类别”次数5已经超过了限制次数4\r不允许再修改"},
        {3, 0, true, false, "该病人修改“投保类别”次数已经达到了4次"},
        {2, 0, true, false, ""},
        {3, 5, true, false, "该病人修改“投保类别”次数已经达到了4次"},
        {0, 0, false, true, "非现金结算，不能进行修改费别操作，应改为现金结算，再操作!"},
    };
    for (const Case& c : cases) {
        const ClassChangeCheck check = checkInsClassChange(c.earlier, c.limit, c.cash);
        EXPECT_EQ(check.refused, c.refused) << c.earlier << "/" << c.limit;
        EXPECT_EQ(check.warning, QString::fromUtf8(c.warning));
    }
    // Reasons are split at the comma and trimmed of surrounding spaces.
    EXPECT_EQ(changeReasons(QStringLiteral(" 登记错误 ,病人要求")), (QStringList{"登记错误", "病人要求"}));
}

namespace {
InsClassChoice contractChoice()
{
    return {QStringLiteral("特约"), QStringLiteral("特约单位"), QStringLiteral("特约"), QStringLiteral("4"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}
} // namespace

TEST_F(VisitLoad, AnAbandonedClassChangeRestoresTheWindowAndWritesNothing)
{
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    const qint64 changes = scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG"));
    const qint64 patientClass = scalar(QStringLiteral("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 900001"));
    // Run after an abandoned change: the window, the change history and the patient's stored class
    // must all be as before, with no save left open.
    auto unchanged = [&] {
        EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("1"));
        EXPECT_EQ(w.edFBMC00->text(), QStringLiteral("自费"));
        EXPECT_EQ(w.edYBMC00->text(), QStringLiteral("自费"));
        EXPECT_EQ(w.state().InsCategory, QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG")), changes);
        EXPECT_EQ(scalar(QStringLiteral("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 900001")), patientClass);
        EXPECT_FALSE(db().inSave());
    };
    // Items on the grid (the registration lines): No to the question restores.
    dialogs.answer(ui::Answer::No);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    unchanged();

    // Leaving the look-up without a row restores too.
    w.edFBBH00->setText(QStringLiteral("9"));
    // An empty choice stands for a look-up closed without a row; the 9 typed above must turn back
    // into 1.
    w.edYBMC00Exit(std::nullopt);
    unchanged();

    // An account bill is refused with a warning.
    w.state().AccountClassId = 1;
    dialogs.answer(ui::Answer::Ok);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("非现金结算，不能进行修改费别操作，应改为现金结算，再操作!"));
    unchanged();
    // Back to cash, or the next attempt would be refused for the account bill before showing
    // anything about the limit.
    w.state().AccountClassId = 0;

    // The limit reached: refused with the count, restored.
    {
        // Committed in a scope of its own, so the four earlier changes are stored and no save is
        // open when the field is left.
        db::SaveScope save(db());
        for (int i = 0; i < 4; ++i)
            db().exec(QStringLiteral("INSERT INTO SF_JSFBXG (BRID00) VALUES (900001)"));
        save.commit();
    }
    // Four stored changes plus this attempt make 5, which exceeds 4.
    common::gParamXzxgtblbcs = 4;
    dialogs.answer(ui::Answer::Ok);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("该病人修改“投保类别”次数5已经超过了限制次数4\r不允许再修改"));
    EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("1"));
    // Only the four rows inserted above were added. The unchanged() check cannot serve here, as it
    // compares with the count taken before them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG")), changes + 4);
}

TEST_F(VisitLoad, AConfirmedClassChangeAppliesWithItsReasonAndPricesLaterItems)
{
    // Two configured reasons make the window ask for one; index 1 in the chooser is the second.
    common::gParamXzxgtblbcsRemark = QStringLiteral("登记错误,病人要求");
    TfrmMZSF_FYXX00_REG000& w = open(900005, Charge, 0);  // no registration lines: empty grid
    // Runs while the chooser is open; the cast to a reference throws if some other dialog appears.
    dialogs.drive([](QDialog& d) {
        auto& chooser = dynamic_cast<common::TfrmSelectDialog&>(d);
        EXPECT_EQ(chooser.LblPrompt->text(), QStringLiteral("该选择修改病人投保类别的原因!"));
        EXPECT_FALSE(chooser.BtnCancel->isVisible());
        chooser.edtInput->setCurrentIndex(1);
        chooser.BtnOKClick();
        return chooser.result();
    });
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(w.state().InsClassChangeReason, QStringLiteral("病人要求"));
    EXPECT_EQ(w.edYBMC00->text(), QStringLiteral("(特约)特约单位"));
    EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("4"));
    EXPECT_EQ(dialogs.unexpected(), 0);
    // A later item is priced for the contract class: ratio 0.5.
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QStringLiteral("100300")));
    // At ratio 0.5, 9 yuan on account belongs to a line amount of 18.
    EXPECT_EQ(w.bill().line(0).account, Money::fromYuan(9));
}

TEST_F(VisitLoad, KeyingAnItemNameOpensTheRealPickerAndPricesTheChoice)
{
    common::gLookupMethodName = QStringLiteral("拼音码");
    TfrmMZSF_FYXX00_REG000& w = open(900004, Contract, 4);
    QString chosen, searched;
    dialogs.drive([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_ShowAllSFXMMC&>(d);
        searched = picker.edSRM->text();
        EXPECT_EQ(picker.FeeClassNo, QStringLiteral("4"));
        EXPECT_GT(picker.rows().size(), 0);
        // Return in the search box accepts the current row, which is then read for comparison with
        // the bill line.
        QTest::keyClick(picker.edSRM, Qt::Key_Return);
        if (const db::Row* row = picker.currentRow())
            chosen = row->str(u"SFXMID");
        return picker.result();
    });
    // The key goes to the grid's current cell, so focus and cell are set before it is sent.
    w.SGridSFXM00->setFocus();
    w.SelectCell(0, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_X);
    // The key that opens the picker is not lost: it becomes the first letter of the search.
    EXPECT_EQ(searched, QStringLiteral("x"));
    ASSERT_FALSE(chosen.isEmpty());
    const FeeLine& l = w.bill().line(0);
    EXPECT_EQ(l.itemId, chosen);
    const Money price = db().queryValue(QStringLiteral("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"),
                                        {{QStringLiteral("id"), chosen.toLongLong()}})
                            .toMoney();
    EXPECT_EQ(l.amount, price);
    // The contract class pays half on account.
    EXPECT_EQ(l.account + l.cash, price);
    // The sum above would also hold if everything were cash; this makes sure that a part went on
    // account.
    EXPECT_FALSE(l.account.isZero());

    // A cancelled picker enters nothing.
    dialogs.drive([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    // Row 0 now holds an item, so the cancelled attempt is made on the next row, which must stay
    // empty.
    w.SelectCell(1, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_X);
    EXPECT_FALSE(w.bill().line(1).hasItem());
}
