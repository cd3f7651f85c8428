#include "charge/ui/FeePickers.h"
#include "registration/ui/TfrmMZSF_YSGHHB_Edit.h"
#include "platform/core/Text.h"
#include "registration/ui/TfrmMZSF_YSPBB0_Edit00.h"
#include "support/Fixtures.h"

#include <QLineEdit>
#include <QTest>

namespace his::registration {
namespace {


// What a picker was opened with.
struct Opened {
    QString picker;
    QString search;
    QString deptFilter;
};

struct KeyCase {
    const char* edit;     // the edit the key goes to
    char key;             // ' ' or a letter
    const char* picker;   // object name of the picker opened
    const char* search;   // its search text
    const char* field;    // the picker's column chosen by
    const char* value;
    const char* number;   // the hidden field and what it takes
    const char* expected;
    const char* deptFilter = ""; // the doctor picker's department
};

class PickerKeys : public his::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, BMXZ00, YYID00, PYSM00) VALUES "
                    "(11, '内科', '11', '1', '01', 'NK'), (12, '外科', '12', '1', '01', 'WK')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, PYSM00, BMBH00, CZBZ00) VALUES "
                    "(101, '张三', '0101', 'ZS', 11, '1'), (102, '李四', '0102', 'LS', 12, '1')"));
        db().exec(S("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, FLAG00) VALUES ('K1', '内科一诊室', 11, '4'), "
                    "('K2', '外科一诊室', 12, '4')"));
        db().exec(S("INSERT INTO BM_ZKMC00 (ZKBM00, ZKMC00, PYSM00, WBSM00) VALUES (5, '心血管', 'XXG', 'NTW'), (6, '呼吸', 'HX', 'KM')"));
        seed.commit();
    }
    // The next picker records how it was opened and is left on the row whose `field` is `value`.
    void pickNext(const char* field, const QString& value)
    {
        dialogs.drive([this, field = S(field), value](QDialog& d) {
            auto& picker = dynamic_cast<charge::PickerBase&>(d);
            const auto* doctors = qobject_cast<charge::TfrmMZSF_ShowInput*>(&d);
            opened.push_back({d.objectName(), picker.edSRM->text(), doctors ? doctors->DeptFilter : QString()});
            for (int i = 0; i < picker.rows().size(); ++i)
                if (picker.rows()[i].str(field) == value)
                    picker.DBGrid1->setCurrentCell(i, 0);
            return int(QDialog::Accepted);
        });
    }
    // The key in its edit opens the picker as the case says and the edit and its number take the row.
    void pressAndPick(QDialog& dialog, const KeyCase& c);
    std::vector<Opened> opened;
};


void PickerKeys::pressAndPick(QDialog& dialog, const KeyCase& c)
{
    SCOPED_TRACE(c.edit);
    auto* edit = dialog.findChild<QLineEdit*>(S(c.edit));
    ASSERT_TRUE(edit);
    opened.clear();
    pickNext(c.field, S(c.value));
    QTest::keyClick(edit, c.key);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].picker, S(c.picker));
    EXPECT_EQ(opened[0].search, S(c.search));
    EXPECT_EQ(opened[0].deptFilter, S(c.deptFilter));
    EXPECT_EQ(edit->text(), S(c.value));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(S(c.number))->text(), S(c.expected));
}

// The schedule dialog opens its pickers on Space only.
TEST_F(PickerKeys, SpaceInTheScheduleDialogOpensThePickersAndTakesNameAndNumber)
{
    const KeyCase cases[] = {
        {"edKSMC00", ' ', "frmMZSF_ShowBMMC", "", "BMMC00", "外科", "edKSMCID", "12"},
        {"edYS0000", ' ', "frmMZSF_ShowInput", "", "ZWXM00", "李四", "edYGBH00", "102"},
        {"edYSZKMC", ' ', "frmMZSF_ShowZKMC", "", "ZKMC00", "呼吸", "edYSZKBH", "6"},
    };
    TfrmMZSF_YSPBB0_Edit00 dialog;
    dialog.SetMode(S("添加"));
    for (const KeyCase& c : cases)
        pressAndPick(dialog, c);
    // A letter is typed as it is; blanking the specialty blanks its number.
    opened.clear();
    QTest::keyClick(dialog.edKSMC00, 'n');
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(dialog.edKSMC00->text(), S("外科n"));
    dialog.edYSZKMC->clear();
    EXPECT_TRUE(dialog.edYSZKBH->text().isEmpty());
}

// The number-table dialog opens them on a letter too and searches for it; the doctor picker is
// limited to the department already chosen.
TEST_F(PickerKeys, ALetterInTheNumberTableDialogSearchesForIt)
{
    const KeyCase cases[] = {
        {"edGHKSMC", 'n', "frmMZSF_ShowBMMC", "n", "BMMC00", "内科", "edGHKSBH", "11"},
        {"edYSXM00", 'z', "frmMZSF_ShowInput", "z", "ZWXM00", "张三", "edGHYSBH", "101", "内科"},
        {"edYSZKMC", ' ', "frmMZSF_ShowZKMC", "", "ZKMC00", "心血管", "edYSZKBH", "5"},
    };
    TfrmMZSF_YSGHHB_Edit dialog;
    dialog.SetMode(S("添加"));
    for (const KeyCase& c : cases)
        pressAndPick(dialog, c);
    dialog.edYSZKMC->clear();
    EXPECT_TRUE(dialog.edYSZKBH->text().isEmpty());
}

} // namespace
} // namespace his::registration
