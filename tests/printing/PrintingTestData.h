/*
 * Builds small, predictable grids for the printing tests and wraps a grid as the callable source
 * that a TGridData holds.
 */
#pragma once

#include "printing/ui/GridData.h"

namespace his::test {

// A small fee list as a grid: name, item, amount (a floating-point field), count (whole numbers).
inline printing::GridData feeGrid(int rows = 3, printing::GridKind kind = printing::GridKind::Plain)
{
    printing::GridData g;
    g.kind = kind;
    g.columns = {
        {QStringLiteral("XM"), QStringLiteral("姓名"), 80, true, printing::FieldType::Text, 9, {}},
        {QStringLiteral("XMMC"), QStringLiteral("项目"), 120, true, printing::FieldType::Text, 9, {}},
        {QStringLiteral("JE"), QStringLiteral("金额"), 60, true, printing::FieldType::Float, 9, {}},
        {QStringLiteral("SL"), QStringLiteral("数量"), 40, true, printing::FieldType::Integer, 9, {}},
    };
    // Row 3 reads 病人03, 挂号费, 3.50 and 3. With rows at 0 the loop does not run and only the columns
    // remain.
    for (int i = 1; i <= rows; ++i)
        g.rows.push_back({QStringLiteral("病人%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("挂号费"),
                          QStringLiteral("%1.50").arg(i), QString::number(i)});
    return g;
}

inline printing::GridSource constant(printing::GridData g)
{
    // The grid is captured by value, so each call hands out a fresh copy.
    return [g] { return g; };
}

} // namespace his::test
