/*
 * Seeds six print templates, 101 to 106, as rows of controls: labels, edits, lines, grids, grid
 * columns and query parameters. The small builders above the seeding function produce column lists
 * or write single rows, and row() is the one place that turns a template control into an INSERT.
 * Templates 102 to 104 bring their own SQL and get a menu module with rights; 101, 105 and 106
 * have data source 1, no SQL and no menu entry. Positions are ten times finer than the paper size:
 * a grid from 100 with width 1900 ends at 2000 on a paper of 210, that is 2100.
 */
#include "demo/templates/TemplateDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <utility>
#include <vector>

namespace his::templates {

namespace {

using Columns = std::vector<std::pair<QString, db::Value>>;

// Writes one row to a template table. Column names are also used, in lower case, as placeholder
// names, so F_LEFT is bound as :f_left and a name may occur once per call. Table and column names
// are pasted into the statement and must be literals from this code; the values are bound.
void row(db::Connection& c, const char* table, int templateNo, Columns columns)
{
    // System code and template number go in front of what the caller gave. The list was passed by
    // value, so the caller's copy stays as it was, and begin() is asked for again because the
    // first insertion invalidates iterators.
    columns.insert(columns.begin(), {S("F_SYSID"), S("4")});
    columns.insert(columns.begin() + 1, {S("F_TEMPID"), templateNo});
    QStringList names, marks;
    db::Params params;
    for (const auto& [name, value] : columns) {
        names << name;
        marks << u':' + name.toLower();
        params.emplace_back(name.toLower(), value);
    }
    c.exec(S("INSERT INTO %1 (%2) VALUES (%3)").arg(S(table), names.join(u','), marks.join(u',')), params);
}

// Columns shared by labels and edits. The height follows from the font size, six units per point:
// size 10 gives 60 and size 16 gives 96. The caption must stay the second entry, because edit()
// removes it by position.
Columns text(int sequence, const char* caption, const char* field, int left, int top, int width, int size = 10,
             const char* style = "00", int align = 0)
{
    return {{S("F_SEQUENCE"), sequence}, {S("F_CAPTION"), S(caption)}, {S("F_FIELD"), S(field)}, {S("F_LEFT"), left},
            {S("F_TOP"), top}, {S("F_WIDTH"), width}, {S("F_HEIGHT"), size * 6}, {S("F_FONTNAME"), S("宋体")},
            {S("F_FONTSIZE"), size}, {S("F_FONTSTYLE"), S(style)}, {S("F_HALIGN"), QString::number(align)},
            {S("F_VALIGN"), S("2")}, {S("F_PRINT"), S("1")}, {S("F_VISUAL"), S("1")}};
}

// Takes the column list of a label, so a column added to text() also reaches T_CTLEDIT and has to
// exist there.
Columns edit(int sequence, const char* field, int left, int top, int width, int size = 10, int align = 0)
{
    Columns c = text(sequence, "", field, left, top, width, size, "00", align);
    c.erase(c.begin() + 1);   // an edit has no caption
    return c;
}

void line(db::Connection& c, int no, int sequence, int left, int top, int length, int direction)
{
    row(c, "T_CTLLINE", no,
        {{S("F_SEQUENCE"), sequence}, {S("F_LEFT"), left}, {S("F_TOP"), top}, {S("F_LENGTH"), length},
         {S("F_DIRECTION"), direction}, {S("F_COLOR"), 0}, {S("F_PRINT"), S("1")}, {S("F_VISUAL"), S("1")}});
}

// id is both the column's key and its place from left to right. A bar in the caption separates
// header levels, and a bar in the footer separates the page sum's text from the total's.
void column(db::Connection& c, int no, int id, const char* caption, const char* field, int width, int align = 0,
            int pageType = 0, int dataType = 0, const char* footer = "", bool visible = true)
{
    row(c, "T_CTLGRIDCOL", no,
        {{S("F_SEQUENCE"), 1}, {S("F_COLID"), id}, {S("F_COLCAPTION"), S(caption)}, {S("F_COLFIELD"), S(field)},
         {S("F_COLWIDTH"), width}, {S("F_COLALIGN"), align}, {S("F_COLPAGETYPE"), pageType},
         {S("F_COLDATATYPE"), dataType}, {S("F_COLDATANAME"), S(footer)}, {S("F_COLVISUAL"), visible ? S("1") : S("0")},
         {S("F_COLPRINT"), S("1")}, {S("F_COLFIXED"), S("0")}});
}

// The name is written without a prefix. Queries refer to it with a colon and controls with CS_ in
// front: KSRQ is :KSRQ in the grid's SQL and CS_KSRQ in a label.
void param(db::Connection& c, int no, int sequence, const char* name, int editType, int valueType, const char* combo = "")
{
    row(c, "T_SQLPARAMS", no,
        {{S("F_SEQUENCE"), sequence}, {S("F_PARAMID"), sequence}, {S("F_PARAMNAME"), S(name)}, {S("F_EDITTYPE"), editType},
         {S("F_VALUETYPE"), valueType}, {S("F_COMBOSTR"), S(combo)}});
}

// Template 102 becomes module 4$102. The right goes to groups 01 and 02, the groups of the demo
// operators, so all of them can open the report.
void menuEntry(db::Connection& c, int no, const char* caption)
{
    const QString module = S("4$%1").arg(no);
    c.exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('4', :mk, 'REPORT', :caption, '1')"),
           {{S("mk"), module}, {S("caption"), S(caption)}});
    for (const char* group : {"01", "02"})
        c.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', :zb, :mk)"),
               {{S("zb"), S(group)}, {S("mk"), module}});
}

} // namespace

