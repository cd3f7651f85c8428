#include "Road.h"

#include "charge/ui/FeeGridModel.h"
#include "demo/schemes/ResidentDemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pyjmyb.h"
#include "session/ChargeParameters.h"
#include "support/CentreLedgers.h"
#include "support/PageAssert.h"
#include "support/ResidentBridgeStandIn.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

using charge::FeeGridModel;

// The demo's Panyu residents at F5: the residents' bridge confirms the resident and lists his
// approvals, the cashier ticks one disease and the residents' fee window opens on the visit with
// its unpaid registration fee; items are keyed and priced wholly in cash under the scheme.
class ResidentSchemeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPYJMYBJK', 'Y', '999'), "
                    "('SF_SFSYJZSX', 'Y', '999')"));
        save.commit();
        ASSERT_TRUE(installResidentBridge(schemes::residentBridgeDemoScript()));
    }
    void TearDown() override
    {
        EXPECT_TRUE(centreAgreesWithHospital(BridgeCentre::Resident)); // the program's connection is closed
        Road::TearDown();
    }

    void searchVisit(qint64 visitId)
    {
        const QString visit =
            db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), visitId}}).toString();
        nextModal([visit](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(visit);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Yes); // 该病人为番禺居民医保病人,是否连番禺居民医保接口？
    }

    QWidget* openResidentVisit()
    {
        searchVisit(schemes::DemoPanyuResidentPatient);
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyjmyb_tsbz"));
            EXPECT_EQ(picker.windowTitle(), S("选择病种"));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(0)->text(), S("|特诊审批号|病种名称                      |开始时间  |终止时间  "));
            EXPECT_TRUE(list->item(2)->text().startsWith(S("|JSJM0691B |糖尿病 "))) << list->item(2)->text().toStdString();
            EXPECT_EQ(child<QLineEdit>(&picker, "edtbrxm")->text(), S("李居民"));
            EXPECT_EQ(child<QLineEdit>(&picker, "edtCSRQ")->text(), S("参保缴费"));
            EXPECT_EQ(child<QLineEdit>(&picker, "edtGZDW")->text(), S("老年居民"));
            list->setFocus();
            list->setCurrentRow(2);
            press(Qt::Key_Space);
            EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为"糖尿病",确认吗?
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        EXPECT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmyb")) << messages().join(u'\n').toStdString();
        return fee;
    }

    // A prescription of 25.20 for the visit, unpaid: with the registration fee the window holds 26.20.
    QString addPrescription()
    {
        const QString rx = db().serverNow().date().toString(S("yyyyMMdd")) + S("691");
        db::SaveScope save(db());
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, ZYMRCS, "
                    "YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, SRSJ00, ZYDJFY, THBZ00) SELECT :rx, '0', '0', BRID00, GHID00, "
                    "GHH000, '李居民', '女', 0, 0, '0', 210, 3001, '陈立', GHRQ00, '08:30:00', 0, '0' FROM SF_BRXXB0 "
                    "WHERE GHID00 = :visit"),
                  {{S("rx"), rx}, {S("visit"), schemes::DemoPanyuResidentPatient}});
        save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, GFJE00, "
                    "QZFJE0, THBZ00) VALUES (600691, :rx, 102400, '阿莫西林胶囊', '0.25g*24粒', '盒', 12.60, 2, 1, 0, 0, '0')"),
                  {{S("rx"), rx}});
        save.commit();
        return rx;
    }
    // The settlement dialog to come, confirmed by Alt+Q.
    void confirmSettlement()
    {
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
    }
    void submit()
    {
        press(Qt::Key_W, Qt::AltModifier);
        settle();
    }
    QString recordState()
    {
        const db::ResultSet row = db().query(S("SELECT CXZT00 FROM SF_PYJMYB"));
        return row.size() == 1 ? row.first().str(u"CXZT00") : S("%1 rows").arg(row.size());
    }

    static QTableView* grid(QWidget* fee) { return child<QTableView>(fee, "SGridSFXM00"); }
    static QString cell(QWidget* fee, int row, int column) { return grid(fee)->model()->index(row, column).data().toString(); }
    static QPoint cursor(QWidget* fee)
    {
        const QModelIndex i = grid(fee)->currentIndex();
        return {i.row(), i.column()};
    }
    void clickCell(QWidget* fee, int row, int column)
    {
        QTableView* g = grid(fee);
        const QModelIndex i = g->model()->index(row, column);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        settle();
    }
    void pickFirst(const QString& more)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
    }
};

