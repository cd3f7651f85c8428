// The integrated report centre's rules: which reports an operator holds, how a report's SQL takes
// the entered values, its pre-processing and procedure reports, and that its SQL never writes.
#include "slips/engine/ReportCentre.h"

#include "platform/core/Text.h"
#include "platform/db/DbError.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <tuple>

namespace his::slips {
namespace {

// Checks how a stored report definition becomes a finished run. The first two tests need no
// database: they cover replacing named markers in SQL and fitting labels to a fixed width. The
// others use a fixture that stores reports, grants, patients and visits, then load a definition
// for an operator and run it with values keyed by parameter number. A run hands back rows, the
// parameter data and any SQL or pre-processing error; bad numbers and procedures that are not
// allowed throw instead.
TEST(ReportSqlBinder, MarkersAreMatchedWholeAndInTheirExactCase)
{
    struct Case {
        const char* sql;
        const char* expected;
        int params;
    };
    // Repeated markers share one bound name, so the parameter count stays 1 however often the
    // marker occurs. A value whose marker is not found adds no parameter at all.
    const Case cases[] = {
        {"A = :KSRQ", "A = :his_bb_1", 1},
        {"A = :KSRQ00 AND B = :KSRQ", "A = :KSRQ00 AND B = :his_bb_1", 1},   // a longer name is another marker
        {"A = :ksrq", "A = :ksrq", 0},                                         // another case is another name
        {"A = :KSRQ OR B = :KSRQ", "A = :his_bb_1 OR B = :his_bb_1", 1},       // every occurrence
        {"A = ':KSRQ' AND B = :KSRQ", "A = ':KSRQ' AND B = :his_bb_1", 1},     // not inside quotes
        {"A = 1 -- :KSRQ\nAND B = :KSRQ", "A = 1 -- :KSRQ\nAND B = :his_bb_1", 1},
        {"A = B::KSRQ", "A = B::KSRQ", 0},                                     // a cast, not a marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ReportSqlBinder b{S(c.sql)};
        b.bind(S("KSRQ"), S("20261214"));
        const BoundSql r = b.result();
        EXPECT_EQ(r.sql, S(c.expected));
        EXPECT_EQ(int(r.params.size()), c.params);
    }
}

TEST(ReportLabels, LabelsArePaddedToTenBytesAndCutToWholeCharacters)
{
    // Widths count a Chinese character as two bytes: four characters make 8, so two blanks go in
    // front. Eight characters make 16 and are cut to five. In the last case the tenth byte would
    // split 起, so nine digits stay and one blank fills the gap.
    EXPECT_EQ(padReportLabel(S("起始日期")), S("  起始日期"));
    EXPECT_EQ(padReportLabel(S("AB")), S("        AB"));
    EXPECT_EQ(padReportLabel(S("病人门诊号码姓名")), S("病人门诊号"));
    EXPECT_EQ(padReportLabel(S("123456789起")), S(" 123456789"));   // a half character is left out
}

class ReportCentre : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // Holds the whole set-up together until the commit at its end. The setSql and param
        // helpers open and commit scopes of their own inside it.
        db::SaveScope save(db());
        exec("INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES ('A', '挂号统计', 1)");
        exec("INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES ('B', '收费统计', 2)");
        // id, name, type, order, state, data kind, pre-processing, module flag, granted
        struct R {
            const char *id, *name, *type;
            int order;
            const char *state, *kind, *pre, *flag;
            bool granted;
        };
        // Reports 14, 15 and 16 each miss exactly one condition: the state, the module flag or the
        // grant. Reports 11 and 12 have their order numbers reversed against their ids, so that
        // sorting by id would show up in the tree test.
        const R reports[] = {{"11", "挂号明细", "A", 2, "0", "0", "SP_BB_GHRC00", "1", true},
                             {"12", "科室人次", "A", 1, "0", "1", "", "1", true},
                             {"13", "收费日报", "B", 1, "0", "0", "", "1", true},
                             {"14", "停用的报表", "B", 2, "1", "0", "", "1", true},
                             {"15", "封存的报表", "B", 3, "0", "0", "", "0", true},
                             {"16", "他人的报表", "B", 4, "0", "0", "", "1", false}};
        for (const R& r : reports) {
            save.exec(S("INSERT INTO BB_FR3BB0 (BBID00, BBNAME, ZT0000, MBLX00, BBBH00, SQLLX0, YCLPRO) "
                        "VALUES (:id, :name, :state, :type, :bh, :kind, :pre)"),
                      {{S("id"), S(r.id)}, {S("name"), S(r.name)}, {S("state"), S(r.state)}, {S("type"), S(r.type)},
                       {S("bh"), r.order}, {S("kind"), S(r.kind)}, {S("pre"), S(r.pre)}});
            // The key "0@" plus the report id ties a report to its module row and to the grants
            // below, so both inserts must build it in the same way.
            save.exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('0', :mk, :mk, :flag)"),
                      {{S("mk"), S("0@") + S(r.id)}, {S("flag"), S(r.flag)}});
            save.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', :zb, :mk)"),
                      {{S("zb"), r.granted ? S("G1") : S("G9")}, {S("mk"), S("0@") + S(r.id)}});
        }
        // Operator 1001 belongs to G1 alone, which is what keeps the report granted to G9 out of
        // reach.
        exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'G1')");
        exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (201, '内科')");
        exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (202, '外科')");
        const std::tuple<int, const char*> patients[] = {{1, "陈立"}, {2, "O'Neil"}, {3, "黄丽"}};
        for (const auto& [id, name] : patients)
            save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00) VALUES (:id, :name)"), {{S("id"), id}, {S("name"), S(name)}});
        // id, patient, date, department, state, fee
        const std::tuple<int, int, const char*, int, const char*, double> visits[] = {
            {1, 1, "20261213", 201, "1", 5}, {2, 2, "20261214", 201, "1", 12}, {3, 3, "20261214", 202, "1", 20},
            {4, 3, "20261214", 202, "0", 20}, {5, 1, "20261215", 201, "1", 5}};
        for (const auto& [id, patient, day, dept, state, fee] : visits)
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, THBZ00, GHJE00) "
                        "VALUES (:id, :no, :p, :day, :dept, :state, :fee)"),
                      {{S("id"), id}, {S("no"), QString::number(9000 + id)}, {S("p"), patient}, {S("day"), S(day)},
                       {S("dept"), dept}, {S("state"), S(state)}, {S("fee"), fee}});
        // The SQL is stored in two pieces that meet at BRID00 and WHERE, so loading has to keep
        // them apart. The name condition lets every patient through only if an empty entry arrives
        // as null, and the COALESCE does the same for an empty lowest fee. Dates are compared as
        // eight-digit text, which sorts in calendar order.
        setSql("11", "SELECT A.GHH000, P.BRXM00, :GHRC00 AS GHRC00 FROM SF_BRXXB0 A JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00",
               "WHERE A.GHRQ00 >= :KSRQ AND A.GHRQ00 <= :JSRQ AND A.THBZ00 <> '0' AND (CAST(:BRXM00 AS TEXT) IS NULL "
               "OR P.BRXM00 = :BRXM00) AND A.GHJE00 >= COALESCE(CAST(:ZDJE00 AS NUMERIC), 0) ORDER BY A.GHH000");
        // The numbers after the label are the control and the value kind, where 1 is text, 2 a
        // number and 3 a date. The source that follows is "0" for an entered value, "1" for a
        // system value and "2" for a pre-processing result. The last two have control 0 and so no
        // input field.
        param("11", 1, 1, "BRXM00", "病人姓名", 1, 1, "0", "N");
        param("11", 2, 2, "KSRQ", "起始日期", 3, 3, "0", "Y");
        param("11", 3, 3, "JSRQ", "终止日期", 3, 3, "0", "Y");
        param("11", 4, 4, "ZDJE00", "最低金额", 2, 2, "0", "N");
        param("11", 5, 5, "GHRC00", "", 0, 2, "2", "N");
        param("11", 6, 6, "CZY", "", 0, 1, "1", "N", "username");
        // The second row has its direction and its marker in lower case on purpose: pre-processing
        // must accept both, although markers in the report's SQL are matched by exact case. The
        // OUT row supplies the value for :GHRC00.
        const std::tuple<int, const char*, const char*, const char*, const char*> pre[] = {
            {1, "AS_KSRQ00", "IN", "CHAR", ":KSRQ"}, {2, "AS_JSRQ00", "in", "CHAR", ":jsrq"}, {3, "AD_GHRC00", "OUT", "NUMBER", ""}};
        for (const auto& [xh, name, dir, type, value] : pre)
            save.exec(S("INSERT INTO BB_YCLPCS (BBID00, XH0000, CSMC00, OUTBZ0, CSLX00, CSZ000) VALUES ('11', :xh, :name, :dir, :type, :v)"),
                      {{S("xh"), xh}, {S("name"), S(name)}, {S("dir"), S(dir)}, {S("type"), S(type)}, {S("v"), S(value)}});
        // Report 12 stores no SQL. Its parameter rows name the procedure to run, and their names
        // are those of the procedure's own parameters.
        param("12", 1, 1, "AS_KSRQ00", "起始日期", 3, 3, "0", "Y", "", "SP_BB_KSGHTJ");
        param("12", 2, 2, "AS_JSRQ00", "终止日期", 3, 3, "0", "Y", "", "SP_BB_KSGHTJ");
        save.commit();
    }
    void exec(const char* sql) { db().exec(S(sql)); }
    // Replaces the SQL of a report. The old pieces are deleted first, so a test can call this
    // repeatedly for one report; an empty second piece is skipped and takes no sequence number.
    void setSql(const char* id, const char* first, const char* second = "")
    {
        db::SaveScope save(db());
        save.exec(S("DELETE FROM BB_SQL000 WHERE BBID00 = :id"), {{S("id"), S(id)}});
        int xh = 0;
        for (const char* piece : {first, second})
            if (*piece)
                save.exec(S("INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES (:id, :xh, :sql)"),
                          {{S("id"), S(id)}, {S("xh"), ++xh}, {S("sql"), S(piece)}});
        save.commit();
    }
    // Takes its arguments in an order of its own: system goes to CSZSQL and procedure to NAME00,
    // while xh and order fill two different sequence columns.
    void param(const char* id, int xh, int order, const char* name, const char* label, int control, int kind,
               const char* source, const char* required, const char* system = "", const char* procedure = "")
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00, NAME00) "
                    "VALUES (:id, :xh, :wb, :name, :label, :control, :kind, :sql, :source, :required, :proc)"),
                  {{S("id"), S(id)}, {S("xh"), xh}, {S("wb"), order}, {S("name"), S(name)}, {S("label"), S(label)},
                   {S("control"), control}, {S("kind"), kind}, {S("sql"), S(system)}, {S("source"), S(source)},
                   {S("required"), S(required)}, {S("proc"), S(procedure)}});
        save.commit();
    }
    // Loads as operator 1001. If the report is not held, the test is marked as failed and an empty
    // definition comes back, so no empty optional is dereferenced.
    ReportDef report(const char* id)
    {
        const auto r = loadReport(db(), 1001, S(id));
        if (!r)
            ADD_FAILURE() << "report " << id << " is not there";
        return r.value_or(ReportDef{});
    }
    // The keys are the numbers of report 11's first four parameters. Each value holds the text to
    // bind and the text to show, which are the same here; parameters 5 and 6 are left out because
    // nobody enters them.
    static ParamValues entered(const char* name, const char* from, const char* to, const char* least)
    {
        return {{1, {S(name), S(name)}},
                {2, {S(from), S(from)}},
                {3, {S(to), S(to)}},
                {4, {S(least), S(least)}}};
    }
    // Values are trimmed, so blanks used as padding do not affect the comparisons.
    static QStringList column(const db::ResultSet& rows, const char* name)
    {
        QStringList values;
        for (const db::Row& r : rows)
            values << r.str(QString::fromLatin1(name)).trimmed();
        return values;
    }
    // The fields after the id return in this order at the end of an SQL report's parameter data.
    ReportUser user{1001, S("张敏"), S("1001"), S("岚舟市第一人民医院"), S("门诊收费处"), 101};
};

