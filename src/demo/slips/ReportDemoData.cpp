/*
 * Seeds three reports into the report tables: their layouts, SQL text, parameters and
 * pre-processing arguments, plus a module row for each and the rights for two of them. Report 1
 * runs SQL stored in pieces after a pre-processing routine, report 2 names a procedure in its
 * parameters and has no SQL, and report 3 is a single statement without a layout. The parts meet
 * by name: a parameter name appears again as a placeholder in the SQL and in square brackets in
 * the layout, so renaming one means changing them all.
 */
#include "ReportDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <tuple>

namespace his::slips {

namespace {

// The detail fields share x and width with their headers so that the columns line up: 40 + 35 + 45
// + 35 + 35 = 190, which with the left margin of 10 leaves 10 free on a 210 mm sheet. The
// bracketed detail names are columns of report 1's SELECT, and KSRQ and JSRQ are its parameters.
const char* const RegistrationListLayout = R"({
  "paper": {"widthMm": 210, "lengthMm": 297},
  "margins": {"leftMm": 10, "topMm": 10},
  "objects": [
    {"name": "Title", "x": 0, "y": 0, "w": 190, "h": 9, "text": "[医院名称]门诊挂号明细", "align": "center",
     "font": {"size": 14, "bold": true}},
    {"name": "Period", "x": 0, "y": 11, "w": 120, "h": 5, "text": "日期:[KSRQ]至[JSRQ]  制表:[员工姓名]"},
    {"name": "Total", "x": 120, "y": 11, "w": 70, "h": 5, "text": "本期挂号共[GHRC00]人次", "align": "right"},
    {"name": "H1", "band": "header", "x": 0, "y": 0, "w": 40, "h": 6, "text": "挂号号", "font": {"bold": true}},
    {"name": "H2", "band": "header", "x": 40, "y": 0, "w": 35, "h": 6, "text": "姓名", "font": {"bold": true}},
    {"name": "H3", "band": "header", "x": 75, "y": 0, "w": 45, "h": 6, "text": "科室", "font": {"bold": true}},
    {"name": "H4", "band": "header", "x": 120, "y": 0, "w": 35, "h": 6, "text": "日期", "font": {"bold": true}},
    {"name": "H5", "band": "header", "x": 155, "y": 0, "w": 35, "h": 6, "text": "金额", "align": "right",
     "font": {"bold": true}},
    {"name": "D1", "band": "detail", "x": 0, "y": 0, "w": 40, "h": 6, "text": "[GHH000]"},
    {"name": "D2", "band": "detail", "x": 40, "y": 0, "w": 35, "h": 6, "text": "[BRXM00]"},
    {"name": "D3", "band": "detail", "x": 75, "y": 0, "w": 45, "h": 6, "text": "[KSMC00]"},
    {"name": "D4", "band": "detail", "x": 120, "y": 0, "w": 35, "h": 6, "text": "[GHRQ00]"},
    {"name": "D5", "band": "detail", "x": 155, "y": 0, "w": 35, "h": 6, "text": "[GHJE00]", "align": "right"},
    {"name": "Page", "band": "footer", "x": 0, "y": 0, "w": 190, "h": 6, "text": "第[PAGE]页 共[PAGES]页", "align": "center"}
  ]
})";

