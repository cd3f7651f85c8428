/*
 * Checks the helpers that sort a query from a grid and those that fit columns and move between
 * cells. A GridQuery is opened with its SQL and bound values; sorting builds new SQL from the sort
 * keys and runs it again, whether the keys come from a direct call or from a title click handled
 * by TitleSorter. ResortQueryByGridEh acts only once the query is open and has rows. Column
 * fitting and Tab movement work on a table view alone and need no query.
 */
#include "printing/ui/GridTools.h"
#include "support/Fixtures.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace his;
using namespace his::printing;

namespace {

// The rows come unsorted and D has no amount. COALESCE counts that as 0, so lvMin 0 keeps all four
// rows, 15 keeps B and A, and 100 keeps none.
const QString Fees = QStringLiteral(
    "SELECT * FROM (SELECT 'B' AS xm, 20 AS je UNION ALL SELECT 'A', 30 UNION ALL SELECT 'C', 10 "
    "UNION ALL SELECT 'D', NULL) fees WHERE COALESCE(je, 0) >= :lvMin");

QStringList names(const db::ResultSet& rows)
{
    QStringList out;
    for (const db::Row& r : rows)
        out << r.str(u"xm");
    return out;
}

class GridTools : public test::DbTest {};

TEST_F(GridTools, SortingWrapsTheQueryAndKeepsItsBoundValues)
{
    GridQuery query(db(), Fees, {{QStringLiteral("lvMin"), 0}});
    query.open();
    ASSERT_EQ(names(query.rows()), (QStringList{"B", "A", "C", "D"}));

    struct Case {
        std::vector<SortKey> keys;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {{{QStringLiteral("XM"), false}}, {"A", "B", "C", "D"}},
        {{{QStringLiteral("xm"), true}}, {"D", "C", "B", "A"}},
        {{{QStringLiteral("je"), false}}, {"C", "B", "A", "D"}},   // nulls last ascending
        {{{QStringLiteral("je"), true}}, {"D", "A", "B", "C"}},    // and first descending
        {{}, {"B", "A", "C", "D"}},                                // no marker: the query's own order
    };
    for (const Case& c : cases) {
        ApplyGridEhSortToSql(query, c.keys);
        EXPECT_EQ(names(query.rows()), c.expected) << query.currentSql().toStdString();
    }
    // The last case above has no keys, so the query must be back to its exact original text here.
    // A sorted case added after it would break this check.
    EXPECT_TRUE(query.currentSql() == Fees);

    // With 15 bound, C with 10 and D counted as 0 stay out. If either came back after sorting, the
    // bound value would have been lost.
    GridQuery filtered(db(), Fees, {{QStringLiteral("lvMin"), 15}});
    filtered.open();
    ResortQueryByGridEh(filtered, {{QStringLiteral("xm"), true}});
    EXPECT_EQ(names(filtered.rows()), (QStringList{"B", "A"}));
}

TEST_F(GridTools, AColumnOutsideTheResultNeverReachesTheDatabase)
{
    GridQuery query(db(), Fees, {{QStringLiteral("lvMin"), 0}});
    query.open();
    // The order A, B, C, D differs from the query's own B, A, C, D, so the checks in the loop can
    // tell that a refused column leaves the earlier rows and sort key in place.
    ResortQueryByGridEh(query, {{QStringLiteral("xm"), false}});
    const QStringList hostile = {QStringLiteral("xm; DELETE FROM xt_xtcs00"), QStringLiteral("xm\" DESC, (SELECT 1)--"),
                                 QStringLiteral("1"), QStringLiteral("unknown"), QString()};
    for (const QString& column : hostile) {
        EXPECT_THROW(query.sortBy({{column, false}}), SortColumnError) << column.toStdString();
        EXPECT_EQ(names(query.rows()), (QStringList{"A", "B", "C", "D"}));
        EXPECT_EQ(query.sortKeys().front().column, QStringLiteral("xm"));
    }
    EXPECT_THROW(sortedQuery(QStringLiteral("SELECT 1 AS a"), {QStringLiteral("a")}, {{QStringLiteral("a b"), false}}),
                 SortColumnError);
}

// Neither a closed query nor an open one without rows is changed: the first stays closed and the
// second gets no sort keys.
TEST_F(GridTools, AnEmptyQueryIsNotResorted)
{
    GridQuery query(db(), Fees, {{QStringLiteral("lvMin"), 100}});
    ResortQueryByGridEh(query, {{QStringLiteral("xm"), false}});
    EXPECT_FALSE(query.isOpen());
    query.open();
    ResortQueryByGridEh(query, {{QStringLiteral("xm"), false}});
    EXPECT_TRUE(query.sortKeys().empty());
}

TEST_F(GridTools, ClickingATitleSortsAndClickingAgainTurnsTheOrder)
{
    GridQuery query(db(), Fees, {{QStringLiteral("lvMin"), 0}});
    ResultSetModel model;
    model.setRows(query.open(), {QStringLiteral("姓名"), QStringLiteral("金额")});
    QTableView view;
    view.setModel(&model);
    TitleSorter sorter(view, model, query, {QStringLiteral("姓名"), QStringLiteral("金额")});

    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, c)).toString();
        return out;
    };
    Q_EMIT view.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(0), (QStringList{"A", "B", "C", "D"}));
    Q_EMIT view.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(0), (QStringList{"D", "C", "B", "A"}));
    // Another title starts ascending again, although the click before it left the order
    // descending. The missing amount shows as an empty text at the end.
    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(1), (QStringList{"10", "20", "30", ""}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
}

