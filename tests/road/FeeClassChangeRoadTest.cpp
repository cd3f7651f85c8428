#include "InsuranceClientStation.h"
#include "platform/core/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace his::test {
namespace {


// "门诊病人费别修改" from the card menu: 林小红 (BL910005, no card, 无卡自费) becomes insured;
// the change is saved only once the insurance client has read her card.
class FeeClassChangeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        ASSERT_TRUE(client.addToLoginIni());
    }
    db::Row patient()
    {
        return db().query(S("SELECT FBBH00, YBLB00, YBKH00, YBID00 FROM BM_BRXXB0 WHERE BRID00 = 910005")).first();
    }
    // In the window: the patient by her record number, the new class typed, then Alt+S.
    void changeToInsured(QDialog& window)
    {
        auto* record = child<QLineEdit>(&window, "edBRBLH0");
        ASSERT_TRUE(record);
        if (focused() != record) {
            record->setFocus();
            settle();
        }
        typeText(S("BL910005"));
        press(Qt::Key_Return);
        auto* grid = child<QTableWidget>(&window, "DBGrid1");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 2)->text(), S("林小红"));
        ASSERT_EQ(focused(), child<QComboBox>(&window, "edFBMC00_NEW"));
        typeText(S("医保"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QComboBox>(&window, "edYBZXMC_NEW")->currentText(), S("市职工医保"));
    }

    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(FeeClassChangeRoad, AChangeToInsuredIsSavedOnlyAfterTheClientReadTheCard)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.objectName(), S("frmZYSF_FBEDIT"));
            EXPECT_EQ(window.windowTitle(), S("一般门诊病人费别修改"));
            changeToInsured(window);

            // No client answers and the cashier cancels the wait: nothing is saved, the window stays.
            answer(ui::Answer::Yes);   // 确认要对该病人的费别进行修改吗?
            answer(ui::Answer::Yes);   // the card is in the insurance reader
            answer(ui::Answer::No);    // not a rural-coop patient
            nextModal([&](QDialog&) { press(Qt::Key_Escape); });
            answer(ui::Answer::Ok);    // 医保接口失败,原因:用户取消医院系统的医保接口操作!
            press(Qt::Key_S, Qt::AltModifier);
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(messages().contains(S("提示|医保接口失败,原因:用户取消医院系统的医保接口操作!")));
            EXPECT_EQ(patient().integer(u"FBBH00"), 6);

            // The client reads the card: the change is saved with its number and the window closes.
            ASSERT_TRUE(client.start("[mzghsk]\nanswer=success\ncardno=440100000055\nid0000=P000055\nxming0=林小红\n"
                                     "valid0=TRUE\nicztmc=有效\ngzztmc=在职\nfzxmc0=市医保\n"));
            answer(ui::Answer::Yes);
            answer(ui::Answer::Yes);
            answer(ui::Answer::No);
            nextModal([&](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); });
            press(Qt::Key_S, Qt::AltModifier);
        });
        click(S("Action_br_fb01"));
        settle();
        const db::Row p = patient();
        EXPECT_EQ(p.integer(u"FBBH00"), 3);
        EXPECT_EQ(p.str(u"YBKH00"), S("440100000055"));
        EXPECT_EQ(p.str(u"YBID00"), S("P000055"));
        EXPECT_EQ(p.str(u"YBLB00"), S("1"));
    });
}

} // namespace
} // namespace his::test
