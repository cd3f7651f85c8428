// The entry checks the scheme fee windows run before a submission: with the card re-read on, the
// card in the reader must be the patient's before anything else is looked at.
#include "cards/engine/CardCheckFixture.h"
#include "platform/core/Text.h"
#include "schemes/ui/SchemeFeeWindow.h"
#include "support/Fixtures.h"
#include "support/ScriptedAnswers.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace his;

namespace {

constexpr qint64 CardHolder = 4711;

// The fixture switches two process-wide settings, the card re-read flag and the card mode. Both
// outlive a test, so TearDown puts them back before the base class takes its own fixture down;
// otherwise a later test in the same process would start with the re-read on.
class SchemeEntryChecksTest : public test::CardCheckTestOn<test::DbTest> {
protected:
    void TearDown() override
    {
        session::chargeParameters.cards.commitReadick = S("N");
        interfaces::gCardMode.clear();
        test::CardCheckTestOn<test::DbTest>::TearDown();
    }
};

TEST_F(SchemeEntryChecksTest, TheCardInTheReaderMustBeThePatientsBeforeTheOtherChecks)
{
    const QString card = S("M1000777");
    insertCard(card, card, 1, CardHolder);
    addAccount(CardHolder, S("0"));
    const QString nameMissing = S("病人的姓名为空,请先输入病人的姓名后再进行费用登记!");
    struct Case {
        const char* what;
        const char* readick;
        QString patientsCard;
        bool reads;
        QString cardBox; // null: none
    } const cases[] = {
        {"another card in the reader stops the charge", "Y", S("M1000888"), true,
         S("当前病人信息与IC卡信息不一致,请重新读卡再操作!")},
        {"the patient's card goes on", "Y", card, true, {}},
        {"without the re-read nothing is read", "N", S("M1000888"), false, {}},
    };
    // The recorded reader calls and shown boxes are cleared per case, so the counts below belong
    // to this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session::chargeParameters.cards.commitReadick = QString::fromLatin1(c.readick);
        interfaces::gCardMode = S("ICK");
        library.calls.clear();
        dialogs.clear();
        if (!c.cardBox.isNull())
            expectBoxes(1);
        schemes::SchemeFeeWindow w;
        w.edBRICKH->setText(c.patientsCard);
        // The empty name is the bait for the next check: its message can appear only if the card
        // check let the entry through.
        w.edBRXM00->clear();
        test::ScriptedAnswers ask;
        if (c.cardBox.isNull())
            ask.answer(Answer::Ok);
        // True means the charge was stopped. That holds in all three cases, by the card or by the
        // empty name, so only the boxes below tell which check did it.
        EXPECT_TRUE(w.CheckChargeEntries(ask));
        EXPECT_EQ(!library.calls.empty(), c.reads);
        if (c.cardBox.isNull()) {
            EXPECT_TRUE(dialogs.shown().empty());
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_EQ(ask.last().text, nameMissing) << "the next check ran";
        } else {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.last().caption, S("卡非法"));
            EXPECT_EQ(dialogs.last().text, c.cardBox);
            EXPECT_TRUE(ask.shown().empty()) << "nothing else was checked";
        }
    }
}

} // namespace
