/*
 * Builds the window in which a sheet is viewed, formatted, zoomed, printed, saved and opened. The
 * GridSheet held in m_sheet is the one source of truth: handlers change it, and refreshView() then
 * rebuilds the table widget from it, so the widget never holds data of its own. Sheet rows and
 * columns count from 1 and the widget's from 0; selection(), select() and refreshView() convert
 * between them. The sheet comes from fill(), which lays out m_data on the first show, from
 * setPreparedSheet() or from an opened file. Data therefore has to be set before the window is
 * shown.
 */
#include "printing/ui/TfrmPrintGrid.h"

#include "printing/ui/LayoutForm.h"
#include "platform/core/Workstation.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "widgets/ui/Messages.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace his::printing {

namespace {
// Scales column widths, which the sheet keeps in 1/256 of a character, to screen pixels at 100 %
// zoom.
constexpr int PixelsPerCharacter = 7;
// Row heights are kept in twips, 1440 to the inch; at 96 pixels to the inch that makes 1440 / 96 =
// 15.
constexpr int TwipsPerPixel = 15;
} // namespace

// ToolBtnSaveClick() picks the file format by comparing the chosen filter's text with
// sheetFilter(), so the dialogs have to take their filters from these two functions and not from
// literals of their own.
QString TfrmPrintGrid::xlsxFilter() { return QStringLiteral("Excel 工作簿 (*.xlsx)"); }
QString TfrmPrintGrid::sheetFilter() { return QStringLiteral("表格文件 (*.vts)"); }

// Creates a tool button, names it and ties its click to a member function. The bar takes ownership
// of the button, so the returned pointer must not be deleted by the caller.
QToolButton* TfrmPrintGrid::addButton(QToolBar* bar, const char* name, const QString& hint,
                                      void (TfrmPrintGrid::*handler)())
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(hint);
    button->setToolTip(hint);
    bar->addWidget(button);
    // The member pointer is captured by value because the click comes long after this call has
    // returned. Passing this as the context ends the connection together with the window.
    connect(button, &QToolButton::clicked, this, [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); });
    return button;
}

