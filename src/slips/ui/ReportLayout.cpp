/*
 * Turns report rows into printable pages. A layout text is parsed as a template, while an empty
 * one is replaced by a plain list of the columns; both ways end in the overload that takes a
 * template. There each visible object goes to the band its band name selects, and its text is
 * split into pieces: some are left for the report builder to resolve per row or page, others are
 * fixed here as literals. An unknown band name on a visible object stops the build with a
 * ReportError.
 */
#include "ReportLayout.h"

#include "platform/report/BandReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/Template.h"

#include <QRegularExpression>

namespace his::slips {

namespace {

using report::Piece;

// An object without a band counts as title, so a layout that names no bands still prints. The
// comparison is case-sensitive: "Detail" is refused, not taken as detail.
report::BandKind bandOf(const QString& name)
{
    if (name == u"header")
        return report::BandKind::ColumnHeader;
    if (name == u"detail")
        return report::BandKind::Detail;
    if (name == u"summary")
        return report::BandKind::Summary;
    if (name == u"footer")
        return report::BandKind::PageFooter;
    if (name.isEmpty() || name == u"title")
        return report::BandKind::Title;
    throw report::ReportError(QStringLiteral("报表格式的区域 %1 无法识别").arg(name));
}

// A text's pieces: "[X]" a column of the row on a detail band, elsewhere of the first row or
// else a value of the parameter data; "[PAGE]", "[PAGES]" and "[SUM:X]".
std::vector<Piece> piecesOf(const QString& text, bool detail, const report::RowSource& rows,
                            const ReportParamRow& params)
{
    // At least one character must stand between the brackets, so "[]" does not match and stays in
    // the text as it is.
    static const QRegularExpression expression(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    std::vector<Piece> pieces;
    qsizetype at = 0;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text before a match goes in first to keep the order: "No [NO] p. [PAGE]" gives a
        // literal, the column, a literal and the page number.
        if (m.capturedStart() > at)
            pieces.push_back(Piece::literal(text.mid(at, m.capturedStart() - at)));
        at = m.capturedEnd();
        const QString name = m.captured(1).trimmed();
        // The reserved names are tested before the columns, so a column called PAGE cannot be
        // reached from a layout.
        if (name.compare(u"PAGE", Qt::CaseInsensitive) == 0) {
            pieces.push_back(Piece::pageNumber());
        } else if (name.compare(u"PAGES", Qt::CaseInsensitive) == 0) {
            pieces.push_back(Piece::pageCount());
        } else if (name.startsWith(u"SUM:", Qt::CaseInsensitive)) {
            const QString column = name.mid(4).trimmed();
            // A sum over a column the rows lack prints as empty text instead of failing the
            // report.
            pieces.push_back(rows.hasColumn(column) ? Piece::sum(column) : Piece::literal({}));
        } else if (detail && rows.hasColumn(name)) {
            pieces.push_back(Piece::field(name));
        } else if (rows.hasColumn(name)) {
            // Outside the detail band there is no current row, so the first row's value is fixed
            // now. A column name wins over a parameter of the same name even when there are no
            // rows; the text is then empty.
            pieces.push_back(Piece::literal(rows.rowCount() > 0 ? rows.value(0, name).toString() : QString()));
        } else {
            // values[i] belongs to columns[i], so the two lists must run in step. A name found
            // nowhere adds no piece and disappears from the printed text.
            for (qsizetype i = 0; i < params.columns.size(); ++i)
                if (params.columns[i].compare(name, Qt::CaseInsensitive) == 0) {
                    pieces.push_back(Piece::literal(params.values[i]));
                    break;
                }
        }
    }
    if (at < text.size())
        pieces.push_back(Piece::literal(text.mid(at)));
    return pieces;
}

// A layout of the columns one after another: their names over the rows.
report::Template listLayout(const QString& title, const QStringList& columns)
{
    report::Template t;
    t.leftMm = 10;
    t.topMm = 10;
    report::TemplateObject head;
    head.name = QStringLiteral("Title");
    head.rect = QRectF(0, 0, 190, 10);
    head.text = title;
    head.font.pointSize = 14;
    head.font.bold = true;
    head.align = Qt::AlignHCenter | Qt::AlignTop;
    t.objects().push_back(head);
    // The columns share 190 mm equally: four columns get 47.5 mm each. Without columns the
    // division by zero is avoided.
    const double width = columns.isEmpty() ? 190 : 190.0 / double(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        report::TemplateObject caption;
        caption.name = QStringLiteral("H%1").arg(i);
        caption.band = QStringLiteral("header");
        caption.rect = QRectF(double(i) * width, 0, width, 6);
        caption.text = columns[i];
        t.objects().push_back(caption);
        // The cell starts as a copy of its caption, which keeps it exactly under the heading; only
        // name, band and text differ.
        report::TemplateObject field = caption;
        field.name = QStringLiteral("D%1").arg(i);
        field.band = QStringLiteral("detail");
        field.text = u'[' + columns[i] + u']';
        t.objects().push_back(field);
    }
    return t;
}

} // namespace

report::Document buildReportDocument(const QString& layout, const QString& title, const db::ResultSet& rows,
                                     const ReportParamRow& params)
{
    const report::Template t = layout.trimmed().isEmpty()
                                   ? listLayout(title, rows.columns())
                                   : report::Template::parse(layout.toUtf8(), title);
    return buildReportDocument(t, title, rows, params);
}

report::Document buildReportDocument(const report::Template& t, const QString& title, const db::ResultSet& rows,
                                     const ReportParamRow& params)
{
    const report::ResultSetRows source(rows);
    report::BandReport r;
    r.documentName = title;
    r.paper = t.paper;
    r.margins.leftMm = t.leftMm;
    r.margins.topMm = t.topMm;
    for (const report::TemplateObject& o : t.objects()) {
        if (!o.visible)
            continue;
        const report::BandKind kind = bandOf(o.band);
        report::Band& band = r.band(kind);
        // A band becomes as high as the lowest edge of its visible objects: edges at 6 and 10 mm
        // give 10 mm.
        band.heightMm = std::max(band.heightMm, o.rect.bottom());
        band.addText(o.name, o.rect, piecesOf(o.text, kind == report::BandKind::Detail, source, params), o.font, o.align);
    }
    return r.build(source);
}

} // namespace his::slips
