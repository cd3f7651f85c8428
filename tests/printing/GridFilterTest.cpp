/*
 * Tests what an operator can do to a grid: filter its rows, save and reload its column layout,
 * colour its cells, choose its columns and total it in a footer row. Filter tests load rows into a
 * view, add conditions directly or through a driven dialog, and count the rows left visible.
 * Layout tests go through the table XT_ZDYLXS, whose rows are matched by window name, grid name
 * and field, so both object names must be set before saving or loading. Dialog callbacks are
 * queued first and run while the dialog is open.
 */
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/GridLayouts.h"
#include "platform/core/Text.h"
#include "support/Fixtures.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace his;
using namespace his::printing;

namespace {

// The names differ in case and padding, and the counts 5, 20 and 50 put one row outside and one
// exactly on the limit of the range 10 to 50 used below.
class GridFilters : public test::DbTest {
protected:
    // A deposit-like list: a name, a whole number, an amount, a large number and a date-time text.
    db::ResultSet rows()
    {
        db::ResultSet r(QStringList{S("XM0000"), S("SL0000"), S("JE0000"), S("DH0000")});
        r.append({S(" Zhang San "), 5, Money::fromDouble(10.50), qint64(5000000000)});
        r.append({S("LI si"), 20, Money::fromDouble(50), qint64(6000000000)});
        r.append({S("zhangwei"), 50, Money::fromDouble(80.25), qint64(7000000000)});
        return r;
    }
    void show(QTableView& view, ResultSetModel& model)
    {
        model.setRows(rows(), {S("姓名"), S("数量"), S("金额"), S("单号")});
        view.setModel(&model);
    }
};

TEST(GridFilterRules, EveryKindComparesAsItShould)
{
    struct Case {
        FilterCondition c;
        db::Value value;
        bool holds;
    };
    const Case cases[] = {
        {{S("XM"), {}, FilterType::String, S("zhang"), S("zhang")}, db::Value(S("  Zhang San ")), true},
        {{S("XM"), {}, FilterType::String, S("giveupFlag"), S("giveupFlag")}, db::Value(S("giveupflag kept")), true},
        {{S("XM"), {}, FilterType::WideString, S("李"), S("李")}, db::Value(S("王五")), false},
        {{S("SL"), {}, FilterType::Float, S("10"), S("50")}, db::Value(50.0), true},
        {{S("SL"), {}, FilterType::Float, S("10"), S("50")}, db::Value(50.01), false},
        {{S("SL"), {}, FilterType::Int, S("10"), S("50")}, db::Value(9), false},
        {{S("SL"), {}, FilterType::Word, S("1"), S("3")}, db::Value(2), true},
        {{S("JE"), {}, FilterType::Currency, S("10.5"), S("20")}, db::Value(Money::fromDouble(10.50)), true},
        {{S("DH"), {}, FilterType::LargeInt, S("5000000000"), S("5000000001")}, db::Value(qint64(5000000001)), true},
        {{S("RQ"), {}, FilterType::Date, S("2024.01.01"), S("2024.01.31")}, db::Value(S("2024.01.31 14:30:00")), true},
        {{S("RQ"), {}, FilterType::Date, S("2024.01.01"), S("2024.01.31")}, db::Value(S("2024.01.31")), true},
        {{S("RQ"), {}, FilterType::Date, S("2024.01.01"), S("2024.01.31")}, db::Value(S("2024.02.01")), false},
    };
    // Ranges include both ends: for 10 to 50 the value 50.0 holds and 50.01 does not. For dates
    // the day alone decides, so 2024.01.31 14:30:00 still meets an upper limit of 2024.01.31,
    // although as plain text it would sort after it. Text is matched without regard to case or
    // leading blanks.
    for (const Case& c : cases)
        EXPECT_EQ(conditionHolds(c.c, c.value), c.holds) << c.c.from.toStdString() << " " << c.value.toString().toStdString();
}

TEST_F(GridFilters, ConditionsCombineAndBelongToTheirGrid)
{
    QTableView a, b;
    a.setObjectName(S("DBGridEh1"));
    b.setObjectName(S("DBGridEh1"));   // the same name in another window
    ResultSetModel ma, mb;
    show(a, ma);
    show(b, mb);
    TDbGridEhFilter fa(a), fb(b);
    fa.addCondition({S("XM0000"), S("姓名"), FilterType::String, S("zhang"), S("zhang")});
    // Rows 0 and 2 match, \" Zhang San \" and \"zhangwei\".
    EXPECT_EQ(fa.visibleRows(), 2);
    fa.addCondition({S("SL0000"), S("数量"), FilterType::Int, S("10"), S("50")});
    // Conditions are joined with AND: of the two rows left, Zhang San has the count 5 and drops
    // out, zhangwei has 50 and stays.
    EXPECT_EQ(fa.visibleRows(), 1);
    EXPECT_FALSE(a.isRowHidden(2));
    fb.addCondition({S("JE0000"), S("金额"), FilterType::Currency, S("50"), S("100")});
    // Of 10.50, 50 and 80.25 the last two lie in 50 to 100; the conditions of the first grid have
    // no say here.
    EXPECT_EQ(fb.visibleRows(), 2);
    // Printing takes only the rows the filter keeps.
    EXPECT_EQ(gridOf(a).rows.size(), 1u);
    // Clearing must not reach the second filter, whose grid has the same object name; it keeps its
    // two rows and its condition.
    fa.ClearFilter();
    EXPECT_EQ(fa.visibleRows(), 3);
    EXPECT_EQ(fb.visibleRows(), 2);
    EXPECT_EQ(fb.conditions().size(), 1u);
}

TEST_F(GridFilters, TheDialogAsksByTheColumnsKind)
{
    QTableView view;
    ResultSetModel model;
    show(view, model);
    TDbGridEhFilter filter(view);
    // A text column: the typed text, also "giveupFlag", is searched for.
    view.setCurrentIndex(model.index(0, 0));
    // The column of the current cell decides what the dialog asks for, so the cell is set before
    // the dialog opens. The cast relies on the filter opening no other dialog first.
    dialogs.drive([](QDialog& d) {
        auto& f = static_cast<TFrmLookFor_GridEh&>(d);
        EXPECT_EQ(f.Lblstring->text(), S("输入在\"姓名\"字段中查找的关键字符:"));
        // The current cell's text is offered trimmed; the cell itself has a blank on either side.
        EXPECT_EQ(f.EdtString->text(), S("Zhang San"));
        f.EdtString->setText(S("giveupFlag"));
        // Return in the edit field confirms the dialog just as a click on OK would.
        QTest::keyClick(f.EdtString, Qt::Key_Return);
        return d.result();
    });
    filter.ShowFilterDialog();
    // No name contains giveupFlag, so zero rows show that it was applied as ordinary search text
    // and not ignored.
    EXPECT_EQ(filter.visibleRows(), 0);
    filter.ClearFilter();
    // A range given backwards is turned round; a wrong number keeps the dialog open.
    view.setCurrentIndex(model.index(0, 1));
    dialogs.drive([this](QDialog& d) {
        auto& f = static_cast<TFrmLookFor_GridEh&>(d);
        f.EdtNotString1->setText(S("x"));
        // Queued from inside the open dialog, because the click on OK brings up the message box
        // before click() returns.
        dialogs.answer(ui::Answer::Ok);
        f.BtnOK->click();
        // The 5 was not typed here: the second field was preset from the current cell, which is
        // row 0 of the count column.
        EXPECT_EQ(dialogs.last().text, S("[x] 或 [5]不符合 SL0000 数据类型！"));
        f.EdtNotString1->setText(S("50"));
        f.EdtNotString2->setText(S("10"));
        f.BtnOK->click();
        return d.result();
    });
    filter.ShowFilterDialog();
    ASSERT_EQ(filter.conditions().size(), 1u);
    EXPECT_EQ(filter.conditions()[0].from, S("10"));
    EXPECT_EQ(filter.conditions()[0].type, FilterType::Int);
    // The limits, now 10 to 50, keep the counts 20 and 50 and drop 5.
    EXPECT_EQ(filter.visibleRows(), 2);
    // Cancel adds nothing.
    view.setCurrentIndex(model.index(0, 2));
    dialogs.drive([](QDialog& d) {
        static_cast<TFrmLookFor_GridEh&>(d).BtnCancel->click();
        return d.result();
    });
    filter.ShowFilterDialog();
    // The one condition left is that of the count column from the step before.
    EXPECT_EQ(filter.conditions().size(), 1u);
}

TEST_F(GridFilters, AnAmountReadAsExactTextFiltersAsANumber)
{
    // How the server's decimal columns arrive: exact text.
    const db::ResultSet amounts = db().query(S("SELECT CAST('777.77' AS TEXT) AS JE0000 UNION ALL SELECT CAST('12.00' AS TEXT)"));
    QTableView view;
    ResultSetModel model;
    model.setRows(amounts, {S("金额")});
    view.setModel(&model);
    TDbGridEhFilter filter(view);
    view.setCurrentIndex(model.index(0, 0));
    dialogs.drive([](QDialog& d) {
        auto& f = static_cast<TFrmLookFor_GridEh&>(d);
        f.EdtNotString1->setText(S("100"));
        f.EdtNotString2->setText(S("800"));
        f.BtnOK->click();
        return d.result();
    });
    filter.ShowFilterDialog();
    ASSERT_EQ(filter.conditions().size(), 1u);
    EXPECT_EQ(filter.conditions()[0].type, FilterType::Currency);
    // Only 777.77 lies between 100 and 800 as a number. Compared as text, 12.00 would pass as
    // well, since \"12.00\" sorts after \"100\" and before \"800\".
    EXPECT_EQ(filter.visibleRows(), 1);
}

// Holds one window with one grid of three columns. The object names given in SetUp are the ones
// the hand-written INSERT statements below use, so changing either side alone would leave the
// layouts unfound.
class GridLayoutStore : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        window.setObjectName(S("frmList"));
        // The window owns the grid as its parent, so the plain pointer is never deleted here.
        grid = new QTableView(&window);
        grid->setObjectName(S("DBGridEh1"));
        db::ResultSet r(QStringList{S("XM0000"), S("SL0000"), S("JE0000")});
        r.append({S("a"), 1, 2.5});
        model.setRows(r, {S("病人'姓名"), S("数量"), S("金额")});
        grid->setModel(&model);
    }
    QWidget window;
    QTableView* grid = nullptr;
    ResultSetModel model;
};

