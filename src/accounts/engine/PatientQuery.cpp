/*
 * Turns the filled fields of a patient search form into a bound query, and holds small helpers for
 * the charge download and the first-page print. BuildCondition keeps the filled fields in form
 * order, and FindPatients looks each one up in QueryColumns to learn its column and kind of
 * comparison. Column names come from that table alone, and typed text reaches the database only as
 * parameters. The download and print helpers work on their arguments and touch no database.
 */
#include "PatientQuery.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace his::accounts {

namespace {

// Creator compares just as Equal does, but on the joined staff table; Card has no column of its
// own and goes through a subquery.
enum class Match { Equal, Contains, Card, Creator };

// The column text is pasted into the SQL, so it must remain a constant of this table and never
// come from input. It is empty for Card, whose condition is written out in FindPatients.
struct QueryColumn {
    const char* control;
    const char* column;
    Match match;
};

// Each control and what it is compared with; the aliases are those of FindPatients' query.
const QueryColumn QueryColumns[] = {
    {"edBRXM00", "A.BRXM00", Match::Contains}, {"edBRXB00", "A.BRXB00", Match::Equal}, {"edICKH00", "", Match::Card},
    {"edBRCSRQ", "A.BRCSRQ", Match::Equal},    {"edBRHYZK", "A.BRHYZK", Match::Equal}, {"edBRBLH0", "A.BRBLH0", Match::Equal},
    {"edMRN000", "A.MRN000", Match::Equal},    {"edBRZJLX", "A.BRZJLX", Match::Equal}, {"edBRZJBH", "A.BRZJBH", Match::Equal},
    {"edBRFBMC", "A.FBMC00", Match::Equal},    {"edBRDYFW", "A.BRDYFW", Match::Equal}, {"edBRDH00", "A.BRDH00", Match::Equal},
    {"edBRLX00", "A.BRLX00", Match::Equal},    {"edBRJKQK", "A.BRJKQK", Match::Equal}, {"edBRZY00", "A.BRZY00", Match::Equal},
    {"edBRMZ00", "A.BRMZ00", Match::Equal},    {"edBRJTDZ", "A.BRJTDZ", Match::Equal}, {"edBRYB00", "A.BRYB00", Match::Equal},
    {"edBRXX00", "A.BRXX00", Match::Equal},    {"edTYDWMC", "A.TYDWMC", Match::Equal}, {"edBRZTQK", "A.BRZTQK", Match::Equal},
    {"edBRGJ00", "A.BRGJ00", Match::Equal},    {"edBRLXXM", "A.BRLXXM", Match::Equal}, {"edBRLXDH", "A.BRLXDH", Match::Equal},
    {"edBRLXGX", "A.BRLXGX", Match::Equal},    {"edGFZH00", "A.BRGFZH", Match::Equal}, {"EdJKCZY0", "F.ZWXM00", Match::Creator},
};

// The comparison is case-sensitive, so "EdJKCZY0" must keep its capital E. An unknown control
// gives nullptr.
const QueryColumn* columnOf(const QString& control)
{
    for (const QueryColumn& c : QueryColumns)
        if (control == QLatin1String(c.control))
            return &c;
    return nullptr;
}

// A LIKE pattern that finds the text itself, its % and _ included.
QString containsPattern(const QString& text)
{
    return u'%' + db::escapeLike(text) + u'%';
}

} // namespace

// This order decides the order of the criteria. Each control here also has an entry in
// QueryColumns; a field added only here would be collected by BuildCondition and then skipped by
// FindPatients.
const std::vector<PatientQueryField>& patientQueryFields()
{
    static const std::vector<PatientQueryField> fields = {
        {"edBRXM00", "姓    名"}, {"edBRXB00", "性别"},     {"edICKH00", "就诊卡号"}, {"edBRCSRQ", "出生日期"}, {"edBRHYZK", "婚姻状况"},
        {"edBRBLH0", "病 历 号"}, {"edMRN000", "病 案 号"}, {"edBRZJLX", "证件类型"}, {"edBRZJBH", "证件号码"}, {"edBRFBMC", "费    别"},
        {"edBRDYFW", "地域范围"}, {"edBRDH00", "家庭电话"}, {"edBRLX00", "病人类型"}, {"edBRJKQK", "健康状况"}, {"edBRZY00", "职    业"},
        {"edBRMZ00", "民族"},     {"edBRJTDZ", "家庭地址"}, {"edBRYB00", "邮    编"}, {"edBRXX00", "血型"},     {"edTYDWMC", "单位名称"},
        {"edBRZTQK", "职退情况"}, {"edBRGJ00", "国籍"},     {"edBRLXXM", "联 系 人"}, {"edBRLXDH", "联系电话"}, {"edBRLXGX", "联系人关系"},
        {"edGFZH00", "公费证号"}, {"EdJKCZY0", "建卡操作员"}};
    return fields;
}

