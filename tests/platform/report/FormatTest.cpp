/*
 * Checks how stored database values become the text a report shows under a number or date pattern.
 * One table holds a value, a pattern and the expected text per row, and a single loop runs it. A
 * value that does not fit its pattern comes back as its own text, and a null value as empty text.
 */
#include "platform/report/Format.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace his;
using his::report::formatValue;

TEST(Format, ShowsValuesByTheirPattern)
{
    struct Case { db::Value value; const char* pattern; const char* shown; };
    // Money counts in ten-thousandths: 9999950 units are 999.995, which rounds up to 1,000.00 and
    // so gains a comma, and -40 units are -0.004, which rounds to zero.
    const Case cases[] = {
        {QStringLiteral("1234567.5"), "#,##0.00", "1,234,567.50"},
        {QStringLiteral("-1234.565"), "#,##0.00", "-1,234.57"},          // half away from zero
        {0.615, "0.00", "0.62"},                                         // the double 0.6149999… read as an amount
        {Money::fromUnits(9999950), "#,##0.00", "1,000.00"},
        {Money::fromUnits(-40), "0.00", "0.00"},                          // no "-0.00"
        {5, "#,##0", "5"},
        {QStringLiteral("999"), "#,##0.00", "999.00"},
        {QStringLiteral("abc"), "#,##0.00", "abc"},
        {db::Value(), "#,##0.00", ""},
        {QStringLiteral("20261214"), "YYYY-MM-DD", "2026-12-14"},
        {QStringLiteral("2026-12-14 09:05:03"), "YYYY年MM月DD日 HH:NN:SS", "2026年12月14日 09:05:03"},
        {QStringLiteral("20261214"), "yyyy-mm-dd", "2026-12-14"},
        {QStringLiteral("08:07:06"), "HH:NN", "08:07"},
        {QStringLiteral("20261332"), "YYYY-MM-DD", "20261332"},           // no such date: shown as stored
        {QStringLiteral("张三"), "", "张三"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.shown))
            << c.value.toString().toStdString() << " as " << c.pattern;
}

TEST(Format, ShowsThePrintTime)
{
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(report::formatDateTime(t, QStringLiteral("YYYY-MM-DD HH:NN:SS")), QStringLiteral("2026-01-02 03:04:05"));
}
