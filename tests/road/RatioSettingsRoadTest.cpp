#include "Road.h"

#include "platform/core/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// "科室规定比率维护": a row added with its department and doctor picked by code, its class and a
// ratio typed, saved in one save; an unsaved row dropped; a saved row deleted at once.
class RatioSettingsRoad : public Road {
protected:
    int saved() { return db().queryValue(S("SELECT COUNT(*) FROM SF_KSGDBL")).toInt(); }
};

TEST_F(RatioSettingsRoad, ARowIsAddedSavedAndDeleted)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_SF_GDBLWH"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmMZSF_KSGDBL");
        EXPECT_EQ(w->windowTitle(), S("科室规定比率维护"));
        auto* grid = child<QTableWidget>(w, "DBGridEhDcxmgz");
        auto* save = child<QPushButton>(w, "TBtnSave");
        EXPECT_FALSE(save->isEnabled());
        QTest::mouseClick(child<QPushButton>(w, "TBtnAdd"), Qt::LeftButton);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_TRUE(save->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "TBtnAdd")->isEnabled());
        grid->setFocus();
        // The department by its pinyin code, the doctor by his number.
        typeText(S("zyk"));
        EXPECT_TRUE(child<QLineEdit>(w, "InpEdtKSMC")->isVisible());
        press(Qt::Key_Return);
        EXPECT_EQ(grid->item(0, 0)->text(), S("中医科"));
        EXPECT_EQ(grid->currentColumn(), 1);
        typeText(S("1002"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->item(0, 1)->text(), S("李华"));
        EXPECT_EQ(grid->currentColumn(), 2);
        auto* kind = qobject_cast<QComboBox*>(grid->cellWidget(0, 2));
        ASSERT_TRUE(kind);
        kind->setFocus();
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        EXPECT_EQ(kind->currentText(), S("中西医师"));
        grid->setFocus();
        grid->setCurrentCell(0, 3);
        typeText(S("0.35"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(grid->item(0, 3)->text(), S("0.35"));
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_EQ(saved(), 1) << messages().join(u'\n').toStdString();
        const db::Row row = db().query(S("SELECT * FROM SF_KSGDBL")).first();
        EXPECT_EQ(row.integer(u"KSBH00"), 205);
        EXPECT_EQ(row.integer(u"YGBH00"), 1002);
        EXPECT_EQ(row.str(u"YSLB00"), S("1"));
        EXPECT_EQ(row.money(u"ZYBL00"), *Money::parse(S("0.35")));
        EXPECT_FALSE(save->isEnabled());

        // An added row deleted before the save is never written.
        QTest::mouseClick(child<QPushButton>(w, "TBtnAdd"), Qt::LeftButton);
        ASSERT_EQ(grid->rowCount(), 2);
        QTest::mouseClick(child<QPushButton>(w, "TBtnDelete"), Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 1);
        QTest::mouseClick(child<QPushButton>(w, "TBtnCancel"), Qt::LeftButton);
        EXPECT_EQ(saved(), 1);

        // Outside an edit the row goes at once, after the question.
        grid->setCurrentCell(0, 0);
        answer(ui::Answer::Yes);  // 您确定要删除吗？
        answer(ui::Answer::Ok);   // 删除成功!
        QTest::mouseClick(child<QPushButton>(w, "TBtnDelete"), Qt::LeftButton);
        EXPECT_EQ(saved(), 0);
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_TRUE(messages().join(u'\n').contains(S("删除成功!")));
        w->close();
    });
}

} // namespace
} // namespace his::test