TfrmPrintGrid::TfrmPrintGrid(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintGrid"));
    setWindowState(Qt::WindowMaximized);

    auto* menu = new QMenuBar;
    auto action = [this](QMenu* m, const QString& text, const char* name, void (TfrmPrintGrid::*handler)()) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        // An entry with a null handler is added to the menu but connected to nothing.
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    QMenu* file = menu->addMenu(QStringLiteral("文件(&F)"));
    action(file, QStringLiteral("打开(&O)"), "miOpen", &TfrmPrintGrid::ToolBtnOpenClick);
    action(file, QStringLiteral("保存(&S)"), "miSave", &TfrmPrintGrid::ToolBtnSaveClick);
    action(file, QStringLiteral("退出(&X)"), "miExit", &TfrmPrintGrid::ToolBtnExitClick);
    QMenu* edit = menu->addMenu(QStringLiteral("编辑(&E)"));
    QMenu* horizontal = edit->addMenu(QStringLiteral("水平对齐方式(&H)"));
    action(horizontal, QStringLiteral("左对齐(&L)"), "L1", &TfrmPrintGrid::L1Click);
    action(horizontal, QStringLiteral("居中(&M)"), "M2", &TfrmPrintGrid::M2Click);
    action(horizontal, QStringLiteral("右对齐(&R)"), "R3", &TfrmPrintGrid::R3Click);
    QMenu* vertical = edit->addMenu(QStringLiteral("垂直对齐方式(&V)"));
    action(vertical, QStringLiteral("上对齐(&T)"), "T2", &TfrmPrintGrid::T2Click);
    action(vertical, QStringLiteral("居中(&M)"), "M3", &TfrmPrintGrid::M3Click);
    action(vertical, QStringLiteral("下对齐(&B)"), "B1", &TfrmPrintGrid::B1Click);
    QMenu* format = menu->addMenu(QStringLiteral("格式(&O)"));
    action(format, QStringLiteral("字体(&F)..."), "miFont", &TfrmPrintGrid::ToolBtnFontClick);
    action(format, QStringLiteral("普通格式(G)"), "miGeneral", &TfrmPrintGrid::ToolBtnGeneralClick);
    action(format, QStringLiteral("货币格式(&C)"), "miCurrency", &TfrmPrintGrid::ToolBtnCurrencyClick);
    action(format, QStringLiteral("千位分隔符(&S)"), "miFixed", &TfrmPrintGrid::ToolBtnFixedClick);
    action(format, QStringLiteral("百分数(&P)"), "miPercent", &TfrmPrintGrid::ToolBtnPercentClick);
    action(format, QStringLiteral("选择(&Q)"), "miSelect", nullptr);
    // This exit sits directly on the menu bar, beside the one in the file menu. Both run the same
    // handler, and the separate object name keeps them apart in a lookup.
    QAction* exit = menu->addAction(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("miQuit"));
    connect(exit, &QAction::triggered, this, &TfrmPrintGrid::ToolBtnExitClick);

    auto* bar1 = new QToolBar;
    addButton(bar1, "ToolBtnOpen", QStringLiteral("打开文件"), &TfrmPrintGrid::ToolBtnOpenClick);
    addButton(bar1, "ToolBtnSave", QStringLiteral("保存文件"), &TfrmPrintGrid::ToolBtnSaveClick);
    addButton(bar1, "ToolBtnReply", QStringLiteral("重新统计"), &TfrmPrintGrid::ToolBtnReplyClick);
    addButton(bar1, "ToolBtnSetPrinter", QStringLiteral("打印设置"), &TfrmPrintGrid::ToolBtnSetPrinterClick);
    addButton(bar1, "ToolBtnPrint", QStringLiteral("打印"), &TfrmPrintGrid::ToolBtnPrintClick);
    addButton(bar1, "ToolBtnExit", QStringLiteral("退出"), &TfrmPrintGrid::ToolBtnExitClick);

    auto* bar2 = new QToolBar;
    bar2->addWidget(new QLabel(QStringLiteral("显示比例：")));
    m_scale = new QComboBox;
    m_scale->setObjectName(QStringLiteral("cmbScale"));
    m_scale->addItems({QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
                       QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("400")});
    // No entry is chosen at first, because the sheet brings its own ViewScale, which need not be
    // one of the listed steps.
    m_scale->setCurrentIndex(-1);
    bar2->addWidget(m_scale);
    bar2->addWidget(new QLabel(QStringLiteral("%")));
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not trigger a zoom. It also comes when the same entry is picked again.
    connect(m_scale, &QComboBox::activated, this, [this] { ui::guard(this, [this] { cmbScaleChange(); }); });

    auto* bar3 = new QToolBar;
    addButton(bar3, "ToolBtnFont", QStringLiteral("设置字体"), &TfrmPrintGrid::ToolBtnFontClick);
    addButton(bar3, "ToolBtnLeft", QStringLiteral("左对齐"), &TfrmPrintGrid::ToolBtnLeftClick);
    addButton(bar3, "ToolBtnCenter", QStringLiteral("居中"), &TfrmPrintGrid::ToolBtnCenterClick);
    addButton(bar3, "ToolBtnRight", QStringLiteral("右对齐"), &TfrmPrintGrid::ToolBtnRightClick);
    auto* bar4 = new QToolBar;
    addButton(bar4, "ToolBtnGeneral", QStringLiteral("一般格式"), &TfrmPrintGrid::ToolBtnGeneralClick);
    addButton(bar4, "ToolBtnCurrency", QStringLiteral("货币格式"), &TfrmPrintGrid::ToolBtnCurrencyClick);
    addButton(bar4, "ToolBtnPercent", QStringLiteral("百分数格式"), &TfrmPrintGrid::ToolBtnPercentClick);
    addButton(bar4, "ToolBtnFixed", QStringLiteral("千分符格式"), &TfrmPrintGrid::ToolBtnFixedClick);
    auto* bar5 = new QToolBar;
    addButton(bar5, "ToolBtnNoBorder", QStringLiteral("清除边框"), &TfrmPrintGrid::ToolBtnNoBorderClick);
    addButton(bar5, "ToolBtnFillBorder", QStringLiteral("生成内外边框"), &TfrmPrintGrid::ToolBtnFillBorderClick);
    addButton(bar5, "ToolBtnBorder", QStringLiteral("生成外边框"), &TfrmPrintGrid::ToolBtnBorderClick);
    addButton(bar5, "ToolBtnCenterBorder", QStringLiteral("生成内边框"), &TfrmPrintGrid::ToolBtnCenterBorderClick);

    m_book = new QTableWidget;
    m_book->setObjectName(QStringLiteral("F1Book1"));
    // Typing into the widget would change only the view and be lost at the next refreshView(), so
    // cell editing is switched off.
    m_book->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_book->horizontalHeader()->setVisible(false);
    m_book->verticalHeader()->setVisible(false);

    auto* bars = new QHBoxLayout;
    for (QToolBar* bar : {bar1, bar2, bar3, bar4, bar5})
        bars->addWidget(bar);
    bars->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(bars);
    layout->addWidget(m_book, 1);
}

