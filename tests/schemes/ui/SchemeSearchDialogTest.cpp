// The scheme search dialogs' modes, choices and windows, on the fee search's rows.
#include "charge/rows/ChargeRows.h"
#include "charge/ui/FeeDispatch.h"
#include "charge/ui/RecordingHost.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "platform/db/Connection.h"
#include "schemes/ui/GuangzhouFeeWindow.h"
#include "schemes/ui/SchemeSearchMembers.h"
#include "session/ChargeParameters.h"
#include "shell/engine/RequiredRows.h"
#include "widgets/ui/TfrmPlaceholder.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace his;
using namespace his::schemes;

namespace {

// Sets up committed visits, invoices and cards for each test and registers a host that records the
// windows the dialogs open. A test picks a mode and a page, fills that page's box, queues the
// answers to the coming boxes and then searches or chooses. The results are read back from the
// listed rows, the recorded windows and the collected messages.
class SchemeSearchDialogTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::chargeParameters.patients.registrationValidDays = 1;
        charge::setChargeWindowHost(&host);
        // One scope covers the three seeds, so they are committed together or not at all.
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        test::seedChargeRows(db());
        test::seedFeeSearchRows(db());
        save.commit();
    }
    void TearDown() override
    {
        // The recorded windows go while the host and the database are still there. A window that
        // was already destroyed leaves a null QPointer, and deleting null does nothing.
        for (QPointer<QWidget>& w : host.shown)
            delete w.data();
        charge::setChargeWindowHost(nullptr);
        DbTest::TearDown();
    }
    // Commits each statement at once, so that the second connection some tests open for the
    // insurer's front database sees the row as well.
    void exec(const QString& sql)
    {
        db::SaveScope save(db());
        save.exec(sql);
        save.commit();
    }
    QStringList found(const SchemeVisitSearchDialog& d) const
    {
        QStringList nos;
        for (const db::Row& r : d.rows())
            nos << r.str(u"GHH000");
        return nos;
    }
    // The window opened by its class, the placeholder of a later step or the program's own.
    QWidget* opened(const QString& className) const
    {
        for (const QPointer<QWidget>& w : host.shown) {
            // A placeholder carries the full class name, while a real window is known by its
            // object name, which is the class name without the leading T:
            // "TfrmMZSF_FYXX00_TuiKuan" is looked up as "frmMZSF_FYXX00_TuiKuan". Null means that
            // no such window was opened or that it is already gone.
            if (auto* p = qobject_cast<widgets::TfrmPlaceholder*>(w.data()); p && p->className() == className)
                return p;
            if (w && w->objectName() == className.mid(1))
                return w.data();
        }
        return nullptr;
    }
    // Joins each box as "caption|text" in the order shown, so one comparison covers both parts and
    // last() is the newest box.
    QStringList messages() const
    {
        QStringList texts;
        for (const test::ShownDialog& d : dialogs.shown())
            texts << d.caption + QLatin1Char('|') + d.text;
        return texts;
    }
    test::RecordingHost host;
};

