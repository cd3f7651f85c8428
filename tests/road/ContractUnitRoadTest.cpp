#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "support/Stations.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// The contracted units' desks from the main window's menu: guarantees and allowed arrears on the
// deposit accounts, and the unit's transfer to its members' cards.
class ContractUnitRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The card edits take typed card numbers through the card library.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    }
    Money allowed(qint64 patient)
    {
        return db().queryValue(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).toMoney();
    }
    Money transfer(qint64 patient)
    {
        return db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).toMoney();
    }
    static int rowOf(QTableView* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
};

// 林海生 (card 66962001) gets a 200.00 guarantee from 周主任 by keys, then it is cancelled.
TEST_F(ContractUnitRoad, AGuaranteeIsRegisteredAndCancelledInItsList)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_YJJ_DBGL"));
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == S("frmZYSF_DanBaoCir"));
        auto* grid = child<QTableView>(list, "DBGrid1");
        press(Qt::Key_U, Qt::AltModifier);
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), S("方志远"));

        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("添加新的病人担保信息"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "edICKH00"));
            typeText(S("66962001"));
            press(Qt::Key_Return);
            EXPECT_EQ(child<QLineEdit>(&d, "edXM0000")->text(), S("林海生"));
            ASSERT_EQ(focused(), child<QComboBox>(&d, "edZWXM00"));
            typeText(S("周主任"));
            press(Qt::Key_Return);
            EXPECT_EQ(child<QLineEdit>(&d, "edXKH000")->text(), S("DB9610"));
            // A wrong password first: refused, the dialog stays.
            typeText(S("8887"));
            press(Qt::Key_Return);
            typeText(S("200"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Q, Qt::AltModifier);
            EXPECT_EQ(messages().last(), S("提示|口令不正确！"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "edDBKL00"));
            child<QLineEdit>(&d, "edDBKL00")->clear();
            typeText(S("8888"));
            answer(ui::Answer::No);   // no notice
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(allowed(962001), *Money::parse(u"200"));
        ASSERT_EQ(grid->model()->rowCount(), 2);
        const int row = rowOf(grid, 1, S("林海生"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid->model()->index(row, 7).data().toString(), S("周主任"));
        grid->selectRow(row);
        answer(ui::Answer::Yes);
        press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(allowed(962001), Money());
        EXPECT_EQ(grid->model()->rowCount(), 1);
        // Shown with the cancelled rows, it cannot be cancelled again.
        press(Qt::Key_Y, Qt::AltModifier);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        grid->selectRow(rowOf(grid, 1, S("林海生")));
        answer(ui::Answer::Ok);
        press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(messages().last(), S("系统提示|您所选择的设置担保的记录已失效！"));
        list->close();
        settle();

        // The arrears list searches as soon as a card is typed; 吴科长 allows 苏雅琴 50.00.
        click(S("Action_YJJ_QFGL"));
        QWidget* arrears = activeChild();
        ASSERT_TRUE(arrears && arrears->objectName() == S("frmZYSF_QianFeiGL"));
        child<QLineEdit>(arrears, "edICKH00")->setFocus();
        settle();
        answer(ui::Answer::Ok);
        typeText(S("66962002"));
        press(Qt::Key_Return);
        EXPECT_EQ(messages().last(), S("提示|系统没有找到病人的欠费设置信息！"));
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("添加新的病人欠费信息"));
            typeText(S("66962002"));
            press(Qt::Key_Return);
            typeText(S("吴科长"));
            press(Qt::Key_Return);
            typeText(S("8888"));
            press(Qt::Key_Return);
            typeText(S("50"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(allowed(962002), *Money::parse(u"50"));
    });
}

// The unit's transfer: its three members ticked and topped up by 50.00; then the void, which asks
// and waits for a second person (not the operator, with the right).
TEST_F(ContractUnitRoad, TheUnitTopsUpItsMembersAndVoidsTheirBalances)
{
    {
        db::SaveScope save(db());
        grantModules(save, "1002", {"416A"});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_DW_YJJCZ"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FRMMZSF_DWJK00"));
        auto* units = child<QComboBox>(w, "Com_dwmc");
        ASSERT_EQ(focused(), units);
        typeText(S("x"));   // no typing in the unit list
        EXPECT_EQ(units->currentText(), S("(TJ01)岚舟体检单位"));
        press(Qt::Key_Down);
        EXPECT_EQ(units->currentText(), S("(TY01)岚舟港务集团"));
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BitBtn_cx"));
        press(Qt::Key_Space);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn6"), Qt::LeftButton);
        auto* amount = child<QLineEdit>(w, "Edit_je");
        amount->setFocus();
        amount->selectAll();
        typeText(S("50"));
        QTest::mouseClick(child<QPushButton>(w, "Bitn_ok"), Qt::LeftButton);
        EXPECT_EQ(transfer(962001), *Money::parse(u"170"));
        EXPECT_EQ(transfer(962002), *Money::parse(u"50"));
        EXPECT_EQ(transfer(962003), *Money::parse(u"85.5"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE ZFFSMC = '转账' AND BRID00 IN (962001, 962002, 962003)"))
                      .toInt(),
                  3);

        setSystemParameter(db(), "SF_SFDWJKXYYZ", "Y");
        QTest::mouseClick(child<QPushButton>(w, "BitBtn6"), Qt::LeftButton);
        answer(ui::Answer::Yes);   // 确认作废
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("特约单位就诊卡充值验证"));
            typeText(S("1001"));
            press(Qt::Key_Return);
            typeText(S("1234"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Return);
            EXPECT_EQ(messages().last(), S("|验证人不能是本人！"));
            auto* user = child<QLineEdit>(&d, "edtUser");
            user->clear();
            typeText(S("1002"));
            press(Qt::Key_Return);
            child<QLineEdit>(&d, "edtPasswd")->clear();
            typeText(S("abcd"));
            press(Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
        for (const qint64 id : {962001, 962002, 962003})
            EXPECT_EQ(transfer(id), Money()) << id;
    });
}

} // namespace
} // namespace his::test