TEST_F(GridLayoutStore, OwnAndSharedLayoutsAndTheirEdges)
{
    // Field names are matched without regard to case, and the result is the logical column, which
    // stays the same when sections are moved; -1 means that no column has the field.
    EXPECT_EQ(FindGridEhColumn(*grid, S("je0000")), 2);
    EXPECT_EQ(FindGridEhColumn(*grid, S("nothing")), -1);
    // The shared layout: amount first, count hidden (a caption with a quote is stored as it is).
    grid->horizontalHeader()->moveSection(2, 0);
    grid->setColumnHidden(1, true);
    // The argument \"1\" stores the shared layout and \"0\" further down the operator's own; the
    // pair {7, 12} names the operator and department.
    SaveGridLayout(db(), *grid, S("4"), S("frmList"), S("1"), {7, 12});
    // The operator's own: widths.
    grid->setColumnHidden(1, false);
    grid->setColumnWidth(0, 150);
    SaveGridLayout(db(), *grid, S("4"), S("frmList"), S("0"), {7, 12});
    // The count is 2 because the column was stored once with each of the two saves. The doubled
    // quote is SQL's way of writing a single one.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_ZDYLXS WHERE CPTNNE = '病人''姓名'")).toInt(), 2);

    // Wipes out what the previous load did, so that a load that does nothing cannot pass on
    // leftovers.
    const auto fresh = [&] {
        grid->horizontalHeader()->reset();
        for (int c = 0; c < 3; ++c) {
            grid->setColumnHidden(c, false);
            grid->setColumnWidth(c, 60);
        }
        // moveSection takes visual positions, so the present place of each column is looked up
        // first. Putting column 2 last and then column 0 first leaves column 1 in the middle: the
        // order 2,1,0 becomes 1,0,2 and then 0,1,2.
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(2), 2);
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(0), 0);
    };
    fresh();
    LoadGridLayout(db(), S("4"), window, {8, 30});   // another operator and department: the shared one
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 2);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(0), grid->horizontalHeader()->defaultSectionSize());   // as it was saved
    fresh();
    LoadGridLayout(db(), S("4"), window, {7, 12});    // the operator's own wins
    // Column 1 was shown again before the operator's own save, while the shared layout still hides
    // it; seeing it proves which of the two was used.
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(0), 150);

    // A column the window no longer has is passed over; skipped positions still place in order.
    {
        db::SaveScope save(db());
        db().exec(S("DELETE FROM XT_ZDYLXS"));
        for (const auto& [pos, field] : {std::pair{0, "GONE00"}, std::pair{3, "XM0000"}, std::pair{5, "SL0000"}})
            db().exec(S("INSERT INTO XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, WIDTH00) "
                        "VALUES (0, 0, '4', 'frmList', 'DBGridEh1', :ls, 'Y', :f, 70)"),
                      {{S("ls"), pos}, {S("f"), S(field)}});
        save.commit();
    }
    fresh();
    LoadGridLayout(db(), S("4"), window, {7, 12});
    // The stored positions 3 and 5 both lie beyond the last of the three visual places, so they
    // count only by their order: SL0000, with the highest, ends at place 2.
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(2), 1);
    EXPECT_EQ(grid->columnWidth(0), 70);

    // Inside an open save the layout is written after it, whichever way it ends.
    {
        db::SaveScope save(db());
        SaveGridLayout(db(), *grid, S("4"), S("frmOther"), S("1"), {7, 12});
        // The same db() would see rows written inside its own open scope, so 0 means that the
        // write was put off and not merely left uncommitted.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_ZDYLXS WHERE CTMC00 = 'frmOther'")).toInt(), 0);
        save.rollback();
    }
    // One row for each of the three columns, present although the scope was rolled back.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_ZDYLXS WHERE CTMC00 = 'frmOther'")).toInt(), 3);
}

