/*
 * Loads a print template from its tables and works out the texts to print. Load and Reload read
 * the tables first, then build the fields, ask for parameters, open the data and create labels,
 * lines, edits, dates and grids, in that order. Labels and edits draw on MainData, grid cells on
 * GridData at its current row, and each tries a system value before a data column. Queries get
 * their parameters bound as values rather than pasted in as text. The page counter and the list of
 * print values are shared state, so the order in which texts are requested can matter.
 */
#include "templates/engine/PrintTemplate.h"

#include "platform/core/Ask.h"
#include "platform/core/Clock.h"
#include "session/LoginValues.h"

#include <QDateTime>
#include <cmath>

namespace his::templates {

namespace {

// Only "1" is true; an empty text or any other number is false.
bool flagOf(const db::Row& r, const char16_t* column) { return r.str(column).trimmed() == u"1"; }

// Falls back to a decimal reading and cuts the fraction: "12.7" gives 12 and "-3.9" gives -3. Text
// that is no number gives 0, which callers cannot tell from a stored zero.
int intOf(const db::Row& r, const char16_t* column)
{
    bool ok = false;
    const int v = r.str(column).trimmed().toInt(&ok);
    if (ok)
        return v;
    const double d = r.str(column).trimmed().toDouble(&ok);
    return ok ? int(d) : 0;
}

// A colour column: NoColor when it is empty (or missing), so nothing is painted with it.
qint64 colorOf(const db::Row& r, const char16_t* column)
{
    return r.has(column) && !r.isNull(column) ? r.integer(column) : TemplateColors::NoColor;
}

TemplateFont fontOf(const db::Row& r, const char16_t* name, const char16_t* size, const char16_t* style,
                    const char16_t* color)
{
    TemplateFont f;
    f.name = r.str(name).trimmed();
    f.size = intOf(r, size);
    if (f.size <= 0)
        f.size = 9;
    // Position decides: the first character is bold, the second italic, so "10" is bold only and
    // "01" italic only. A shorter text leaves the rest off.
    const QString s = r.str(style);
    f.bold = s.size() > 0 && s[0] == u'1';
    f.italic = s.size() > 1 && s[1] == u'1';
    f.color = colorOf(r, color);
    return f;
}

// Labels, edits and dates share this reader. The columns tested with has() may be absent from a
// table and then give an empty text, 0 or false.
TxxItem itemOf(const db::Row& r)
{
    TxxItem i;
    i.nameEg = r.str(u"F_NAMEEG") + QStringLiteral("Design");
    i.caption = r.has(u"F_CAPTION") ? r.str(u"F_CAPTION") : QString();
    i.field = r.str(u"F_FIELD").trimmed();
    i.left = intOf(r, u"F_LEFT");
    i.top = intOf(r, u"F_TOP");
    i.width = intOf(r, u"F_WIDTH");
    i.height = intOf(r, u"F_HEIGHT");
    i.font = fontOf(r, u"F_FONTNAME", u"F_FONTSIZE", u"F_FONTSTYLE", u"F_FONTCOLOR");
    i.hAlign = r.has(u"F_HALIGN") ? intOf(r, u"F_HALIGN") : 0;
    i.vAlign = r.has(u"F_VALIGN") ? intOf(r, u"F_VALIGN") : 0;
    i.disperse = r.has(u"F_DISPERSE") && flagOf(r, u"F_DISPERSE");
    i.mulLine = r.has(u"F_MULLINE") && flagOf(r, u"F_MULLINE");
    i.print = flagOf(r, u"F_PRINT");
    i.visual = flagOf(r, u"F_VISUAL");
    return i;
}

// Only the end is trimmed; leading spaces stay, since they can be part of the printed alignment.
QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

// A value of a field expression: the column's trimmed text as a number; not a number: nullopt.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString columnText(const TemplateData& data, const QString& column)
{
    const db::Row* row = data.current();
    return row ? row->str(column) : QString();
}

enum class Op { None, Plus, Minus, Times, Divide, Join };

// The first operator found in the order "+", "-", "*", "/", "||".
Op operatorOf(const QString& text, QString& token)
{
    // The table's order decides, not the position in the text, and the caller splits by this one
    // operator. "A||B-C" is therefore a subtraction with the pieces "A||B" and "C".
    static const std::pair<const char*, Op> order[] = {{"+", Op::Plus}, {"-", Op::Minus}, {"*", Op::Times},
                                                       {"/", Op::Divide}, {"||", Op::Join}};
    for (const auto& [t, op] : order)
        if (text.contains(QLatin1String(t))) {
            token = QLatin1String(t);
            return op;
        }
    return Op::None;
}

} // namespace

// ---- data --------------------------------------------------------------------------------------

TemplateData::TemplateData(QString sql, db::Params params, db::ResultSet rows)
    : m_open(true), m_sql(std::move(sql)), m_params(std::move(params)), m_rows(std::move(rows))
{
    // The cursor walks m_visible, a list of row indexes, and not the rows themselves, so a filter
    // can hide rows without copying or losing them.
    for (int i = 0; i < m_rows.size(); ++i)
        m_visible.push_back(i);
}

void TemplateData::close()
{
    *this = TemplateData();
}

bool TemplateData::hasColumn(const QString& name) const
{
    return m_open && m_rows.columns().contains(name.trimmed(), Qt::CaseInsensitive);
}

void TemplateData::next()
{
    // The position may come to rest one past the last visible row, which is eof; there current()
    // returns null.
    if (!eof())
        ++m_pos;
}

void TemplateData::prior()
{
    if (m_pos > 0)
        --m_pos;
}

const db::Row* TemplateData::current() const
{
    // Null when closed or at the end, so callers must test it. columnText turns that into an empty
    // text.
    return m_open && !eof() ? &m_rows[m_visible[size_t(m_pos)]] : nullptr;
}

void TemplateData::setFilter(const QString& column, const QString& value)
{
    // Rebuilds the list from the full rows, so filters replace each other and do not add up; an
    // empty column shows everything again. If rows 1 and 3 match, m_visible is {1, 3} and position
    // 1 means row 3. The cursor returns to the start because the old position has no meaning in
    // the new list.
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (column.isEmpty() || m_rows[i].str(column).trimmed() == value.trimmed())
            m_visible.push_back(i);
    m_pos = 0;
}

// ---- grids -------------------------------------------------------------------------------------

bool TxxGrid::hasPageFooter() const
{
    // Page type 0 puts a column in the page footer, 1 in the total row and 2 in both. A count
    // (data type 1) or a sum (2) needs no text of its own to make the footer appear.
    for (const TxxGridCol& c : columns)
        if ((c.pageType == 0 || c.pageType == 2) && (!c.page.text.isEmpty() || c.dataType == 1 || c.dataType == 2))
            return true;
    return false;
}

bool TxxGrid::hasTotalRow() const
{
    for (const TxxGridCol& c : columns)
        if ((c.pageType == 1 || c.pageType == 2) && (!c.total.text.isEmpty() || c.dataType == 1 || c.dataType == 2))
            return true;
    return false;
}

// The deepest heading among the columns; build pads the others to this depth.
int TxxGrid::levels() const
{
    int n = 0;
    for (const TxxGridCol& c : columns)
        n = std::max(n, int(c.heads.size()));
    return n;
}

// ---- the template ------------------------------------------------------------------------------

int templateNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

TPrintTemplate::TPrintTemplate(db::Connection& db) : m_db(db) {}

bool TPrintTemplate::Load(const QString& code, int number)
{
    systemCode = code;
    return Reload(number);
}

bool TPrintTemplate::Reload(int number)
{
    templateNo = number;
    // Clears the items of the previous template, but not MainData and GridData: build opens a data
    // set only if it is closed, so rows that are already open survive a reload.
    labels.clear();
    edits.clear();
    dates.clear();
    lines.clear();
    grids.clear();
    lastError.clear();
    try {
        openTables();
    } catch (const std::exception& e) {
        // A failed read leaves its reason in lastError. When build returns false because the
        // parameters were not given, lastError stays empty, which lets a caller tell the two
        // apart.
        lastError = QString::fromUtf8(e.what());
        return false;
    }
    return build();
}

void TPrintTemplate::openTables()
{
    // One key serves each query of this method, so the tables are read for the same system and
    // template number.
    const db::Params key{{QStringLiteral("f_sysid"), systemCode}, {QStringLiteral("f_tempid"), templateNo}};
    auto read = [&](const char* table, bool ordered) {
        return m_db.query(QStringLiteral("SELECT * FROM %1 WHERE F_SYSID = :f_sysid AND F_TEMPID = :f_tempid%2")
                              .arg(QLatin1String(table), ordered ? QStringLiteral(" ORDER BY F_SEQUENCE") : QString()),
                          key);
    };
    m_header = read("T_CTLTEMP", false);
    m_temp1 = read("T_CTLTEMP1", true);
    m_labels = read("T_CTLLABEL", true);
    m_edits = read("T_CTLEDIT", true);
    m_dates = read("T_CTLDATE", true);
    m_lines = read("T_CTLLINE", true);
    m_gridCols = read("T_CTLGRIDCOL", true);
    RowsPerPage = 20;
    m_grids = read("T_CTLGRID", true);
    if (!m_grids.empty()) {
        // Only the first grid counts. A height of 500, two fixed rows of 25 and detail rows of 20
        // give (500 - 50) / 20 = 22.5, so 22 rows. If one of the values is no number or the detail
        // height is 0, the default of 20 stays.
        const db::Row& g = m_grids.first();
        const auto h = numberOf(g.str(u"F_HEIGHT")), rows = numberOf(g.str(u"F_FIXROWS")),
                   fix = numberOf(g.str(u"F_FIXHEIGHT")), detail = numberOf(g.str(u"F_DETAILHEIGHT"));
        if (h && rows && fix && detail && *detail != 0)
            RowsPerPage = int(std::floor((*h - *rows * *fix) / *detail));
    }
    // One row per parameter name: the smallest sequence, then the smallest id.
    m_params = m_db.query(QStringLiteral("SELECT * FROM T_SQLPARAMS WHERE F_SYSID = :f_sysid AND F_TEMPID = :f_tempid "
                                         "ORDER BY F_SEQUENCE, F_PARAMID"),
                          key);
    m_sqlList = read("T_SQLLIST", true);
}

bool TPrintTemplate::isSystemName(const QString& name)
{
    // A prefix alone is not a name; at least one character has to follow it.
    if (name.size() < 4)
        return false;
    const QString prefix = name.left(3).toUpper();
    return prefix == u"XT_" || prefix == u"CS_" || prefix == u"DY_";
}

bool TPrintTemplate::build()
{
    // A template without a header row still builds: missing columns give an empty text or 0.
    const db::Row header = m_header.empty() ? db::Row() : m_header.first();
    auto hs = [&](const char16_t* c) { return header.has(c) ? header.str(c) : QString(); };
    auto hi = [&](const char16_t* c) { return header.has(c) ? intOf(header, c) : 0; };
    nameCn = hs(u"F_NAMECN");
    paperWidth = hi(u"F_WIDTH");
    paperHeight = hi(u"F_HEIGHT");
    orientation = hi(u"F_ORIENTATION");
    sql = hs(u"F_SQL");
    dataSrc = hi(u"F_DATASRC");
    model = hi(u"F_MODEL");
    modelColCount = hi(u"F_MODELCOLCOUNT");
    modelRowCount = hi(u"F_MODELROWCOUNT");
    modelDirect = hi(u"F_MODELDIRECT");
    menuShow = hi(u"F_MENUSHOW");
    zoom = roundHalfEven2(numberOf(hs(u"F_ZOOM")).value_or(0));
    pack = hi(u"F_PACK");
    color = hi(u"F_COLOR");
    borderColor = hi(u"F_BORDERCOLOR");
    temptype = hi(u"F_TEMPTYPE");

    params.clear();
    chosenSql.clear();
    // Only a template with data source 0 has parameters and queries of its own. For others the
    // list stays empty, the operator is not asked and no data is opened here.
    if (dataSrc == 0) {
        QStringList seen;
        for (const db::Row& r : m_params) {
            const QString name = r.str(u"F_PARAMNAME").trimmed();
            // The rows arrive ordered by sequence and id, so keeping the first of each name
            // implements the rule stated at the query.
            if (seen.contains(name))
                continue;
            seen << name;
            TSqlParamList p;
            p.sequence = r.integer(u"F_SEQUENCE");
            p.paramId = r.integer(u"F_PARAMID");
            p.param.name = name;
            p.param.valueType = intOf(r, u"F_VALUETYPE");
            p.param.editType = intOf(r, u"F_EDITTYPE");
            p.param.comboStr = r.str(u"F_COMBOSTR");
            params.push_back(p);
        }
    }
    bool operatorParams = false;
    // One parameter whose name does not begin with XT is enough to ask the operator; names with
    // CS_ or DY_ count as well.
    for (const TSqlParamList& p : params)
        if (!p.param.name.startsWith(QStringLiteral("XT")))
            operatorParams = true;
    if (operatorParams) {
        std::vector<TemplateSqlChoice> choices;
        for (const db::Row& r : m_sqlList)
            choices.push_back({r.str(u"F_NAMECN"), r.str(u"F_SQL")});
        // Without a callback, or when it refuses, the build ends before any item is created, so
        // the lists are still empty from Reload.
        if (!askParameters || !askParameters(nameCn, params, templateNo, choices, chosenSql))
            return false;
    }
    // This has to follow the question to the operator, because a CS_ name takes the display text
    // of another parameter, which is filled in there.
    for (TSqlParamList& p : params)
        if (isSystemName(p.param.name))
            p.param.sqlValue = SystemValue(p.param.name);

    // A data set that is already open is left alone. A failed query has been reported by openData
    // and leaves MainData closed, while the template itself still loads.
    if (dataSrc == 0 && !sql.trimmed().isEmpty() && !MainData.isOpen())
        if (auto data = openData(sql, params))
            MainData = std::move(*data);

    for (const db::Row& r : m_labels)
        labels.push_back(itemOf(r));
    for (const db::Row& r : m_lines) {
        TxxLine l;
        l.nameEg = r.str(u"F_NAMEEG") + QStringLiteral("Design");
        l.color = colorOf(r, u"F_COLOR");
        l.left = intOf(r, u"F_LEFT");
        l.top = intOf(r, u"F_TOP");
        l.length = intOf(r, u"F_LENGTH");
        l.direction = intOf(r, u"F_DIRECTION");
        l.thickness = intOf(r, u"F_THICKNESS");
        l.print = flagOf(r, u"F_PRINT");
        l.visual = flagOf(r, u"F_VISUAL");
        lines.push_back(l);
    }
    for (const db::Row& r : m_edits)
        edits.push_back(itemOf(r));
    for (const db::Row& r : m_dates)
        dates.push_back(itemOf(r));
    for (const db::Row& r : m_grids) {
        TxxGrid g;
        g.sequence = r.integer(u"F_SEQUENCE");
        g.nameEg = r.str(u"F_NAMEEG");
        // A query chosen with the parameters replaces the query of each grid, not just of the
        // first.
        g.sql = chosenSql.trimmed().isEmpty() ? r.str(u"F_SQL") : chosenSql;
        g.masterField = r.str(u"F_MASTERFIELD").trimmed();
        g.left = intOf(r, u"F_LEFT");
        g.top = intOf(r, u"F_TOP");
        g.width = intOf(r, u"F_WIDTH");
        g.height = intOf(r, u"F_HEIGHT");
        g.fixHeight = intOf(r, u"F_FIXHEIGHT");
        g.detailHeight = intOf(r, u"F_DETAILHEIGHT");
        g.fixRows = intOf(r, u"F_FIXROWS");
        g.rows = intOf(r, u"F_ROWS");
        g.headerFont = fontOf(r, u"F_FONTNAME1", u"F_FONTSIZE1", u"F_FONTSTYLE1", u"F_FONTCOLOR1");
        g.dataFont = fontOf(r, u"F_FONTNAME2", u"F_FONTSIZE2", u"F_FONTSTYLE2", u"F_FONTCOLOR2");
        g.fixColor = colorOf(r, u"F_FIXCOLOR");
        g.lineColor = colorOf(r, u"F_LINECOLOR");
        g.borderColor = colorOf(r, u"F_BORDERCOLOR");
        g.borderStyle = intOf(r, u"F_BORDERSTYLE");
        g.interval = intOf(r, u"F_INTERVAL");
        g.printHeader = flagOf(r, u"F_PRINTHEADER");
        g.printDetail = flagOf(r, u"F_PRINTDETAIL");
        g.printVLine = flagOf(r, u"F_PRINTVLINE");
        g.printHLine = flagOf(r, u"F_PRINTHLINE");
        g.fillAll = flagOf(r, u"F_FILLALL");
        g.visual = flagOf(r, u"F_VISUAL");
        std::vector<const db::Row*> cols;
        // A column belongs to the grid whose sequence it carries. The pointers stay valid because
        // m_gridCols is not changed during the build.
        for (const db::Row& c : m_gridCols)
            if (c.integer(u"F_SEQUENCE") == g.sequence)
                cols.push_back(&c);
        // Each column at its id; an id outside 0..n-1 is skipped.
        std::vector<std::optional<TxxGridCol>> byId(cols.size());
        for (const db::Row* c : cols) {
            const qint64 id = c->integer(u"F_COLID");
            if (id < 0 || id >= qint64(cols.size()))
                continue;
            TxxGridCol col;
            // Each part between bars is one heading level: "Fee|Drugs" gives two. A caption
            // without a bar still gives one entry, even when it is empty, and the padding below
            // relies on that.
            for (const QString& level : c->str(u"F_COLCAPTION").split(u'|'))
                col.heads.push_back({level, false});
            col.field = c->str(u"F_COLFIELD").trimmed();
            col.align = intOf(*c, u"F_COLALIGN");
            col.width = intOf(*c, u"F_COLWIDTH");
            col.pageType = intOf(*c, u"F_COLPAGETYPE");
            col.dataType = intOf(*c, u"F_COLDATATYPE");
            const QString footer = c->str(u"F_COLDATANAME");
            const qsizetype bar = footer.indexOf(u'|');
            // The part before the first bar is for the page footer, the rest for the total row;
            // without a bar both get the same text.
            col.page.text = bar < 0 ? footer : footer.left(bar);
            col.total.text = bar < 0 ? footer : footer.mid(bar + 1);
            col.visible = flagOf(*c, u"F_COLVISUAL");
            col.print = flagOf(*c, u"F_COLPRINT");
            col.fixed = flagOf(*c, u"F_COLFIXED");
            byId[size_t(id)] = std::move(col);
        }
        // Closes the gaps left by skipped ids. Three columns with the ids 2, 0 and 5 end as two,
        // first 0 and then 2. If an id occurs twice, the column read later replaces the earlier
        // one.
        for (auto& s : byId)
            if (s)
                g.columns.push_back(std::move(*s));
        const int depth = g.levels();
        // A short heading repeats its last level: at depth 2, "Name" becomes "Name" over "Name",
        // so each column has an entry on every level.
        for (TxxGridCol& c : g.columns)
            while (int(c.heads.size()) < depth)
                c.heads.push_back({c.heads.back().caption, false});
        if (dataSrc == 0) {
            g.params = params;
            // There is one GridData for all grids. The first grid whose query opens fills it, and
            // later grids find it open and run nothing.
            if (!g.sql.trimmed().isEmpty() && !GridData.isOpen())
                if (auto data = openData(g.sql, g.params))
                    GridData = std::move(*data);
        }
        grids.push_back(std::move(g));
    }
    return true;
}

std::optional<TemplateData> TPrintTemplate::openData(const QString& sqlText, const std::vector<TSqlParamList>& list)
{
    auto [bound, values] = bindParameters(sqlText, list);
    try {
        db::ResultSet rows = m_db.queryReadOnly(bound, values);
        // The bound text and its values are kept with the rows, because the total page count runs
        // the same query again.
        return TemplateData(bound, values, std::move(rows));
    } catch (const db::DbError&) {
        (ask ? *ask : operatorAsk()).message(QStringLiteral("报表"), QStringLiteral("无效的SQL语句：") + sqlText,
                                             Icon::Warning);
        return std::nullopt;
    }
}

std::pair<QString, db::Params> TPrintTemplate::bindParameters(const QString& text, const std::vector<TSqlParamList>& list)
{
    QString out;
    db::Params values;
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A colon next to another colon is copied through, so a double colon is not mistaken for a
        // marker.
        if (c != u':' || (i + 1 < text.size() && text[i + 1] == u':') || (i > 0 && text[i - 1] == u':')) {
            out += c;
            ++i;
            continue;
        }
        // The longest parameter whose marker stands here whole.
        const TSqlParamList* found = nullptr;
        // The name must end where the identifier ends, so KS does not match in ":KS1". The longest
        // match is still needed for names with a sign: in ":XT_DAY-1" both XT_DAY and XT_DAY-1
        // fit, and the longer one is meant.
        for (const TSqlParamList& p : list) {
            const QString& name = p.param.name;
            if (name.isEmpty() || !QStringView(text).mid(i + 1).startsWith(name))
                continue;
            const qsizetype end = i + 1 + name.size();
            if (end < text.size() && identChar(text[end]))
                continue;
            if (!found || name.size() > found->param.name.size())
                found = &p;
        }
        // A colon without a known name stays as it is, for example in a time literal such as
        // '08:30'.
        if (!found) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = i + 1 + found->param.name.size();
        // A marker directly between quotes loses them, since a placeholder inside quotes would be
        // plain text to the database. "D = ':KS'" becomes "D = :tp1" with the value bound as text.
        const bool inQuotes = out.endsWith(u'\'') && end < text.size() && text[end] == u'\'';
        // Each occurrence gets its own slot, so a parameter used twice is bound twice, as tp1 and
        // tp2.
        const QString slot = QStringLiteral("tp%1").arg(values.size() + 1);
        const QString& v = found->param.sqlValue;
        db::Value value(v);
        // Without quotes the value takes the type it looks like: "12" is bound as an integer,
        // "1.5" as a decimal and anything else as text.
        if (!found->param.quoted() && !inQuotes) {
            bool isInt = false;
            const qint64 n = v.trimmed().toLongLong(&isInt);
            bool isNum = false;
            const double d = v.trimmed().toDouble(&isNum);
            value = isInt ? db::Value(n) : isNum ? db::Value(d) : db::Value(v);
        }
        if (inQuotes)
            out.chop(1);
        out += u':' + slot;
        values.emplace_back(slot, value);
        i = inQuotes ? end + 1 : end;
    }
    return {out, values};
}

