#pragma once

#include "printing/ui/GridSheet.h"

#include <QDialog>
#include <QPrinter>

class QComboBox;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace his::printing {

// The grid print window: a grid laid out as a formatted sheet the operator can adjust (fonts,
// alignment, number formats, borders, zoom), print, save as .xlsx or as a sheet file, and open
// again. The fill runs when the window is shown and again on "重新统计".
class TfrmPrintGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintGrid(QWidget* parent = nullptr);

    void setGridData(TGridData data) { m_data = std::move(data); }
    // A sheet laid out by its caller (a split print): shown as it is, never filled from a grid.
    void setPreparedSheet(GridSheet sheet, const QString& caption);
    const GridSheet& sheet() const { return m_sheet; }
    const FillResult& lastFill() const { return m_fill; }
    // The selected range of the sheet (the current cell when nothing is selected).
    SheetRange selection() const;
    void select(const SheetRange& range);

    // Handlers, by the buttons and menu entries that run them.
    void FormShow();
    void ToolBtnReplyClick();
    void ToolBtnPrintClick();
    void ToolBtnSetPrinterClick();
    void ToolBtnExitClick();
    void ToolBtnOpenClick();
    void ToolBtnSaveClick();
    void cmbScaleChange();
    void ToolBtnFontClick();
    void ToolBtnLeftClick();
    void ToolBtnCenterClick();
    void ToolBtnRightClick();
    void L1Click();
    void M2Click();
    void R3Click();
    void T2Click();
    void M3Click();
    void B1Click();
    void ToolBtnGeneralClick();
    void ToolBtnCurrencyClick();
    void ToolBtnFixedClick();
    void ToolBtnPercentClick();
    void ToolBtnNoBorderClick();
    void ToolBtnFillBorderClick();
    void ToolBtnBorderClick();
    void ToolBtnCenterBorderClick();

    static QString xlsxFilter();
    static QString sheetFilter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void refreshView();
    void setHorizontal(Qt::Alignment align, bool bottom);
    void setVertical(Qt::Alignment align);
    void setNumberFormat(NumberFormat format);
    QToolButton* addButton(QToolBar* bar, const char* name, const QString& hint, void (TfrmPrintGrid::*handler)());

    TGridData m_data;
    GridSheet m_sheet;
    FillResult m_fill;
    bool m_shown = false;
    bool m_prepared = false;
    QPrinter m_printer{QPrinter::HighResolution};
    QComboBox* m_scale = nullptr;
    QTableWidget* m_book = nullptr;
};

// Prints a grid through the grid print window, shown modally.
void PrintGridSheet(const GridSource& grid, const QString& title, const QString& subtitle, const QString& footer1,
                    const QString& footer2 = {}, const QString& heading3 = {}, const QString& footer3 = {},
                    QWidget* parent = nullptr);

} // namespace his::printing
