#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "server/tables/Accounts.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace his::test {
namespace {

// The patient account desk from the main window's keys: 吴清账's account is cleared (20.00 held
// back), 郑转账 returns his card, 冯冻结's frozen account is opened again with a new stop amount,
// and the forced window asks before clearing past 冯冻结's open prescription.
class AccountUpkeepRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YF_MZCFBLTS', '3650', '999'), ('YJ_XMYXTS', '3650', '999')"));
        save.commit();
        recordPrinting();
    }
    tables::Accounts::Row account(qint64 id) { return *tables::Accounts::find(db(), id, 1); }
    int refunds(qint64 id)
    {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE BRID00 = :id AND JFJE00 < 0"), {{S("id"), id}}).toInt();
    }
    // The window of the command, its card typed and the patient found.
    QWidget* open(const QString& action, const char* name, const char* card, const char* patient)
    {
        if (action.isEmpty())
            press(Qt::Key_F2, Qt::ControlModifier);
        else
            click(action);
        QWidget* window = activeChild();
        if (!window || window->objectName() != S(name)) {
            ADD_FAILURE() << "no window " << name;
            return nullptr;
        }
        EXPECT_EQ(window->windowTitle(), S("门诊病人账户维护"));
        auto* edit = child<QLineEdit>(window, "edICKH00");
        QTest::mouseClick(edit, Qt::LeftButton);
        settle();
        typeText(S(card));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(window, "edBRXM00")->text(), S(patient));
        return window;
    }
};

TEST_F(AccountUpkeepRoad, AccountsAreClearedReturnedAndEditedByKeys)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // Clearing: 100.00 in cash, 20.00 held back; one refund slip of 80.00.
        QWidget* window = open(QString(), "frmMZSF_MZBRZH_EDIT00", "66963001", "吴清账");
        ASSERT_TRUE(window);
        EXPECT_EQ(child<QComboBox>(window, "edJFLBMC")->currentText(), S("门诊预交金"));
        EXPECT_EQ(child<QComboBox>(window, "edSFDJ00")->currentText(), S("正常"));
        EXPECT_FALSE(child<QLineEdit>(window, "edPJXH00")->isVisible());
        const int told = int(messages().size());
        EXPECT_TRUE(child<QRadioButton>(window, "rbQZ0000")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(window, "btnOK")->isEnabled());
        // Alt+K is also the main menu's "就诊卡(&K)": the window the cashier works in takes it.
        press(Qt::Key_K, Qt::AltModifier);
        EXPECT_TRUE(child<QRadioButton>(window, "rbQZ0000")->isChecked());
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(int(messages().size()), told) << messages().join(u'|').toStdString();
        EXPECT_EQ(account(963001).cash, Money::fromYuan(20));
        EXPECT_EQ(account(963001).frozen, S("2"));
        EXPECT_EQ(refunds(963001), 1);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("吴清账")).size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("捌拾元整(￥80.00)")).size(), 1u);

        // Card return: the whole transfer balance goes back and the card is taken.
        window = open(QString(), "frmMZSF_MZBRZH_EDIT00", "66963002", "郑转账");
        ASSERT_TRUE(window);
        press(Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(child<QRadioButton>(window, "rbTK0000")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(window, "edPJXH00")->isVisible());
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(account(963002).transfer, Money());
        EXPECT_EQ(account(963002).frozen, S("3"));
        EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = '66963002'")).toString(), S("4"));
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(test::findText(printed[1], S("伍拾元整(￥50.00)")).size(), 1u);

        // An edit: the frozen account made normal with a stop amount of 5.
        window = open(QString(), "frmMZSF_MZBRZH_EDIT00", "66963003", "冯冻结");
        ASSERT_TRUE(window);
        EXPECT_EQ(child<QComboBox>(window, "edSFDJ00")->currentText(), S("冻结"));
        auto* state = child<QComboBox>(window, "edSFDJ00");
        QTest::mouseClick(state->lineEdit(), Qt::LeftButton);
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("正常"));
        QTest::mouseClick(child<QLineEdit>(window, "edTYJE00"), Qt::LeftButton);
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("5"));
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(account(963003).frozen, S("0"));
        EXPECT_EQ(account(963003).stopAmount, Money::fromYuan(5));
        EXPECT_EQ(printed.size(), 2u) << "an edit prints nothing";

        // The forced window: 冯冻结's unbilled prescription is asked about; No keeps the account.
        window = open(S("Action_BR_MZBRQZTK"), "frmMZSF_MZBRQZTK", "66963003", "冯冻结");
        ASSERT_TRUE(window);
        EXPECT_TRUE(child<QRadioButton>(window, "rbTK0000")->isChecked());
        EXPECT_FALSE(child<QComboBox>(window, "edSFDJ00")->isEnabled());
        answer(ui::Answer::No);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().last().contains(S("有未记帐的处方:12月10日"))) << messages().last().toStdString();
        EXPECT_EQ(account(963003).cash, Money::fromYuan(30));
        answer(ui::Answer::Yes);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(account(963003).cash, Money());
        EXPECT_EQ(account(963003).frozen, S("2"));
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(test::findText(printed[2], S("叁拾元整(￥30.00)")).size(), 1u);
    });
}