TEST_F(SchemeSearchDialogTest, EachMemberShowsItsModeAndFamily)
{
    TfrmMZSF_FYXX00_Search_pyjmmt residents;
    residents.SetMode(SchemeChargeMode);
    EXPECT_EQ(residents.windowTitle(), S("查找门诊病人 -> 收费处理"));
    EXPECT_FALSE(residents.btnCFYJD0->isHidden());
    residents.show();
    // The title naming the scheme's family appears only on showing; SetMode alone leaves the
    // general one checked above.
    EXPECT_EQ(residents.windowTitle(), S("查找(番禺居民门特)病人 -> 收费处理"));
    EXPECT_EQ(residents.DBGrid1->columnCount(), 10);
    EXPECT_EQ(residents.Label6->text(), S("查询列表(End):"));

    TfrmMZSF_FYXX00_Search_pymt employees;
    employees.SetMode(SchemeChargeMode);
    employees.SetInsuranceMode(PanyuEmployeeTherapyVariant);
    EXPECT_EQ(employees.windowTitle(), S("查找门诊病人 -> 收费处理[番禺放化疗检查]"));

    TfrmMZSF_FYXX00_Search_gdyb guangzhou;
    guangzhou.SetMode(SchemeRefundMode);
    EXPECT_EQ(guangzhou.windowTitle(), S("查找门诊病人 -> 费用退款处理"));
    EXPECT_FALSE(guangzhou.edFPH000->isHidden());
    EXPECT_TRUE(guangzhou.btnCFYJD0->isHidden());
    EXPECT_EQ(guangzhou.DBGrid1->horizontalHeaderItem(1)->text(), S("医保就医号"));
    EXPECT_EQ(guangzhou.BitBtn1->objectName(), S("SpeedButton1"));
    ASSERT_TRUE(guangzhou.btnYBDY && guangzhou.btnXGDY);
    TfrmMZSF_FYXX00_Search_gdmt special;
    special.SetMode(SchemeCorrectionMode);
    EXPECT_EQ(special.windowTitle(), S("查找门诊病人 -> 费用更正处理"));
    // The mode may be changed on a living dialog, and the title follows it.
    special.SetMode(SchemeAgencyMode);
    EXPECT_EQ(special.windowTitle(), S("查找门诊病人 -> 代办费处理"));
}

TEST_F(SchemeSearchDialogTest, RefundingByInvoiceFindsTheVisitOrOpensTheWalkInRefund)
{
    TfrmMZSF_FYXX00_Search_pymt d;
    d.SetMode(SchemeRefundMode);
    // The current page decides which box the search reads, so it is chosen before the number is
    // typed.
    d.PageControl->setCurrentWidget(d.TabSheet2);
    d.edFPH000->setText(QString::number(charge::InvoiceOfVisit));
    d.SearchRegistrations();
    EXPECT_EQ(found(d), QStringList{S("202612140001")});
    // Text that is no number stops before any query; an unknown number is said.
    d.edFPH000->setText(S("7000001 OR 1=1"));
    EXPECT_THROW(d.SearchRegistrations(), std::runtime_error);
    // The failed search must also leave no result open, although the search before it had listed a
    // visit.
    EXPECT_FALSE(d.resultOpen());
    d.edFPH000->setText(S("123"));
    dialogs.answer(ui::Answer::Ok);
    d.SearchRegistrations();
    EXPECT_EQ(messages().last(), S("记录未找到|记录未找到,请重新输入进行查找!"));
    d.edFPH000->setText(QString::number(charge::InvoiceWalkIn));
    d.SearchRegistrations();
    // The walk-in invoice has no visit to list, so the search itself opens the refund window,
    // without a choice by the user.
    EXPECT_TRUE(opened(S("TfrmMZSF_FYXX00_TuiKuan")));
    // Choosing in refund mode opens nothing more.
    d.edFPH000->setText(QString::number(charge::InvoiceOfVisit));
    d.SearchRegistrations();
    // The walk-in refund window is already recorded, so the check compares with this count and not
    // with zero.
    const size_t windows = host.shown.size();
    d.btnSelectClick();
    EXPECT_EQ(host.shown.size(), windows);
}

TEST_F(SchemeSearchDialogTest, CorrectionByCardWithoutVisitOpensTheCardHoldersCorrection)
{
    // Without a registration the patient can be reached only through the card, which is what leads
    // to the question answered Yes below.
    exec(S("DELETE FROM SF_BRXXB0 WHERE BRID00 = 900003"));
    TfrmMZSF_FYXX00_Search_gdmt d;
    d.SetMode(SchemeCorrectionMode);
    d.PageControl->setCurrentWidget(d.TabSheetICKH);
    d.edICKH00->setText(S("YK900003"));
    dialogs.answer(ui::Answer::Yes);
    d.SearchRegistrations();
    EXPECT_EQ(messages(), QStringList{S("继续确认|系统未找到该病人的挂号信息,是否继续查找该病人的更正信息?")});
    EXPECT_TRUE(opened(S("TfrmMZSF_FYXX00_TuiFei")));
}

