#pragma once

#include "Page.h"

#include <QString>
#include <optional>

class QIODevice;
class QPrinter;

namespace his::report {

struct PrintJob {
    QString printerName;          // empty: the workstation's default printer
    int copies = 1;
    std::optional<Paper> paper;   // paper for every page; else each page's own
};

// Where a print went: to a printer, or, on a workstation without any, into a PDF file.
struct PrintOutcome {
    QString printerName;
    QString pdfPath;
    bool toPdf() const { return !pdfPath.isEmpty(); }
};

bool hasPrinters();

// Prints on the job's printer. Without any printer on the workstation the pages go to a new PDF
// in "output/" of the workstation folder. Throws ReportError for a printer that is not installed
// or output that cannot be written.
PrintOutcome print(const Document& document, const PrintJob& job);

// Prints on a printer set up by the caller (a print dialog), honouring its page range.
void printTo(QPrinter& printer, const Document& document, const std::optional<Paper>& paper = {});

void writePdf(const Document& document, const QString& path, const std::optional<Paper>& paper = {});
void writePdf(const Document& document, QIODevice& device, const std::optional<Paper>& paper = {});

} // namespace his::report