TEST_F(GridLayoutStore, SavedColoursPaintTheTitleAndTheCells)
{
    // 255 is red, 16711680 blue (0x00BBGGRR); a system colour (negative) leaves the cells as they are.
    {
        db::SaveScope save(db());
        for (const auto& [field, title, cell] : {std::tuple{"XM0000", "255", "16711680"}, std::tuple{"SL0000", "", "-16777211"}})
            db().exec(S("INSERT INTO XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, WIDTH00, BTBJYS, WGBJYS) "
                        "VALUES (0, 0, '4', 'frmList', 'DBGridEh1', 0, 'Y', :f, 80, :bt, :wg)"),
                      {{S("f"), S(field)}, {S("bt"), S(title)}, {S("wg"), S(cell)}});
        save.commit();
    }
    // The grid needs a real size, since the cells are judged further down by the pixels they
    // paint.
    window.resize(400, 200);
    grid->resize(380, 180);
    LoadGridLayout(db(), S("4"), window, {7, 12});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // An empty stored title colour yields no brush at all, not a black or white one.
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());

    const QImage image = grid->viewport()->grab().toImage();
    const auto cellPixel = [&](int column) {
        // visualRect gives viewport coordinates, which is why the viewport was grabbed and not the
        // whole grid with its headers.
        const QRect r = grid->visualRect(model.index(0, column));
        return image.pixelColor(r.left() + 3, r.center().y());
    };
    EXPECT_EQ(cellPixel(0), QColor(0, 0, 255));
    EXPECT_NE(cellPixel(1), QColor(0, 0, 255));
    // The colour is handed back as the stored text, not converted to a QColor.
    EXPECT_EQ(columnCellColor(*grid, 0), S("16711680"));
}