TEST_F(SchemeSearchDialogTest, ACardHolderWithoutHisCardIsWarnedOrRefusedByMode)
{
    // 900004 has an account and a valid card.
    struct Case {
        QString mode;
        bool question;
        bool listed;
    };
    // Charging asks and goes on after Yes, agency and correction refuse and list nothing, and
    // refunding lists the visit without a word.
    const Case cases[] = {{SchemeChargeMode, true, true}, {SchemeAgencyMode, false, false},
                          {SchemeCorrectionMode, false, false}, {SchemeRefundMode, false, true}};
    for (const Case& c : cases) {
        dialogs.clear();
        TfrmMZSF_FYXX00_Search_pyjmmt d;
        d.SetMode(c.mode);
        d.PageControl->setCurrentWidget(d.TabSheet2);
        d.edGHH000->setText(S("202612140004"));
        // An answer is queued only where a box is due: Yes for the question, Ok for the refusal,
        // none for the refund mode.
        if (c.question || !c.listed)
            dialogs.answer(c.question ? ui::Answer::Yes : ui::Answer::Ok);
        d.SearchRegistrations();
        EXPECT_EQ(d.resultOpen(), c.listed) << c.mode.toStdString();
        EXPECT_EQ(d.btnSelect->isEnabled(), c.listed) << c.mode.toStdString();
        if (!c.listed) {
            EXPECT_EQ(messages().last(), S("提示|非法操作,该病人是持卡病人,请先读卡后再进行本操作!"));
        }
    }
}

