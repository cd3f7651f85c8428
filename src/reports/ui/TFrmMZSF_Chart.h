#pragma once

#include "platform/db/ResultSet.h"
#include "platform/report/Page.h"
#include "reports/engine/InsurancePayments.h"

#include <QDialog>
#include <QPageLayout>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace his::reports {

// "图表显示": draws a query's rows as series (bars, a pie, a line ...) on a page of the current
// printer's size, scaled to the screen; prints the chart and saves it as a bitmap.
class TFrmMZSF_Chart : public QDialog {
    Q_OBJECT
public:
    struct CSeriesRecord {
        QString name;
        quint8 kind = 0;
    };
    static constexpr int Border = 15;

    explicit TFrmMZSF_Chart(QWidget* parent = nullptr);
    ~TFrmMZSF_Chart() override;

    // What the series are drawn from: the rows and their label, X and Y fields.
    void setData(db::ResultSet rows) { m_rows = std::move(rows); }
    QString labelField, xField, yField;
    // Whether X and Y hold dates and times: read as such and shown on a date axis by the lines,
    // points and areas.
    bool xDateTime = false, yDateTime = false;
    // Adds a series of a kind (SeriesKind) filled from the rows; false for a kind without a series.
    bool AddSeries(int kind, const QString& name, const QString& title);

    QChart* chart() const { return m_chart; }
    const std::vector<CSeriesRecord>& seriesRecords() const { return m_records; }
    int scale() const { return m_scale; }
    QSize pageSize() const { return m_page; }
    // The chart's margins in percent of the page: left, top, right, bottom.
    QMargins marginPercents() const { return m_margins; }
    QPageLayout::Orientation orientation() const;
    // The chart laid on one page of the current printer's paper (what "打印(&P)" prints).
    report::Document printDocument() const;

    // Handlers, by the controls that run them.
    void cbScaleChange(int index);
    void rgOrientationClick(QPageLayout::Orientation o);
    void btnPrinterSetupClick();
    void btnPrintClick();
    void btnSaveClick();

    QScrollArea* ScrollBox1 = nullptr;
    QChartView* Chart1 = nullptr;
    QComboBox* cbScale = nullptr;
    QRadioButton *rbPortrait = nullptr, *rbLandscape = nullptr;
    QSpinBox *seTop = nullptr, *seLeft = nullptr, *seRight = nullptr, *seBottom = nullptr;
    QPushButton *btnPrinterSetup = nullptr, *btnPrint = nullptr, *btnSave = nullptr, *btnExit = nullptr;
    QListWidget* CheckListBox1 = nullptr;

private:
    void readPrinter();
    void resizeChart();
    void applyMargins();
    void showDateAxes();

    QChart* m_chart = nullptr;
    db::ResultSet m_rows;
    std::vector<CSeriesRecord> m_records;
    QSize m_page;
    int m_scale = 50;
    QMargins m_margins{15, 15, 15, 15};
};

} // namespace his::reports
