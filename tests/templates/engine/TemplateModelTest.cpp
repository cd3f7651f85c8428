// The print template model: system names, field expressions, parameters bound to the template's
// queries, and queries that may only read.
#include "templates/engine/PrintTemplate.h"
#include "templates/engine/TemplateRules.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"
#include "templates/TemplateSeed.h"

#include <gtest/gtest.h>

namespace his::templates {
namespace {

using test::TemplateSeed;

// The expected values in these tests rest on a clock standing at 2026-12-14 09:30:00, so "today"
// below is that day and "-1" is the 13th.
class TemplateModel : public test::EngineDbTest {
protected:
    // The message boxes of the model go to the fixture's ask, where a test can queue an answer
    // before the call and read afterwards what was shown. A model must not outlive the fixture,
    // since it keeps the bare pointer.
    TPrintTemplate model() { TPrintTemplate t(db()); t.ask = &ask; return t; }
    void patient(qint64 id, const char* name, const char* birth = "19800101")
    {
        // The rows are committed here, before the model opens its own query on them.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRCSRQ) VALUES (:id, :name, :birth)"),
                  {{S("id"), id}, {S("name"), S(name)}, {S("birth"), S(birth)}});
        save.commit();
    }
    qint64 patients() { return db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0")).toInt(); }
};

// System names are looked up without regard to case, and a name that cannot be resolved gives an
// empty text rather than an error.
TEST_F(TemplateModel, SystemNamesGiveTheirValues)
{
    session::gOperatorName = S("张敏");
    session::gDepartmentName = S("收费处");
    session::gOperatorId = 17;
    TPrintTemplate t = model();
    // The display text and the SQL value differ on purpose: CS_ks has to give the text 内科, not
    // '01', and has to find KS despite the lower case.
    t.params.push_back({1, 1, {S("KS"), 0, 0, {}, S("内科"), S("'01'")}});
    // DY_ names count from 1 and lose their trailing blanks: DY_2 is the second entry, "乙  ",
    // shown as "乙". DY_9 lies beyond the list and DY_x is no number, so both are empty.
    t.PrintValues = {S("甲 "), S("乙  ")};
    struct Case {
        const char* name;
        const char* value;
    };
    // An offset counts days, also for names that show a time: XT_TIME+1 keeps 09:30:00, while
    // XT_NOW-1 moves the date to the 13th and keeps the time.
    const Case cases[] = {
        {"XT_DATE-1", "2026.12.13"},
        {"XT_DATE", "2026.12.14"},
        {"XT_DAY", "2026年12月14日"},
        {"XT_DAY+0", ""},        // an offset of 0 is not cut off: no such name
        {"XT_DAY+x", ""},
        {"XT_TIME+1", "09:30:00"},
        {"XT_NOW-1", "2026年12月13日 09:30:00"},
        {"xt_ygmc", "张敏"},
        {"XT_BMMC", "收费处"},
        {"XT_YGBM", "17"},
        {"XT_WHAT", ""},
        {"CS_ks", "内科"},
        {"CS_NONE", ""},
        {"DY_2", "乙"},
        {"DY_9", ""},
        {"DY_x", ""},
        {"XT_", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.SystemValue(S(c.name)), S(c.value));
    }
    // Without a page being drawn the counter grows at every use.
    EXPECT_EQ(t.SystemValue(S("XT_PAGE")), S("第1页"));
    // The first use gave page 1 and this one page 2, so merely asking for the name changes the
    // model's state.
    EXPECT_EQ(t.SystemValue(S("XT_PAGE")), S("第2页"));
    // While a page is drawn the name shows that page.
    t.currentPage = 3;
    // Asked twice, because a set page must not be counted on: both uses give 3.
    EXPECT_EQ(t.SystemValue(S("XT_PAGE")), S("第3页"));
    EXPECT_EQ(t.SystemValue(S("XT_PAGE")), S("第3页"));
}

// An expression is split at its operator. Pieces that name no column drop out of the arithmetic,
// while between "||" they stand as literal text.
TEST_F(TemplateModel, FieldExpressionsSkipWhatIsNoColumn)
{
    db::ResultSet rows(QStringList{S("A"), S("B"), S("Z"), S("N"), S("M"), S("T"), S("S")});
    // The values are texts with stray blanks, a zero and a non-number, so each case shows how the
    // text is read: " 3 " counts as 3 in sums, and "abc" adds nothing.
    rows.append({S(" 3 "), S("4.5"), S("0"), S("0.125"), S("0.135"), S("abc"), S("x  ")});
    const TemplateData data(S("q"), {}, rows);
    TPrintTemplate t = model();
    // A bare number as the expression picks from these values, counted from 1: "2" gives "two"
    // without its trailing blank, and "9" gives nothing.
    t.PrintValues = {S("one"), S("two ")};
    struct Case {
        const char* text;
        const char* value;
    };
    // Quotients are rounded to hundredths: N/A is 0.125 / 3 = 0.0417, shown as 0.04, and X/B is 1
    // / 4.5 = 0.2222, shown as 0.22. Joining drops the blanks on both sides, so A||B is "3" and
    // "4.5", "34.5", whereas A alone keeps its leading blank.
    const Case cases[] = {
        {"A+B", "7.5"},
        {"A+X+B", "7.5"},
        {"X-B", "-4.5"},       // the first piece no column: from 0
        {"A-B", "-1.5"},
        {"A*B", "13.5"},
        {"A*X", "3"},
        {"A/Z", "3"},          // a divisor of 0 is skipped
        {"X/B", "0.22"},       // no first column: from 1
        {"N/A", "0.04"},
        {"A/T", "3"},          // a divisor that is no number counts as 1
        {"A+T", "3"},
        {"A||-||B", "0"},      // split at "-" first: no columns
        {"A||B", "34.5"},
        {"S||年", "x年"},
        {"A", " 3"},
        {"s", "x"},
        {"2", "two"},
        {"9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t.FieldExpression(data, S(c.text)), S(c.value));
    }
}

// A half goes to the even hundredth: 0.125 lies between 12 and 13 and takes 12, 0.135 takes 14 and
// 2.675 takes 268. Rounding halves up would give 0.13 for the first and 1.01 for 1.005.
TEST_F(TemplateModel, HundredthsRoundHalvesToEven)
{
    const std::pair<double, double> cases[] = {{0.125, 0.12}, {0.135, 0.14}, {2.675, 2.68}, {1.005, 1.0},
                                               {-0.125, -0.12}, {7.1, 7.1}, {0.3333, 0.33}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_DOUBLE_EQ(TPrintTemplate::roundHalfEven2(in), out);
    }
}

// A marker is replaced as a whole name: KS must not eat the start of KSRQ or KSX, and the two
// colons of a cast are no marker.
TEST_F(TemplateModel, MarkersBecomeBoundParametersMatchedWhole)
{
    // The third value of a parameter decides how it is bound: N carries a 1 there and reaches the
    // query as the integer 12, the others carry 0 and are bound as texts.
    std::vector<TSqlParamList> params{{1, 1, {S("KS"), 0, 0, {}, {}, S("01")}},
                                      {2, 2, {S("KSRQ"), 0, 0, {}, {}, S("20261214")}},
                                      {3, 3, {S("XT_DATE-1"), 0, 0, {}, {}, S("2026.12.13")}},
                                      {4, 4, {S("N"), 0, 1, {}, {}, S("12")}}};
    const auto [sql, values] = TPrintTemplate::bindParameters(
        S("select * from t where ks=:KS and rq=:KSRQ and d=':XT_DATE-1' and n=:N and x::int=1 and k=:KSX"), params);
    // The quotes around :XT_DATE-1 go away together with the marker, since a placeholder inside
    // quotes would be plain text to the database. :KSX has no parameter and stays as it was.
    EXPECT_EQ(sql, S("select * from t where ks=:tp1 and rq=:tp2 and d=:tp3 and n=:tp4 and x::int=1 and k=:KSX"));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].second, db::Value(S("01")));
    EXPECT_EQ(values[1].second, db::Value(S("20261214")));
    EXPECT_EQ(values[2].second, db::Value(S("2026.12.13")));
    EXPECT_EQ(values[3].second, db::Value(qint64(12)));
}

// The value is bound and not pasted into the statement, so the quote in O'Brien cannot end a
// literal and the row is found.
TEST_F(TemplateModel, AParameterValueWithAQuoteFindsItsRow)
{
    patient(1, "O'Brien");
    patient(2, "Smith");
    TemplateSeed seed(db(), 30);
    seed.header({{S("F_NAMECN"), S("病人")}, {S("F_SQL"), S("SELECT BRID00, BRXM00 FROM BM_BRXXB0 WHERE BRXM00 = :XM")}});
    seed.param(1, 1, S("XM"), 0, 0);
    TPrintTemplate t = model();
    int asked = 0;
    // The callback stands in for the parameter window. It writes into the model's list by
    // reference, and its true lets Load go on to open the query with those values.
    t.askParameters = [&](const QString& name, std::vector<TSqlParamList>& params, int no,
                          const std::vector<TemplateSqlChoice>&, QString&) {
        ++asked;
        EXPECT_EQ(name, S("病人"));
        EXPECT_EQ(no, 30);
        params[0].param.sqlValue = S("O'Brien");
        params[0].param.displayText = S("O'Brien");
        return true;
    };
    ASSERT_TRUE(t.Load(S("4"), 30));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(t.MainData.isOpen());
    ASSERT_EQ(t.MainData.rowCount(), 1);
    // The second patient is there to show that the condition was applied: only row 1 may come
    // back.
    EXPECT_EQ(t.MainData.current()->integer(u"BRID00"), 1);
}

// Parameters named after a system value are filled by the model itself; other ones go to the
// window, whose refusal ends the load.
TEST_F(TemplateModel, SystemParametersAskNothingAndCancelStopsTheLoad)
{
    // This patient is born on the very day that XT_DATE-1 means, so it is the form of the date
    // alone that keeps the row out.
    patient(1, "甲", "20261213");
    patient(2, "乙", "20261214");
    TemplateSeed seed(db(), 31);
    seed.header({{S("F_SQL"), S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRCSRQ = :XT_DATE-1")}});
    seed.param(1, 1, S("XT_DATE-1"), 0, 0);
    TPrintTemplate t = model();
    // The callback fails the test as soon as it is called at all; its parameters do not matter,
    // hence the generic lambda.
    t.askParameters = [](auto&&...) -> bool {
        ADD_FAILURE() << "no parameter window for system names";
        return false;
    };
    // The date form of the system name is "yyyy.mm.dd": no birth date matches it.
    ASSERT_TRUE(t.Load(S("4"), 31));
    EXPECT_EQ(t.params[0].param.sqlValue, S("2026.12.13"));
    EXPECT_EQ(t.MainData.rowCount(), 0);

    TemplateSeed other(db(), 32);
    other.header({{S("F_SQL"), S("SELECT BRXM00 FROM BM_BRXXB0")}});
    // CS_KS resembles a system name, yet as a parameter it still has to be asked for.
    other.param(1, 1, S("CS_KS"), 0, 0);
    TPrintTemplate c = model();
    int asked = 0;
    c.askParameters = [&](auto&&...) { ++asked; return false; };
    // A cancelled window makes Load return false before the main query is opened, unlike a refused
    // query, after which Load still returns true.
    EXPECT_FALSE(c.Load(S("4"), 32));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(c.MainData.isOpen());
}

TEST_F(TemplateModel, TheSmallestSequenceOfARepeatedNameWins)
{
    TemplateSeed seed(db(), 33);
    seed.header({{S("F_NAMECN"), S("重复")}});
    // The smallest id belongs to the later row: the earlier row is still the one kept.
    seed.param(2, 1, S("KS"), 3, 0);
    seed.param(1, 9, S("KS"), 2, 0);
    seed.param(3, 2, S("RQ"), 4, 0);
    TPrintTemplate t = model();
    t.askParameters = [](auto&&...) { return true; };
    ASSERT_TRUE(t.Load(S("4"), 33));
    ASSERT_EQ(t.params.size(), 2u);
    EXPECT_EQ(t.params[0].param.name, S("KS"));
    // Edit type 2 marks the row with sequence 1 and id 9; had the id decided, it would be 3.
    EXPECT_EQ(t.params[0].param.editType, 2);
    EXPECT_EQ(t.params[1].param.name, S("RQ"));
}

// The rows are the grid height less the header rows, divided by the detail height and rounded
// down: (1100 - 1 * 60) / 50 = 20.8 gives 20. Rounding down also holds below zero: (50 - 2 * 60) /
// 50 = -1.4 gives -2, where an integer division in C++ would give -1.
TEST_F(TemplateModel, RowsPerPageComesFromTheFirstGrid)
{
    struct Case {
        std::optional<int> height, fixRows, fixHeight, detail;
        int rows;
    };
    const Case cases[] = {
        {1100, 1, 60, 50, 20},
        {1150, 1, 60, 50, 21},
        {50, 2, 60, 50, -2},   // the header alone is higher than the grid
        {100, 1, 60, 50, 0},
        {1100, 1, 60, 0, 20},  // no division by a zero row height
        {1100, 1, 60, {}, 20},
    };
    // Each case seeds a template number of its own, so the grid of an earlier case is not read
    // again.
    int no = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(no);
        TemplateSeed seed(db(), no);
        seed.header({{S("F_DATASRC"), S("1")}});
        // A case without a value stores NULL, which must behave like a detail height of 0.
        auto v = [](std::optional<int> x) { return x ? db::Value(*x) : db::Value(); };
        seed.grid({{S("F_SEQUENCE"), 1}, {S("F_HEIGHT"), v(c.height)}, {S("F_FIXROWS"), v(c.fixRows)},
                   {S("F_FIXHEIGHT"), v(c.fixHeight)}, {S("F_DETAILHEIGHT"), v(c.detail)}});
        TPrintTemplate t = model();
        ASSERT_TRUE(t.Load(S("4"), no));
        EXPECT_EQ(t.RowsPerPage, c.rows);
        ++no;
    }
}

// A statement that writes is refused with a message, and the data stay as they were.
TEST_F(TemplateModel, ATemplateWhoseQueryWritesChangesNothing)
{
    patient(1, "甲");
    // The middle statement opens like a query and even returns rows, so neither its first word nor
    // its result tells that it deletes.
    const char* writes[] = {"DELETE FROM BM_BRXXB0",
                            "WITH d AS (DELETE FROM BM_BRXXB0 RETURNING BRID00) SELECT * FROM d",
                            "UPDATE BM_BRXXB0 SET BRXM00 = 'x'"};
    int no = 50;
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        TemplateSeed seed(db(), no);
        seed.header({{S("F_SQL"), S(sql)}});
        // The answer is queued before Load, because the message box comes up inside that call.
        ask.answer(Answer::Ok);
        TPrintTemplate t = model();
        // The load itself succeeds; what shows the refused statement is that MainData stays
        // closed. A caller has to check both.
        EXPECT_TRUE(t.Load(S("4"), no));
        EXPECT_FALSE(t.MainData.isOpen());
        ASSERT_FALSE(ask.shown().empty());
        EXPECT_EQ(ask.shown().back().caption, S("报表"));
        EXPECT_EQ(ask.shown().back().text, S("无效的SQL语句：") + S(sql));
        // The count would betray a delete, the name below an update.
        EXPECT_EQ(patients(), 1);
        EXPECT_EQ(db().queryValue(S("SELECT BRXM00 FROM BM_BRXXB0")).toString(), S("甲"));
        ++no;
    }
}

TEST_F(TemplateModel, ItemTextsComeFromTheMainRow)
{
    {
        // The scope ends before the template is loaded, so the row is committed and the save is
        // over when the query runs.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRBLH0) VALUES (1, '甲', NULL)"));
        save.commit();
    }
    TemplateSeed seed(db(), 60);
    seed.header({{S("F_SQL"), S("SELECT BRID00, BRXM00, BRBLH0 FROM BM_BRXXB0")}});
    TPrintTemplate t = model();
    ASSERT_TRUE(t.Load(S("4"), 60));
    TxxLabel label;
    label.caption = S("病历号");
    label.field = S("BRBLH0");
    EXPECT_EQ(t.LabelText(label), QString());   // a NULL column: empty, not the caption
    label.field = S("NOSUCH");
    // The caption is the fallback for a field that names no column, which is different from a
    // column that is NULL.
    EXPECT_EQ(t.LabelText(label), S("病历号"));
    label.field = S("XT_DATE");
    EXPECT_EQ(t.LabelText(label), S("2026.12.14"));
    TxxEdit edit;
    edit.field = S("BRXM00||先生");
    // 先生 names no column, so it is joined to the name as literal text.
    EXPECT_EQ(t.EditText(edit), S("甲先生"));
}

// These rules need neither a database nor a model, so the tests from here on run without the
// fixture.
TEST(TemplateRules, ParameterValuesAndLists)
{
    const ParamValue v = dateTimeValue(QDate(2024, 5, 1), QTime(8, 30, 0));
    EXPECT_EQ(v.displayText, S("2024年05月01日 08:30:00"));
    // The SQL form puts the time straight after the date digits, with no blank between them.
    EXPECT_EQ(v.sqlValue, S("2024050108:30:00"));
    EXPECT_EQ(dateValue(QDate(2024, 5, 1)).sqlValue, S("20240501"));
    // A double bar parts the codes from the names, and single bars part the entries on each side.
    const FixedList a = parseFixedList(S("1|2||男|女"));
    EXPECT_EQ(a.codes, (QStringList{S("1"), S("2")}));
    EXPECT_EQ(a.names, (QStringList{S("男"), S("女")}));
    const FixedList b = parseFixedList(S("男|女"));
    EXPECT_TRUE(b.codes.isEmpty());
    EXPECT_EQ(b.names, (QStringList{QString(), S("女")}));   // the names start after the first character
    // With false as the last argument the id 7 is not used and the value is "0"; an index of -1 in
    // a choice gives an empty value instead.
    EXPECT_EQ(lookupValue(S("张"), S("7"), false).sqlValue, S("0"));
    EXPECT_EQ(choiceValue({S("1")}, {S("男")}, -1).sqlValue, QString());
}

// An entry is the system number followed by the template number, compared whole: "4" and 12 make
// 412. Template 3 makes 43, so the entry "3" does not match it, and 4120 does not match 412.
TEST(TemplateRules, TheListedTemplatesStartAtYesterday)
{
    struct Case {
        const char* list;
        int templateNo;
        bool yesterday;
    };
    const Case cases[] = {{"3,412,15", 12, true}, {"3,412,15", 1, false}, {"3,412,15", 3, false},
                          {"-1", 12, false},      {"412", 12, true},      {"4120", 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(startsYesterday(S(c.list), S("4"), c.templateNo), c.yesterday);
    }
}

// The start is raised to 1 and the end lowered to the last page, but a start beyond the end is
// kept: "5-" in 3 pages becomes 5 to 3, which counts as empty.
TEST(TemplateRules, PageRangesStayWithinTheDocument)
{
    struct Case {
        const char* typed;
        int pages, first, last;
    };
    const Case cases[] = {
        {"5-", 7, 5, 7},   // to the last page
        {"0-99", 3, 1, 3},
        {"7-3", 9, 7, 3},  // empty
        {"", 3, 1, 3},
        {"2", 3, 2, 2},
        {"x-2", 3, 1, 2},
        {"5-", 3, 5, 3},   // beyond the last page: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PageRange r = pageRange(S(c.typed), c.pages);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
    EXPECT_TRUE(pageRange(S("7-3"), 9).empty());
    EXPECT_TRUE(pageRange(S("1"), 0).empty());
    // A single typed page, unlike a range, always lands on a page here: 0 and unreadable text go
    // to 1, and 9 of 3 goes to 3.
    EXPECT_EQ(typedPage(S("0"), 3), 1);
    EXPECT_EQ(typedPage(S("abc"), 3), 1);
    EXPECT_EQ(typedPage(S("9"), 3), 3);
}

// With the first flag at Y, a Y in the second gives the audit mark, and N there with Y in the
// third gives the reprint mark. With the first flag at N the result is one blank, not an empty
// text.
TEST(TemplateRules, TheDepositMarkSaysReprintOrAudit)
{
    EXPECT_EQ(depositSlipMark(S("Y"), S("Y"), S("N")), S("稽核"));
    EXPECT_EQ(depositSlipMark(S("Y"), S("N"), S("Y")), S("补打:"));
    EXPECT_EQ(depositSlipMark(S("N"), S("Y"), S("N")), S(" "));
}

} // namespace
} // namespace his::templates
