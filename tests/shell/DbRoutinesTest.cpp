#include "support/Fixtures.h"
#include "shell/DbRoutines.h"
#include "shell/Parameter.h"

#include <QPrinter>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;

namespace {

class DbRoutines : public test::DbTest {};

TEST_F(DbRoutines, ServerDateInOracleFormats)
{
    fixedClock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 3)));
    EXPECT_EQ(GetServerDateStr(QStringLiteral("YYYYMMDD")), "20260305");
    EXPECT_EQ(GetServerDateStr(QString()), "2026.03.05");
    EXPECT_EQ(GetServerDateStr(QStringLiteral("YYYY-MM-DD HH24:MI:SS")), "2026-03-05 09:05:03");
    EXPECT_EQ(GetServerDateTime(), fixedClock.now());
}

TEST_F(DbRoutines, PaddedSequenceValuesAreNeverCut)
{
    for (int i = 0; i < 42; ++i)
        GetSequenceNextVal(QStringLiteral("SQ_TST_LOG_LOGID"));
    EXPECT_EQ(GetSequenceNextValPadded(10, QStringLiteral(" SQ_TST_LOG_LOGID ")), "0000000043");
    EXPECT_EQ(GetSequenceNextValPadded(1, QStringLiteral("SQ_TST_LOG_LOGID")), "44");
}

TEST_F(DbRoutines, ExecSqlWritesOnlyInsideASaveAndCommitsThroughItsOwner)
{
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
    EXPECT_EQ(ReplaceAllText(QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("aa")), "aabc");
    EXPECT_EQ(ReplaceAllText(ReplaceAllText(ReplaceAllText(QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("aa")),
                                            QStringLiteral("b"), QStringLiteral("bb")),
                             QStringLiteral("c"), QStringLiteral("cc")),
              "aabbcc");
    EXPECT_EQ(ReplaceAllText(QStringLiteral("xx"), QString(), QStringLiteral("y")), "xx");
}

TEST_F(DbRoutines, ServerClockSyncMovesTheProgramsClockOnly)
{
    fixedClock.set(QDateTime::currentDateTime().addSecs(3600));
    SyncClockWithServer();
    EXPECT_NEAR(double(QDateTime::currentDateTime().secsTo(his::clock().now())), 3600.0, 5.0);
    setClock(&fixedClock);
}

TEST_F(DbRoutines, CustomPaperSizeOnTheJobsPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(workstationDir.filePath(QStringLiteral("p.pdf")));
    ASSERT_TRUE(SetPrinterPaperSize(printer, 1500, 1500));
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 150.0, 0.5);
    EXPECT_NEAR(mm.height(), 150.0, 0.5);
}

class Parameters : public test::DbTest {
protected:
    void addRow(const char* name, const char* value, const char* systems)
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, :s)"),
                  {{QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("v"), QString::fromUtf8(value)},
                   {QStringLiteral("s"), QString::fromUtf8(systems)}});
        save.commit();
    }
};

TEST_F(Parameters, BelongToTheSystemByWholeCodesAndAnswerWithoutCase)
{
    addRow(" SF_XTZDZXSJJG ", " 15,30 ", "4,8");
    addRow("ONLY14", "x", "14");
    addRow("EVERYONE", "y", "999");
    addRow("BLANK", "  ", "4");
    Tparameter p(db(), QStringLiteral("4"));
    EXPECT_EQ(p.GetCS(QStringLiteral("  sf_xtzdzxsjjg ")), "15,30");
    EXPECT_EQ(p.GetCS(QStringLiteral("ONLY14"), QStringLiteral("d")), "d");
    EXPECT_EQ(p.GetCS(QStringLiteral("everyone")), "y");
    EXPECT_EQ(p.GetCS(QStringLiteral("BLANK"), QStringLiteral("N")), "N");
    EXPECT_EQ(p.GetCS(QStringLiteral("MISSING"), QStringLiteral("Y")), "Y");
}

TEST_F(Parameters, TheFirstRowOfANameDecidesEvenWhenBlank)
{
    addRow("DUP", "", "999");
    addRow("DUP", "later", "4");
    Tparameter p(db(), QStringLiteral("4"));
    ASSERT_EQ(p.entries().size(), 2u);
    const QString expected = p.entries()[0].value.isEmpty() ? QStringLiteral("dflt") : p.entries()[0].value;
    EXPECT_EQ(p.GetCS(QStringLiteral("DUP"), QStringLiteral("dflt")), expected);
}

TEST_F(Parameters, ASnapshotIgnoresLaterChanges)
{
    addRow("A", "1", "4");
    Tparameter p(db(), QStringLiteral("4"));
    addRow("B", "2", "4");
    EXPECT_EQ(p.GetCS(QStringLiteral("B"), QStringLiteral("none")), "none");
}

} // namespace
