/*
 * Checks how the login texts for ports, readers and card kinds become the global reader settings.
 * The first cases call the splitting functions directly with literal texts. The CardTest cases
 * expand kind names against the dictionary or run the whole set-up through configure(), then look
 * at the globals it left. Semicolons separate the readers' entries, and commas separate the kinds
 * within one entry.
 */
#include "CardFixture.h"

using namespace his;
using namespace his::interfaces;
using his::test::CardTest;

namespace {

// Closing element of an expanded list; a list without it was not ended by a semicolon.
const QString End = QStringLiteral("END");

// Lists left out stay fully empty, without even the closing END, which is how unused reader slots
// are expected to look.
taaICKL lists(QStringList a = {}, QStringList b = {}, QStringList c = {}, QStringList d = {})
{
    return taaICKL{a, b, c, d};
}

TEST(CardConfiguration, PortListTakesUpToFourEntriesAndNonIntegersGivePortOne)
{
    struct Case {
        const char* text;
        int count;
        std::array<int, 4> ports;
    } cases[] = {
        {"1;", 1, {1, 0, 0, 0}},
        {"3;x;100;", 3, {3, 1, 100, 0}},
        {"1;2;3;4;5;", 4, {1, 2, 3, 4}},
        {"2;;", 2, {2, 1, 0, 0}},
        {"2", 0, {0, 0, 0, 0}},   // a piece without ";" is not taken
        {"", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that unused slots are really set to 0. For "3;x;100;" the result
        // is 3, 1, 100, 0 with a count of 3.
        std::array<int, 4> ports{9, 9, 9, 9};
        ParseComPortList(QString::fromUtf8(c.text), ports);
        EXPECT_EQ(gCardReaderCount, c.count) << c.text;
        EXPECT_EQ(ports, c.ports) << c.text;
    }
}

TEST(CardConfiguration, ReaderAndKindTextsSplitIntoFourSlotsUnchanged)
{
    taICKJ readers;
    // Spaces are kept and the fifth entry is dropped. In the kind text below, "tail" has no
    // semicolon and is not taken.
    ParseCardReaderList(QStringLiteral("MW-RD-UZ; YKT-1 ;A;B;C;"), readers);
    EXPECT_EQ(readers, (taICKJ{QStringLiteral("MW-RD-UZ"), QStringLiteral(" YKT-1 "), QStringLiteral("A"), QStringLiteral("B")}));

    taICKL lists;
    SplitCardTypeList(QStringLiteral("SLE4442,M1;YB-ALL;tail"), lists);
    EXPECT_EQ(lists, (taICKL{QStringLiteral("SLE4442,M1"), QStringLiteral("YB-ALL"), QString(), QString()}));
}

TEST_F(CardTest, KindListsExpandAgainstTheDictionary)
{
    struct Case {
        const char* text;
        taaICKL lists;
    } cases[] = {
        // in use, ordered by SYBZ00, without keywords, magnetic kinds and kinds out of use
        {"ALL;", lists({"SLE4442", "YB-SBK", "M1", End})},
        {"YY-ALL;YB-ALL;", lists({"SLE4442", "M1", End}, {"YB-SBK", End})},
        {"SLE4442,CK,OLDKIND,NOPE, M1 ;", lists({"SLE4442", "M1", End})},
        {"M1;M1;M1;M1;SLE4442;", lists({"M1", End}, {"M1", End}, {"M1", End}, {"M1", End})},
        // a piece ends at "," too; without a ";" the list is not closed and the rest not used
        {"M1,SLE4442", lists({"M1"})},
    };
    int warnings = 0;
    for (const Case& c : cases) {
        // A warning is due only when the first two lists are both empty. Each row here fills its
        // first list, so the count stays 0 and no box may appear.
        if (c.lists[0].isEmpty() && c.lists[1].isEmpty()) {
            expectBoxes(1);
            ++warnings;
        }
        taaICKL lists;
        ExpandCardTypeLists(QString::fromUtf8(c.text), lists);
        EXPECT_EQ(lists, c.lists) << c.text;
    }
    ASSERT_EQ(ask.shown().size(), size_t(warnings));
}

TEST_F(CardTest, NoKnownKindInTheFirstTwoListsWarns)
{
    expectBoxes(1);
    taaICKL lists;
    // The third list holds a known kind and is still expanded, but it does not prevent the
    // warning.
    ExpandCardTypeLists(QStringLiteral("NOPE;CK;M1;"), lists);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该ICKL卡类型在数据库中不存在")});
    EXPECT_EQ(lists[2], (QStringList{QStringLiteral("M1"), End}));
}

TEST_F(CardTest, LoginSetUpMakesTheFirstReaderCurrent)
{
    // Port, reader and kinds of the first entry become the current ones, while the second entry
    // stays in its slot.
    configure(QStringLiteral("2;100;"), QStringLiteral("MW-RD-UZ;YKT-1;"), QStringLiteral("SLE4442,M1;YB-ALL;"));
    EXPECT_EQ(gCardReaderCount, 2);
    EXPECT_EQ(gCardReaderPort, 2);
    EXPECT_EQ(gCardReaderType, QStringLiteral("MW-RD-UZ"));
    EXPECT_EQ(gCardTypeNames, (QStringList{QStringLiteral("SLE4442"), QStringLiteral("M1"), End}));
    EXPECT_EQ(gPatientCardTypeList[1], QStringLiteral("YB-ALL"));
}

TEST_F(CardTest, KoruReaderFirstOfSeveralBecomesMwCpuAndAKoruReaderKeepsOneInsuranceKind)
{
    // Both entries name the same reader, yet only the first is renamed, and the session text is
    // rewritten to match. The first slot keeps its kinds, while YB-SBK in the second is replaced
    // by YB-CPUK.
    configure(QStringLiteral("1;2;"), QStringLiteral("KORU-318;KORU-318;"), QStringLiteral("SLE4442,M1;YB-SBK;"));
    EXPECT_EQ(gCardReaders[0], QStringLiteral("MW-CPU"));
    EXPECT_EQ(gCardReaderType, QStringLiteral("MW-CPU"));
    EXPECT_EQ(session::gCardReaderTypesText, QStringLiteral("MW-CPU;KORU-318;"));
    EXPECT_EQ(gCardTypeLists[0], (QStringList{QStringLiteral("SLE4442"), QStringLiteral("M1"), End}));
    EXPECT_EQ(gCardTypeLists[1], (QStringList{QStringLiteral("YB-CPUK"), End}));
}

} // namespace
