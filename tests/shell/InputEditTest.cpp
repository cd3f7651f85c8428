/*
 * Tests the lookup edit at two levels, on rows inserted for each test. The matching rules are
 * checked by building the SQL from the edit's settings and running it directly; the rest goes
 * through the widgets. There a key typed into the edit opens the popup and moves the text to its
 * EditInput, whose changes run the search. A choice travels back as ResultValues and the edit's
 * text, followed by returnPressed. Queued events must run between a key and its check.
 */
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

struct Item {
    int id;
    const char* name;
    const char* pinyin;
    const char* code;
};

// Pinyin texts with LIKE's wildcards, a quote and a backslash, and three that contain "zc" at
// different places.
const Item Items[] = {
    {10, "甲百分", "a%b", "1010"}, {11, "乙下划", "a_b", "1011"}, {12, "丙叉", "axb", "1012"},
    {13, "丁引号", "o'k", "1013"}, {14, "戊斜杠", "a\\b", "1014"}, {15, "诊查费", "zcf", "2001"},
    {16, "门诊诊查", "mzzc", "2002"}, {17, "小诊查", "xzc", "2003"},
};

// Each test gets its own edit, configured for the table BM_YYSFXM, in a shown and focused window.
// Tests change the edit's public settings directly.
class InputEditTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        TInputEditBDE::resetProcessValues();
        db::SaveScope save(db());
        // WBSM00 is filled with "w" and the id, such as "w15", so none of the search texts used
        // here can match through that column.
        for (const Item& i : Items)
            db().exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, PYSM00, WBSM00, BH0000) VALUES (:i, :n, :p, :w, :c)"),
                      {{QStringLiteral("i"), i.id}, {QStringLiteral("n"), QString::fromUtf8(i.name)},
                       {QStringLiteral("p"), QString::fromUtf8(i.pinyin)}, {QStringLiteral("w"), QStringLiteral("w") + QString::number(i.id)},
                       {QStringLiteral("c"), QString::fromUtf8(i.code)}});
        save.commit();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TInputEditBDE(window.get());
        edit->setObjectName(QStringLiteral("edSFXM"));
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(window.get()));
        edit->setDataBaseName(QStringLiteral("His_DB"));
        TQueryOption& q = edit->QueryOption;
        q.TableName = QStringLiteral("BM_YYSFXM");
        // Four strings describe one column, beginning with the field name and its caption.
        // ResultValues comes back in this column order, so index 0 is SFXMID and index 1 is
        // XMMC00; BH0000 is returned too, although its last string is 否.
        q.FieldList = QStringList{QStringLiteral("SFXMID"), QStringLiteral("编号"), QStringLiteral("60"), QStringLiteral("是"),
                                  QStringLiteral("XMMC00"), QStringLiteral("名称"), QStringLiteral("120"), QStringLiteral("是"),
                                  QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("80"), QStringLiteral("是"),
                                  QStringLiteral("BH0000"), QStringLiteral("编码"), QStringLiteral("80"), QStringLiteral("否")};
        q.FieldNumber = 4;
        q.InputFieldBM = QStringLiteral("BH0000");
        q.InputFieldMC = QStringLiteral("XMMC00");
        q.InputFieldPYM = QStringLiteral("PYSM00");
        q.InputFieldWBM = QStringLiteral("WBSM00");
        // Tests that type letters without choosing a column rely on this start value.
        edit->InputFieldIndex = TSRMValue::svPYM;
        window->show();
        window->activateWindow();
        edit->setFocus();
    }
    void TearDown() override
    {
        // The window owns the edit, so this deletes both while the database fixture is still up.
        // The raw pointer edit must not be used afterwards.
        window.reset();
        DbTest::TearDown();
    }

    // Works on a copy of the edit's settings and replaces just the mode and the column. The row
    // limit and database type therefore still come from the edit, which the row limit test relies
    // on. The popup takes no part.
    QList<int> search(TPPFXValue mode, TSRMValue field, const QString& text)
    {
        LookupSettings s = edit->settings();
        s.mode = mode;
        s.field = field;
        const LookupSql q = BuildSearchSql(s, text, db().dialect());
        // Typed text has to travel as a parameter, not inside the statement. Texts of one
        // character are exempt, because a letter or a quote can occur in the SQL anyway.
        EXPECT_FALSE(text.size() > 1 && q.sql.contains(text)) << "typed text in the SQL: " << q.sql.toStdString();
        QList<int> ids;
        for (const db::Row& r : db().query(q.sql, q.params))
            ids << int(r.integer(u"SFXMID"));
        return ids;
    }
    // The second pass handles events that were posted while the first one ran.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    std::unique_ptr<QWidget> window;
    TInputEditBDE* edit = nullptr;
};

struct SearchCase {
    TPPFXValue mode;
    TSRMValue field;
    const char* text;
    QList<int> expected;
};

