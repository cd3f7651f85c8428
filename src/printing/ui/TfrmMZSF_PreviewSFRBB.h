#pragma once

#include "printing/ui/LayoutForm.h"

namespace his::printing {

// The shared band-report window on which report and list windows print the rows of their grid:
// a page header with the title and the page counter, a column header and a detail band that the
// grid layout fills, and a summary band with the signature block on a page of its own.
// Never shown itself: it is prepared, counted and previewed.
class TfrmMZSF_PreviewSFRBB : public LayoutForm {
public:
    TfrmMZSF_PreviewSFRBB();

    report::BandReport& QuickRep1() { return report(); }
    report::Band& TitleBand1() { return report().band(report::BandKind::PageHeader); }
    report::Band& ColumnHeaderBand1() { return report().band(report::BandKind::ColumnHeader); }
    report::Band& DetailBand1() { return report().band(report::BandKind::Detail); }
    report::Band& SummaryBand1() { return report().band(report::BandKind::Summary); }

    // Paper from the texts of the operator's page parameters: millimetres, "0" portrait and any
    // other orientation landscape. Throws ReportError for a size that is not a number.
    void setPage(const QString& widthMm, const QString& lengthMm, const QString& orientation);
    void setPage(double widthMm, double lengthMm, const QString& orientation);
    // The same from the operator's settings (printSettings()).
    void applyUserPageSetup();

    // Prepares once and writes the page count into qrlbZGYS ("共 n 页" on every page).
    int countPages() { return prepareAndCount(QStringLiteral("qrlbZGYS")); }

protected:
    TfrmMZSF_PreviewSFRBB(double lengthMm, const QString& titleLabel);
};

// The same window with a longer page and an 11-point header, for the department income reports;
// its summary band holds only a footer line.
class TfrmMZSF_MZKSSRFCBB_Print : public TfrmMZSF_PreviewSFRBB {
public:
    TfrmMZSF_MZKSSRFCBB_Print();
};

} // namespace his::printing