// Qt sends a show event each time the window appears, for instance after it was hidden. Only the
// first one fills the sheet, so later ones keep what the operator has formatted.
void TfrmPrintGrid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        // Set before the fill, which can open a message box: a show event that arrives meanwhile
        // must not start a second fill.
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

void TfrmPrintGrid::FormShow()
{
    // Repeated here for a direct call of FormShow() ahead of the first show; the show event then
    // does not fill again.
    m_shown = true;
    fill();
}

void TfrmPrintGrid::ToolBtnReplyClick() { fill(); }

// Takes over a finished sheet. Nothing in this class clears m_prepared again, so from here on
// fill() only redraws, both on the first show and on ToolBtnReplyClick().
void TfrmPrintGrid::setPreparedSheet(GridSheet sheet, const QString& caption)
{
    m_sheet = std::move(sheet);
    m_prepared = true;
    setWindowTitle(caption);
    refreshView();
}

// Lays out m_data on the template sheet, draws the result and only then reports the outcome, so
// the view already matches m_sheet while a message box is open. Every status other than Filled
// ends in a message and leaves the selection alone.
void TfrmPrintGrid::fill()
{
    if (m_prepared) {
        refreshView();
        return;
    }
    setWindowTitle(m_data.Title);
    m_fill = fillGridSheet(m_sheet, m_data, workstation::filePath(QStringLiteral("F1Book.vts")));
    refreshView();
    switch (m_fill.status) {
    case FillResult::Status::TemplateUnreadable:
        widgets::ShowMessageForm(QStringLiteral("提示"), QStringLiteral("找不到模板！"), m_fill.detail);
        break;
    case FillResult::Status::UnknownGrid:
        ui::message(this, QStringLiteral("提示"), QStringLiteral("参数Grid传入有误！或无法识别的Grid"),
                    ui::Icon::Information);
        break;
    case FillResult::Status::NoRows: widgets::ShowErrorBox(QStringLiteral("没有您要的统计结果！")); break;
    // The order is top, left, bottom, right, counted from 1, so this selects the first cell. It
    // has to follow refreshView(), because select() does nothing on a widget that has too few rows
    // or columns.
    case FillResult::Status::Filled: select({1, 1, 1, 1}); break;
    }
}