TEST_F(ReportCentre, TheTreeHoldsOnlyTheActiveReportsGrantedToTheOperatorsGroups)
{
    const std::vector<ReportGroup> tree = reportTree(db(), 1001);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name, S("挂号统计"));
    ASSERT_EQ(tree[0].reports.size(), 2u);
    EXPECT_EQ(tree[0].reports[0].name, S("科室人次"));   // in report order
    EXPECT_EQ(tree[0].reports[1].name, S("挂号明细"));
    EXPECT_EQ(tree[1].name, S("收费统计"));
    ASSERT_EQ(tree[1].reports.size(), 1u);
    EXPECT_EQ(tree[1].reports[0].id, S("13"));
    // Operator 0 holds what its groups hold: here nothing.
    EXPECT_TRUE(reportTree(db(), 0).empty());
    EXPECT_TRUE(loadReport(db(), 1001, S("12")).has_value());
    // Loading by id applies the same conditions as the tree, so knowing the id of a report is not
    // enough to open it. 99 does not exist and gives the same empty answer.
    for (const char* notHeld : {"14", "15", "16", "99"})
        EXPECT_FALSE(loadReport(db(), 1001, S(notHeld)).has_value()) << notHeld;
    EXPECT_FALSE(loadReport(db(), 0, S("11")).has_value());
}