// The footer row under a grid takes each column's saved cell colour, whether it was made before
// the layout was loaded or after.
TEST_F(GridLayoutStore, TheFooterRowTakesTheSavedCellColour)
{
    {
        db::SaveScope save(db());
        // 65280 is 0x00FF00, pure green in the same 0x00BBGGRR order, and 16711680 is blue. The
        // empty text between them stands for a column without a colour.
        for (const auto& [field, cell] : {std::pair{"XM0000", "16711680"}, std::pair{"SL0000", ""}, std::pair{"JE0000", "65280"}})
            db().exec(S("INSERT INTO XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, WIDTH00, BTBJYS, WGBJYS) "
                        "VALUES (0, 0, '4', 'frmList', 'DBGridEh1', 0, 'Y', :f, 80, '', :wg)"),
                      {{S("f"), S(field)}, {S("wg"), S(cell)}});
        save.commit();
    }
    window.resize(400, 260);
    grid->setGeometry(0, 0, 380, 150);
    // Both footers are children of the window, which deletes them; the test must not.
    auto* before = new GridFooterRow(*grid, &window);
    before->setGeometry(0, 160, 380, 40);
    // The caption goes under the name, the row count under SL0000 and the sum under JE0000.
    before->setFooters(totalFooters(model.rows(), S("XM0000"), S("合计"), S("SL0000"), {"JE0000"}));
    LoadGridLayout(db(), S("4"), window, {7, 12});
    auto* after = new GridFooterRow(*grid, &window);
    after->setGeometry(0, 210, 380, 40);
    for (GridFooterRow* footer : {before, after}) {
        const QImage image = footer->viewport()->grab().toImage();
        const auto pixel = [&](int column) {
            const QRect r = footer->visualRect(footer->model()->index(0, column));
            // Clear of the text: "合计" sits left, the count and the sum right.
            return image.pixelColor(column == 0 ? r.right() - 3 : r.left() + 3, r.center().y());
        };
        // The same checks run on both footers, so one built ahead of the load has to pick up
        // colours that did not exist when it was made.
        EXPECT_EQ(pixel(0), QColor(0, 0, 255));
        EXPECT_EQ(pixel(2), QColor(0, 255, 0));
        // The uncoloured column lies between the two coloured ones and must take over neither
        // colour.
        EXPECT_NE(pixel(1), QColor(0, 0, 255));
        EXPECT_NE(pixel(1), QColor(0, 255, 0));
    }
    EXPECT_EQ(before->footerText(S("XM0000")), S("合计"));
}

