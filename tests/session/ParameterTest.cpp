/*
 * Checks how parameter rows are cached and looked up. A test commits rows with addRow, then builds
 * a Tparameter, which reads the table once; GetCS answers from that copy or gives the caller's
 * default. Rows must therefore be added before the cache is built. The last test goes through
 * parameterValue, which depends on the global gParameter.
 */
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

class Parameters : public test::EngineDbTest {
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
    // The code 14 contains the digit 4, so a plain substring search would wrongly hand this row to
    // system 4.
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
    // Both rows apply to system 4, one through 999 and one by its own code. The test does not fix
    // which is read first, so the expected answer is derived from entry 0: a blank value there
    // must give dflt, even though the other row holds "later".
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

TEST_F(Parameters, WithoutACacheEveryNameGivesItsDefault)
{
    EXPECT_EQ(parameterValue(QStringLiteral("EVERYONE"), QStringLiteral("d")), "d");
    addRow("EVERYONE", "y", "999");
    gParameter = std::make_unique<Tparameter>(db(), QStringLiteral("4"));
    EXPECT_EQ(parameterValue(QStringLiteral("EVERYONE"), QStringLiteral("d")), "y");
    EXPECT_EQ(parameterValue(QStringLiteral("MISSING"), QStringLiteral("d")), "d");
}

} // namespace