// Rebuilds the widget completely from m_sheet. Clearing it also drops the selection, which is why
// the formatting handlers read selection() first and call select() with the same range afterwards.
void TfrmPrintGrid::refreshView()
{
    const double scale = m_sheet.ViewScale / 100.0;
    m_book->clear();
    m_book->clearSpans();
    m_book->setRowCount(m_sheet.MaxRow);
    m_book->setColumnCount(m_sheet.MaxCol);
    m_book->setShowGrid(m_sheet.ShowGridLines);
    for (int c = 1; c <= m_sheet.MaxCol; ++c) {
        // A width of 2560 units is 10 characters, so 70 pixels at 100 % and 35 at 50 %.
        const int width = int(m_sheet.columnWidth(c) / 256.0 * PixelsPerCharacter * scale);
        // Set in both directions, since a column can vanish and return with the zoom: 256 units at
        // 10 % give 0.7, cut to 0 and hidden, while at 100 % they give 7 pixels and the column
        // shows again.
        m_book->setColumnHidden(c - 1, width == 0);
        if (width > 0)
            m_book->setColumnWidth(c - 1, width);
    }
    // A height of 300 twips gives 20 pixels at 100 % and 5 at 25 %. The lower bound of one pixel
    // keeps each row present however small the zoom; unlike columns, rows are not hidden.
    for (int r = 1; r <= m_sheet.MaxRow; ++r)
        m_book->setRowHeight(r - 1, std::max(1, int(m_sheet.rowHeight(r) / double(TwipsPerPixel) * scale)));
    for (const auto& [at, cell] : m_sheet.cells()) {
        // The sheet can hold cells beyond its MaxRow and MaxCol, for example after MaxRow was
        // lowered for saving. The widget has no place for them.
        if (at.first > m_sheet.MaxRow || at.second > m_sheet.MaxCol)
            continue;
        auto* item = new QTableWidgetItem(m_sheet.shownText(at.first, at.second));
        QFont font(cell.format.fontName);
        // The font follows the zoom, so 12 points become 6 at 50 %. Qt does not accept a size of
        // zero or less, hence the minimum of one point.
        font.setPointSizeF(std::max(1.0, cell.format.fontSize * scale));
        font.setBold(cell.format.bold);
        font.setItalic(cell.format.italic);
        font.setUnderline(cell.format.underline);
        font.setStrikeOut(cell.format.strikeout);
        item->setFont(font);
        item->setTextAlignment(cell.format.horizontal | cell.format.vertical);
        if (cell.format.whiteFill)
            item->setBackground(Qt::white);
        // The widget takes ownership of the item and deletes it at the next clear().
        m_book->setItem(at.first - 1, at.second - 1, item);
    }
    // Merged areas are cut at the sheet's edge: rows 3 to 6 with MaxRow 5 give 5 - 3 + 1 = 3 rows.
    // An area that starts beyond the edge comes out at zero or less and is skipped, as is a single
    // cell, which needs no span.
    for (const SheetRange& m : m_sheet.merges()) {
        const int rows = std::min(m.bottom, m_sheet.MaxRow) - m.top + 1;
        const int columns = std::min(m.right, m_sheet.MaxCol) - m.left + 1;
        if (rows > 0 && columns > 0 && rows * columns > 1)
            m_book->setSpan(m.top - 1, m.left - 1, rows, columns);
    }
}

// Returns the range in sheet coordinates. Of several selected blocks only the first counts.
SheetRange TfrmPrintGrid::selection() const
{
    const auto ranges = m_book->selectedRanges();
    if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange& r = ranges.first();
        return {r.topRow() + 1, r.leftColumn() + 1, r.bottomRow() + 1, r.rightColumn() + 1};
    }
    // Without a current cell Qt reports -1, which is raised to 0 and so becomes row or column 1 of
    // the sheet.
    const int row = std::max(m_book->currentRow(), 0) + 1;
    const int column = std::max(m_book->currentColumn(), 0) + 1;
    return {row, column, row, column};
}

void TfrmPrintGrid::select(const SheetRange& range)
{
    m_book->clearSelection();
    // A range that reaches past the table is not clipped; the selection just stays empty.
    if (m_book->rowCount() < range.bottom || m_book->columnCount() < range.right)
        return;
    // The current cell has to be set first: doing so selects that one cell alone, and would undo a
    // range selected before it.
    m_book->setCurrentCell(range.top - 1, range.left - 1);
    m_book->setRangeSelected(QTableWidgetSelectionRange(range.top - 1, range.left - 1, range.bottom - 1, range.right - 1),
                             true);
}

