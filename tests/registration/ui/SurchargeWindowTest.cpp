/*
 * Checks the surcharge window's list, filters and department picker, and the dialog that adds,
 * changes or deletes a surcharge. SetUp commits one surcharge before the window is shown, but the
 * list stays empty until the query button is clicked, so tests that need a listed row click it
 * first. Code that must act while a dialog is open is handed to dialogs.drive() before the click
 * or key that opens it.
 */
#include "charge/ui/FeePickers.h"
#include "registration/ui/TfrmMZSF_GHFJF0.h"
#include "platform/core/Text.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::registration {
namespace {


class SurchargeWindow : public his::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, BMXZ00, YYID00, PYSM00) VALUES "
                    "(11, '内科', '11', '1', '01', 'NK'), (12, '外科', '12', '1', '01', 'WK')"));
        db().exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (1, '普通门诊', 0, 'Y'), (2, '专家门诊', 0, 'Y')"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (8, '诊查费', 5)"));
        // Inserted with 02 first, so that finding 01 preselected in the dialog shows an order by
        // number and not by insertion.
        db().exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('02', '二院', '二院', '0'), ('01', '一院', '一院', '1')"));
        // One surcharge: first visit '0', class 2, no department, fee item 8.
        db().exec(S("INSERT INTO BM_FJGHF0 (FJID00, FJBRLB, FJGHLB, FJGHKS, FJFFBH, FYID00) VALUES (100, '0', 2, NULL, 8, '01')"));
        seed.commit();
        window.show();
    }
    int rows(const char* where = "1 = 1")
    {
        // The condition is pasted into the SQL as it stands; the default 1 = 1 counts the whole
        // table.
        return db().queryValue(S("SELECT COUNT(*) FROM BM_FJGHF0 WHERE ") + S(where)).toInt();
    }
    TfrmMZSF_GHFJF0 window;
};

TEST_F(SurchargeWindow, TheListStaysEmptyUntilQueriedAndThenOffersItsRows)
{
    EXPECT_EQ(window.model->rowCount(), 0);
    for (QPushButton* b : {window.btnEdit, window.btnDelete, window.btnPrint})
        EXPECT_FALSE(b->isEnabled());
    // Two seeded classes and one more entry.
    EXPECT_EQ(window.edLBMC00->count(), 3);
    window.btnQuery->click();
    ASSERT_EQ(window.model->rowCount(), 1);
    // The department is blank because FJGHKS was seeded as NULL.
    const QStringList shown = {S("初诊"), S("专家门诊"), QString(), S("诊查费")};
    for (int c = 0; c < shown.size(); ++c)
        EXPECT_EQ(window.model->index(0, c).data().toString(), shown[c]);
    for (QPushButton* b : {window.btnEdit, window.btnDelete, window.btnPrint})
        EXPECT_TRUE(b->isEnabled());
    window.edBRLBMC->setCurrentText(S("复诊"));
    window.btnQuery->click();
    EXPECT_EQ(window.model->rowCount(), 0);
}