TEST_F(ResidentSchemeRoad, TheResidentsWindowOpensThroughTheBridgeAndPricesItsItems)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        EXPECT_TRUE(fee->windowTitle().startsWith(S("门诊病人费用登记(番禺居民门慢项目登记) -- [医保账户余额: 、姓名:李居民、类别:居民")))
            << fee->windowTitle().toStdString();
        // The window keeps the resident and the disease chosen at its opening.
        auto* own = qobject_cast<schemes::TfrmMZSF_FYXX00_REG000_pyjmyb*>(fee);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->insuredCopy().diseaseCode, S("M02"));
        EXPECT_EQ(own->insuredCopy().diseaseApprovalNo, S("JSJM0691B"));
        EXPECT_EQ(own->insuredCopy().idCardNo, QString::fromLatin1(schemes::DemoPanyuResidentIdNo));
        EXPECT_EQ(own->insuredCopy().medicalCategory, S("12"));
        EXPECT_EQ(child<QPushButton>(fee, "btnPYYB")->text(), S("提交番禺居民(&W)"));
        EXPECT_FALSE(child<QPushButton>(fee, "btnOK")->isVisible());
        // The unpaid registration fee stands on the bill as a registration line.
        QTableView* g = grid(fee);
        ASSERT_TRUE(g);
        EXPECT_EQ(cell(fee, 0, 0), S("挂号记账"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Name), S("挂号费"));
        EXPECT_EQ(money(fee, "edHJJE00"), S("1.00"));
        EXPECT_TRUE(child<QWidget>(fee, "Panel10")->isVisible()) << "the account limit applies to fee class 82";
        EXPECT_FALSE(child<QLineEdit>(fee, "edJZSX")->isReadOnly());

        // Enter on the registration line's doctor opens the next line; two items by pinyin follow
        // and the Enter walk runs from the quantity to the line after.
        ASSERT_EQ(g->model()->rowCount(), 1);
        clickCell(fee, 0, FeeGridModel::Doctor);
        press(Qt::Key_Return);
        const int first = 1;
        ASSERT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(cursor(fee), QPoint(first, FeeGridModel::Name));
        pickFirst(S("dt"));
        press(Qt::Key_X);
        EXPECT_EQ(cell(fee, first, FeeGridModel::Name), S("心电图"));
        EXPECT_EQ(cell(fee, first, FeeGridModel::Cash), S("20.00")) << "wholly cash under the residents' scheme";
        EXPECT_EQ(cell(fee, first, FeeGridModel::SelfPaid), S("20.00"));
        EXPECT_EQ(money(fee, "edJZJE00"), S("0.00"));
        clickCell(fee, first, FeeGridModel::Quantity);
        typeText(S("2"));
        press(Qt::Key_Return);
        EXPECT_EQ(cursor(fee), QPoint(first, FeeGridModel::SelfPaid));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        EXPECT_EQ(cursor(fee), QPoint(first, FeeGridModel::Doctor));
        press(Qt::Key_Return);
        EXPECT_EQ(cursor(fee), QPoint(first + 1, FeeGridModel::Name));
        pickFirst(S("y"));
        press(Qt::Key_H);
        EXPECT_EQ(cell(fee, first + 1, FeeGridModel::Name), S("换药"));
        EXPECT_EQ(money(fee, "edHJJE00"), S("53.50"));
        EXPECT_EQ(money(fee, "edZFJE00"), S("53.50"));

        // Del removes the keyed line; the registration line is the visit's.
        clickCell(fee, first + 1, FeeGridModel::Name);
        press(Qt::Key_Delete);
        EXPECT_EQ(money(fee, "edHJJE00"), S("41.00"));

        // Ctrl on the keyed line: a combination's members go on new lines at the end.
        clickCell(fee, first, FeeGridModel::Name);
        nextModal([](QDialog& package) {
            EXPECT_EQ(package.windowTitle(), S("组合项目输入"));
            typeText(S("jmsyt"));
            press(Qt::Key_Return);
            typeText(S("zq"));
            press(Qt::Key_Return);
            press(Qt::Key_Space);
        });
        press(Qt::Key_Control);
        ASSERT_EQ(g->model()->rowCount(), first + 4);
        EXPECT_EQ(cell(fee, first + 1, FeeGridModel::Name), S("静脉输液"));
        EXPECT_EQ(cell(fee, first + 3, FeeGridModel::Doctor), S("郑强"));
        EXPECT_EQ(money(fee, "edHJJE00"), S("57.50"));
        EXPECT_EQ(money(fee, "edZFJE00"), S("57.50"));
        EXPECT_EQ(cursor(fee), QPoint(first + 3, FeeGridModel::Doctor));

        // The account limit takes digits and a point only; Enter goes to the exit button, the
        // save button of this window being hidden.
        auto* limit = child<QLineEdit>(fee, "edJZSX");
        limit->setFocus();
        limit->selectAll();
        typeText(S("a12.5"));
        EXPECT_EQ(limit->text(), S("12.5"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QPushButton>(fee, "BitBtn2"));

        // Esc asks; No keeps the window, Yes closes it.
        answer(ui::Answer::No);
        press(Qt::Key_Escape);
        EXPECT_EQ(activeChild(), fee);
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        EXPECT_EQ(messages().last(), S("退出确认|确定放弃对病人进行费用登记吗?"));
        EXPECT_TRUE(mdi()->subWindowList().isEmpty());
        // The centre was asked for the person and his approvals, each call closed.
        EXPECT_EQ(residentBridgeLines("HNBridge.log", S("CreateInstace|")).size(),
                  residentBridgeLines("HNBridge.log", S("DestroyInstance|")).size());
    });
}