// The columns take 80 + 50 + 60 = 190 mm. The sum starts at 80 and is 110 wide, so its
// right-aligned text ends at 190, flush with the fee column it totals. The period uses the
// procedure's own argument names, AS_KSRQ00 and AS_JSRQ00.
const char* const DepartmentCountLayout = R"({
  "paper": {"widthMm": 210, "lengthMm": 297},
  "margins": {"leftMm": 10, "topMm": 10},
  "objects": [
    {"name": "Title", "x": 0, "y": 0, "w": 190, "h": 9, "text": "科室挂号人次统计", "align": "center",
     "font": {"size": 14, "bold": true}},
    {"name": "Period", "x": 0, "y": 11, "w": 190, "h": 5, "text": "日期:[AS_KSRQ00]至[AS_JSRQ00]"},
    {"name": "H1", "band": "header", "x": 0, "y": 0, "w": 80, "h": 6, "text": "科室", "font": {"bold": true}},
    {"name": "H2", "band": "header", "x": 80, "y": 0, "w": 50, "h": 6, "text": "人次", "align": "right", "font": {"bold": true}},
    {"name": "H3", "band": "header", "x": 130, "y": 0, "w": 60, "h": 6, "text": "挂号费", "align": "right",
     "font": {"bold": true}},
    {"name": "D1", "band": "detail", "x": 0, "y": 0, "w": 80, "h": 6, "text": "[KSMC00]"},
    {"name": "D2", "band": "detail", "x": 80, "y": 0, "w": 50, "h": 6, "text": "[GHRC00]", "align": "right"},
    {"name": "D3", "band": "detail", "x": 130, "y": 0, "w": 60, "h": 6, "text": "[GHJE00]", "align": "right"},
    {"name": "Sum", "band": "summary", "x": 80, "y": 0, "w": 110, "h": 6, "text": "合计 [SUM:GHJE00]", "align": "right"}
  ]
})";

// One parameter row of a report. The entries are filled by position, so the order of the fields
// matters; report ties the entry to an id in the report table, and procedure is empty except for a
// report that runs one.
struct DemoParam {
    const char* report;
    int number;
    int order;
    const char* name;
    const char* label;
    int control;
    int kind;
    const char* sql;
    const char* source;
    const char* required;
    const char* procedure;
};

} // namespace

