#include "CommonFixture.h"
#include "common/ui/SharedWindowRoutines.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/MainWindowAccess.h"
#include "shell/ui/TfrmMain.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace his;
using namespace his::common;

namespace {

class SharedWindowRoutines : public test::CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        // Class 5 is the only one marked N, so a condition on SFYX00 shows whether filtering
        // works.
        exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y'), "
                            "(5, '公医', 'N')"));
        // Old content, one text and its value. Items and Values run in parallel: the value at an
        // index belongs to the text at the same index.
        box.addItem(QStringLiteral("旧的"));
        box.Values << QStringLiteral("9");
    }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        return texts;
    }
    ui::TExpandComboBox box;
};

TEST_F(SharedWindowRoutines, FillExpandComboBoxFillsItemsAndValues)
{
    // A blank condition counts as none. The condition may also carry bound parameters and an ORDER
    // BY: the third case yields classes 3 and 1, and index 1 then selects class 1. In the last
    // case no row matches, so only the added blank entry remains, and index -1 leaves it
    // unselected.
    const struct {
        QString condition;
        db::Params params;
        int itemIndex;
        bool addBlank;
        QStringList items;
        QStringList values;
        int selected;
    } cases[] = {
        {QString(), {}, -1, false, {"自费", "医保", "公医"}, {"1", "3", "5"}, -1},
        {QStringLiteral("  "), {}, 0, true, {"", "自费", "医保", "公医"}, {"", "1", "3", "5"}, 0},
        {QStringLiteral("SFYX00 = :yx ORDER BY FBBH00 DESC"), {{QStringLiteral("yx"), QStringLiteral("Y")}}, 1, false,
         {"医保", "自费"}, {"3", "1"}, 1},
        {QStringLiteral("FBBH00 > 100"), {}, -1, true, {""}, {""}, -1},
    };
    // The same box is filled again each time, so entries left over from the case before would show
    // up in the comparison.
    for (const auto& c : cases) {
        FillExpandComboBox(&box, QStringLiteral("BM_BRFBB0"), c.condition, QStringLiteral("FBMC00"),
                           QStringLiteral("FBBH00"), c.itemIndex, c.addBlank, c.params);
        EXPECT_EQ(items(), c.items) << c.condition.toStdString();
        EXPECT_EQ(box.Values, c.values) << c.condition.toStdString();
        EXPECT_EQ(box.currentIndex(), c.selected) << c.condition.toStdString();
    }
}

TEST_F(SharedWindowRoutines, FillExpandComboBoxLeavesTheListWithoutATableOrField)
{
    const std::array<QString, 3> names{QStringLiteral("BM_BRFBB0"), QStringLiteral("FBMC00"), QStringLiteral("FBBH00")};
    for (int blank = 0; blank < 3; ++blank) {
        std::array<QString, 3> args = names;
        // Each of the three names is blanked in turn. It is a space and not an empty text, so
        // whitespace alone must count as missing.
        args[size_t(blank)] = QStringLiteral(" ");
        FillExpandComboBox(&box, args[0], QString(), args[1], args[2], 0, true);
        EXPECT_EQ(items(), QStringList{QStringLiteral("旧的")}) << blank;
        EXPECT_EQ(box.Values, QStringList{QStringLiteral("9")}) << blank;
    }
    // Names go into the statement's text: anything but a plain name is refused.
    EXPECT_THROW(FillExpandComboBox(&box, QStringLiteral("BM_BRFBB0; DELETE FROM BM_BRFBB0"), QString(),
                                    QStringLiteral("FBMC00"), QStringLiteral("FBBH00"), 0, false),
                 std::invalid_argument);
    // The value field is held to the same rule as the table name.
    EXPECT_THROW(FillExpandComboBox(&box, QStringLiteral("BM_BRFBB0"), QString(), QStringLiteral("FBMC00"),
                                    QStringLiteral("1 FROM XT_YHCS00 --"), 0, false),
                 std::invalid_argument);
}