TEST_F(GridLayoutStore, TheColumnChooserShowsWhatTheRightListHolds)
{
    db::ResultSet r(QStringList{S("A"), S("B"), S("C")});
    r.append({1, 2, 3});
    // Columns 0 and 2 share a title on purpose, because the chooser's lists show titles and not
    // fields.
    model.setRows(r, {S("甲"), S("乙"), S("甲")});
    grid->setColumnHidden(1, true);
    grid->setColumnHidden(2, true);
    TDBgridEhAgent agent(*grid);
    // Everything moved left and OK: nothing changes.
    dialogs.drive([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("设置选项"));
        // The left list holds the hidden columns, here two, and the right list the visible one.
        EXPECT_EQ(agent.leftList()->count(), 2);
        d.findChild<QPushButton*>(S("btnAllLeft"))->click();
        EXPECT_EQ(agent.rightList()->count(), 0);
        d.findChild<QPushButton*>(S("btnOK"))->click();
        return d.result();
    });
    agent.ShowColumnChooser();
    EXPECT_FALSE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(1));
    // Moving the chosen entries right: of two columns titled alike only the first can be shown.
    dialogs.drive([&](QDialog& d) {
        // Both entries have to be selected first, as btnRight moves the selection only, unlike
        // btnAllLeft.
        agent.leftList()->item(0)->setSelected(true);
        agent.leftList()->item(1)->setSelected(true);
        d.findChild<QPushButton*>(S("btnRight"))->click();
        EXPECT_EQ(agent.leftList()->count(), 0);
        EXPECT_EQ(agent.rightList()->count(), 3);
        d.findChild<QPushButton*>(S("btnOK"))->click();
        return d.result();
    });
    agent.ShowColumnChooser();
    // The right list now reads 甲 twice and 乙 once. Both 甲 entries lead to column 0, so column 2
    // stays hidden although its title was moved over.
    EXPECT_FALSE(grid->isColumnHidden(0));
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->isColumnHidden(2));
    // All visible: the left list opens empty.
    grid->setColumnHidden(2, false);
    dialogs.drive([&](QDialog& d) {
        EXPECT_EQ(agent.leftList()->count(), 0);
        d.findChild<QPushButton*>(S("btnCancel"))->click();
        return d.result();
    });
    agent.ShowColumnChooser();
}

