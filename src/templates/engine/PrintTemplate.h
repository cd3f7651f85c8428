#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace his {
class Ask;
}

namespace his::templates {

// Rows of a query with a cursor, fetched whole. A filter (a master row's key) narrows the rows
// the cursor visits. Installed by a caller or opened by the template.
class TemplateData {
public:
    TemplateData() = default;
    TemplateData(QString sql, db::Params params, db::ResultSet rows);

    bool isOpen() const { return m_open; }
    void close();
    const QString& sql() const { return m_sql; }
    const db::Params& params() const { return m_params; }
    const db::ResultSet& rows() const { return m_rows; }

    bool hasColumn(const QString& name) const;
    bool eof() const { return m_pos >= int(m_visible.size()); }
    void first() { m_pos = 0; }
    void next();
    void prior();
    int rowCount() const { return int(m_visible.size()); }
    // The current row; nullptr past the end.
    const db::Row* current() const;
    // Only the rows whose column text equals the value (trimmed); an empty column clears the filter.
    void setFilter(const QString& column, const QString& value);

private:
    bool m_open = false;
    QString m_sql;
    db::Params m_params;
    db::ResultSet m_rows;
    std::vector<int> m_visible;
    int m_pos = 0;
};

struct TSqlParam {
    QString name;
    int editType = 0;
    int valueType = 0;
    QString comboStr;
    QString displayText;
    QString sqlValue;   // the value itself: bound as a parameter, never put into the SQL text
    bool quoted() const { return valueType == 0 || valueType == 2; }
};

struct TSqlParamList {
    qint64 sequence = 0;
    qint64 paramId = 0;
    TSqlParam param;
};

struct TemplateSqlChoice {
    QString name;
    QString sql;
};

// Stored colours are the decimal of 0x00BBGGRR; anything else (a system colour, none) paints the
// default: black text and lines, no fill.
struct TemplateColors {
    static constexpr qint64 NoColor = -1;
};

struct TemplateFont {
    QString name;
    int size = 9;
    bool bold = false;
    bool italic = false;
    qint64 color = TemplateColors::NoColor;
};

struct TxxItem {
    QString nameEg;
    QString caption;   // labels only
    QString field;
    int left = 0, top = 0, width = 0, height = 0;
    TemplateFont font;
    int hAlign = 0, vAlign = 0;
    bool disperse = false, mulLine = false, print = false, visual = false;
};
using TxxLabel = TxxItem;
using TxxEdit = TxxItem;
using TxxDate = TxxItem;

struct TxxLine {
    QString nameEg;
    qint64 color = TemplateColors::NoColor;
    int left = 0, top = 0, length = 0, direction = 0, thickness = 0;
    bool print = false, visual = false;
};

struct TGridHead {
    QString caption;
    bool drawn = false;
};

struct TFooterValue {
    QString text;
    qint64 count = 0;
    double sum = 0;
};

struct TxxGridCol {
    std::vector<TGridHead> heads;
    QString field;
    int align = 0, pageType = 0, dataType = 0, width = 0;
    bool visible = false, print = false, fixed = false;
    TFooterValue page, total;
    bool drawable() const { return visible && print; }
    // Never drawn; its value marks the groups of the rows.
    bool isGroupColumn() const { return !visible && !heads.empty() && heads.front().caption.contains(QStringLiteral("打印横线")); }
};

struct TxxGrid {
    qint64 sequence = 0;
    QString nameEg, sql, masterField;
    int left = 0, top = 0, width = 0, height = 0, fixHeight = 0, detailHeight = 0, fixRows = 0, rows = 0;
    TemplateFont headerFont, dataFont;
    qint64 fixColor = TemplateColors::NoColor, lineColor = TemplateColors::NoColor, borderColor = TemplateColors::NoColor;
    int borderStyle = 0, interval = 0;
    bool printHeader = false, printDetail = false, printVLine = false, printHLine = false, fillAll = false, visual = false;
    std::vector<TSqlParamList> params;
    std::vector<TxxGridCol> columns;
    bool hasPageFooter() const;
    bool hasTotalRow() const;
    int levels() const;
};

// The template's parameter window, asked when a parameter is the operator's to give: true on OK
// with the parameters filled and the chosen alternative query (empty when none).
using TemplateParameterAsker = std::function<bool(const QString& templateName, std::vector<TSqlParamList>& params,
                                                 int templateNo, const std::vector<TemplateSqlChoice>& choices,
                                                 QString& chosenSql)>;

// A print template kept in the template tables: its header, parameters, items and grids, its
// main and grid data, and the text each item shows for the current rows. Draws nothing.
class TPrintTemplate {
public:
    explicit TPrintTemplate(db::Connection& db);

    // Reads and builds the template. False when a table could not be read (lastError() says
    // why) or the operator cancelled the parameter window.
    bool Load(const QString& systemCode, int templateNo);
    bool Reload(int templateNo);

    QString LabelText(const TxxLabel& label);
    QString EditText(const TxxEdit& edit);
    QString GridCellText(const QString& columnField);
    QString SystemValue(const QString& name);
    QString FieldExpression(const TemplateData& data, const QString& text) const;
    QString PrintValue(int n) const;
    // The footer expression of a footer row (total: the total row, else the page footer).
    QString FooterExpression(const TxxGrid& grid, const QString& text, bool total) const;

    // Where the parameter window and the "无效的SQL语句：" boxes go.
    TemplateParameterAsker askParameters;
    Ask* ask = nullptr;

    // Header values.
    QString systemCode;
    int templateNo = 0;
    QString nameCn;
    int paperWidth = 0, paperHeight = 0, orientation = 0;
    QString sql;
    int dataSrc = 0, model = 0, modelColCount = 0, modelRowCount = 0, modelDirect = 0, menuShow = 0;
    double zoom = 0;
    int pack = 0, temptype = 0;
    qint64 color = 0, borderColor = 0;

    std::vector<TSqlParamList> params;
    QString chosenSql;
    std::vector<TxxLabel> labels;
    std::vector<TxxEdit> edits;
    std::vector<TxxDate> dates;
    std::vector<TxxLine> lines;
    std::vector<TxxGrid> grids;
    int RowsPerPage = 20;
    int pageCounter = 0;
    // The page being drawn, from 1 (0: none): the system name PAGE shows it.
    int currentPage = 0;
    QStringList PrintValues;
    QString lastError;

    TemplateData MainData;
    TemplateData GridData;

    // The SQL text with each parameter marker ":NAME" (matched whole, exact case; a marker
    // written between quotes takes its quotes) turned into a bound parameter.
    static std::pair<QString, db::Params> bindParameters(const QString& sql, const std::vector<TSqlParamList>& params);
    static bool isSystemName(const QString& name);
    // Rounds to hundredths, a half going to the even hundredth.
    static double roundHalfEven2(double value);
    static QString numberText(double value);

private:
    void openTables();
    bool build();
    std::optional<TemplateData> openData(const QString& sqlText, const std::vector<TSqlParamList>& params);

    db::Connection& m_db;
    db::ResultSet m_header, m_temp1, m_labels, m_edits, m_dates, m_lines, m_gridCols, m_grids, m_params, m_sqlList;
};

// Reads a template number given as text: trimmed, a whole number, else 0.
int templateNumber(const QString& text);

} // namespace his::templates