TEST_F(SharedWindowRoutines, AutoHandInTimeOnlyForADatePickerWithATimeThatDay)
{
    // Weekday 1 is Monday, and 14 December 2026 is a Monday.
    exec(QStringLiteral("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (1, '星期一', '17:30:00', '0')"));
    QDateEdit monday(QDate(2026, 12, 14));
    EXPECT_EQ(GetAutoHandInTime(&monday), QDateTime(QDate(2026, 12, 14), QTime(17, 30)));
    // Only the picker's date counts: its own 08:00 is replaced by the 17:30 of the weekday's row.
    QDateTimeEdit nextMonday(QDateTime(QDate(2026, 12, 21), QTime(8, 0)));
    EXPECT_EQ(GetAutoHandInTime(&nextMonday), QDateTime(QDate(2026, 12, 21), QTime(17, 30)));
    // There is no row for Tuesday, so the zero date comes back, as it does for a widget without a
    // date and for null.
    QDateEdit tuesday(QDate(2026, 12, 15));
    EXPECT_EQ(GetAutoHandInTime(&tuesday), ZeroDateTime());
    EXPECT_EQ(GetAutoHandInTime(&tuesday).time(), QTime(0, 0));
    QLineEdit text;
    EXPECT_EQ(GetAutoHandInTime(&text), ZeroDateTime());
    EXPECT_EQ(GetAutoHandInTime(nullptr), ZeroDateTime());
    // The zero date sorts before real hand-in times, so a caller can test for a result with a
    // plain comparison.
    EXPECT_GT(GetAutoHandInTime(&monday), ZeroDateTime());
}

// A main window as the routines see it: a status panel and the names of its child windows.
class MainWindowStandIn : public QWidget, public ui::MainWindowAccess {
public:
    QString status;
    QStringList children;
    void setStatusText(const QString& text) override { status = text; }
    // Compares whole names without regard to case, so a mere prefix of an open window's name does
    // not count.
    bool isChildOpen(const QString& name) const override { return children.contains(name, Qt::CaseInsensitive); }
};

TEST_F(SharedWindowRoutines, MainWindowStatusTextAndChildWindows)
{
    // A widget outside a main window changes nothing and finds nothing open.
    QWidget alone;
    SetMainStatusText(&alone, QStringLiteral("请输入挂号号然后回车"));
    SetMainStatusText(nullptr, QStringLiteral("请输入挂号号然后回车"));
    EXPECT_FALSE(IsMdiChildOpen(&alone, QStringLiteral("frmMZSF_FYXX00_REG000")));
    EXPECT_FALSE(IsMdiChildOpen(nullptr, QStringLiteral("frmMZSF_FYXX00_REG000")));

    // A widget inside one reaches that window.
    MainWindowStandIn main;
    // Two levels below the window, so the lookup has to climb through more than the direct parent.
    auto* inside = new QLineEdit(new QWidget(&main));
    SetMainStatusText(inside, QStringLiteral("请输入挂号号然后回车"));
    EXPECT_EQ(main.status, QStringLiteral("请输入挂号号然后回车"));
    EXPECT_FALSE(IsMdiChildOpen(inside, QStringLiteral("frmMZSF_FYXX00_REG000")));
    // The same question was answered with false just before, so the answer follows the window's
    // current list and is not remembered.
    main.children << QStringLiteral("frmMZSF_FYXX00_REG000");
    EXPECT_TRUE(IsMdiChildOpen(inside, QStringLiteral("frmMZSF_FYXX00_REG000")));
    EXPECT_TRUE(IsMdiChildOpen(inside, QStringLiteral("FRMMZSF_FYXX00_REG000")));
    // The shorter name is a prefix of the open one and must not match.
    EXPECT_FALSE(IsMdiChildOpen(inside, QStringLiteral("frmMZSF_FYXX00")));
    EXPECT_FALSE(IsMdiChildOpen(&alone, QStringLiteral("frmMZSF_FYXX00_REG000")));

    // The program's main window, from a child window shown in it.
    auto window = std::make_unique<shell::TfrmMain>();
    auto* child = new QWidget;
    // The object name is what the lookup below is asked for, here in capitals.
    child->setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000"));
    window->showChild(child);
    SetMainStatusText(child, QStringLiteral("请输入挂号号然后回车"));
    // In the real window the text belongs in panel 4. Panel 3 is read as well to show that its
    // neighbour stays empty.
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("请输入挂号号然后回车"));
    EXPECT_EQ(window->statusPanel(3)->text(), QString());
    EXPECT_TRUE(IsMdiChildOpen(child, QStringLiteral("FRMMZSF_FYXX00_REG000")));
    EXPECT_FALSE(IsMdiChildOpen(child, QStringLiteral("frmMZSF_FYXX00")));
}

} // namespace