PatientCriteria BuildCondition(const std::vector<std::pair<QString, QString>>& controlsAndTexts)
{
    PatientCriteria criteria;
    // The outer loop runs over the form's fields, so the result follows their order and not the
    // caller's, and controls the form does not know drop out. Text is not trimmed: a field holding
    // only blanks counts as filled.
    for (const PatientQueryField& f : patientQueryFields())
        for (const auto& [control, text] : controlsAndTexts)
            if (control == QLatin1String(f.control) && !text.isEmpty())
                criteria.push_back({control, text});
    return criteria;
}

db::ResultSet FindPatients(db::Connection& db, const PatientCriteria& criteria)
{
    // Patients without an insurance-class row or a known creating operator are listed too.
    QString sql = S("SELECT A.*, D.YBMC00, F.ZWXM00 FROM VW_SF_BRXX00 A LEFT JOIN IC_YBBRLB D ON A.FBBH00 = D.FBBH00 AND "
                    "A.YBLB00 = D.YBLB00 JOIN BM_BRXXB0 E ON A.BRID00 = E.BRID00 LEFT JOIN BM_YGBM00 F ON E.CZY000 = F.YGBH00 "
                    "WHERE 1 = 1");
    db::Params params;
    int n = 0;
    for (const PatientCriterion& c : criteria) {
        const QueryColumn* col = columnOf(c.control);
        // A skipped criterion adds no condition. With no usable criterion at all, the query lists
        // every patient the joins yield.
        if (!col)
            continue;
        // Numbered names keep the parameters distinct: two usable criteria become :q1 and :q2.
        const QString key = S("q%1").arg(++n);
        switch (col->match) {
        case Match::Contains:
            sql += S(" AND ") + QLatin1String(col->column) + S(" LIKE :") + key + S(" ESCAPE '\\'");
            params.push_back({key, containsPattern(c.value)});
            break;
        case Match::Card:
            // Only card rows with ZT0000 '1' count, so a number found solely on a card in another
            // state finds no patient.
            sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :") + key + S(" AND ZT0000 = '1')");
            params.push_back({key, c.value});
            break;
        case Match::Equal:
        case Match::Creator:
            sql += S(" AND ") + QLatin1String(col->column) + S(" = :") + key;
            params.push_back({key, c.value});
            break;
        }
    }
    return db.query(sql + S(" ORDER BY A.BRID00"), params);
}

std::pair<QString, QString> DownloadPeriod(const QString& answer)
{
    const QString text = answer.trimmed();
    // Only the first comma separates: "a,b,c" gives "a" and "b,c". Blanks around the comma stay in
    // the parts, since only the whole answer is trimmed.
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return {QString(), text};
    return {text.left(comma), text.mid(comma + 1)};
}

QStringList DownloadRequestLines(const QString& start, const QString& end)
{
    return {S("[mzmxxz]"), S("request=TRUE"), S("qsrq00=") + start, S("jzrq00=") + end};
}

} // namespace his::accounts

namespace his::accounts {

// The template number is tested first and overrides the format: 1 with "2" gives Template, 0 with
// "2" gives FirstPageFile. A blank or unknown format ends at Cover, so printing nothing takes an
// explicit "1".
FirstPagePrint ChooseFirstPagePrint(int templateId, const QString& format)
{
    if (templateId >= 1)
        return FirstPagePrint::Template;
    if (format.trimmed() == u"2")
        return FirstPagePrint::FirstPageFile;
    if (format.trimmed() == u"1")
        return FirstPagePrint::None;
    return FirstPagePrint::Cover;
}

} // namespace his::accounts
