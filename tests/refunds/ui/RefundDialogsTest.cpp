// The auditor dialog behind the refund's auditor check, and the approval prompt.
#include "refunds/ui/RefundDialogs.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/ModuleRights.h"
#include "session/PasswordForms.h"
#include "support/Fixtures.h"
#include "support/Stations.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::refunds {
namespace {

// Runs each test with cashier 11 signed in and a second cashier, 12, who can act as auditor. The
// auditor tests queue what the dialog or message box will receive before calling the code that
// opens it.
class RefundDialogs : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the inserts below already use db().
        DbTest::SetUp();
        session::gOperatorId = 11;
        session::gOperatorBadgeNo = S("C11");
        session::gOperatorName = S("王收费");
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
        // HashPassword takes the staff number as well as the password, so each hash has to be made
        // with the YGBH00 of its own row.
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00) VALUES (11, 'C11', '王收费', '1', :a), "
                    "(12, 'C12', '李审核', '1', :b)"),
                  {{S("a"), session::HashPassword(11, S("pa"))}, {S("b"), session::HashPassword(12, S("pb"))}});
        save.commit();
        // Both badges are listed, so the refusal of C11 below comes from being the current
        // operator and not from missing in the list.
        test::setSystemParameter(db(), "SF_SHRXKHWH", "C11,C12");
    }
    // The auditor types by keys into the real dialog: badge, Enter, password, Enter.
    void auditorTypes(const QString& badge, const QString& password)
    {
        // The lambda captures by copy because it runs when check() opens the dialog, after this
        // method has returned.
        dialogs.drive([=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("费用退费审核"));
            EXPECT_EQ(d.findChild<QLabel*>(S("LbUser"))->text(), S("审核人"));
            d.show();
            auto* user = d.findChild<QLineEdit*>(S("EdtUser"));
            auto* pass = d.findChild<QLineEdit*>(S("EdtPasswd"));
            // The badge box must start empty: the operator's own badge is not filled in.
            EXPECT_TRUE(user->text().isEmpty());
            QTest::keyClicks(user, badge);
            QTest::keyClick(user, Qt::Key_Return);
            QTest::keyClicks(pass, password);
            QTest::keyClick(pass, Qt::Key_Return);
            return d.result();
        });
    }
    bool check(QString& who)
    {
        return widgets::CheckAuditorIfRequired(S("费用退费审核"), S("审核人"), S("SF_SHRXKHWH"), S("-1"), &who);
    }
};

TEST_F(RefundDialogs, TheAuditorIsAnotherCashierWithHisOwnPassword)
{
    struct Case {
        const char* badge;
        const char* password;
        const char* refusal;   // nullptr: accepted
    };
    // The badges are typed in lower case but stored as C11 and C12, so the lookup has to ignore
    // case. A wrong password and empty input give the same message.
    const Case cases[] = {{"c11", "pa", "当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"},
                          {"c12", "wrong", "审核人不存在,请重新输入审核人胸卡号和密码!"},
                          {"", "", "审核人不存在,请重新输入审核人胸卡号和密码!"},
                          {"c12", "pb", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        dialogs.clear();
        auditorTypes(S(c.badge), S(c.password));
        if (c.refusal)
            dialogs.answer(ui::Answer::Ok);
        // A non-empty start value shows that a refusal clears the name and does not merely leave
        // it alone.
        QString who = S("before");
        EXPECT_EQ(check(who), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(dialogs.last().text, S(c.refusal));
            EXPECT_TRUE(who.isEmpty());
        } else {
            EXPECT_EQ(who, S("李审核"));
        }
    }
    // The window's close button cancels without a word.
    dialogs.clear();
    dialogs.drive([](QDialog& d) {
        d.show();
        d.close();
        return d.result();
    });
    QString who;
    EXPECT_FALSE(check(who));
    // The one entry is the auditor dialog itself; a message box would make it two.
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(RefundDialogs, TheApprovalPromptAdaptsToItsKindAndNeedsAReasonAndAnApprover)
{
    TfrmZYSF_YJJTK0_TKSH00_REG000 prompt;
    prompt.SetAuditKind(S("更正"));
    EXPECT_EQ(prompt.windowTitle(), S("更正审核"));
    EXPECT_EQ(prompt.Label1->text(), S("更正原因:"));
    EXPECT_EQ(prompt.edTKYY00->currentText(), S("更正"));
    EXPECT_EQ(prompt.edTKSHR0->text(), S("王收费"));
    // The prompt is never shown, so isHidden() is asked: isVisible() would be false for every
    // widget here.
    EXPECT_TRUE(prompt.edTKSHSJ->isHidden());
    // Two spaces count as no reason, so the text has to be trimmed before the test for empty.
    prompt.edTKYY00->setEditText(S("  "));
    dialogs.answer(ui::Answer::Ok);
    prompt.BtnConfirmClick();
    EXPECT_EQ(dialogs.last().text, S("请输入更正原因!"));
    // Rejected is also a QDialog's initial result, so this proves only that the prompt was not
    // accepted.
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    prompt.edTKYY00->setEditText(S("收错"));
    prompt.edTKSHR0->clear();
    dialogs.answer(ui::Answer::Ok);
    prompt.BtnConfirmClick();
    EXPECT_EQ(dialogs.last().text, S("请输入审核人!"));
    prompt.edTKSHR0->setText(S("李审核"));
    prompt.BtnConfirmClick();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);

    TfrmZYSF_YJJTK0_TKSH00_REG000 refund;
    refund.SetAuditKind(S("退款"));
    EXPECT_EQ(refund.windowTitle(), S("退款审核"));
    // The same field is hidden for 更正 and kept for 退款.
    EXPECT_FALSE(refund.edTKSHSJ->isHidden());
}

} // namespace
} // namespace his::refunds