TEST_F(SchemeSearchDialogTest, AGuangzhouVisitNeedsTheInsurersNumberAndOpensItsWindow)
{
    exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'GZ0002' WHERE GHID00 = 800002"));
    TfrmMZSF_FYXX00_Search_gdyb d;
    d.SetMode(SchemeChargeMode);
    d.PageControl->setCurrentWidget(d.TabSheet2);
    // A registration number cut short finds every visit that begins with it, here five, so rows
    // with and without the insurer's number stand in one list.
    d.edGHH000->setText(S("2026121400"));
    dialogs.answer(ui::Answer::Yes); // 900004 holds an account card
    d.SearchRegistrations();
    ASSERT_EQ(found(d).size(), 5);
    EXPECT_TRUE(d.rowRed(3));
    EXPECT_FALSE(d.rowRed(4));
    d.DBGrid1->setCurrentCell(4, 0);
    // Row 4 has no number of the insurer's yet: it can be matched but neither chosen nor
    // rematched. Row 3, looked at further down, is the reverse.
    EXPECT_FALSE(d.btnSelect->isEnabled());
    EXPECT_TRUE(d.btnYBDY->isEnabled());
    EXPECT_FALSE(d.btnXGDY->isEnabled());

    // Matched by a typed number of the insurer's: the list is searched again and the row chosen.
    const QString ghh = d.rows()[4].str(u"GHH000");
    // The insurer's record bears the same patient name as the row to be matched and starts as not
    // taken, DRBZ 0. The name is put into the text because exec takes no parameters.
    exec(S("INSERT INTO HIS_MZDJ (JYDJH, XM, RYRQ, DRBZ) VALUES ('GZ0004', :xm, '20261214', 0)").replace(
        S(":xm"), S("'") + d.rows()[4].str(u"XM0000") + S("'")));
    // The front database is this same test database under a second connection name, so rows
    // committed by exec are visible through it.
    db::addConnection(db::Connection::open(QString::fromLatin1(interfaces::InsuranceFrontDbName), db().params()));
    // The answers are used up in the order of the boxes: the typed number, the success message,
    // then the question about the card holder, which comes again with the repeated search.
    dialogs.type(S("GZ0004")).answer(ui::Answer::Ok).answer(ui::Answer::Yes); // the list searched again
    d.btnYBDY->click();
    EXPECT_TRUE(messages().contains(S("成功|医保挂号对应操作成功！")));
    // Matching writes to both sides: the visit receives the insurer's number, and the insurer's
    // record turns from 0 to 1 as taken.
    EXPECT_EQ(db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHH000 = :g"), {{S("g"), ghh}}).toString(), S("GZ0004"));
    EXPECT_EQ(db().queryValue(S("SELECT DRBZ FROM HIS_MZDJ WHERE JYDJH = 'GZ0004'")).toInt(), 1);
    db::closeConnection(QString::fromLatin1(interfaces::InsuranceFrontDbName));

    d.DBGrid1->setCurrentCell(3, 0);
    ASSERT_TRUE(d.btnSelect->isEnabled());
    EXPECT_TRUE(d.btnXGDY->isEnabled());
    EXPECT_FALSE(d.btnYBDY->isEnabled());
    d.btnSelectClick();
    EXPECT_TRUE(opened(S("TfrmMZSF_FYXX00_REG000_gdyb")));

    // A patient of another fee class is asked about; No closes the list.
    TfrmMZSF_FYXX00_Search_gdyb other;
    other.SetMode(SchemeChargeMode);
    other.PageControl->setCurrentWidget(other.TabSheet2);
    other.edGHH000->setText(S("202612140001"));
    dialogs.answer(ui::Answer::No);
    other.SearchRegistrations();
    EXPECT_EQ(messages().last(), S("确认|该病人不是医保病人，是否继续进行费用处理？"));
    EXPECT_FALSE(other.resultOpen());
}

// The Guangzhou window of a matched visit: "提交医保" writes the item for the insurer and locks the
// grid, "撤消提交" takes it back and unlocks it, and "费用登记" waits for the insurer's settlement.
TEST_F(SchemeSearchDialogTest, TheGuangzhouWindowSubmitsLocksWithdrawsAndWaitsForTheInsurer)
{
    exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'GZ0002' WHERE GHID00 = 800002"));
    exec(S("UPDATE BM_YYSFXM SET WBSM00 = 'X100300' WHERE SFXMID = 100300"));
    exec(S("UPDATE YF_MZCF00 SET CFZT00 = '1' WHERE BRID00 = 900002")); // nothing of the visit to import
    // The visit category is stored with blanks around it; the window is expected to hold it
    // trimmed, as "11".
    exec(S("INSERT INTO HIS_MZDJ (JYDJH, XM, RYRQ, JZLB, DRBZ) VALUES ('GZ0002', '李秀英', '20261214', ' 11 ', 1)"));
    db::addConnection(db::Connection::open(QString::fromLatin1(interfaces::InsuranceFrontDbName), db().params()));
    TfrmMZSF_FYXX00_Search_gdyb d;
    d.SetMode(SchemeChargeMode);
    d.PageControl->setCurrentWidget(d.TabSheet2);
    d.edGHH000->setText(S("202612140002"));
    d.SearchRegistrations();
    ASSERT_EQ(d.rows().size(), 1);
    // The window as the search's opener sets it up for the listed visit.
    charge::DispatchInput in;
    in.mode = d.Mode;
    const charge::FeeWindowSetup setup = charge::feeWindowSetupForRow(d.rows()[0], in, d.RegKindLimit);
    // The test owns the window and calls its handlers through the plain pointer, which stays valid
    // until the end of the test.
    auto window = std::make_unique<GuangzhouFeeWindow>(GuangzhouScheme::Outpatient, nullptr);
    GuangzhouFeeWindow* w = window.get();
    w->setUpScheme(setup);
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); }); // no special disease
    w->LoadPatientAccounts(setup.accountClass);
    ASSERT_TRUE(w->enterItem(S("100300")));
    // Counts this visit's item rows at the insurer in the given state; "0" are those submitted but
    // not yet taken over.
    const auto items = [this](const char* state) {
        return db().queryValue(S("SELECT COUNT(*) FROM HIS_MZXM WHERE JYDJH = 'GZ0002' AND DRBZ = ") + QString::fromLatin1(state)).toInt();
    };
    const int lines = w->bill().lineCount();
    // The bill may hold lines without an item, and these are not submitted. The rows at the
    // insurer are therefore compared with this count and not with the line count.
    int withItems = 0;
    for (int i = 0; i < lines; ++i)
        withItems += w->bill().line(i).hasItem() ? 1 : 0;

    dialogs.answer(ui::Answer::Ok);
    w->btnTJYBClick();
    // Only the text after the first bar is compared, so the caption is left open.
    EXPECT_EQ(messages().last().section(u'|', 1), S("医保费用提交成功！\n\r\n请切换到医保客户端进行费用结算。"));
    EXPECT_EQ(items("0"), withItems);
    EXPECT_EQ(w->VisitCategory, S("11"));
    EXPECT_TRUE(w->ItemsSubmitted);
    EXPECT_FALSE(w->btnTJYB->isEnabled());
    EXPECT_TRUE(w->btnCXTJ->isEnabled());
    EXPECT_TRUE(w->btnOK->isEnabled());
    // Locked: the grid takes no keys.
    QTest::keyClick(w->SGridSFXM00, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->bill().lineCount(), lines);

    // No settlement yet.
    const QString bills = S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 900002");
    // Counted beforehand, because the patient may already have bills; what matters is that the
    // refused charge adds none.
    const int billsBefore = int(db().queryValue(bills).toInt());
    dialogs.answer(ui::Answer::Ok);
    w->btnOKClick();
    EXPECT_EQ(messages().last(), S("错误|医保没有对应费用结算信息\n\r请先在医保客户端进行费用结算！"));
    EXPECT_EQ(db().queryValue(bills).toInt(), billsBefore);

    dialogs.answer(ui::Answer::Ok);
    w->btnCXTJClick();
    EXPECT_EQ(messages().last().section(u'|', 1), S("费用已撤消提交"));
    EXPECT_EQ(items("0"), 0);
    EXPECT_FALSE(w->ItemsSubmitted);
    EXPECT_TRUE(w->btnTJYB->isEnabled());
    // After the withdrawal the charge button is off too: charging needs a standing submission.
    EXPECT_FALSE(w->btnOK->isEnabled());

    // Submitted again, then left: the untaken rows leave with the window.
    dialogs.answer(ui::Answer::Ok);
    w->btnTJYBClick();
    EXPECT_EQ(items("0"), withItems);
    // Closing must itself delete the rows, which needs the front connection; that is why the
    // connection is closed only afterwards.
    w->close();
    EXPECT_EQ(items("0"), 0);
    db::closeConnection(QString::fromLatin1(interfaces::InsuranceFrontDbName));
}