// pvXHPP matches the beginning, pvQHPP any position and pvWQPP the characters in order with gaps
// allowed. For "zc", pvQHPP sorts by position: zcf at 1, xzc at 2, mzzc at 3, hence 15, 17, 16.
// pvWQPP finds the same rows but sorts by the column, hence mzzc, xzc, zcf or 16, 17, 15. Among
// the rows starting with "a", the second character decides: %, backslash, _, x.
TEST_F(InputEditTest, EachMatchModeFindsTheRowsInOrder)
{
    using M = TPPFXValue;
    using F = TSRMValue;
    const SearchCase cases[] = {
        {M::pvXHPP, F::svPYM, "a%", {10}},                // % typed is a literal
        {M::pvXHPP, F::svPYM, "a_", {11}},                // so is _
        {M::pvXHPP, F::svPYM, "a\\", {14}},               // and the escape character
        {M::pvXHPP, F::svPYM, "o'k", {13}},               // a quote is just a character
        {M::pvXHPP, F::svPYM, "A", {10, 14, 11, 12}},     // case ignored, sorted by the column
        {M::pvXHPP, F::svPYM, "zcf ", {15}},              // trimmed
        {M::pvXHPP, F::svMC, "诊", {15}},
        {M::pvXHPP, F::svPYM, "101", {10, 11, 12, 13, 14}},  // digits also search the code, code first
        {M::pvXHPP, F::svALL, "ZC", {15}},
        {M::pvXHPP, F::svBM, "200", {15, 16, 17}},
        {M::pvQHPP, F::svPYM, "zc", {15, 17, 16}},        // the earliest occurrence first
        {M::pvQHPP, F::svPYM, "%", {10}},
        {M::pvQHPP, F::svPYM, "'", {13}},
        {M::pvQHPP, F::svMC, "诊查", {15, 17, 16}},
        {M::pvWQPP, F::svPYM, "zc", {16, 17, 15}},        // z, then c, anything between
        {M::pvWQPP, F::svPYM, "a_b", {11}},
        {M::pvWQPP, F::svPYM, "ab", {10, 14, 11, 12}},
        {M::pvWQPP, F::svMC, "门查", {16}},
        {M::pvXHPP, F::svPYM, "q", {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(search(c.mode, c.field, QString::fromUtf8(c.text)), c.expected)
            << "mode " << int(c.mode) << " field " << int(c.field) << " text " << c.text;
}

// Four rows start with "a". The limit of 2 cuts them for the fixture's database type, while
// dvOther ignores the limit and returns all four.
TEST_F(InputEditTest, RowLimitFollowsTheDatabaseType)
{
    edit->QueryOption.RecordNumber = 2;
    EXPECT_EQ(search(TPPFXValue::pvXHPP, TSRMValue::svPYM, QStringLiteral("a")).size(), 2);
    edit->DataBaseType = TDBTValue::dvOther;
    EXPECT_EQ(search(TPPFXValue::pvXHPP, TSRMValue::svPYM, QStringLiteral("a")).size(), 4);
}

TEST_F(InputEditTest, TypingOpensThePopupAndEnterReturnsTheChosenRow)
{
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    // The key is sent to the edit but ends up in the popup's input, so the edit itself must stay
    // empty.
    QTest::keyClick(edit, Qt::Key_Z);
    settle();
    TfrmdisplayinputBDE* popup = edit->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(popup->EditInput->text(), QStringLiteral("z"));
    EXPECT_EQ(popup->rows().size(), 1);   // prefix: zcf
    // Emptied first so that "zc" is typed afresh under the new match mode.
    popup->EditInput->setText(QString());
    edit->PPFX = TPPFXValue::pvQHPP;
    QTest::keyClicks(popup->EditInput, QStringLiteral("zc"));
    ASSERT_EQ(popup->rows().size(), 3);
    // The list holds 15, 17, 16 with the first row current, so one step down reaches 17.
    QTest::keyClick(popup->EditInput, Qt::Key_Down);
    EXPECT_EQ(popup->StTxtResult->text(), QStringLiteral("17"));
    QTest::keyClick(popup->EditInput, Qt::Key_Return);
    settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->ResultValues, (QStringList{QStringLiteral("17"), QStringLiteral("小诊查"), QStringLiteral("xzc"), QStringLiteral("2003")}));
    EXPECT_EQ(edit->text(), QStringLiteral("17"));
    // Return was pressed in the popup, yet the edit has to report it exactly once, so that the
    // form reacts as if Enter had been pressed in the edit.
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(InputEditTest, CtrlDigitPicksTheNumberedRowOnlyWhenItExists)
{
    QTest::keyClick(edit, Qt::Key_A);
    settle();
    TfrmdisplayinputBDE* popup = edit->popup();
    ASSERT_EQ(popup->rows().size(), 4);
    // Four rows have the numbers 0 to 3, so 4 lies outside the list. The key must neither close
    // the popup nor leave a result.
    QTest::keyClick(popup->EditInput, Qt::Key_4, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(edit->ResultValues.isEmpty());
    // Row 3 of the order 10, 14, 11, 12 is id 12.
    QTest::keyClick(popup->EditInput, Qt::Key_3, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("12"));   // rows count from 0: the fourth
}

// Leaving by Escape still sends returnPressed. Without an earlier choice the edit ends up empty;
// with one, its text is the first entry of ResultValues again.
TEST_F(InputEditTest, EscapeRestoresAnEarlierChoiceAndSendsEnter)
{
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    TfrmdisplayinputBDE* popup = edit->popup();
    QTest::keyClick(edit, Qt::Key_Z);
    settle();
    QTest::keyClick(popup->EditInput, Qt::Key_Escape);
    settle();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(entered.count(), 1);

    // Set by hand to stand for an earlier choice. The next key opens the popup over it, and Escape
    // must bring back "15".
    edit->ResultValues = QStringList{QStringLiteral("15"), QStringLiteral("诊查费")};
    QTest::keyClick(edit, Qt::Key_Z);
    settle();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup->EditInput, Qt::Key_Escape);
    settle();
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(entered.count(), 2);
}

// Ctrl+M steps through the search columns and Ctrl+P through the match modes; the button captions
// follow. From svPYM one step gives svWBM and two more give svBM. The third Ctrl+P wraps round to
// pvXHPP, the mode the later search depends on.
TEST_F(InputEditTest, SwitchesCycleColumnAndModeAndABlankStopsTheSearch)
{
    QTest::keyClick(edit, Qt::Key_Z);
    settle();
    TfrmdisplayinputBDE* popup = edit->popup();
    EXPECT_EQ(popup->TlBtnInputField->text(), QStringLiteral("拼音"));
    QTest::keyClick(popup->EditInput, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(edit->InputFieldIndex, TSRMValue::svWBM);
    EXPECT_EQ(popup->TlBtnInputField->text(), QStringLiteral("五笔"));
    QTest::keyClick(popup->EditInput, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(popup->EditInput, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(edit->InputFieldIndex, TSRMValue::svBM);
    QTest::keyClick(popup->EditInput, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(popup->EditInput, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(edit->PPFX, TPPFXValue::pvWQPP);
    EXPECT_EQ(popup->TlBtnPPFX->text(), QStringLiteral("完全"));
    QTest::keyClick(popup->EditInput, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(edit->PPFX, TPPFXValue::pvXHPP);

    // Prefix mode on the pinyin column is in force again, so "zc" finds just zcf.
    edit->InputFieldIndex = TSRMValue::svPYM;
    popup->EditInput->setText(QStringLiteral("zc"));
    ASSERT_EQ(popup->rows().size(), 1);
    // No pinyin text begins with "a b", so a search would have emptied the list. One remaining row
    // shows that none ran.
    popup->EditInput->setText(QStringLiteral("a b"));
    EXPECT_EQ(popup->rows().size(), 1);   // the list of "zc" stays
}

// With EnterBh the digits stay in the edit, and Enter searches for them there. A single hit is
// taken at once: code 2001 is replaced by its id 15, and returnPressed follows. Several hits open
// the popup with the typed text instead.
TEST_F(InputEditTest, EnterLooksUpDirectlyWithEnterBh)
{
    edit->EnterBh = true;
    edit->InputFieldIndex = TSRMValue::svBM;
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    QTest::keyClicks(edit, QStringLiteral("2001"));
    settle();
    EXPECT_FALSE(edit->popup()->isVisible());   // digits do not open the list with EnterBh
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(edit->ResultValues.value(1), QStringLiteral("诊查费"));

    QTest::keyClick(edit, Qt::Key_Backspace);   // clears the whole edit
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(edit->ResultValues.isEmpty());
    // Fits 2001, 2002 and 2003, so there is no single row to take.
    QTest::keyClicks(edit, QStringLiteral("200"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(entered.count(), 1);               // several rows: Enter stays in the edit
    ASSERT_TRUE(edit->popup()->isVisible());
    EXPECT_EQ(edit->popup()->EditInput->text(), QStringLiteral("200"));
    EXPECT_EQ(edit->popup()->rows().size(), 3);
}

TEST_F(InputEditTest, OnlyCodeCharactersReachTheText)
{
    edit->EnterBh = true;   // letters and digits keep the list closed
    QTest::keyClicks(edit, QStringLiteral("a-b,c.1"));
    // Ctrl+V must not add a character either. The period is accepted from the keypad but was
    // dropped from the main keys, which is why "a-b,c.1" leaves "abc1" and the next key makes it
    // "abc1.".
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abc1."));
    // The text already in the edit moves to the popup together with the new character.
    QTest::keyClick(edit, Qt::Key_Percent);   // "%" opens the list even with EnterBh
    settle();
    ASSERT_TRUE(edit->popup()->isVisible());
    EXPECT_EQ(edit->popup()->EditInput->text(), QStringLiteral("abc1.%"));
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(edit->popup()->EditInput, Qt::Key_Escape);
    settle();

    // ActAsEdit switches the filter and the popup off, so the characters refused above now stay in
    // the text.
    edit->ActAsEdit = true;
    QTest::keyClicks(edit, QStringLiteral("-x,"));
    EXPECT_EQ(edit->text(), QStringLiteral("-x,"));
}

} // namespace