// Numbers start at 1, as in DY_1. Zero, which also stands for text that was no number, and numbers
// past the end give an empty text.
QString TPrintTemplate::PrintValue(int n) const
{
    if (n <= 0 || n > PrintValues.size())
        return {};
    return rightTrimmed(PrintValues[n - 1]);
}

QString TPrintTemplate::SystemValue(const QString& name)
{
    if (!isSystemName(name))
        return {};
    const QString prefix = name.left(3).toUpper();
    QString rest = name.mid(3).toUpper();
    if (prefix == u"CS_") {
        // The name after CS_ is compared without regard to case, and the result is the text shown
        // to the operator, not the value bound in the query.
        for (const TSqlParamList& p : params)
            if (p.param.name.toUpper() == rest)
                return p.param.displayText;
        return {};
    }
    if (prefix == u"DY_")
        return PrintValue(rest.trimmed().toInt());
    // A signed number at the end shifts the day: XT_DAY-1 leaves DAY with an offset of -1, which
    // is yesterday. The suffix is cut off only if it reads as a number other than 0. The time of
    // day is not shifted.
    int offset = 0;
    qsizetype sign = rest.indexOf(u'+');
    if (sign < 0)
        sign = rest.indexOf(u'-');
    if (sign >= 0) {
        bool ok = false;
        const int n = rest.mid(sign).toInt(&ok);
        if (ok && n != 0) {
            offset = n;
            rest = rest.left(sign);
        }
    }
    const QDateTime now = clock().now();
    const QDate day = now.date().addDays(offset);
    const QString dayText = day.toString(QStringLiteral("yyyy年MM月dd日"));
    const QString timeText = now.time().toString(QStringLiteral("hh:mm:ss"));
    if (rest == u"DAY")
        return dayText;
    if (rest == u"DATE")
        return day.toString(QStringLiteral("yyyy.MM.dd"));
    if (rest == u"TIME")
        return timeText;
    if (rest == u"NOW")
        return dayText + u' ' + timeText;
    if (rest == u"YGMC" || rest == u"YGXM")
        return session::gOperatorName;
    if (rest == u"BMMC")
        return session::gDepartmentName;
    if (rest == u"BMBM")
        return QString::number(session::gDepartmentId);
    if (rest == u"HOSNAME")
        return session::gHospitalShortName;
    if (rest == u"YGBM")
        return QString::number(session::gOperatorId);
    // With no current page set, each call advances pageCounter, so asking twice for the same text
    // gives two different pages. This is why the method is not const.
    if (rest == u"PAGE")
        return QStringLiteral("第%1页").arg(currentPage > 0 ? currentPage : ++pageCounter);
    if (rest == u"TOTALPAGE") {
        if (!GridData.isOpen() || GridData.sql().trimmed().isEmpty())
            return QStringLiteral("共0页");
        // The rows are counted by the database from the bound query, so a filter set on GridData
        // does not change the total.
        const qint64 rows = m_db.queryReadOnly(QStringLiteral("SELECT COUNT(*) AS RESULT FROM (") + GridData.sql() +
                                                   QStringLiteral(") TOTALPAGE_ROWS"),
                                               GridData.params())
                                .first()
                                .integer(u"RESULT");
        // No room for a row on a page: everything on one page.
        const qint64 n = RowsPerPage > 0 ? (rows + RowsPerPage - 1) / RowsPerPage : (rows > 0 ? 1 : 0);
        return QStringLiteral("共%1页").arg(n);
    }
    return {};
}