void seedTemplateDemoData(db::Connection& c)
{
    // The F_TEMPTYPE values below point at these two rows: 1 for the reports 102 to 104, 2 for the
    // slips 101, 105 and 106.
    c.exec(S("INSERT INTO T_TEMPTYPE (F_TYPEID, F_SYSID, F_TYPENAME) VALUES (1, '4', '自定义报表'), (2, '4', '自定义票据')"));

    // 101: the deposit receipt, fed by the deposit routine (SF_PRINTYJJPJZDY = 101 turns it on).
    row(c, "T_CTLTEMP", 101,
        {{S("F_TEMPTYPE"), 2}, {S("F_NAMECN"), S("门诊预交金收据")}, {S("F_WIDTH"), 210}, {S("F_HEIGHT"), 100},
         {S("F_DATASRC"), S("1")}, {S("F_MODEL"), S("0")}, {S("F_MENUSHOW"), 0}});
    // This label has a caption and a field at once, while the plain ones below leave the field
    // empty. The sequence runs on through labels, edits and the line of this template, from 1 to
    // 12.
    row(c, "T_CTLLABEL", 101, text(1, "门诊预交金收据", "XT_HOSNAME", 500, 80, 1100, 16, "10", 2));
    row(c, "T_CTLLABEL", 101, text(2, "", "SFBD00", 1500, 200, 300, 10));
    row(c, "T_CTLLABEL", 101, text(3, "姓名：", "", 150, 300, 200));
    row(c, "T_CTLEDIT", 101, edit(4, "BRXM00", 350, 300, 400));
    row(c, "T_CTLLABEL", 101, text(5, "病历号：", "", 900, 300, 200));
    row(c, "T_CTLEDIT", 101, edit(6, "BRBLH0", 1100, 300, 400));
    row(c, "T_CTLLABEL", 101, text(7, "金额：", "", 150, 420, 200));
    row(c, "T_CTLEDIT", 101, edit(8, "JFJE00", 350, 420, 400));
    row(c, "T_CTLLABEL", 101, text(9, "收款员：", "", 900, 420, 200));
    row(c, "T_CTLEDIT", 101, edit(10, "CZYXM0", 1100, 420, 400));
    // One edit joins several parts with a double bar: the payment date, two blanks and the payment
    // time.
    row(c, "T_CTLEDIT", 101, edit(11, "JFRQ00||  ||JFSJ00", 150, 540, 800));
    line(c, 101, 12, 100, 260, 1900, 1);

    // 102: payments of a day range, grouped by cashier, with page sums and a total row.
    row(c, "T_CTLTEMP", 102,
        {{S("F_TEMPTYPE"), 1}, {S("F_NAMECN"), S("预交金缴款清单")}, {S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297},
         {S("F_DATASRC"), S("0")}, {S("F_MODEL"), S("0")}, {S("F_MENUSHOW"), 1}});
    row(c, "T_CTLLABEL", 102, text(1, "预交金缴款清单", "", 100, 80, 1900, 16, "10", 2));
    row(c, "T_CTLEDIT", 102, edit(2, "XT_HOSNAME", 100, 200, 800));
    row(c, "T_CTLEDIT", 102, edit(3, "XT_PAGE", 1600, 200, 300, 10, 1));
    row(c, "T_CTLLABEL", 102, text(4, "", "CS_KSRQ", 100, 280, 900));
    row(c, "T_CTLEDIT", 102, edit(5, "XT_NOW", 1200, 2750, 700, 9, 1));
    // The query sorts by cashier first so that the rows of one cashier stand together; the
    // grouping depends on that order. Both ends of the date range are included. Three header rows
    // are needed because the deepest caption, that of the amount, has three levels.
    row(c, "T_CTLGRID", 102,
        {{S("F_SEQUENCE"), 1}, {S("F_NAMEEG"), S("Grid1")},
         {S("F_SQL"), S("SELECT DJH000, BRXM00, BRBLH0, JFJE00, ZFFSMC, CZYXM0, JFRQ00 FROM VW_SF_BRJFXX "
                        "WHERE JFRQ00 >= :KSRQ AND JFRQ00 <= :JSRQ ORDER BY CZYXM0, DJH000")},
         {S("F_LEFT"), 100}, {S("F_TOP"), 360}, {S("F_WIDTH"), 1900}, {S("F_HEIGHT"), 2300}, {S("F_FIXHEIGHT"), 50},
         {S("F_FIXROWS"), 3}, {S("F_DETAILHEIGHT"), 55}, {S("F_FONTNAME1"), S("宋体")}, {S("F_FONTSIZE1"), 10},
         {S("F_FONTSTYLE1"), S("10")}, {S("F_FONTNAME2"), S("宋体")}, {S("F_FONTSIZE2"), 9},
         {S("F_BORDERSTYLE"), 1}, {S("F_PRINTHEADER"), S("1")}, {S("F_PRINTDETAIL"), S("1")},
         {S("F_PRINTVLINE"), S("1")}, {S("F_PRINTHLINE"), S("1")}, {S("F_INTERVAL"), 0}, {S("F_FILLALL"), S("0")},
         {S("F_VISUAL"), S("1")}});
    // The visible widths add up to the grid's 1900: 250 + 300 + 300 + 300 + 250 + 250 + 250. A
    // wider column has to take its space from another.
    column(c, 102, 0, "单据号", "DJH000", 250, 0, 2, 1);
    column(c, 102, 1, "病人|姓名", "BRXM00", 300, 0, 0, 0, "本页小计");
    // Nothing stands before the bar, so this column adds no text to the page sum and labels the
    // total row alone; the page sum's text is in the column before.
    column(c, 102, 2, "病人|病历号", "BRBLH0", 300, 0, 1, 0, "|合计");
    column(c, 102, 3, "缴款|金额|金额", "JFJE00", 300, 1, 2, 2);
    column(c, 102, 4, "缴款|方式", "ZFFSMC", 250, 2);
    column(c, 102, 5, "收款员", "CZYXM0", 250, 2);
    column(c, 102, 6, "日期", "JFRQ00", 250, 2);
    // Hidden and of width 0, so it leaves the sum of widths unchanged. It repeats the cashier, the
    // field the rows are grouped by.
    column(c, 102, 7, "打印横线", "CZYXM0", 0, 0, 0, 0, "", false);
    param(c, 102, 1, "KSRQ", 4, 0);
    param(c, 102, 2, "JSRQ", 4, 0);
    menuEntry(c, 102, "预交金缴款清单");

    // 103: patient labels, two across and four down a page.
    row(c, "T_CTLTEMP", 103,
        {{S("F_TEMPTYPE"), 1}, {S("F_NAMECN"), S("病人标签")}, {S("F_WIDTH"), 210}, {S("F_HEIGHT"), 297},
         {S("F_SQL"), S("SELECT BRID00, BRXM00, BRBLH0, BRXB00 FROM BM_BRXXB0 ORDER BY BRID00")},
         {S("F_DATASRC"), S("0")}, {S("F_MODEL"), S("1")}, {S("F_MODELCOLCOUNT"), 2}, {S("F_MODELROWCOUNT"), 4}});
    // Positions are those within one label. With two across, a label has 1050 of the width, and
    // with four down about 742 of the height; the edits end at 900 and 430, and the line ends at
    // 1000, so nothing runs into the next label.
    row(c, "T_CTLEDIT", 103, edit(1, "BRXM00", 100, 100, 800, 14));
    row(c, "T_CTLEDIT", 103, edit(2, "BRBLH0", 100, 250, 800));
    row(c, "T_CTLEDIT", 103, edit(3, "BRXB00", 100, 370, 800));
    line(c, 103, 4, 50, 50, 950, 1);
    menuEntry(c, 103, "病人标签");

    // 104: every kind of parameter, shown back on one page.
    row(c, "T_CTLTEMP", 104,
        {{S("F_TEMPTYPE"), 1}, {S("F_NAMECN"), S("参数示例")}, {S("F_WIDTH"), 210}, {S("F_HEIGHT"), 148},
         {S("F_SQL"), S("SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = :KS")}, {S("F_DATASRC"), S("0")},
         {S("F_MODEL"), S("0")}});
    // The first seven show the parameters below under their CS_ names; the last is a column of the
    // template's own query, the name of the department chosen in KS.
    const char* names[] = {"CS_XM", "CS_JE", "CS_KS", "CS_XB", "CS_RQ", "CS_SJ", "CS_YG", "BMMC00"};
    // The count 8 must match the list above. Edits stand 120 apart, the last at 100 + 7 * 120 =
    // 940, still within the 1480 of this paper.
    for (int i = 0; i < 8; ++i)
        row(c, "T_CTLEDIT", 104, edit(i + 1, names[i], 200, 100 + i * 120, 1500));
    param(c, 104, 1, "XM", 0, 0);
    param(c, 104, 2, "JE", 1, 1);
    // The choices come from a query giving number and name, and the number is what the template's
    // SQL compares with BMBH00.
    param(c, 104, 3, "KS", 2, 1, "SELECT BMBH00, BMMC00 FROM BM_BMBM00 ORDER BY BMBH00");
    // A fixed list instead of a query: the codes stand before the double bar and their captions
    // after it in the same order, so 1 goes with 男 and 2 with 女.
    param(c, 104, 4, "XB", 3, 0, "1|2||男|女");
    param(c, 104, 5, "RQ", 4, 0);
    param(c, 104, 6, "SJ", 5, 0);
    // Here the name comes first and the number second, the reverse of the department query above.
    param(c, 104, 7, "YG", 6, 1, "SELECT ZWXM00, YGBH00, PYSM00, WBSM00 FROM BM_YGBM00 ORDER BY YGBH00");
    row(c, "T_SQLLIST", 104, {{S("F_SEQUENCE"), 1}, {S("F_NAMECN"), S("全部科室")}, {S("F_SQL"), S("SELECT BMMC00 FROM BM_BMBM00")}});
    menuEntry(c, 104, "参数示例");

    // 105: the Panyu employees' special-outpatient settlement slip, fed from VW_SF_PYYBDJ
    // (SF_HFLJCYBJSDZDY = 105 turns it on).
    row(c, "T_CTLTEMP", 105,
        {{S("F_TEMPTYPE"), 2}, {S("F_NAMECN"), S("番禺医保门特结算单")}, {S("F_WIDTH"), 210}, {S("F_HEIGHT"), 100},
         {S("F_DATASRC"), S("1")}, {S("F_MODEL"), S("0")}, {S("F_MENUSHOW"), 0}});
    row(c, "T_CTLLABEL", 105, text(1, "番禺医保门特结算单", "", 100, 80, 1900, 16, "10", 2));
    const std::pair<const char*, const char*> slip[] = {{"姓名：", "BRXM00"},   {"就医登记号：", "PJZJLH"},
                                                        {"结算业务号：", "PJSYWH"}, {"总金额：", "PZJE00"},
                                                        {"统筹支付：", "SBZFJE"},   {"个人自付：", "ZFJE00"}};
    // Lays six pairs out in two columns and three lines. Integer division gives the line: pair 5
    // has top 200 + 2 * 120 = 440 and left 1050. The title holds sequence 1, so pair i takes 2 +
    // 2i for its label and 3 + 2i for its edit, ending at 13.
    for (int i = 0; i < 6; ++i) {
        const int top = 200 + i / 2 * 120, left = i % 2 == 0 ? 150 : 1050;
        row(c, "T_CTLLABEL", 105, text(2 + 2 * i, slip[i].first, "", left, top, 300));
        row(c, "T_CTLEDIT", 105, edit(3 + 2 * i, slip[i].second, left + 300, top, 500));
    }

    // 106: the details of a Panyu fee summary: the summary's number and cut-off date over its
    // detail rows (SF_XEXMHZMXBZDY = 106 turns it on).
    row(c, "T_CTLTEMP", 106,
        {{S("F_TEMPTYPE"), 2}, {S("F_NAMECN"), S("番禺医保费用明细表")}, {S("F_WIDTH"), 297}, {S("F_HEIGHT"), 210},
         {S("F_DATASRC"), S("1")}, {S("F_MODEL"), S("0")}, {S("F_MENUSHOW"), 0}});
    row(c, "T_CTLLABEL", 106, text(1, "广州市番禺区医疗保险定点医疗机构医疗费用明细表", "", 100, 80, 2700, 16, "10", 2));
    row(c, "T_CTLLABEL", 106, text(2, "交接业务号：", "", 100, 200, 300));
    row(c, "T_CTLEDIT", 106, edit(3, "JJYWH", 400, 200, 600));
    row(c, "T_CTLLABEL", 106, text(4, "截止日期：", "", 1200, 200, 300));
    row(c, "T_CTLEDIT", 106, edit(5, "JJJZRQ", 1500, 200, 500));
    // The SQL is empty because the rows are supplied from outside, unlike grid 102; the column
    // fields below must therefore match the names in the supplied data.
    row(c, "T_CTLGRID", 106,
        {{S("F_SEQUENCE"), 6}, {S("F_NAMEEG"), S("Grid1")}, {S("F_SQL"), S("")}, {S("F_LEFT"), 100}, {S("F_TOP"), 300},
         {S("F_WIDTH"), 2700}, {S("F_HEIGHT"), 1600}, {S("F_FIXHEIGHT"), 50}, {S("F_FIXROWS"), 1}, {S("F_DETAILHEIGHT"), 55},
         {S("F_FONTNAME1"), S("宋体")}, {S("F_FONTSIZE1"), 10}, {S("F_FONTSTYLE1"), S("10")}, {S("F_FONTNAME2"), S("宋体")},
         {S("F_FONTSIZE2"), 9}, {S("F_BORDERSTYLE"), 1}, {S("F_PRINTHEADER"), S("1")}, {S("F_PRINTDETAIL"), S("1")},
         {S("F_PRINTVLINE"), S("1")}, {S("F_PRINTHLINE"), S("1")}, {S("F_INTERVAL"), 0}, {S("F_FILLALL"), S("0")},
         {S("F_VISUAL"), S("1")}});
    const std::pair<const char*, const char*> details[] = {{"序号", "XH"},         {"姓名", "ZGXM"},       {"身份证号码", "GMSFHM"},
                                                           {"病种", "BZMC"},       {"就医登记号", "JZJLH"}, {"就诊时间", "JZRQ"},
                                                           {"医疗费总金额", "YLFYZE"}, {"自费金额", "ZFEIJE"}, {"统筹金记帐", "TCJZJE"}};
    // The identity number gets 450 and the other eight columns 280, together 2690 of the grid's
    // 2700. From index 6 on the columns are amounts and get the alignment and data type that the
    // amount has in template 102, so a column inserted before them shifts both this limit and the
    // 2.
    for (int i = 0; i < 9; ++i)
        column(c, 106, i, details[i].first, details[i].second, i == 2 ? 450 : 280, i >= 6 ? 1 : 0, 0, i >= 6 ? 2 : 0);
}

} // namespace his::templates