TEST_F(ReportCentre, AnSqlReportBindsTextNumberAndDateValuesAndTakesThePreprocessingResult)
{
    const ReportDef r = report("11");
    ASSERT_EQ(r.params.size(), 6u);
    EXPECT_EQ(r.params[0].label, S("  病人姓名"));
    EXPECT_EQ(r.params[1].control(), ParamControl::Date);
    EXPECT_EQ(r.params[4].control(), ParamControl::None);

    struct Case {
        const char *name, *from, *to, *least;
        QStringList rows;
        const char* count;   // the pre-processing count of the period
    };
    // A lowest fee of 12 keeps visit 9002, which costs exactly 12, and 12.5 drops it, so the limit
    // is inclusive and keeps its decimals. The count depends on the period alone and stays the
    // same when name or fee narrows the rows. In the last case the whole entry is compared as one
    // name, which matches nobody.
    const Case cases[] = {
        {"", "20261214", "20261215", "", {S("9002"), S("9003"), S("9005")}, "3"},
        {"", "20261214", "20261215", "12", {S("9002"), S("9003")}, "3"},
        {"", "20261214", "20261215", "12.5", {S("9003")}, "3"},
        {"陈立", "20261201", "20261231", "", {S("9001"), S("9005")}, "4"},
        {"O'Neil", "20261201", "20261231", "", {S("9002")}, "4"},   // a quote finds its row
        {"陈立' OR '1'='1", "20261201", "20261231", "", {}, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.least);
        const ReportRun run = runReport(db(), r, entered(c.name, c.from, c.to, c.least), user);
        ASSERT_TRUE(run.ok()) << run.sqlError.toStdString();
        EXPECT_TRUE(run.preprocessError.isEmpty()) << run.preprocessError.toStdString();
        EXPECT_EQ(column(run.rows, "GHH000"), c.rows);
        // Every row repeats the count. When no row is expected, this loop has nothing to check.
        for (const QString& count : column(run.rows, "GHRC00"))
            EXPECT_EQ(count, S(c.count));
    }

    // The parameter data: the entered texts, a system parameter repeating the text before it,
    // then the login values.
    const ReportRun run = runReport(db(), r, entered("陈立", "20261201", "20261231", "3"), user);
    EXPECT_EQ(run.paramRow.columns,
              (QStringList{S("BRXM00"), S("KSRQ"), S("JSRQ"), S("ZDJE00"), S("GHRC00"), S("CZY"), S("员工姓名"),
                           S("操作员胸卡号"), S("医院名称"), S("员工部门"), S("操作员部门ID")}));
    // The value under GHRC00 is the "3" entered for ZDJE00, repeated, and not the pre-processing
    // count, which is 4 for this month. CZY repeats it once more.
    EXPECT_EQ(run.paramRow.values, (QStringList{S("陈立"), S("20261201"), S("20261231"), S("3"), S("3"), S("3"), S("张敏"),
                                                S("1001"), S("岚舟市第一人民医院"), S("门诊收费处"), S("101")}));
}