// A grid the window fills from its own rows: the titles carry the fields; the conditions hold
// over a refill, which leaves rows behind that the old list did not have.
TEST_F(GridFilters, AGridFilledFromTheWindowsRowsIsFilteredByItsFields)
{
    const db::ResultSet fetched = rows();
    // A separate copy of the rows, because the refill below shrinks it.
    std::vector<db::Row> kept(fetched.begin(), fetched.end());
    QTableWidget grid(int(kept.size()), 2);
    for (int c = 0; c < 2; ++c) {
        auto* title = new QTableWidgetItem(c == 0 ? S("姓名") : S("金额"));
        title->setData(Qt::UserRole, c == 0 ? S("XM0000") : S("JE0000"));
        grid.setHorizontalHeaderItem(c, title);
    }
    // Only the name cells get items. The amount column stays empty in the grid, so the filter can
    // take the amounts only from the kept rows.
    for (int r = 0; r < int(kept.size()); ++r)
        grid.setItem(r, 0, new QTableWidgetItem(kept[size_t(r)].str(u"XM0000")));
    TDbGridEhFilter filter(grid, kept);
    // The amount column is the window's second, the rows' third: the field decides.
    grid.setCurrentCell(0, 1);
    dialogs.drive([](QDialog& d) {
        auto& f = static_cast<TFrmLookFor_GridEh&>(d);
        f.EdtNotString1->setText(S("10"));
        f.EdtNotString2->setText(S("60"));
        f.BtnOK->click();
        return d.result();
    });
    filter.ShowFilterDialog();
    ASSERT_EQ(filter.conditions().size(), 1u);
    EXPECT_EQ(filter.conditions()[0].field, S("JE0000"));
    // 10.50 and 50 lie in 10 to 60; 80.25 in row 2 does not.
    EXPECT_EQ(filter.visibleRows(), 2);
    EXPECT_TRUE(grid.isRowHidden(2));
    // Refilled with the first row only: it stays, and nothing is hidden beyond the grid's rows.
    kept.resize(1);
    // Rows and grid are cut down together, since row r of the one stands for row r of the other.
    grid.setRowCount(1);
    filter.applyFilter();
    // The condition is still in force after the refill: 10.50 lies in 10 to 60, so the remaining
    // row shows.
    EXPECT_EQ(filter.visibleRows(), 1);
    filter.ClearFilter();
    EXPECT_TRUE(filter.conditions().empty());
}

} // namespace

