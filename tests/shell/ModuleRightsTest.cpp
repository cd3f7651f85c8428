#include "ShellFixture.h"
#include "shell/engine/Commands.h"
#include "session/LoginValues.h"
#include "widgets/ui/ModuleRights.h"
#include "session/Parameter.h"
#include "shell/ui/ShellRoutines.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// Stands for the refund subsystem's confirmation dialog.
class UserCheck : public QDialog {
public:
    // The object names are the contract: the fields are looked up by them, so a changed name would
    // make findChild return null. The dialog owns the three children.
    explicit UserCheck(QWidget* parent) : QDialog(parent)
    {
        (new QLabel(this))->setObjectName(QStringLiteral("LbUser"));
        (new QLineEdit(this))->setObjectName(QStringLiteral("EdtUser"));
        (new QLineEdit(this))->setObjectName(QStringLiteral("EdtPasswd"));
    }
};

// Operator A1001 (no. 7) in group 05; B2002 (no. 8, password "pb") may confirm.
class ModuleRights : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        session::gOperatorId = 7;
        session::gOperatorBadgeNo = QStringLiteral("A1001");
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
        // The operator's number goes into the hash together with the password, so it must be the
        // YGBH00 of the row that stores it.
        exec(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00 = :h WHERE YGBH00 = 7"),
             {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("pw"))}});
        exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00) VALUES (8, 'B2002', '李强', '1', :h)"),
             {{QStringLiteral("h"), session::HashPassword(8, QStringLiteral("pb"))}});
        // 4VIPJS and 4VIPTK are both granted to group 05 below, but 4VIPTK has BZ0000 '0'. The VIP
        // test expects it to be refused in spite of the grant.
        exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES "
                            "('4', '4VIPJS', 'vipjs', '1'), ('4', '4VIPTK', 'viptk', '0'), ('4', '4VIPCZ', 'vipcz', '1')"));
        exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', '05', '4VIPJS'), ('4', '05', '4VIPTK')"));
        exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '05')"));
        registerWindowClass(QString::fromLatin1(AuditorDialogClass), [](QWidget* p) { return new UserCheck(p); });
    }
    void TearDown() override
    {
        // The registration is made by name and outlives the fixture object, so it is taken back
        // before the next test.
        unregisterWindowClass(QString::fromLatin1(AuditorDialogClass));
        ConnectedWorkstation::TearDown();
    }
    void auditorTypes(const QString& badge, const QString& password)
    {
        // Runs later, when the check opens the dialog, so the texts are captured by value. It also
        // keeps the dialog's label for the test to compare.
        dialogs.drive([this, badge, password](QDialog& d) {
            label = d.findChild<QLabel*>(QStringLiteral("LbUser"))->text();
            d.findChild<QLineEdit*>(QStringLiteral("EdtUser"))->setText(badge);
            d.findChild<QLineEdit*>(QStringLiteral("EdtPasswd"))->setText(password);
            return int(QDialog::Accepted);
        });
    }
    void setParameter(const char* name, const char* value)
    {
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '4')"),
             {{QStringLiteral("n"), QString::fromLatin1(name)}, {QStringLiteral("v"), QString::fromLatin1(value)}});
        // Built anew after the insert, so that the checks work with the row just added.
        session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    }
    QString label;
};