TEST_F(ReportCentre, ANumberThatIsNoNumberFailsBeforeAnyQuery)
{
    const ReportDef r = report("11");
    // "12abc" is refused as a whole and not read as 12. This comes as an exception, while an SQL
    // error is returned inside the run.
    EXPECT_THROW(runReport(db(), r, entered("", "20261201", "20261231", "12abc"), user), db::DbError);
}

TEST_F(ReportCentre, AFailedPreprocessingIsReportedAndTheReportStillRuns)
{
    db::SaveScope save(db());
    // A procedure that exists but is not one of the report procedures.
    save.exec(S("UPDATE BB_FR3BB0 SET YCLPRO = 'SP_SF_YJJYE0_QKBB00' WHERE BBID00 = '11'"));
    // Committed before the report is loaded below, so that the definition already names the other
    // procedure.
    save.commit();
    const ReportRun run = runReport(db(), report("11"), entered("", "20261214", "20261215", ""), user);
    EXPECT_TRUE(run.preprocessError.contains(S("SP_SF_YJJYE0_QKBB00"))) << run.preprocessError.toStdString();
    // Its marker stays unbound: the SQL fails and says so.
    EXPECT_FALSE(run.ok());
    // Without the output value the marker remains in the SQL text, which lets the reader of the
    // error see what was not filled.
    EXPECT_TRUE(run.sqlText.contains(S(":GHRC00")));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0);
}