double TPrintTemplate::roundHalfEven2(double value)
{
    // Decided on the decimal digits, not on the binary fraction.
    const QString text = QString::number(value, 'f', 9);
    const double scaled = text.toDouble() * 100;
    const double floorPart = std::floor(scaled);
    const double diff = scaled - floorPart;
    double r;
    // A tie goes to the even neighbour: 0.125 becomes 0.12 and 0.375 becomes 0.38. The tolerance
    // is needed because 1.005 * 100 comes out slightly below 100.5; it still counts as a tie and
    // gives 1.00.
    if (std::fabs(diff - 0.5) < 1e-6)
        r = std::fmod(floorPart, 2.0) == 0 ? floorPart : floorPart + 1;
    else
        r = std::round(scaled);
    return r / 100;
}

QString TPrintTemplate::numberText(double value)
{
    if (value == 0)
        value = 0;   // no "-0"
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3, and trailing zeros
    // are dropped.
    return QString::number(value, 'g', 15);
}

QString TPrintTemplate::FieldExpression(const TemplateData& data, const QString& text) const
{
    QString token;
    const Op op = operatorOf(text, token);
    if (op == Op::None) {
        // A column name comes first. Otherwise the text is read as the number of a print value, so
        // "3" gives the third one and other text gives nothing.
        if (data.hasColumn(text))
            return rightTrimmed(columnText(data, text.trimmed()));
        return PrintValue(text.trimmed().toInt());
    }
    const QStringList pieces = text.split(token);
    auto isColumn = [&](const QString& p) { return data.hasColumn(p.trimmed()); };
    auto value = [&](const QString& p, double otherwise) {
        return numberOf(columnText(data, p.trimmed())).value_or(otherwise);
    };
    switch (op) {
    case Op::Join: {
        QString out;
        // A piece that is no column is copied literally: "A||:||B" with the values 12 and 34 gives
        // "12:34".
        for (const QString& p : pieces)
            out += isColumn(p) ? columnText(data, p.trimmed()).trimmed() : p;
        return out;
    }
    case Op::Plus: {
        double sum = 0;
        // In the arithmetic cases a piece that names no column is left out. A column whose text is
        // no number counts as 0, which also makes a whole product 0.
        for (const QString& p : pieces)
            if (isColumn(p))
                sum += value(p, 0);
        return numberText(sum);
    }
    case Op::Minus: {
        // The first piece keeps its place: if it is no column, the subtraction starts from 0.
        double r = isColumn(pieces.first()) ? value(pieces.first(), 0) : 0;
        for (qsizetype i = 1; i < pieces.size(); ++i)
            if (isColumn(pieces[i]))
                r -= value(pieces[i], 0);
        return numberText(r);
    }
    case Op::Times: {
        double r = 1;
        for (const QString& p : pieces)
            if (isColumn(p))
                r *= value(p, 0);
        return numberText(r);
    }
    case Op::Divide: {
        double r = isColumn(pieces.first()) ? value(pieces.first(), 0) : 1;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (!isColumn(pieces[i]))
                continue;
            const double d = value(pieces[i], 1);
            // A zero divisor is skipped, leaving the result so far. Rounding happens after each
            // division and not once at the end: 10 / 3 / 3 goes over 3.33 to 1.11.
            if (d == 0)
                continue;
            r = roundHalfEven2(r / d);
        }
        return numberText(r);
    }
    case Op::None:
        break;
    }
    return {};
}

