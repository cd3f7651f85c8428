/*
 * Checks three small helpers: the pinyin initials of Chinese text, the printer name given to print
 * jobs, and the dialog that lets the user pick from a result set. The pinyin tests need no
 * database or dialog. The switched printer name outlives the call that sets it, so the fixture
 * resets it after each test.
 */
#include "CommonFixture.h"
#include "common/ui/HostAndPrinter.h"
#include "common/engine/Pinyin.h"
#include "common/ui/TfrmSelectDialog.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

TEST(PinyinTest, InitialsOfMixedTexts)
{
    // Characters outside the Chinese table are copied with their case, so the lower-case a stays
    // as it is while initials are upper case.
    const std::pair<const char*, const char*> cases[] = {
        {"门诊", "MZ"},
        {"门3a", "M3a"},
        {"中华人民共和国", "ZHRMGHG"},
        {"啊", "A"},            // first code of the table, B0A1
        {"座", "Z"},            // last code, D7F9
        {"亍", "亍"},           // level 2 (D8A1): no initial, the character stays whole
        {"挂号亍费", "GH亍F"},
        {"欧", "O"},
        {"(急)X光", "(J)XG"},
        {"", ""},
    };
    for (const auto& [text, initials] : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(text)), QString::fromUtf8(initials)) << text;
}

TEST(PinyinTest, InitialOfBytesKeepsTheFirstByteOutsideTheTable)
{
    EXPECT_EQ(GetPinyinInitial(QByteArray("\xC3\xC5")), 'M');   // 门
    // The codes B0C4 and B0C5 are neighbours: a range limit wrong by one would turn one of these
    // two letters.
    EXPECT_EQ(GetPinyinInitial(QByteArray("\xB0\xC4")), 'A');   // last A
    EXPECT_EQ(GetPinyinInitial(QByteArray("\xB0\xC5")), 'B');   // first B
    // Only the lead byte comes back, half of a two-byte character. The text version above
    // therefore has to keep such a character whole.
    EXPECT_EQ(GetPinyinInitial(QByteArray("\xD8\xA1")), '\xD8');
    EXPECT_EQ(GetPinyinInitial(QByteArray("7")), '7');
}

class PrinterAndListTest : public test::CommonTest {
protected:
    void TearDown() override
    {
        resetJobPrinter();
        CommonTest::TearDown();
    }
};

TEST_F(PrinterAndListTest, SwitchedPrinterNamesTheJobsWithoutTouchingTheSystem)
{
    session::chargeParameters.common.sfyddyj = false;
    // With the parameter off the switch has no effect, and jobs get an empty printer name.
    SwitchDefaultPrinter(QStringLiteral("票据打印机"));
    EXPECT_EQ(PrinterForJob(QString()), QString());
    session::chargeParameters.common.sfyddyj = true;
    SwitchDefaultPrinter(QStringLiteral("   "));
    EXPECT_EQ(PrinterForJob(QString()), QString());
    // The tail cn-01 is dropped, while the blank before it stays in the name.
    SwitchDefaultPrinter(QStringLiteral("EPSON LQ cn-01"));
    EXPECT_EQ(PrinterForJob(QString()), QStringLiteral("EPSON LQ "));
    // A name given for the job itself wins over the switched one.
    EXPECT_EQ(PrinterForJob(QStringLiteral("发票机")), QStringLiteral("发票机"));
}

TEST_F(PrinterAndListTest, SelectFromListOffersTheFirstColumn)
{
    QStringList offered;
    // Runs while SelectFromList has its dialog open. The cast to a reference throws if another
    // kind of dialog appears.
    dialogs.drive([&](QDialog& d) {
        auto& s = dynamic_cast<TfrmSelectDialog&>(d);
        for (int i = 0; i < s.edtInput->count(); ++i)
            offered << s.edtInput->itemText(i);
        EXPECT_EQ(s.LblPrompt->text(), QStringLiteral("请选择："));
        // Index 1 is the second row, so the choice must be that row's first column.
        s.edtInput->setCurrentIndex(1);
        s.BtnOK->click();
        return int(QDialog::Accepted);
    });
    db::ResultSet rows(QStringList{QStringLiteral("MC"), QStringLiteral("X")});
    rows.append({db::Value("甲"), db::Value(1)});
    rows.append({db::Value("乙"), db::Value(2)});
    QString choice;
    EXPECT_TRUE(SelectFromList(QStringLiteral("请选择："), rows, choice));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(choice, QStringLiteral("乙"));

    dialogs.drive([&](QDialog& d) {
        auto& s = dynamic_cast<TfrmSelectDialog&>(d);
        EXPECT_EQ(s.edtInput->count(), 0);
        s.BtnCancel->click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(SelectFromList(QStringLiteral("请选择："), db::ResultSet(), choice));
    // The variable still held the earlier choice, so cancelling must empty it.
    EXPECT_EQ(choice, QString());
}

} // namespace