TEST_F(ReportCentre, AReportSqlThatWritesIsRefusedAndChangesNothing)
{
    // The list goes beyond a plain first word: two writes hide behind WITH, one follows a complete
    // SELECT after a semicolon, and one draws its rows from a SELECT.
    const char* const writes[] = {
        "DELETE FROM SF_BRXXB0",
        "WITH x AS (SELECT 1) DELETE FROM SF_BRXXB0",
        "WITH x AS (SELECT 1) UPDATE SF_BRXXB0 SET THBZ00 = '0'",
        "SELECT GHH000 FROM SF_BRXXB0; DELETE FROM SF_BRXXB0",
        "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) SELECT 999, 'X'",
    };
    // Loaded once, before any SQL is stored for it. The last run still sees the newest text, so
    // the SQL is read when the report runs and is not part of the definition.
    const ReportDef r = report("13");
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        setSql("13", sql);
        const ReportRun run = runReport(db(), r, {}, user);
        EXPECT_FALSE(run.ok());
        // Four visits have state "1". A delete or the update to "0" would both bring this count
        // down to 0; the department count below catches the insert.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRXXB0 WHERE THBZ00 = '1'")).toInt(), 4);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BMBM00")).toInt(), 2);
        // A refused run must also close its own save scope, or later work on the connection would
        // continue inside it.
        EXPECT_FALSE(db().inSave());
    }
    // The same report reads as before.
    setSql("13", "SELECT COUNT(*) AS N FROM SF_BRXXB0");
    const ReportRun run = runReport(db(), r, {}, user);
    ASSERT_TRUE(run.ok()) << run.sqlError.toStdString();
    EXPECT_EQ(column(run.rows, "N"), QStringList{S("5")});
    EXPECT_TRUE(run.paramRow.empty());   // no parameters, no parameter data
}

TEST_F(ReportCentre, AProcedureReportRunsOnlyAProcedureRegisteredForReports)
{
    const ReportDef r = report("12");
    EXPECT_EQ(r.procedureName, S("SP_BB_KSGHTJ"));
    // Here the two texts differ: the procedure gets the eight-digit date and the parameter data
    // shows the dotted one.
    const ParamValues dates{{1, {S("20261214"), S("2026.12.14")}}, {2, {S("20261215"), S("2026.12.15")}}};
    const ReportRun run = runReport(db(), r, dates, user);
    EXPECT_EQ(column(run.rows, "KSMC00"), (QStringList{S("内科"), S("外科")}));
    EXPECT_EQ(column(run.rows, "GHRC00"), (QStringList{S("2"), S("1")}));
    // Department 201 has visits of 12 and 5 in this period, giving 17.
    EXPECT_EQ(run.rows[0].money(u"GHJE00"), Money::fromDouble(17));
    EXPECT_EQ(run.paramRow.value(S("AS_KSRQ00")), S("2026.12.14"));
    // Unlike an SQL report, a procedure report does not add the login values to its parameter
    // data.
    EXPECT_FALSE(run.paramRow.columns.contains(S("员工部门")));

    // One name exists but is not meant for reports, one does not exist and one is empty. All three
    // throw, whereas a pre-processing procedure that is not allowed only leaves a message and the
    // run goes on.
    for (const char* other : {"SP_SF_YJJYE0_QKBB00", "SP_NO_SUCH_PROCEDURE", ""}) {
        SCOPED_TRACE(other);
        ReportDef named = r;
        named.procedureName = S(other);
        EXPECT_THROW(runReport(db(), named, dates, user), db::DbError);
    }
    // Covers the successful run too: neither it nor the refused ones may leave rows in this table.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0);
}