TEST_F(ResidentSchemeRoad, AStoppedResidentIsRefusedAndAPausedOneIsCharged)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        searchVisit(schemes::DemoPanyuResidentStoppedPatient);
        answer(ui::Answer::Ok);
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        EXPECT_TRUE(mdi()->subWindowList().isEmpty());
        EXPECT_TRUE(messages().join(u'\n').contains(S("错误|该病人不是正常的“参保缴费”状态，不能进行医保收费!")))
            << messages().join(u'\n').toStdString();

        // A paused resident goes on; cancelling the picker without a tick opens the window without a disease.
        searchVisit(schemes::DemoPanyuResidentPausedPatient);
        nextModal([](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyjmyb_tsbz"));
            press(Qt::Key_Escape);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmyb")) << messages().join(u'\n').toStdString();
    });
}

// The resident's prescription comes with the visit; the cashier takes it off and adds it again
// with End, looks at the slips with Home, and submits: the centre registers the visit, takes the
// rows and settles; the cashier confirms, the self-paid part is paid and the invoice printed.
TEST_F(ResidentSchemeRoad, AChargeGoesThroughTheCentreToThePaymentAndTheInvoice)
{
    recordPrinting();
    const QString rx = addPrescription();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        ASSERT_TRUE(g);
        const auto rxRow = [&]() {
            for (int row = 0; row < g->model()->rowCount(); ++row)
                if (g->model()->index(row, FeeGridModel::DocNo).data().toString() == rx)
                    return row;
            return -1;
        };
        ASSERT_GE(rxRow(), 0) << "the visit's prescription comes with the window";
        EXPECT_EQ(money(fee, "edHJJE00"), S("26.20"));
        EXPECT_EQ(money(fee, "edZFJE00"), S("26.20")) << "wholly cash under the scheme";

        clickCell(fee, rxRow(), FeeGridModel::Name);
        press(Qt::Key_Delete);
        EXPECT_EQ(rxRow(), -1);
        EXPECT_EQ(money(fee, "edHJJE00"), S("1.00"));
        nextModal([&](QDialog& dialog) {
            auto* list = child<QTableWidget>(&dialog, "DBGridEh1");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->rowCount(), 1);
            auto* all = child<QPushButton>(&dialog, "btnAll");
            ASSERT_TRUE(all && all->isEnabled());
            QTest::mouseClick(all, Qt::LeftButton);
        });
        press(Qt::Key_End);
        EXPECT_GE(rxRow(), 0);
        ASSERT_EQ(money(fee, "edHJJE00"), S("26.20"));
        // Home: the visit has no slips waiting; the slip picker lists none and adds nothing.
        nextModal([&](QDialog& slips) {
            EXPECT_EQ(slips.windowTitle(), S("添加病人医技单信息"));
            auto* cancel = child<QPushButton>(&slips, "BtnCancel");
            ASSERT_TRUE(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        press(Qt::Key_Home);
        EXPECT_EQ(money(fee, "edHJJE00"), S("26.20")) << messages().join(u'\n').toStdString();

        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(settled.windowTitle(), S("结算业务号:JS1001"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFY")->text(), S("26.2"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtSBZFJE")->text(), S("18.34"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFJE00")->text(), S("7.86"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edYFJE00")->text(), S("7.86"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();

        // The centre heard the visit, its two rows and the settlement, and nothing was reversed.
        const QStringList visit = residentBridgeLines("HNBridge.ledger", S("2040|"));
        ASSERT_EQ(visit.size(), 1);
        EXPECT_TRUE(visit[0].contains(S("|YLLB=12|JZLB=1|"))) << visit[0].toStdString();
        EXPECT_TRUE(visit[0].contains(S("|TZDXSPH=JSJM0691B|"))) << visit[0].toStdString();
        EXPECT_EQ(residentBridgeLines("HNBridge.ledger", S("ROW|")).size(), 2);
        EXPECT_EQ(residentBridgeLines("HNBridge.ledger", S("2004|")).size(), 1);
        EXPECT_TRUE(residentBridgeLines("HNBridge.ledger", S("2005|")).isEmpty());
        const db::ResultSet row = db().query(S("SELECT * FROM SF_PYJMYB"));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().str(u"PBZDM0"), S("M02"));
        const qint64 settlement = row.first().integer(u"JZDH00");
        ASSERT_NE(settlement, 0);
        const db::ResultSet j = db().query(S("SELECT ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}});
        ASSERT_EQ(j.size(), 1u);
        EXPECT_EQ(j.first().money(u"ZFJE00").toString(2), S("7.86"));
        EXPECT_EQ(j.first().money(u"JZJE00").toString(2), S("18.34"));
        EXPECT_FALSE(printed.empty()) << "the invoice";
    });
}

// A residents' charge of a keyed item (the registration fee is left to the registration desk) is
// refunded whole at F7: the centre cancels the settlement and the visit first, and the refund
// writes the negated copy of the settlement's record.
TEST_F(ResidentSchemeRoad, ARefundedChargeIsCancelledAtTheCentreFirst)
{
    recordPrinting();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        clickCell(fee, 0, FeeGridModel::Doctor);
        press(Qt::Key_Return);
        pickFirst(S("dt"));
        press(Qt::Key_X);
        ASSERT_EQ(cell(fee, 1, FeeGridModel::Name), S("心电图"));
        clickCell(fee, 0, FeeGridModel::Name);
        press(Qt::Key_Delete);
        ASSERT_EQ(money(fee, "edHJJE00"), S("20.00")) << messages().join(u'\n').toStdString();
        confirmSettlement();
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        submit();
        ASSERT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
        const db::ResultSet record = db().query(S("SELECT JZDH00 FROM SF_PYJMYB WHERE CXZT00 = '1'"));
        ASSERT_EQ(record.size(), 1u);
        const qint64 settlement = record.first().integer(u"JZDH00");

        refundWholeVisit(db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"),
                                         {{S("id"), schemes::DemoPanyuResidentPatient}}).toString());
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功"))) << messages().join(u'\n').toStdString();
        QStringList cancelled;
        for (const char* fn : {"2005|", "2010|", "2003|"})
            cancelled << residentBridgeLines("HNBridge.ledger", QString::fromLatin1(fn));
        ASSERT_EQ(cancelled.size(), 3) << cancelled.join(u'\n').toStdString();
        EXPECT_TRUE(cancelled[0].contains(S("|JSYWH=JS1001|"))) << cancelled[0].toStdString();
        QStringList states;
        for (const db::Row& r : db().query(S("SELECT CXZT00 FROM SF_PYJMYB ORDER BY CXZT00")))
            states << r.str(u"CXZT00").trimmed();
        EXPECT_EQ(states, (QStringList{S("-1"), S("0")}));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :j AND HJJE00 < 0"), {{S("j"), settlement}}).toInt(), 1);
    });
}

