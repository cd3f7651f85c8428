#pragma once

#include "Page.h"
#include "Printing.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QPushButton;

namespace his::report {

// Shows one page of a document at a zoom, with page turning.
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 400;

    explicit PreviewWidget(QWidget* parent = nullptr);

    void setDocument(Document document);
    const Document& document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; }   // from 1; 0 without pages
    int zoom() const { return m_zoom; }          // percent of the paper's real size
    // The current page as shown (for a look in tests and screenshots).
    QImage pageImage() const;

public Q_SLOTS:
    void setPage(int page);
    void nextPage() { setPage(m_page + 1); }
    void previousPage() { setPage(m_page - 1); }
    void setZoom(int percent);
    void zoomToPageWidth();
    void zoomToWholePage();
    void zoomToPageHeight();

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(int percent);

private:
    void refresh();
    double screenDotsPerMm() const;

    Document m_document;
    int m_page = 0;
    int m_zoom = 100;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_canvas = nullptr;
};

// The standard preview of a printout: page turning, zoom and printing. Runs modally through
// his::ui::runModal (showPreview).
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Document document, PrintJob job = {}, QWidget* parent = nullptr);
    PreviewWidget& view() { return *m_view; }
    // Shows "导出(&E)": the pages written to a spreadsheet file the operator names.
    void offerSheetExport();

public Q_SLOTS:
    // With printers: the print dialog, then the chosen printer; without: a PDF in output/, whose
    // path the operator is told.
    void printDocument();
    void exportSheet();

Q_SIGNALS:
    void printed(const his::report::PrintOutcome& outcome);

private:
    void updateStatus();

    PrintJob m_job;
    PreviewWidget* m_view = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_export = nullptr;
};

int showPreview(const Document& document, const PrintJob& job = {}, QWidget* parent = nullptr);

// While one lives, previews are kept instead of shown: a routine whose pages are made from a save
// that is then rolled back shows them once the save has ended, never while it is open. Dropped
// unless shown.
class HeldPreviews {
public:
    HeldPreviews();
    ~HeldPreviews();
    HeldPreviews(const HeldPreviews&) = delete;
    HeldPreviews& operator=(const HeldPreviews&) = delete;
    // Shows what was kept, in order; later previews are shown at once.
    void show();
    int count() const { return int(m_opens.size()); }

private:
    friend bool holdPreview(std::function<void()> open);
    std::vector<std::function<void()>> m_opens;
    HeldPreviews* m_outer = nullptr;
    bool m_active = true;
};
// True when a hold keeps this opening for later.
bool holdPreview(std::function<void()> open);

} // namespace his::report
