#pragma once

#include "printing/ui/GridData.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

#include <QString>

class QWidget;

namespace his::printing {

// Millimetres of one screen pixel: grid widths are pixels, the report is laid out in millimetres.
inline constexpr double MmPerPixel = 25.4 / 96.0;

// Lays a grid out on the band-report window: the title into the title label, the report bound
// to the grid's rows, one bordered cell per visible column on the column header and the detail
// band, widths fitted to the band when the print-scale setting is "Y". Nothing happens for a
// grid without columns or without an open data set. They do not prepare or preview: the caller does.
void PrintDBGrid(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                 const QString& titleLabel = QStringLiteral("QRLabel1"));
void PrintDBGridEh(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                   const QString& titleLabel = QStringLiteral("QRLabel1"));
// As PrintDBGridEh, with a row of the grid's footer values at the top of the summary band.
void PrintDBGridEhWithSums(const GridData& grid, TfrmMZSF_PreviewSFRBB& owner, const QString& titleText,
                           const QString& titleLabel = QStringLiteral("QRLabel1"));

// What PrintGridReport prints: page, headings, signature lines and the grid. An empty text
// empties its label.
struct TPrintParam {
    double PageWidth = 210;
    double PageLength = 270;
    QString Orientation = QStringLiteral("0");   // "0" portrait, any other value landscape
    QString TotalCaption;
    QString TotalText;
    QString PreparerName;
    QString SubTitle;
    QString UnitText;
    QString Title;
    QString CheckerCaption;
    QString PreparerCaption;
    QString CheckerName;
    GridSource Grid;   // a plain or extended grid; anything else adds no columns
};

// A list's print settings: the operator's paper (landscape unless its orientation is "0"), the
// operator as preparer and the hospital's short name before the caption as title.
TPrintParam OperatorListParam(const QString& caption);

// Prints the grid on its own band-report window: fills it, counts the pages, previews modally.
// A failure is shown as "系统出现故障!请稍后重试!" with the error text ("警告").
void PrintGridReport(const TPrintParam& param, QWidget* parent = nullptr);

// The band-report window PrintGridReport would preview, filled and counted (for callers that
// print it another way, and for tests).
void FillGridReport(TfrmMZSF_PreviewSFRBB& form, const TPrintParam& param);

} // namespace his::printing