QString TPrintTemplate::FooterExpression(const TxxGrid& grid, const QString& text, bool total) const
{
    QString token;
    const Op op = operatorOf(text, token);
    const QStringList pieces = op == Op::None ? QStringList{text} : text.split(token);
    // Pieces are matched to the columns' field names without regard to case, and the first column
    // with the name wins.
    auto match = [&](const QString& p) -> const TxxGridCol* {
        for (const TxxGridCol& c : grid.columns)
            if (c.field.toUpper() == p.trimmed().toUpper())
                return &c;
        return nullptr;
    };
    // The data type decides what a column contributes: 1 its row count, 2 its sum, otherwise its
    // footer text. The total flag selects the total row's values over those of the page.
    auto footerText = [&](const TxxGridCol& c) {
        const TFooterValue& v = total ? c.total : c.page;
        return c.dataType == 1 ? QString::number(v.count) : c.dataType == 2 ? numberText(v.sum) : v.text;
    };
    if (op == Op::Join || op == Op::None) {
        QString out;
        for (const QString& p : pieces) {
            const TxxGridCol* c = match(p);
            // In a join an unknown piece is kept as literal text, but a lone text that names no
            // column gives an empty footer.
            out += c ? footerText(*c) : (op == Op::None ? QString() : p);
        }
        return out;
    }
    std::optional<double> r;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const TxxGridCol* c = match(pieces[i]);
        if (!c)
            continue;
        const std::optional<double> n = numberOf(footerText(*c));
        // The first matched column sets the starting value, even if unmatched pieces stand before
        // it. FieldExpression differs here: it would start a subtraction at 0 and subtract that
        // column.
        if (!r) {
            r = n.value_or(op == Op::Divide ? 1 : 0);
            continue;
        }
        switch (op) {
        case Op::Plus: *r += n.value_or(0); break;
        case Op::Minus: *r -= n.value_or(0); break;
        case Op::Times: *r = roundHalfEven2(*r * n.value_or(0)); break;
        case Op::Divide:
            if (n.value_or(1) != 0)
                *r = roundHalfEven2(*r / n.value_or(1));
            break;
        default: break;
        }
    }
    // The result is rounded to two decimals whatever the operator, and without a matched column it
    // is "0", not empty.
    return numberText(roundHalfEven2(r.value_or(0)));
}