TEST_F(GridTools, FitsColumnsToTheirLongestTextInBytes)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("姓名"), QString(), QStringLiteral("ID")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("欧阳大海  ")));   // 8 bytes once trimmed
    model.setItem(1, 2, new QStandardItem(QStringLiteral("1234567890")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("a long text under no title")));
    QTableView view;
    view.setModel(&model);
    // The width is point size * bytes * 75 / 100, so the size is pinned to 10 and 8 bytes give 60.
    // A Chinese character counts as 2 bytes here, not as the 3 it takes in UTF-8.
    QFont font = view.font();
    font.setPointSize(10);
    view.setFont(font);
    view.setColumnWidth(1, 33);
    view.setCurrentIndex(model.index(1, 1));

    AutoFitGridColumns(view);
    EXPECT_EQ(view.columnWidth(0), 10 * 8 * 75 / 100);
    EXPECT_EQ(view.columnWidth(1), 33);   // no title: kept
    EXPECT_EQ(view.columnWidth(2), 10 * 10 * 75 / 100);
    EXPECT_EQ(view.currentIndex(), model.index(1, 1));

    // Without rows the title alone sets the width: four characters, 8 bytes, again 60.
    QStandardItemModel empty(0, 1);
    empty.setHorizontalHeaderLabels({QStringLiteral("收费项目")});
    view.setModel(&empty);
    AutoFitGridColumns(view);
    EXPECT_EQ(view.columnWidth(0), 10 * 8 * 75 / 100);
}

TEST_F(GridTools, TabWalksTheCellsRowByRow)
{
    QWidget window;
    QStandardItemModel model(2, 3);
    auto* grid = new QTableView(&window);
    grid->setModel(&model);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // The cell moves only while the grid has the focus, so the window must be on screen before
    // setFocus is called.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        QPoint from;   // row, column
        Qt::KeyboardModifiers modifiers;
        QPoint to;
    };
    const std::vector<Case> cases = {
        {{0, 0}, Qt::NoModifier, {0, 1}},
        {{0, 2}, Qt::NoModifier, {1, 0}},
        {{1, 2}, Qt::NoModifier, {1, 0}},       // the last record stays
        {{1, 0}, Qt::ShiftModifier, {0, 2}},
        {{0, 0}, Qt::ShiftModifier, {0, 2}},    // the first record stays, last column
        {{1, 1}, Qt::ShiftModifier, {1, 0}},
    };
    grid->setFocus();
    for (const Case& c : cases) {
        grid->setCurrentIndex(model.index(c.from.x(), c.from.y()));
        // The key is passed by reference and comes back as 0, so it has to be set afresh for each
        // case.
        int key = Qt::Key_Tab;
        MoveGridEhCellByTab(window, *grid, key, c.modifiers);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(grid->currentIndex(), model.index(c.to.x(), c.to.y())) << c.from.x() << "," << c.from.y();
    }
    // Not the focused control: the key is eaten, the cell stays.
    other->setFocus();
    grid->setCurrentIndex(model.index(0, 0));
    int key = Qt::Key_Tab;
    MoveGridEhCellByTab(window, *grid, key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid->currentIndex(), model.index(0, 0));
}

} // namespace
