/*
 * Tests the rules that an ini file sets for input fields: which must be filled and which are
 * locked. A field's object name leads to a caption in the OBJECT-CAPTION section, and the caption
 * is the key in the rule sections. The mode argument selects the plain or the _SMK sections, and
 * the patient kind brings in the _YB locks. Each test writes its own file, runs the rules on a
 * small window and looks at the widgets afterwards.
 */
#include "common/ui/FieldRules.h"
#include "platform/core/Text.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace his::test {

// Stand-ins of the in-house controls, known to the rules by their class names.
class TUserMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};
// Q_OBJECT gives the class a run-time name of its own; without it metaObject() would report plain
// QComboBox. Being declared in a .cpp, it needs the .moc include at the end.
class TExpandComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

} // namespace his::test

using namespace his;
using namespace his::common;
using his::test::TExpandComboBox;
using his::test::TUserMaskEdit;

namespace {

// The card-issue window's fields as the rules see them.
class FieldRules : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        name = field<QLineEdit>("edBRXM00");
        sex = field<QComboBox>("cbBRXB00");
        unit = field<TExpandComboBox>("cbTYDWMC");
        idNo = field<TUserMaskEdit>("edSFZH00");
        birth = field<QDateEdit>("dtCSRQ00");
        note = field<QLineEdit>("edBZ0000");   // no caption: no rules
        // These combo boxes have no items, and setCurrentText with a text not in the list takes
        // effect on an editable box alone.
        sex->setEditable(true);
        unit->setEditable(true);
    }
    template <class W>
    W* field(const char* objectName)
    {
        // The window owns the widget as its parent and deletes it, so the raw pointers of the
        // fixture need no cleanup.
        auto* w = new W(&window);
        w->setObjectName(QString::fromLatin1(objectName));
        return w;
    }
    // The rules file as the workstations keep it: Chinese Windows text.
    void writeRules(const QString& text)
    {
        // The file is closed when f goes out of scope, so the text is on disk before a test calls
        // the rules.
        QFile f(workstationDir.filePath(QStringLiteral("MZJKSETFOCUS.ini")));   // any case of the name
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text::toGbk(text));
    }

    QWidget window;
    QLineEdit* name = nullptr;
    QComboBox* sex = nullptr;
    TExpandComboBox* unit = nullptr;
    TUserMaskEdit* idNo = nullptr;
    QDateEdit* birth = nullptr;
    QLineEdit* note = nullptr;
};

// The keys differ from the object names in case, as EDBRXM00 and edBRXM00 do, so the match must
// ignore it. The blanks inside a caption belong to the key and must be the same in the rule
// sections.
const QString Captions = QStringLiteral(
    "[OBJECT-CAPTION]\r\nEDBRXM00=姓    名\r\ncbbrxb00=性    别\r\nCBTYDWMC=合同单位\r\nEDSFZH00=身份证号\r\nDTCSRQ00=出生日期\r\n"
    "[OBJECT-CAPTION_SMK]\r\nEDBRXM00=市民姓名\r\n");

TEST_F(FieldRules, EmptyRequiredFieldsAreListedAndTheFirstTakesTheFocus)
{
    writeRules(Captions + QStringLiteral("[EMPTY]\r\n姓    名=N\r\n性    别=N\r\n合同单位=N\r\n身份证号=N\r\n"
                                         "[EMPTY_SMK]\r\n市民姓名=N\r\n"));
    unit->setCurrentText(QStringLiteral("某公司"));
    // The marker text shows whether the list was written. Missing fields replace it, each caption
    // with a blank in front; when nothing is missing it stays as it was.
    QString list = QStringLiteral("unchanged");
    CheckRequiredControls(&window, QStringLiteral("0"), list);
    // The mask edit is never required; the filled one is not listed.
    EXPECT_EQ(list, QStringLiteral(" 姓    名, 性    别"));
    // focusWidget() reports the child that last asked for the focus, which works without showing
    // the window.
    EXPECT_EQ(window.focusWidget(), name);

    name->setText(QStringLiteral("张三"));
    sex->setCurrentText(QStringLiteral("男"));
    list = QStringLiteral("unchanged");
    CheckRequiredControls(&window, QStringLiteral("0"), list);
    EXPECT_EQ(list, QStringLiteral("unchanged"));

    name->clear();
    CheckRequiredControls(&window, QStringLiteral("1"), list);
    EXPECT_EQ(list, QStringLiteral(" 市民姓名"));
    list = QStringLiteral("unchanged");
    // The name is still empty here, but mode 2 requires nothing.
    CheckRequiredControls(&window, QStringLiteral("2"), list);
    EXPECT_EQ(list, QStringLiteral("unchanged"));
}

TEST_F(FieldRules, LockedFieldsByModeAndKind)
{
    // N locks a field and Y leaves it open.
    writeRules(Captions + QStringLiteral("[OBJECT-Enabled]\r\n姓    名=Y\r\n性    别=N\r\n身份证号=N\r\n出生日期=N\r\n"
                                         "[OBJECT-Enabled_YB]\r\n姓    名=N\r\n性    别=Y\r\n"));
    struct Case {
        const char* name;
        QString kind;
        bool nameLocked;
        bool sexLocked;
    } cases[] = {
        {"self-paying: OBJECT-Enabled", QStringLiteral("1"), false, true},
        {"insured: the _YB entry decides", QStringLiteral("3"), true, false},
    };
    // Set beforehand, so that a rule run which wrongly opened a field without a caption would be
    // noticed.
    note->setReadOnly(true);
    // Both cases act on the same widgets, so the second one also proves that an earlier lock is
    // lifted: the sex box is disabled by the first and enabled again by the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyControlLocksFromIni(&window, QStringLiteral("0"), c.kind);
        // Line edits are locked by making them read-only and stay enabled, while combo boxes and
        // date edits are disabled.
        EXPECT_EQ(name->isReadOnly(), c.nameLocked);
        EXPECT_TRUE(name->isEnabled());
        EXPECT_EQ(sex->isEnabled(), !c.sexLocked);
        // Without a _YB entry OBJECT-Enabled decides for both kinds.
        EXPECT_TRUE(idNo->isReadOnly());
        EXPECT_TRUE(idNo->isEnabled());
        EXPECT_FALSE(birth->isEnabled());
        // Captioned but without a rule: unlocked; without a caption: untouched.
        EXPECT_TRUE(unit->isEnabled());
        EXPECT_TRUE(note->isReadOnly());
    }
}

TEST_F(FieldRules, WithoutTheFileNothingIsRequiredOrLocked)
{
    name->setReadOnly(true);
    sex->setEnabled(false);
    QString list = QStringLiteral("unchanged");
    CheckRequiredControls(&window, QStringLiteral("0"), list);
    EXPECT_EQ(list, QStringLiteral("unchanged"));
    ApplyControlLocksFromIni(&window, QStringLiteral("0"), QStringLiteral("3"));
    EXPECT_TRUE(name->isReadOnly());   // no caption, no rule
    EXPECT_FALSE(sex->isEnabled());
}

} // namespace

#include "FieldRulesTest.moc"
