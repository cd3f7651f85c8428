/*
 * Checks small routines for server dates, sequences, SQL execution, text, the program clock and
 * printer paper. Tests that need a database or the fixture's clock build on DbTest, while the pure
 * text checks are plain TESTs. The fixture's fixedClock plays the server's time, so exact dates
 * can be expected.
 */
#include "support/Fixtures.h"
#include "widgets/engine/DbRoutines.h"
#include "widgets/ui/Messages.h"

#include <QPrinter>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

class DbRoutines : public test::DbTest {};

TEST_F(DbRoutines, ServerDateInOracleFormats)
{
    // Month, day, hour, minute and second are single digits here, so a missing leading zero would
    // show. An empty format gives the dotted date.
    fixedClock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 3)));
    EXPECT_EQ(GetServerDateStr(QStringLiteral("YYYYMMDD")), "20260305");
    EXPECT_EQ(GetServerDateStr(QString()), "2026.03.05");
    EXPECT_EQ(GetServerDateStr(QStringLiteral("YYYY-MM-DD HH24:MI:SS")), "2026-03-05 09:05:03");
    EXPECT_EQ(GetServerDateTime(), fixedClock.now());
}

TEST_F(DbRoutines, PaddedSequenceValuesAreNeverCut)
{
    // After 42 draws the next value is 43. It is padded to ten digits, and the blanks around the
    // name must not matter. The next, 44, is wider than the requested width of 1 and still comes
    // back whole.
    for (int i = 0; i < 42; ++i)
        GetSequenceNextVal(QStringLiteral("SQ_TST_LOG_LOGID"));
    EXPECT_EQ(GetSequenceNextValPadded(10, QStringLiteral(" SQ_TST_LOG_LOGID ")), "0000000043");
    EXPECT_EQ(GetSequenceNextValPadded(1, QStringLiteral("SQ_TST_LOG_LOGID")), "44");
}

TEST_F(DbRoutines, ExecSqlWritesOnlyInsideASaveAndCommitsThroughItsOwner)
{
    // A write with no SaveScope open must throw. Inside the scope, the text "Commit" passed
    // together with the scope ends the save, and the row is read back after the scope has closed.
    EXPECT_THROW(ExecSql(QStringLiteral("DELETE FROM TST_LOG")), std::logic_error);
    {
        db::SaveScope save(db());
        ExecSql(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, :t)"), {{QStringLiteral("t"), QStringLiteral("a")}});
        ExecSql(save, QStringLiteral("Commit"));
    }
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT TEXT00 FROM TST_LOG")).toString(), "a");
}

TEST(DateText, AcceptsWhatTheServerWould)
{
    struct Case { const char* text; bool valid; };
    // The cases cover days missing from the calendar, leap years (2024 against 2023), a one-digit
    // month, a wrong separator and empty text.
    const Case cases[] = {{"2026.02.28", true}, {"2026.02.30", false}, {"", false}, {"2024.2.29", true},
                          {"2026.13.01", false}, {"2026-02-01", false}, {"abc", false}, {"2023.02.29", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDateText(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(SmallRoutines, DigitsAndReplacement)
{
    EXPECT_FALSE(IsAllDigits(QString()));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a4")));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0012")));
    // Replaced text is not searched again, or "a" to "aa" would never end. The nested calls go
    // abc, aabc, aabbc, aabbcc.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("aa")), "aabc");
    EXPECT_EQ(ReplaceAllText(ReplaceAllText(ReplaceAllText(QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("aa")),
                                            QStringLiteral("b"), QStringLiteral("bb")),
                             QStringLiteral("c"), QStringLiteral("cc")),
              "aabbcc");
    // An empty search text matches nothing and leaves the input as it was.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("xx"), QString(), QStringLiteral("y")), "xx");
}

TEST_F(DbRoutines, ServerClockSyncMovesTheProgramsClockOnly)
{
    // The server is set one hour ahead of the machine. After the sync the program's clock must
    // lead the system time by about 3600 seconds; five seconds allow for a slow run.
    fixedClock.set(QDateTime::currentDateTime().addSecs(3600));
    SyncClockWithServer();
    EXPECT_NEAR(double(QDateTime::currentDateTime().secsTo(his::clock().now())), 3600.0, 5.0);
    // Makes the fixture's clock the program's clock again after the sync.
    setClock(&fixedClock);
}

TEST_F(DbRoutines, CustomPaperSizeOnTheJobsPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(workstationDir.filePath(QStringLiteral("p.pdf")));
    // Sizes are in tenths of a millimetre: 1500 gives 150.0 mm, with half a millimetre left for
    // rounding.
    ASSERT_TRUE(SetPrinterPaperSize(printer, 1500, 1500));
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 150.0, 0.5);
    EXPECT_NEAR(mm.height(), 150.0, 0.5);
}

} // namespace