QString TPrintTemplate::LabelText(const TxxLabel& label)
{
    // The order is system value, then main data, then caption. A column that exists replaces the
    // caption even when its value is empty; the caption shows only if the field names no column.
    QString text = SystemValue(label.field);
    if (!text.isEmpty())
        return text;
    text = label.caption;
    if (!label.field.isEmpty() && MainData.hasColumn(label.field))
        text = rightTrimmed(columnText(MainData, label.field));
    return text;
}

QString TPrintTemplate::EditText(const TxxEdit& edit)
{
    if (edit.field.isEmpty())
        return {};
    QString text = SystemValue(edit.field);
    // Unlike a label, an edit may hold an expression over several columns and has no caption to
    // fall back on, so without open data it stays empty.
    if (text.isEmpty() && MainData.isOpen())
        text = FieldExpression(MainData, edit.field);
    return text;
}

QString TPrintTemplate::GridCellText(const QString& field)
{
    if (field.isEmpty())
        return {};
    QString text = SystemValue(field);
    // Reads the row the cursor stands on and does not move it; the caller steps GridData. At the
    // end only system values still give a text.
    if (text.isEmpty() && GridData.isOpen() && !GridData.eof())
        text = FieldExpression(GridData, field);
    return text;
}

} // namespace his::templates