// The balance query finds 吴清账's account by her whole name (not by a part of it) and sums it; the
// fee query lists her payments by her record number.
TEST_F(AccountUpkeepRoad, BalancesAndPaymentsAreListedByKeys)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_TJ_BRZHXXTJ"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmZYSF_ZYBR00_ZHXXTJ"));
        EXPECT_EQ(query->windowTitle(), S("门诊病人分户信息查询"));
        auto* name = child<QLineEdit>(query, "edBRXM00");
        QTest::mouseClick(name, Qt::LeftButton);
        typeText(S("吴清"));
        // Alt+U is also the main menu's "系统维护(&U)": the query window takes it.
        press(Qt::Key_U, Qt::AltModifier);
        auto* list = child<QTableView>(query, "DBGridEh1");
        EXPECT_EQ(list->model()->rowCount(), 0) << "a part of a name finds nothing";
        QTest::mouseClick(name, Qt::LeftButton);
        press(Qt::Key_End);
        typeText(S("账"));
        press(Qt::Key_U, Qt::AltModifier);
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), S("吴清账"));
        EXPECT_EQ(list->model()->index(0, 9).data().toString(), S("100.00"));
        EXPECT_TRUE(child<QLabel>(query, "lbFooter")->text().contains(S("帐户余额:100.00")));

        // The special print: the list on the spreadsheet print window, saved as a workbook and read back.
        nextModal([&](QDialog& sheetWindow) {
            const QStringList texts = savedSheetCells(sheetWindow);
            const QString all = texts.join(u'|');
            EXPECT_TRUE(all.contains(S("病人账户信息统计表"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("吴清账"))) << all.toStdString();
            EXPECT_TRUE(texts.contains(S("100")) || texts.contains(S("100.00"))) << all.toStdString();
            press(Qt::Key_Escape);
        });
        // Alt+T is also the main menu's "统计(&T)".
        press(Qt::Key_T, Qt::AltModifier);
        settle();

        // Her deposit refunded by a clearing shows among her payments in the fee query.
        {
            db::SaveScope save(db());
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFSMC, CZYXM0, JFBZ00) "
                        "VALUES (963901, 963001, 1, -80, :d, '10:00:00', '现金', '王收费', '1')"),
                      {{S("d"), db().serverNow().toString(S("yyyyMMdd"))}});
            save.commit();
        }
        click(S("Action_TJ_fycir"));
        QWidget* fees = activeChild();
        ASSERT_TRUE(fees && fees->objectName() == S("frmMZSF_FYCir0"));
        QTest::mouseClick(child<QLineEdit>(fees, "edBRBLH0"), Qt::LeftButton);
        typeText(S("ZH963001"));
        press(Qt::Key_Return);
        auto* payments = child<QTableView>(fees, "DBGridEh3");
        ASSERT_EQ(payments->model()->rowCount(), 1);
        EXPECT_EQ(payments->model()->index(0, 0).data().toString(), S("963901"));
        EXPECT_EQ(child<QLabel>(fees, "lbJZRQ00")->text(), S("收费日期"));
    });
}

// The registration query's "详细信息" opens 吴清账's account details on her settled fees, with her
// account and deposit on their pages.
TEST_F(AccountUpkeepRoad, ThePatientsAccountDetailsOpenFromTheRegistrationQuery)
{
    {
        db::SaveScope save(db());
        const QString today = db().serverNow().toString(S("yyyyMMdd"));
        db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00, THBZ00) "
                    "VALUES (963302, 'ZH963302', 963001, :d, '10:00:00', 1, '0')"),
                  {{S("d"), today}});
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFSMC, CZYXM0, JFBZ00) "
                    "VALUES (963902, 963001, 1, 100, :d, '09:00:00', '现金', '王收费', '0')"),
                  {{S("d"), today}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_GH_GHCir"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_GuaHaoCir"));
        QTest::mouseClick(child<QLineEdit>(query, "edBRBLH0"), Qt::LeftButton);
        typeText(S("ZH963001"));
        QTest::mouseClick(child<QPushButton>(query, "btnQuery"), Qt::LeftButton);
        settle();
        QWidget* result = activeChild();
        ASSERT_TRUE(result && result->objectName() == S("frmMZSF_GuaHaoDetail")) << messages().join(u'\n').toStdString();
        auto* grid = child<QTableView>(result, "DBGrid1");
        ASSERT_GE(grid->model()->rowCount(), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::mouseClick(child<QPushButton>(result, "btnDetail"), Qt::LeftButton);
        settle();
        QWidget* details = activeChild();
        ASSERT_TRUE(details && details->objectName() == S("frmMZSF_BRXX00_ZHXX00")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(details->windowTitle(), S("病人详细信息"));
        EXPECT_EQ(child<QLineEdit>(details, "edBRXM00")->text(), S("吴清账"));
        EXPECT_EQ(child<QLineEdit>(details, "edBRBLH0")->text(), S("ZH963001"));
        EXPECT_EQ(child<QTabWidget>(details, "PageControl1")->currentIndex(), 3);
        auto* accounts = child<QTableView>(details, "DBGrid2");
        ASSERT_EQ(accounts->model()->rowCount(), 1);
        EXPECT_EQ(accounts->model()->index(0, 1).data().toString(), S("门诊预交金"));
        auto* payments = child<QTableView>(details, "DBGridEh1");
        ASSERT_EQ(payments->model()->rowCount(), 1);
        EXPECT_EQ(payments->model()->index(0, 1).data().toString(), S("交费"));
        EXPECT_EQ(payments->model()->index(0, 4).data().toString(), S("100.00"));
        EXPECT_EQ(child<QLabel>(details, "lbJFJE00")->text(), S("合计  交费金额:100.00"));
    });
}

} // namespace
} // namespace his::test