TEST_F(SchemeSearchDialogTest, ARegistrationClassWithoutChargesIsRefusedBeforeTheIdentityStep)
{
    // Class 8 is one that may not be charged. The visit is still listed by the search, and the
    // refusal comes only on choosing it.
    exec(S("UPDATE SF_BRXXB0 SET GHLB00 = 8 WHERE GHID00 = 800002"));
    TfrmMZSF_FYXX00_Search_pyjmmt d;
    d.SetMode(SchemeChargeMode);
    d.PageControl->setCurrentWidget(d.TabSheet2);
    d.edGHH000->setText(S("202612140002"));
    d.SearchRegistrations();
    dialogs.answer(ui::Answer::Ok);
    d.btnSelectClick();
    EXPECT_EQ(messages().last(), S("提示|挂的号别，不能进行收费！"));
    EXPECT_EQ(d.RegKindLimit, 3);
    // Another class goes on to the scheme test: the switch is off, so the closing message.
    exec(S("UPDATE SF_BRXXB0 SET GHLB00 = 3 WHERE GHID00 = 800002"));
    dialogs.answer(ui::Answer::Ok);
    d.btnSelectClick();
    EXPECT_EQ(messages().last(), S("错误|未开启番禺居民医保接口或非番禺居民医保病人，不可在本处操作!"));
    // The limit is set anew by each choice, from 3 for the refused class to 1 here, so nothing of
    // the earlier refusal stays behind.
    EXPECT_EQ(d.RegKindLimit, 1);
    // Neither refusal may have opened a window.
    EXPECT_TRUE(host.shown.empty());
}

} // namespace