// Prints the sheet as it stands now, including the operator's formatting, with the window title
// passed on to the document. Without any printer the job goes to a file, whose path is shown
// instead of a print dialog.
void TfrmPrintGrid::ToolBtnPrintClick()
{
    const report::Document document = m_sheet.toDocument(windowTitle());
    if (!report::hasPrinters()) {
        const report::PrintOutcome outcome = printJob(document, {});
        ui::message(this, QStringLiteral("提示"), QStringLiteral("没有可用的打印机，已输出到文件：\n%1").arg(outcome.pdfPath),
                    ui::Icon::Information);
        return;
    }
    // The dialog starts on the printer the documents go to.
    if (const QString name = jobPrinter({}); !name.isEmpty())
        m_printer.setPrinterName(name);
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The upper page limit is kept at 1 or more, so that a document without pages still gives the
    // dialog a valid range.
    dialog.setMinMax(1, std::max(1, document.pageCount()));
    if (ui::runModal(dialog) == QDialog::Accepted)
        report::printTo(m_printer, document);
}

// The dialog writes its choices into m_printer, the same object that ToolBtnPrintClick() hands to
// the print dialog, so they last as long as the window. The printer's name, however, is set anew
// at each print when jobPrinter() supplies one.
void TfrmPrintGrid::ToolBtnSetPrinterClick()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    ui::runModal(dialog);
}

void TfrmPrintGrid::ToolBtnExitClick() { close(); }

void TfrmPrintGrid::ToolBtnOpenClick()
{
    // Any failure leaves the sheet as it was, without a word.
    try {
        QFileDialog dialog(this, QStringLiteral("打开"), workstation::filePath(QString()));
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({sheetFilter()});
        if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // The assignment happens only after load() has returned, so a file that fails to load
        // cannot leave a half-read sheet behind.
        m_sheet = GridSheet::load(dialog.selectedFiles().first());
        refreshView();
    } catch (const std::exception&) {
    }
}

void TfrmPrintGrid::ToolBtnSaveClick()
{
    // The spacer row below the table is not saved.
    if (m_fill.lastRow > 0)
        m_sheet.MaxRow = m_fill.lastRow;
    try {
        QFileDialog dialog(this, QStringLiteral("保存"), workstation::filePath(QString()));
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({xlsxFilter(), sheetFilter()});
        dialog.selectNameFilter(xlsxFilter());
        if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        QString path = dialog.selectedFiles().first();
        // The chosen filter decides the format, not the typed name. With the xlsx filter "list"
        // becomes "list.xlsx", "list.XLSX" stays as it is, and "list.vts" becomes "list.vts.xlsx".
        const bool xlsx = dialog.selectedNameFilter() != sheetFilter();
        const QString suffix = xlsx ? QStringLiteral("xlsx") : QStringLiteral("vts");
        if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
            path += u'.' + suffix;
        if (xlsx)
            m_sheet.writeXlsx(path);
        else
            m_sheet.save(path);
    } catch (const std::exception&) {
    }
}

// Zooming changes only ViewScale; widths, heights and font sizes in the sheet keep their true
// values, and refreshView() scales them for display. Text that is not a whole number is ignored.
void TfrmPrintGrid::cmbScaleChange()
{
    bool ok = false;
    const int percent = m_scale->currentText().toInt(&ok);
    if (!ok)
        return;
    m_sheet.ViewScale = percent;
    refreshView();
}

