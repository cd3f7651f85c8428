/*
 * Reads cards through the real library loader instead of the in-process fake. A test copies a
 * built library into the workstation folder under the name the loader expects and writes an INI
 * script that says what each reader port holds. The reads then go through the same functions the
 * program uses, down to the card table and the message boxes. One test needs the folder to start
 * without a library, so installing is left to each test.
 */
#include "CardFixture.h"

#include "interfaces/engine/CardLibrary.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <QFileInfo>

using namespace his;
using namespace his::interfaces;
using his::test::CardTest;

namespace {

const QString OwnCard = QStringLiteral("1100001000000123");

class RealLibrary : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // Has to follow the base SetUp, which installs the fake; the base TearDown clears this
        // pointer as well.
        setCardLibrary(&real);
        // Two readers of the same model and kind, at ports 1 and 2.
        configure(QStringLiteral("1;2;"), QStringLiteral("MW-RD-UZ;MW-RD-UZ;"), QStringLiteral("SLE4442;SLE4442;"));
    }
    void install(const char* built)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    // The stand-in's script, written in the code page the workstation's INI files use.
    void script(const QString& text)
    {
        QFile f(workstationDir.filePath(QStringLiteral("ICK_DLL.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    IckDllLibrary real;   // its own instance: it stays bound to this test's folder
};

TEST(LibraryFiles, WindowsNamesMapToTheWorkstationFolder)
{
    QTemporaryDir dir;
    workstation::setFolder(dir.path());
    EXPECT_EQ(libs::libraryFileName(QStringLiteral("ICK_DLL.dll")), QStringLiteral("libICK_DLL.so"));
    // The extension is recognised in either case, and the name before it keeps its own.
    EXPECT_EQ(libs::libraryFileName(QStringLiteral("PJDY.DLL")), QStringLiteral("libPJDY.so"));
    EXPECT_EQ(libs::libraryPath(QStringLiteral("ICK_DLL.dll")), QFileInfo(dir.filePath(QStringLiteral("libICK_DLL.so"))).absoluteFilePath());
    // Not in the folder: never looked for elsewhere, even when the system has one of that name.
    libs::Library c(QStringLiteral("c.dll"));
    EXPECT_FALSE(c.load());
    EXPECT_FALSE(c.isLoaded());
}

TEST_F(RealLibrary, ReadsAScriptedCardThroughTheStandIn)
{
    install(HIS_CARD_LIB);
    script(QStringLiteral("[PORT2]\r\nCard=1\r\nKind=SLE4442\r\nCardNo=%1\r\nInnerNo=2100001ABC@1\r\n[LIBRARY]\r\nVersion=测试版 2\r\n").arg(OwnCard));
    // The reader supplies just the numbers; employee 7 comes from this table row.
    addCard(OwnCard, QStringLiteral("2100001ABC@1"), 1, 7);

    QString cardNo, faceNo, patientId;
    int employeeNo = 0;
    ASSERT_TRUE(ReadValidIcCard(QStringLiteral("0"), cardNo, employeeNo, faceNo, patientId));
    EXPECT_EQ(cardNo, OwnCard);
    EXPECT_EQ(employeeNo, 7);
    EXPECT_EQ(gCardReaderPort, 2);   // the first reader had no card
    EXPECT_EQ(real.version(), QStringLiteral("测试版 2"));
}

TEST_F(RealLibrary, TheLibrarysOwnTextsReachTheMessage)
{
    install(HIS_CARD_LIB);
    script(QStringLiteral("[PORT2]\r\nError=31\r\n[ERRORS]\r\n31=读卡器未连接\r\n"));
    // One box for each of the two failing reads; the empty reader at port 1 adds none.
    expectBoxes(2);
    QString kind;
    EXPECT_FALSE(ReadIcCard(QStringLiteral("1"), kind));
    // The library stays loaded, and a new script is enough to change what the next read finds. The
    // card is now M1 where the reader is set to SLE4442, which gives code 23.
    script(QStringLiteral("[PORT2]\r\nCard=1\r\nKind=M1\r\n"));
    EXPECT_FALSE(ReadIcCard(QStringLiteral("1"), kind));
    // Each text is built as message, reader model, card kind and code.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("读卡器未连接:MW-RD-UZ:SLE4442:31"),
                                         QStringLiteral("卡类型不符:MW-RD-UZ:SLE4442:23")}));
}

TEST_F(RealLibrary, MissingLibraryOrEntryFailsTheRead)
{
    configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("SLE4442;"));
    QString cardNo, innerNo;
    // Caught by hand rather than with EXPECT_THROW, because the text is checked too.
    try {
        real.readCard(QStringLiteral("1"), 1, QStringLiteral("MW-RD-UZ"), QStringLiteral("SLE4442"), cardNo, innerNo);
        ADD_FAILURE() << "no library, yet a read";
    } catch (const CardLibraryError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(CardLibraryLoadFailedText));
    }
    expectBoxes(1);
    QString kind;
    // Called this way the exception does not get out: ReadIcCard returns false and shows a general
    // message.
    EXPECT_FALSE(ReadIcCard(QStringLiteral("1"), kind));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("读卡号失败")});

    install(HIS_NO_ENTRIES_LIB);
    // A library file in place is not enough; without the entry the read throws the same error
    // type.
    EXPECT_THROW(real.readCard(QStringLiteral("1"), 1, QStringLiteral("MW-RD-UZ"), QStringLiteral("SLE4442"), cardNo, innerNo),
                 CardLibraryError);
}

} // namespace