// The cashier declines the centre's settlement: it is reversed at the centre and may be sent again.
TEST_F(ResidentSchemeRoad, ADeclinedSettlementIsReversedAtTheCentre)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        ASSERT_EQ(money(fee, "edHJJE00"), S("1.00"));
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            press(Qt::Key_X, Qt::AltModifier);
        });
        answer(ui::Answer::Ok); // 撤消提交成功！
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|撤消提交成功！"))) << messages().join(u'\n').toStdString();
        QStringList cancelled;
        for (const char* fn : {"2005|", "2010|", "2003|"})
            cancelled << residentBridgeLines("HNBridge.ledger", QString::fromLatin1(fn));
        ASSERT_EQ(cancelled.size(), 3);
        EXPECT_TRUE(cancelled[0].endsWith(S("|JZJLH=JZ1001|JSYWH=JS1001|rows=0|"))) << cancelled[0].toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJMYB")).toInt(), 0);
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit);
        EXPECT_TRUE(submit->isEnabled()) << "a reversed submission may be sent again";
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty());
    });
}

// Under the half-up rounding with the raise to the jiao, the payment dialog's cash row offers
// 7.86 as 7.9; the charge is paid, invoiced and joined to the submission.
TEST_F(ResidentSchemeRoad, TheSelfPaidPartIsOfferedInJiao)
{
    addPrescription();
    start(loginAs(S("1001"), S("1234")), [&] {
        session::chargeParameters.rounding.useRoundHalfUp = S("Y");
        session::chargeParameters.rounding.roundUpToJiao = true;
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        ASSERT_EQ(money(fee, "edHJJE00"), S("26.20"));
        confirmSettlement();
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edYFJE00")->text(), S("7.86"));
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->item(0, 1)->text(), S("现金"));
            EXPECT_EQ(rows->item(0, 3)->text(), S("7.9"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        submit();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(recordState(), S("1"));
        session::chargeParameters.rounding.useRoundHalfUp = S("N");
        session::chargeParameters.rounding.roundUpToJiao = false;
    });
}

// The centre pays it all: after the settlement's confirmation no payment dialog comes, the charge
// is stored, its invoice printed, and the next-patient question closes the window.
TEST_F(ResidentSchemeRoad, ASettlementTheCentrePaysWhollyNeedsNoPayment)
{
    ASSERT_TRUE(installResidentBridge(schemes::residentBridgeDemoScript() + S("\n[FN:2004]\nFundPercent=100\n")));
    addPrescription();
    recordPrinting();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openResidentVisit();
        ASSERT_TRUE(fee);
        ASSERT_EQ(money(fee, "edHJJE00"), S("26.20"));
        confirmSettlement();
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        submit();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(recordState(), S("1"));
        const db::ResultSet j = db().query(S("SELECT j.ZFJE00, j.JZJE00 FROM SF_JZB000 j JOIN SF_PYJMYB p ON p.JZDH00 = j.JZDH00"));
        ASSERT_EQ(j.size(), 1u);
        EXPECT_EQ(j.first().money(u"ZFJE00").toString(2), S("0.00"));
        EXPECT_EQ(j.first().money(u"JZJE00").toString(2), S("26.20"));
        EXPECT_FALSE(printed.empty()) << "the invoice";
    });
}

} // namespace
} // namespace his::test