TEST_F(SurchargeWindow, ALetterInTheDepartmentFilterOpensThePickerSearchingForIt)
{
    QString picker, search;
    dialogs.drive([&](QDialog& d) {
        // The cast to a reference throws if another kind of dialog opens.
        auto& departments = dynamic_cast<charge::PickerBase&>(d);
        picker = d.objectName();
        search = departments.edSRM->text();
        // The row is looked up by name, so the test doesn't depend on how the picker orders its
        // rows.
        for (int i = 0; i < departments.rows().size(); ++i)
            if (departments.rows()[i].str(u"BMMC00") == u"外科")
                departments.DBGrid1->setCurrentCell(i, 0);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(window.edBMMC00, 'w');
    EXPECT_EQ(picker, S("frmMZSF_ShowBMMC"));
    EXPECT_EQ(search, S("w"));
    EXPECT_EQ(window.edBMMC00->text(), S("外科"));
}

TEST_F(SurchargeWindow, TheEditDialogOffersTheHospitalsOnlyWhenAdding)
{
    const struct { const char* mode; const char* flag; bool hospitals; bool fields; } modes[] = {
        {"添加", "1", true, true}, {"修改", "2", false, true}, {"删除", "3", false, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        TfrmMZSF_GHFJF0_EDIT00 dialog;
        dialog.SetMode(S(m.mode));
        EXPECT_EQ(dialog.windowTitle(), S("门诊挂号附加费->") + S(m.mode));
        EXPECT_EQ(dialog.Flag, S(m.flag));
        // isHidden() is asked instead of isVisible() because the dialog is never shown, and the
        // children of an unshown window all report as not visible.
        for (QWidget* w : std::initializer_list<QWidget*>{dialog.edYYID00, dialog.lblYYID00, dialog.CheckBox1})
            EXPECT_EQ(!w->isHidden(), m.hospitals);
        for (QWidget* w : std::initializer_list<QWidget*>{dialog.edBRLBMC, dialog.edLBMC00, dialog.edBMMC00, dialog.edXMMC00})
            EXPECT_EQ(w->isEnabled(), m.fields);
        // The first hospital by number is chosen, and only the tick box lets the list be changed.
        EXPECT_EQ(dialog.edYYID00->currentData().toString(), S("01"));
        EXPECT_FALSE(dialog.edYYID00->isEnabled());
        dialog.CheckBox1->setChecked(true);
        EXPECT_TRUE(dialog.edYYID00->isEnabled());
    }
}

TEST_F(SurchargeWindow, ChangingARowTakesItIntoTheDialogAndQueriesAgainOnOk)
{
    window.btnQuery->click();
    dialogs.drive([&](QDialog& d) {
        auto& edit = dynamic_cast<TfrmMZSF_GHFJF0_EDIT00&>(d);
        EXPECT_EQ(edit.edFJID00->text(), S("100"));
        EXPECT_EQ(edit.edBRLBMC->currentText(), S("初诊"));
        EXPECT_EQ(edit.edLBMC00->currentText(), S("专家门诊"));
        EXPECT_EQ(edit.edXMMC00->text(), S("诊查费"));
        EXPECT_EQ(edit.edFJFFBH->text(), S("8"));
        // A hidden tick box sends no all-departments request.
        edit.CheckBox1->setChecked(true);
        edit.edBRLBMC->setCurrentText(S("复诊"));
        edit.btnOK->click();
        return d.result();
    });
    window.btnEdit->click();
    // Still one row: the change rewrote surcharge 100 and added none.
    EXPECT_EQ(rows(), 1);
    ASSERT_EQ(window.model->rowCount(), 1);
    EXPECT_EQ(window.model->index(0, 0).data().toString(), S("复诊"));
}

TEST_F(SurchargeWindow, AVisitKindTypedByHandMustBeAFirstOrReturnVisit)
{
    TfrmMZSF_GHFJF0_EDIT00 dialog;
    dialog.SetMode(S("添加"));
    // Text that is neither kind of visit tests the check made on OK; the other fields are filled
    // so that only the visit kind is wrong.
    dialog.edBRLBMC->setCurrentText(S("急诊"));
    dialog.edLBMC00->setCurrentText(S("普通门诊"));
    dialog.edXMMC00->setText(S("诊查费"));
    dialog.edFJFFBH->setText(S("8"));
    dialogs.answer(Answer::Ok);
    dialog.btnOK->click();
    EXPECT_EQ(dialogs.last().caption, S("提示"));
    EXPECT_EQ(dialogs.last().text, S("病人类别只能输入初诊或复诊类别!"));
    // Rejected is also the result of a dialog that was never closed, so this shows that the
    // refused OK did not accept it.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(rows(), 1);

    dialog.edBRLBMC->setCurrentText(S("复诊"));
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // The seeded row has visit kind '0', so the one match is the new row: return visit '1', class
    // 1, and a NULL department because none was entered.
    EXPECT_EQ(rows("FJBRLB = '1' AND FJGHKS IS NULL AND FJGHLB = 1"), 1);
}

} // namespace
} // namespace his::registration
