/*
 * Turns fetched rows into a pivot of sums and lays that pivot out as a sheet. buildPivot first
 * adds up the values per row key and column name, then sorts both dimensions, and last walks the
 * sorted keys once to write details, subtotals and the grand total. particularFeeSheet turns the
 * result on its side: each pivot line becomes a sheet column and each pivot column a sheet row. It
 * relies on the order of lines that buildPivot leaves.
 */
#include "CrossTable.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace his::reports {

Pivot buildPivot(const db::ResultSet& rows, const PivotSpec& spec)
{
    Pivot p;
    const int levels = int(spec.rowFields.size());
    std::vector<QStringList> keys;              // detail keys in order
    std::map<QStringList, size_t> keyIndex;
    std::map<QString, int> columnIndex;
    std::vector<std::map<QString, Money>> sums;
    for (const db::Row& r : rows) {
        QStringList k;
        for (const QString& f : spec.rowFields)
            k << r.str(f).trimmed();
        const QString column = r.str(spec.columnField).trimmed();
        // Only collects the names; the real positions are filled in once the columns are sorted.
        columnIndex[column] = 0;
        // keyIndex gives a key's place in keys and sums, which grow together so that one index
        // serves both. Rows with the same trimmed key add up in one entry.
        auto it = keyIndex.find(k);
        if (it == keyIndex.end()) {
            it = keyIndex.emplace(k, keys.size()).first;
            keys.push_back(k);
            sums.emplace_back();
        }
        sums[it->second][column] += r.money(spec.valueField);
    }
    // No rows give a pivot without lines, not even a total, which is what empty() tests.
    if (keys.empty())
        return p;
    // Both dimensions in the order of their names' GBK bytes, as the hospital sorts Chinese names.
    const auto gbkLess = [](const QString& a, const QString& b) { return text::compareGbk(a, b) < 0; };
    for (const auto& entry : columnIndex)
        p.columns << entry.first;
    std::sort(p.columns.begin(), p.columns.end(), gbkLess);
    for (int i = 0; i < p.columns.size(); ++i)
        columnIndex[p.columns[i]] = i;
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Compares the keys level by level, the first difference deciding. This brings the lines of
    // one outer group together, which the subtotals below need; keys that compare equal stay in
    // the order they were first met.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(), gbkLess);
    });
    {
        std::vector<QStringList> k2;
        std::vector<std::map<QString, Money>> s2;
        for (size_t i : order) {
            k2.push_back(keys[i]);
            s2.push_back(sums[i]);
        }
        keys.swap(k2);
        sums.swap(s2);
    }
    // One cell more than there are columns: the last holds the line's own total.
    const int width = int(p.columns.size()) + 1;
    const auto lineOf = [&](const std::map<QString, Money>& s) {
        std::vector<Money> cells(static_cast<size_t>(width));
        for (const auto& [name, v] : s) {
            cells[size_t(columnIndex[name])] += v;
            cells[size_t(width - 1)] += v;
        }
        return cells;
    };
    const auto add = [](std::vector<Money>& into, const std::vector<Money>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            into[i] += v[i];
    };
    std::vector<Money> total(static_cast<size_t>(width));
    std::vector<Money> group(static_cast<size_t>(width));
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::vector<Money> line = lineOf(sums[i]);
        p.lines.push_back({PivotLine::Detail, keys[i]});
        p.cells.push_back(line);
        add(group, line);
        // Subtotals are never added to the total, only details are. With A having 10 and 20 and B
        // having 5, the subtotals are 30 and 5 and the total 35.
        add(total, line);
        // An outer group closes with its subtotal when the next key leaves it.
        const bool groupEnds = levels > 1 && (i + 1 == keys.size() || keys[i + 1].mid(0, levels - 1) != keys[i].mid(0, levels - 1));
        if (groupEnds) {
            p.lines.push_back({PivotLine::Subtotal, keys[i].mid(0, levels - 1)});
            p.cells.push_back(group);
            // Starts the next group from zero; otherwise its subtotal would include this one.
            group.assign(size_t(width), Money());
        }
    }
    p.lines.push_back({PivotLine::Total, {}});
    p.cells.push_back(total);
    return p;
}

CrossSheet particularFeeSheet(const Pivot& pivot, const QString& title, const QString& periodLine)
{
    CrossSheet s;
    s.columns = 1 + int(pivot.lines.size());
    // Four heading rows, one row per item and the closing total row. An empty pivot still gives a
    // sheet of five rows and one column, with headings only.
    s.rows = 4 + int(pivot.columns.size()) + 1;
    s.cells.assign(size_t(s.rows), std::vector<QString>(size_t(s.columns)));
    // Takes positions from 1 and checks no bounds, so the sizes above must cover every cell
    // written below.
    const auto set = [&](int row, int column, const QString& text) { s.cells[size_t(row - 1)][size_t(column - 1)] = text; };
    set(1, 1, title);
    set(2, 1, periodLine);
    set(4, 1, S("收费项目名称"));
    for (int i = 0; i < int(pivot.columns.size()); ++i)
        set(5 + i, 1, pivot.columns[i]);
    set(s.rows, 1, S("合计"));
    QString lastDept;
    for (int l = 0; l < int(pivot.lines.size()); ++l) {
        const PivotLine& line = pivot.lines[size_t(l)];
        const int column = 2 + l;
        if (line.kind == PivotLine::Detail) {
            const QString dept = line.keys.value(0);
            if (dept != lastDept || l == 0)
                set(3, column, dept);
            lastDept = dept;
            set(4, column, line.keys.value(1));
        } else if (line.kind == PivotLine::Subtotal) {
            set(4, column, S("小计"));
        } else {
            set(3, column, S("合计"));
        }
        // Runs one past the items on purpose: the last cell is the line's total and falls on the
        // row "合计".
        for (int i = 0; i <= int(pivot.columns.size()); ++i)
            set(5 + i, column, pivot.cells[size_t(l)][size_t(i)].toString(2));
        // A department name begins its group again after its subtotal.
        if (line.kind != PivotLine::Detail)
            lastDept.clear();
    }
    s.merges.push_back({1, 1, 1, s.columns});
    s.merges.push_back({2, 1, 2, s.columns});
    int right = s.columns;
    // Goes from right to left, joining the blank cells after a name to that name. If A has two
    // doctors and B one, row 3 holds A in column 2, B in 5 and "合计" in 7; this gives the merges 5
    // to 6 and 2 to 4, while column 7 stays single.
    for (int c = s.columns; c >= 2; --c) {
        if (s.text(3, c).isEmpty())
            continue;
        if (right > c)
            s.merges.push_back({3, c, 3, right});
        right = c - 1;
    }
    return s;
}

} // namespace his::reports
