// The prescription desk's card read (F2 and the card button), its herbal dose edits and its Tab walk.
#include "ChargeDbTest.h"

#include "charge/ui/TfrmYF_MZCFGJ.h"
#include "interfaces/engine/CardFixture.h"
#include "platform/core/Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace his::test {
namespace {

const QString DeskCardNo = QStringLiteral("1100001000000123");
const QString DeskCardInner = QStringLiteral("2100001ABCDEF@99");

class RxDeskCardTest : public CardTestOn<ChargeDbTest> {
protected:
    void SetUp() override
    {
        CardTestOn<ChargeDbTest>::SetUp();
        configure(S("1;"), S("MW-RD-UZ;"), S("SLE4442;"));
        library.readers[1] = {S("SLE4442"), DeskCardNo, DeskCardInner};
    }
};

TEST_F(RxDeskCardTest, F2AndTheCardButtonLoadTheVisitOfAValidCardOnly)
{
    struct Case {
        const char* name;
        int state;
        bool byKey;
        const char* regNo;    // the visit loaded, empty for none
        const char* message;  // the box shown, empty for none
    } cases[] = {{"F2 reads a valid card", 1, true, "202612140003", ""},
                 {"the button reads a valid card", 1, false, "202612140003", ""},
                 {"a cancelled card loads nothing", 3, false, "", "此卡为作废卡"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(S("DELETE FROM IC_YHXX00"));
        addCard(DeskCardNo, DeskCardInner, c.state, 0, 900003);
        answers().clear();
        if (*c.message)
            expectBoxes(1);
        charge::TfrmYF_MZCFGJ w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QApplication::setActiveWindow(&w);
        w.UEdtGHH->setFocus();
        if (c.byKey)
            QTest::keyClick(w.UEdtGHH, Qt::Key_F2);
        else
            w.BitBtn1->click();
        EXPECT_EQ(w.UEdtGHH->text().trimmed(), S(c.regNo));
        EXPECT_EQ(w.edICKH00->text().trimmed(), *c.regNo ? DeskCardNo : QString());
        EXPECT_EQ(shownTexts(), *c.message ? QStringList{S(c.message)} : QStringList{});
    }
}

TEST_F(RxDeskCardTest, LeavingAWrongDosesOrDecoctionsEditWarnsAndKeepsTheFocus)
{
    charge::TfrmYF_MZCFGJ w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    w.UEdtGHH->setText(S("202612140003"));
    w.UEdtGHHEnter();
    ASSERT_NE(w.desk().EditMode, 0) << "a visit without a prescription starts a new one";
    w.ApplyKind(S("2"));
    QApplication::processEvents();
    ASSERT_TRUE(w.UEdtTS->isVisible());
    struct Case {
        bool doses;
        const char* text;
        const char* message;  // empty: leaving is fine
    } cases[] = {{true, "", "中药贴数不能为空!"},  {true, "0", "中药贴数必须为大于1的整数!"}, {true, "-2", "中药贴数必须为大于1的整数!"},
                 {true, "1", ""},                  {false, "", "中药代煎数不能为空!"},        {false, "-1", "中药代煎数必须为大于0的整数!"},
                 {false, "0", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doses ? "doses " : "decoctions ") + c.text);
        QLineEdit* edit = c.doses ? w.UEdtTS : w.UEdtJS;
        w.UEdtTS->setText(S("1"));
        w.UEdtJS->setText(S("0"));
        edit->setFocus();
        QApplication::processEvents();
        answers().clear();
        if (*c.message)
            expectBoxes(1);
        edit->setText(S(c.text));
        (c.doses ? w.UEdtJS : w.UEdtTS)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(shownTexts(), *c.message ? QStringList{S(c.message)} : QStringList{});
        EXPECT_EQ(QApplication::focusWidget() == edit, bool(*c.message));
    }
}

TEST_F(RxDeskCardTest, TabWalksTheGridCellsAndStaysInTheGrid)
{
    charge::TfrmYF_MZCFGJ w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    QTableWidget* g = w.DBGridEh1;
    g->setRowCount(2);
    const int last = g->columnCount() - 1;
    g->setFocus();
    struct Step {
        int row, column;
        Qt::KeyboardModifiers modifiers;
        int toRow, toColumn;
    } steps[] = {{0, 0, Qt::NoModifier, 0, 1},   {0, last, Qt::NoModifier, 1, 0}, {1, last, Qt::NoModifier, 1, 0},
                 {1, 0, Qt::ShiftModifier, 0, last}, {0, 0, Qt::ShiftModifier, 0, last}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.column << (s.modifiers ? " shift" : ""));
        g->setCurrentCell(s.row, s.column);
        QTest::keyClick(g, Qt::Key_Tab, s.modifiers);
        EXPECT_EQ(g->currentRow(), s.toRow);
        EXPECT_EQ(g->currentColumn(), s.toColumn);
        EXPECT_EQ(QApplication::focusWidget(), g);
    }
}

} // namespace
} // namespace his::test