TEST_F(ModuleRights, VipPatientsNeedTheModule)
{
    EXPECT_EQ(CheckVipModuleRight(QStringLiteral("3"), QStringLiteral("4VIPTK")), 1);   // no list: nobody is VIP
    setParameter("SF_KZMZFBBRBNTK", "3,7");
    // "33" begins with 3 but is no entry of "3,7", so the patient does not count as VIP and no
    // right is needed.
    EXPECT_EQ(CheckVipModuleRight(QStringLiteral("33"), QStringLiteral("4VIPTK")), 1);
    // Type 7 is on the list, and the operator passes through group 05's right to 4VIPJS.
    EXPECT_EQ(CheckVipModuleRight(QStringLiteral("7"), QStringLiteral("4VIPJS")), 1);
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(CheckVipModuleRight(QStringLiteral("3"), QStringLiteral("4VIPTK")), 0);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("VIP卡病人操作错误。请于管理员确认是否有【预交金退款】权限"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
}

TEST_F(ModuleRights, TheAuditorIsVerifiedAndIsNeverTheOperator)
{
    struct Case { const char* badge; const char* password; bool accepted; const char* text; };
    // Badges are typed in lower case but stored in capitals, so case must not matter. The
    // operator's own badge is refused even with the right password, and a wrong password and an
    // unknown badge each get their own message.
    const Case cases[] = {
        {"a1001", "pw", false, "当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"},
        {"b2002", "bad", false, "密码不对!"},
        {"c3003", "pb", false, "无此审核人，请重新输入胸卡号!"},
        {"b2002", "pb", true, nullptr},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        auditorTypes(QString::fromLatin1(c.badge), QString::fromLatin1(c.password));
        // An answer is queued only where a box is expected; an accepted auditor brings none.
        if (c.text)
            dialogs.answer(ui::Answer::Ok);
        EXPECT_EQ(VerifyAuditor(QStringLiteral("审核"), QStringLiteral("审核人")), c.accepted) << c.badge;
        EXPECT_EQ(label, QStringLiteral("审核人"));
        if (c.text) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text)) << c.badge;
            EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
        }
    }
    // A cancelled dialog refuses without a word.
    dialogs.clear();
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(VerifyAuditor(QStringLiteral("审核"), QStringLiteral("审核人")));
    // The one entry is the dialog itself, so no message box followed.
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(ModuleRights, AnAuditorIsNeededOnlyWhenTheParameterNamesOne)
{
    // The parameter is not set yet, so the default "N" applies and the check passes without
    // opening a dialog.
    EXPECT_TRUE(CheckAuditorIfRequired(QStringLiteral("审核"), QStringLiteral("审核人"), QStringLiteral("SF_TFSHR"),
                                       QStringLiteral("N")));
    setParameter("SF_TFSHR", "A1001,B2002");
    struct Case { const char* badge; const char* password; bool accepted; const char* text; };
    // Being on the list does not let operators confirm their own work. Unlike VerifyAuditor, this
    // check gives the same message for an unknown badge and for a wrong password.
    const Case cases[] = {
        {"b2002", "pb", true, nullptr},
        {"a1001", "pw", false, "当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"},
        {"c3003", "pc", false, "审核人不存在,请重新输入审核人胸卡号和密码!"},
        {"b2002", "bad", false, "审核人不存在,请重新输入审核人胸卡号和密码!"},
    };
    for (const Case& c : cases) {
        auditorTypes(QString::fromLatin1(c.badge), QString::fromLatin1(c.password));
        if (c.text)
            dialogs.answer(ui::Answer::Ok);
        EXPECT_EQ(CheckAuditorIfRequired(QStringLiteral("审核"), QStringLiteral("审核人"), QStringLiteral("SF_TFSHR"),
                                         QStringLiteral("N")),
                  c.accepted)
            << c.badge;
        if (c.text) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text)) << c.badge;
        }
    }
}

TEST(ShellRoutines, AProcessIsFoundByItsFileNameOrPathInAnyCase)
{
    // The test program itself is the one process sure to be running, by file name as well as by
    // full path.
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_TRUE(IsProcessRunning(QFileInfo(self).fileName().toLower()));
    EXPECT_TRUE(IsProcessRunning(self.toUpper()));
    EXPECT_FALSE(IsProcessRunning(QStringLiteral("no-such-program-4711")));
    EXPECT_FALSE(IsProcessRunning(QString()));
}

TEST(ShellRoutines, SavingATextReplacesTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    // The longer text goes first, so any remainder of it would show up behind the shorter one.
    SaveTextToFile(QStringLiteral("第一行很长的文本"), file);
    SaveTextToFile(QStringLiteral("新"), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The single character as two GBK bytes, followed by the line end that saving adds.
    EXPECT_EQ(f.readAll(), QByteArray("\xD0\xC2\r\n"));
}

} // namespace