TEST_F(ReportCentre, ARequiredValueIsAskedForTextsListsAndLookUpsButNotDates)
{
    ReportDef r;
    // Builds a text value that the user enters, source "0"; only the number, the control and the
    // required flag vary.
    const auto add = [&](int number, int control, bool required) {
        ReportParam p;
        p.number = number;
        p.name = S("P%1").arg(number);
        p.controlKind = control;
        p.valueKind = 1;
        p.source = S("0");
        p.required = required;
        r.params.push_back(p);
    };
    add(1, 1, true);    // text
    add(2, 3, true);    // date
    add(3, 4, true);    // list
    add(4, 5, true);    // look-up
    add(5, 1, false);
    // Starts with nothing missing: the required date is empty but not asked for, and number 5 is
    // empty but optional. The third field of the look-up value is true when an entry has been
    // chosen.
    ParamValues v{{1, {S("x"), S("x")}}, {2, {}}, {3, {S("201"), S("内科")}}, {4, {S("01"), S("甲"), true}}, {5, {}}};
    EXPECT_EQ(firstMissingValue(r, v), nullptr);
    // Blanks alone count as no value. Each entry is restored before the next one is emptied,
    // because the first missing parameter would otherwise hide the later ones.
    v[1] = {S("  "), S("  ")};
    ASSERT_NE(firstMissingValue(r, v), nullptr);
    EXPECT_EQ(firstMissingValue(r, v)->number, 1);
    v[1] = {S("x"), S("x")};
    v[3] = {};
    EXPECT_EQ(firstMissingValue(r, v)->number, 3);
    v[3] = {S("201"), S("内科")};
    v[4] = {{}, {}, false};
    EXPECT_EQ(firstMissingValue(r, v)->number, 4);
}

TEST_F(ReportCentre, ListAndLookUpSqlRunsReadOnly)
{
    // The first column becomes the value of a choice and the second the text shown for it.
    const std::vector<ReportChoice> list = reportChoices(db(), S("SELECT BMBH00, BMMC00 FROM BM_BMBM00 ORDER BY BMBH00"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].first, S("202"));
    EXPECT_EQ(list[1].second, S("外科"));
    EXPECT_THROW(reportChoices(db(), S("DELETE FROM BM_BMBM00")), db::DbError);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BMBM00")).toInt(), 2);

    const auto plain = reportLookup(db(), S("select BMMC00, BMBH00 from BM_BMBM00 order by BMBH00"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->table, S("BM_BMBM00"));
    // Without WHERE the filter is whatever follows the table name, leading blank included. With
    // WHERE, as below, the keyword is dropped and only the condition remains.
    EXPECT_EQ(plain->filter, S(" order by BMBH00"));
    EXPECT_EQ(plain->columns, (QStringList{S("BMMC00"), S("BMBH00")}));
    const auto filtered = reportLookup(db(), S("SELECT BMMC00, BMBH00 FROM BM_BMBM00 WHERE BMBH00 > 201"));
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->table, S("BM_BMBM00"));
    EXPECT_EQ(filtered->filter, S("BMBH00 > 201"));
    // A look-up on a table that does not exist yields an empty result, while a list whose SQL is
    // refused throws.
    EXPECT_FALSE(reportLookup(db(), S("SELECT NOPE FROM NO_SUCH_TABLE")));
}

} // namespace
} // namespace his::slips