void TfrmPrintGrid::ToolBtnFontClick()
{
    const SheetRange range = selection();
    // The range may mix fonts, so the dialog starts from the top left cell. On acceptance all font
    // properties are written to the whole range, replacing differences between its cells.
    const SheetFormat current = m_sheet.format(range.top, range.left);
    QFont initial(current.fontName);
    initial.setPointSizeF(current.fontSize);
    QFontDialog dialog(initial, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    m_sheet.formatRange(range, [&](SheetFormat& f) {
        f.fontName = chosen.family();
        // A font whose size was given in pixels reports -1 points; each cell then keeps its own
        // size.
        f.fontSize = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : f.fontSize;
        f.bold = chosen.bold();
        f.italic = chosen.italic();
        f.underline = chosen.underline();
        f.strikeout = chosen.strikeOut();
    });
    refreshView();
    select(range);
}

// Aligns the selected cells and turns on wrapping in them. With bottom set the text is also moved
// to the lower edge; otherwise the vertical alignment stays as it was.
void TfrmPrintGrid::setHorizontal(Qt::Alignment align, bool bottom)
{
    const SheetRange range = selection();
    m_sheet.formatRange(range, [&](SheetFormat& f) {
        f.horizontal = align;
        f.wrap = true;
        if (bottom)
            f.vertical = Qt::AlignBottom;
    });
    refreshView();
    select(range);
}

// Counterpart of setHorizontal() for the vertical direction; it too turns on wrapping and leaves
// the other direction untouched.
void TfrmPrintGrid::setVertical(Qt::Alignment align)
{
    const SheetRange range = selection();
    m_sheet.formatRange(range, [&](SheetFormat& f) {
        f.vertical = align;
        f.wrap = true;
    });
    refreshView();
    select(range);
}

// Changes only how the cells are shown: refreshView() asks the sheet for the shown text again, and
// that is where the new format appears.
void TfrmPrintGrid::setNumberFormat(NumberFormat format)
{
    const SheetRange range = selection();
    m_sheet.formatRange(range, [&](SheetFormat& f) { f.number = format; });
    refreshView();
    select(range);
}

// The toolbar buttons also push the text to the bottom of the cell, while the menu entries L1, M2
// and R3 below change the horizontal direction alone.
void TfrmPrintGrid::ToolBtnLeftClick() { setHorizontal(Qt::AlignLeft, true); }
void TfrmPrintGrid::ToolBtnCenterClick() { setHorizontal(Qt::AlignHCenter, true); }
void TfrmPrintGrid::ToolBtnRightClick() { setHorizontal(Qt::AlignRight, true); }
void TfrmPrintGrid::L1Click() { setHorizontal(Qt::AlignLeft, false); }
void TfrmPrintGrid::M2Click() { setHorizontal(Qt::AlignHCenter, false); }
void TfrmPrintGrid::R3Click() { setHorizontal(Qt::AlignRight, false); }
void TfrmPrintGrid::T2Click() { setVertical(Qt::AlignTop); }
void TfrmPrintGrid::M3Click() { setVertical(Qt::AlignVCenter); }
void TfrmPrintGrid::B1Click() { setVertical(Qt::AlignBottom); }
void TfrmPrintGrid::ToolBtnGeneralClick() { setNumberFormat(NumberFormat::General); }
void TfrmPrintGrid::ToolBtnCurrencyClick() { setNumberFormat(NumberFormat::Currency); }
void TfrmPrintGrid::ToolBtnFixedClick() { setNumberFormat(NumberFormat::Fixed); }
void TfrmPrintGrid::ToolBtnPercentClick() { setNumberFormat(NumberFormat::Percent); }

// The border handlers change only the sheet. refreshView() draws no cell borders, so they do not
// call it, and the selection survives without being restored.
void TfrmPrintGrid::ToolBtnNoBorderClick()
{
    const SheetRange range = selection();
    m_sheet.setOutline(range, BorderLine::None);
    m_sheet.setInside(range, BorderLine::None);
}

// Puts thin lines between the cells and a double line around the range, unlike
// ToolBtnBorderClick(), whose outline is thin.
void TfrmPrintGrid::ToolBtnFillBorderClick()
{
    const SheetRange range = selection();
    m_sheet.setInside(range, BorderLine::Thin);
    m_sheet.setOutline(range, BorderLine::Double);
}

void TfrmPrintGrid::ToolBtnBorderClick() { m_sheet.setOutline(selection(), BorderLine::Thin); }

void TfrmPrintGrid::ToolBtnCenterBorderClick() { m_sheet.setInside(selection(), BorderLine::Thin); }

void PrintGridSheet(const GridSource& grid, const QString& title, const QString& subtitle, const QString& footer1,
                    const QString& footer2, const QString& heading3, const QString& footer3, QWidget* parent)
{
    TfrmPrintGrid window(parent);
    // The values are matched by position, and the order differs from this function's parameters:
    // heading3 comes before the footers here. As all but the grid are strings, the compiler would
    // not notice a swap. The call has to precede runModal(), because showing the window starts the
    // fill.
    window.setGridData({title, subtitle, heading3, footer1, footer2, footer3, grid});
    ui::runModal(window);
}

} // namespace his::printing
