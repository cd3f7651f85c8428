#pragma once

#include "SplitPrint.h"
#include "printing/ui/GridData.h"
#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"
#include "widgets/engine/CommandWindow.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimeEdit;

namespace his {
class Registry;
}

namespace his::widgets {
class TInputEditBDE;
struct TQueryOption;
}

namespace his::printing {
class GridFooterRow;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TfrmMZSF_PreviewSFRBB;
}

namespace his::reports {

// The result grid's rows: display texts with amounts as "#,##0.00", the plain value under
// Qt::EditRole, the field name under the header's Qt::UserRole.
class ReportResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setResult(const StatisticResult* result, std::vector<ResultColumn> columns);
    void clear();
    // Rows whose text in this field is not blank are drawn in red.
    void setRedField(const QString& field) { m_redField = field; }
    void setRowColour(std::function<QString(const db::Row&)> colour) { m_rowColour = std::move(colour); }
    const std::vector<ResultColumn>& columns() const { return m_columns; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StatisticResult* m_result = nullptr;
    std::vector<ResultColumn> m_columns;
    QString m_redField;
    std::function<QString(const db::Row&)> m_rowColour;
};

// One statistics window built from its description: the query group (period, filters, the
// statistic button), the result panel and grid, and the frame's prints, export and grid tools.
// A window with behaviour of its own derives from it: adds controls in its own constructor
// and overrides the hooks and handlers.
class ReportWindow : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit ReportWindow(ReportDescription description, QWidget* parent = nullptr);
    ~ReportWindow() override;
    bool applySetup(const widgets::SetupCall& call) override;
    const ReportDescription& description() const { return m_d; }

    // Handlers, by the controls that run them.
    void FormShow();
    virtual void BtnQueryClick();
    virtual void BtnPrintClick();
    virtual void btnTSPrintClick();
    virtual void btnExcelClick();
    virtual void btnShowClick();
    void BtnExitClick();
    // A click on a column title (titleSort): sorted by it alone, or added to the marks.
    void sortByTitle(int section, bool add = false);
    const std::vector<RowSortKey>& sortKeys() const { return m_sortKeys; }

    // What the operator has chosen now, and what the last successful statistic was run with.
    ReportInputs inputs() const;
    const ReportInputs& statisticInputs() const { return m_statInputs; }
    const StatisticResult& result() const { return m_result; }
    bool resultOpen() const { return m_open; }
    // The print title of the last statistic.
    QString printTitle() const;
    // The grid as the prints see it, with its footer row when it has one.
    printing::GridSource gridSource() const;
    // The period line of the prints.
    QString printPeriod() const;

    // The list print's band report, filled and counted (what "打印列表(&P)" previews).
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> listPrintForm();
    // The special print's texts and whether the fixed-column split applies; the split's source.
    virtual SplitTexts specialTexts() const;
    bool fixedSplitValid() const { return m_fixed.valid; }
    SplitSource splitSource() const;
    // The sheet the split print lays out (false: "拆分打印失败!").
    bool layOutSplit(printing::GridSheet& sheet) const;

    // Controls by objectName.
    QComboBox* combo(const QString& name) const;
    widgets::TInputEditBDE* lookup(const QString& name) const;
    QRadioButton* radio(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QLabel* labelOf(const QString& filterName) const;

    QGroupBox* GroupBox1 = nullptr;
    QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
    QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
    QPushButton *BtnQuery = nullptr, *btnShow = nullptr, *btnTSPrint = nullptr, *BtnPrint = nullptr, *btnExcel = nullptr,
                *BtnExit = nullptr;
    QCheckBox* Cb_Auto = nullptr;
    QTableView* DBGridEh1 = nullptr;
    // The footer row of sums, when the report has one.
    printing::GridFooterRow* DBGridEh1Footer = nullptr;
    printing::TDBgridEhAgent* DBgridEhAgent1 = nullptr;
    printing::TDbGridEhFilter* DbGridEhFilter1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // After a filter changed (its objectName; a radio group by its entry's name).
    virtual void filterChanged(const QString& name) { Q_UNUSED(name) }
    // At the end of the show (site options).
    virtual void afterShow() {}
    // After a statistic's result is shown.
    virtual void afterStatistic() {}
    // What the window's own controls add to the inputs.
    virtual void addInputs(ReportInputs& in) const { Q_UNUSED(in) }
    // The list print's band report after the frame filled it, before its pages are counted.
    virtual void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) { Q_UNUSED(form) }
    // Closes the result (a watched criterion changed): the grid empties, the buttons stay.
    void closeResult();
    // Shows a statistic the window ran itself, as "统计(&U)" shows the frame's own run.
    void showStatistic(StatisticResult result, const ReportInputs& in);
    // Shows again the last statistic's rows that the description's row filter keeps now.
    void reapplyRowFilter();
    // The description, for windows whose mode (set before the show) or options change it.
    ReportDescription& mutableDescription() { return m_d; }
    // The last statistic's rows before the row filter.
    const StatisticResult& fullResult() const { return m_all; }
    QHBoxLayout* queryRow = nullptr;      // where the query group's controls sit
    QHBoxLayout* resultRow = nullptr;     // the result panel's row

private:
    void buildFilter(const FilterDef& f);
    void fillFilter(const FilterDef& f);
    void showResult();
    void enableButtons(bool any);
    void specialSheet();

    ReportDescription m_d;
    ReportResultModel* m_model = nullptr;
    StatisticResult m_result;
    StatisticResult m_all;
    ReportInputs m_statInputs;
    bool m_open = false;
    bool m_shown = false;
    FixedSplit m_fixed;
    std::vector<db::Row> m_rows;   // the result's rows, for the grid filter
    std::vector<RowSortKey> m_sortKeys;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QLabel*> m_labels;
};

// Makes a report window of a description; a window with its own class gives its own maker.
using ReportWindowMaker = std::function<ReportWindow*(const ReportDescription&, QWidget* parent)>;

// Registers the description's window under its class name, which its menu entry opens.
void registerReport(Registry& r, ReportDescription description, ReportWindowMaker make = {});
// The registered description of a class; nullptr when none.
const ReportDescription* findReport(const QString& className);

} // namespace his::reports