void seedReportDemoData(db::Connection& c)
{
    c.exec(S("INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES ('1', :name, 1)"), {{S("name"), S("门诊统计")}});
    struct DemoReport {
        const char* id;
        const char* name;
        int order;
        const char* kind;
        const char* pre;
        const char* layout;
        bool held;
    };
    // pre names the routine run before the query and is empty where there is none. held decides
    // whether group 02 receives the right to the report.
    const DemoReport reports[] = {{"1", "门诊挂号明细", 1, "0", "SP_BB_GHRC00", RegistrationListLayout, true},
                                  {"2", "科室挂号人次统计", 2, "1", "", DepartmentCountLayout, true},
                                  {"3", "收费员收入汇总", 3, "0", "", "", false}};
    for (const DemoReport& r : reports) {
        c.exec(S("INSERT INTO BB_FR3BB0 (BBID00, BBNAME, ZT0000, MBLX00, BBBH00, SQLLX0, YCLPRO, BBDATA) "
                 "VALUES (:id, :name, '0', '1', :bh, :kind, :pre, :layout)"),
               {{S("id"), S(r.id)}, {S("name"), S(r.name)}, {S("bh"), r.order}, {S("kind"), S(r.kind)},
                {S("pre"), S(r.pre)}, {S("layout"), S(r.layout)}});
        // The module code is the report id behind "0@", so report 2 becomes 0@2. The right below
        // must use the same code.
        const QString module = S("0@") + S(r.id);
        c.exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('0', :mk, :mk, :name, '1')"),
               {{S("mk"), module}, {S("name"), S(r.name)}});
        // Report 3 gets its module row but no right, which gives the case of a report that exists
        // and is held by no one.
        if (r.held)
            c.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', '02', :mk)"), {{S("mk"), module}});
    }
    // The registrations of a period, in two pieces; GHRC00 is the pre-processing count.
    const char* const pieces[] = {
        "SELECT A.GHH000, P.BRXM00, D.BMMC00 AS KSMC00, A.GHRQ00, A.GHJE00, :GHRC00 AS GHRC00 FROM SF_BRXXB0 A "
        "JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00 LEFT JOIN BM_BMBM00 D ON D.BMBH00 = A.GHKS00",
        "WHERE A.GHRQ00 >= :KSRQ AND A.GHRQ00 <= :JSRQ AND COALESCE(A.THBZ00, '0') <> '0' "
        "AND (CAST(:BRXM00 AS TEXT) IS NULL OR P.BRXM00 = :BRXM00) "
        "AND COALESCE(A.GHJE00, 0) >= COALESCE(CAST(:ZDJE00 AS NUMERIC), 0) ORDER BY A.GHH000"};
    // Increased before use, so the pieces are numbered 1 and 2; the number preserves their order.
    // Neither piece has a blank at the joint, so they need whitespace between them when put
    // together. In the query both dates are inclusive, a null name matches all patients, and a
    // null least fee counts as 0, as does a null registration fee. The left join keeps
    // registrations whose department is not found.
    int piece = 0;
    for (const char* sql : pieces)
        c.exec(S("INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES ('1', :xh, :sql)"),
               {{S("xh"), ++piece}, {S("sql"), S(sql)}});
    // One piece is enough here; RQ0000 is the single parameter of report 3.
    c.exec(S("INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES ('3', 1, :sql)"),
           {{S("sql"), S("SELECT CZYXM0, SUM(JFJE00) AS JFJE00 FROM SF_BRJFB0 WHERE JFRQ00 = :RQ0000 GROUP BY CZYXM0")}});
    // The required flags fit the query of report 1: the dates are compared directly and are marked
    // Y, while name and least fee may stay null and are marked N. GHRC00 is the one entry with
    // control 0 and source 2, since its value comes from the pre-processing and not from the user.
    const DemoParam params[] = {
        {"1", 1, 1, "BRXM00", "病人姓名", 1, 1, "", "0", "N", ""},
        {"1", 2, 2, "KSRQ", "起始日期", 3, 3, "", "0", "Y", ""},
        {"1", 3, 3, "JSRQ", "终止日期", 3, 3, "", "0", "Y", ""},
        {"1", 4, 4, "ZDJE00", "最低金额", 2, 2, "", "0", "N", ""},
        {"1", 5, 5, "GHRC00", "挂号人次", 0, 2, "", "2", "N", ""},
        {"2", 1, 1, "AS_KSRQ00", "起始日期", 3, 3, "", "0", "Y", "SP_BB_KSGHTJ"},
        {"2", 2, 2, "AS_JSRQ00", "终止日期", 3, 3, "", "0", "Y", "SP_BB_KSGHTJ"},
        {"3", 1, 1, "RQ0000", "日期", 3, 3, "", "0", "Y", ""},
    };
    for (const DemoParam& p : params)
        c.exec(S("INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00, NAME00) "
                 "VALUES (:id, :xh, :wb, :name, :label, :control, :kind, :sql, :source, :required, :proc)"),
               {{S("id"), S(p.report)}, {S("xh"), p.number}, {S("wb"), p.order}, {S("name"), S(p.name)},
                {S("label"), S(p.label)}, {S("control"), p.control}, {S("kind"), p.kind}, {S("sql"), S(p.sql)},
                {S("source"), S(p.source)}, {S("required"), S(p.required)}, {S("proc"), S(p.procedure)}});
    // The pre-processing count takes the report's two dates.
    const std::tuple<int, const char*, const char*, const char*, const char*> pre[] = {
        {1, "AS_KSRQ00", "IN", "CHAR", ":KSRQ"}, {2, "AS_JSRQ00", "IN", "CHAR", ":JSRQ"}, {3, "AD_GHRC00", "OUT", "NUMBER", ""}};
    // All these rows belong to report 1. The two IN values are references to its parameters,
    // written with a colon, so KSRQ fills AS_KSRQ00; the OUT argument has no value to pass in.
    for (const auto& [xh, name, dir, type, value] : pre)
        c.exec(S("INSERT INTO BB_YCLPCS (BBID00, XH0000, CSMC00, OUTBZ0, CSLX00, CSZ000) VALUES ('1', :xh, :name, :dir, :type, :value)"),
               {{S("xh"), xh}, {S("name"), S(name)}, {S("dir"), S(dir)}, {S("type"), S(type)}, {S("value"), S(value)}});
}

} // namespace his::slips
