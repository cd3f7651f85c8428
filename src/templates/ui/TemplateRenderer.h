#pragma once

#include "platform/report/Page.h"
#include "platform/report/SheetExport.h"
#include "templates/engine/PrintTemplate.h"

#include <map>
#include <vector>

namespace his::templates {

// The two measures the drawing estimates text with, in tenths of a millimetre: the width of one
// double-byte character "高" and the height of a line, in a font.
class TemplateFontMetrics {
public:
    virtual ~TemplateFontMetrics() = default;
    virtual double wideCharWidth(const TemplateFont& font) const = 0;
    virtual double charHeight(const TemplateFont& font) const = 0;
};

// The fonts as the page model measures them.
class PageFontMetrics : public TemplateFontMetrics {
public:
    double wideCharWidth(const TemplateFont& font) const override;
    double charHeight(const TemplateFont& font) const override;
};

report::TextFont pageFont(const TemplateFont& font);
// A stored template colour as painted; invalid (the default) for a system colour or none.
QColor templateColor(qint64 stored);

// Draws a loaded template's items and grids onto pages, one main row at a time. Template units
// are tenths of a millimetre from the paper's top-left corner; the pages are in millimetres.
class TemplateRenderer {
public:
    TemplateRenderer(TPrintTemplate& t, const TemplateFontMetrics& metrics);

    void SetPaperSize(int widthMm, int heightMm);
    void BeginDoc();
    // A page break that takes effect when something is drawn next: no page stays empty.
    void NewPage();
    void EndDoc();
    void RenderRecord(int& column, int& row, bool showAll);

    const report::Document& document() const { return m_doc; }
    report::Document takeDocument() { return std::move(m_doc); }
    const report::Paper& paper() const { return m_paper; }

    // The grid as a sheet: titles above, header, rows, footers, titles below.
    bool exportEnabled = false;
    report::Sheet sheet() const;

private:
    struct Origin {
        double x = 0, y = 0;
    };
    report::Page& page();
    void drawItems(Origin o, bool showAll);
    void drawText(const QRectF& box, const QString& text, const TemplateFont& font, int hAlign, int vAlign);
    void drawDispersed(const QRectF& box, const QString& text, const TemplateFont& font, int vAlign);
    void line(double x1, double y1, double x2, double y2, double width = 1, qint64 color = TemplateColors::NoColor);
    void fill(const QRectF& box, qint64 color);
    void fitText(QRectF box, const QString& text, TemplateFont font, int align);
    void renderGridPages(TxxGrid& grid, bool showAll, int* column, int* row);
    std::vector<std::pair<int, int>> bands(const TxxGrid& grid) const;
    std::vector<int> drawnColumns(const TxxGrid& grid, std::pair<int, int> band) const;
    double drawHeader(TxxGrid& grid, const std::vector<int>& cols, Origin o, bool showAll);
    // Draws rows until the page is full; true when the grid's rows are done.
    void drawRows(TxxGrid& grid, const std::vector<int>& cols, Origin o, bool showAll, bool headerDrawn, int band);
    double footerRow(TxxGrid& grid, const std::vector<int>& cols, Origin o, double y, bool total, bool showAll,
                     const QString& exportId);
    void addTitle(const QString& text, const TemplateFont& font, int top, int height);
    void exportCell(const QString& rowId, int column, const QString& text);

    TPrintTemplate& m_t;
    const TemplateFontMetrics& m_metrics;
    report::Paper m_paper;
    report::Document m_doc;
    bool m_breakPending = false;

    struct Title {
        QString text;
        int fontSize = 9;
        bool bold = false;
        int top = 0, height = 0;
        bool aboveGrid = false;
    };
    std::vector<Title> m_titles;
    std::vector<Title> m_exportTitles;
    std::vector<QString> m_exportRowOrder;
    std::map<QString, std::map<int, QString>> m_exportCells;
    int m_dataRowIndex = 0;
    int m_bandPage = 0;
};

} // namespace his::templates
