#pragma once

#include "platform/report/Printing.h"
#include "widgets/engine/CommandWindow.h"
#include "templates/engine/PrintTemplate.h"
#include "templates/ui/TemplateRenderer.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace his::report {
class PreviewWidget;
}

namespace his::templates {

// Shows the pages of a database print template and prints them: page turning, zoom, printing of
// all, the current or chosen pages, and the table as a spreadsheet file.
class TFrm_Tpl_Preview : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrm_Tpl_Preview(QWidget* parent = nullptr);
    ~TFrm_Tpl_Preview() override;

    // "SetTag:<template number>": the template is loaded and drawn as the menu opens it; a
    // template the operator cancelled, or that could not be read, declines its showing.
    bool applySetup(const widgets::SetupCall& call) override;

    TPrintTemplate& Template() { return *m_template; }
    TemplateRenderer& renderer() { return *m_renderer; }

    bool LoadTemplate(const QString& systemCode, int templateNo);
    int GetPaperWidth() const { return m_template->paperWidth; }
    int GetPaperHeight() const { return m_template->paperHeight; }
    void SetPaperSize(int widthMm, int heightMm) { m_renderer->SetPaperSize(widthMm, heightMm); }
    void BeginDoc();
    void RenderRecord(int& column, int& row, bool showAll) { m_renderer->RenderRecord(column, row, showAll); }
    void NewPage() { m_renderer->NewPage(); }
    void ShowPage(int page);
    void EndDoc();
    // Sets the paper, begins, draws the current main row once, shows page 1 and ends (also on failure).
    void RenderAll();

    const report::Document& document() const;
    report::PreviewWidget& preview() { return *m_preview; }
    int currentPage() const;
    void setExportShown(bool shown);

    // Prints the pages first..last (whole document when omitted) on the current printer.
    void printPages(int first, int last);
    void printAll();
    void printCurrent();
    // "打印指定页": the page-range dialog, then its pages.
    void printChosenPages();
    // "结果导出": a save dialog, then the sheet; cancelling or an error ends silently.
    void exportSheet();
    void writeSheet(const QString& path);

    QAction* actPrintCurrent = nullptr;
    QAction* actPrintAll = nullptr;
    QAction* actPrintRange = nullptr;
    QAction* actPrinter = nullptr;
    QAction* actClose = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actZoom100 = nullptr;
    QAction* actZoomWidth = nullptr;
    QAction* actZoomPage = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExport = nullptr;
    QComboBox* cmbZoom = nullptr;
    QLineEdit* edtPage = nullptr;
    QListWidget* lstThumbs = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoomListChosen(int index);
    void showPageBox();
    void refreshThumbs();
    void updateActions();

    std::unique_ptr<PageFontMetrics> m_metrics;
    std::unique_ptr<TPrintTemplate> m_template;
    std::unique_ptr<TemplateRenderer> m_renderer;
    report::PreviewWidget* m_preview = nullptr;
    bool m_printing = false;
};

// Opens a template by number with its parameter window and shows its pages modally; false when
// it could not be loaded or the operator cancelled (nothing is shown).
bool ShowPrintTemplate(int templateNo, QWidget* parent = nullptr);

} // namespace his::templates
