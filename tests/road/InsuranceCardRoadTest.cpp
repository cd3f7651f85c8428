#include "InsuranceClientStation.h"
#include "platform/core/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace his::test {
namespace {


// An insurance card swiped through the client from "门诊病人特殊费别修改": 张伟 is found by his
// visit card 66910001 and becomes insured; the client reports his insurance card as lost, and the
// swipe keeps it on the card blacklist of its centre class.
class InsuranceCardRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        ASSERT_TRUE(client.addToLoginIni());
        ASSERT_TRUE(client.start("[mzghsk]\nanswer=success\ncardno=440100000066\nid0000=P000066\nxming0=张伟\n"
                                 "valid0=TRUE\nicztmc=挂失\ngzztmc=在职\nfzxmc0=市职工医保\n"));
    }

    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(InsuranceCardRoad, ASwipeOfALostCardKeepsItOnTheBlacklist)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("全部门诊病人费别修改"));
            auto* card = child<QLineEdit>(&window, "edICKH00");
            ASSERT_TRUE(card && !card->isReadOnly());
            card->setFocus();
            settle();
            typeText(S("66910001"));
            press(Qt::Key_Return);
            ASSERT_EQ(child<QTableWidget>(&window, "DBGrid1")->rowCount(), 1);
            ASSERT_EQ(focused(), child<QComboBox>(&window, "edFBMC00_NEW"));
            typeText(S("医保"));
            press(Qt::Key_Return);

            answer(ui::Answer::Yes);   // 确认要对该病人的费别进行修改吗?
            answer(ui::Answer::Yes);   // the card is in the insurance reader
            answer(ui::Answer::No);    // not a rural-coop patient
            nextModal([&](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); });
            press(Qt::Key_S, Qt::AltModifier);
        });
        click(S("Action_BR_FB"));
        settle();

        const db::ResultSet listed = db().query(S("SELECT YBZXLB, YBKH00, YBID00, XM0000, ZT0000 FROM IC_YBHMD0"));
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed.first().str(u"YBZXLB"), S("1"));
        EXPECT_EQ(listed.first().str(u"YBKH00"), S("440100000066"));
        EXPECT_EQ(listed.first().str(u"XM0000"), S("张伟"));
        EXPECT_EQ(listed.first().str(u"ZT0000"), S("挂失"));
        const db::Row p = db().query(S("SELECT FBBH00, YBKH00 FROM BM_BRXXB0 WHERE BRID00 = 910001")).first();
        EXPECT_EQ(p.integer(u"FBBH00"), 3);
        EXPECT_EQ(p.str(u"YBKH00"), S("440100000066"));
    });
}

} // namespace
} // namespace his::test
