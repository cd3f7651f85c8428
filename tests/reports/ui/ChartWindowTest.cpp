// The chart window over a query's rows, rendered offscreen: each kind holds one slice, bar or
// point per row with its amount, the kinds without a series are refused, the page follows the
// printer's orientation and the scale, and the print is one page holding the drawn chart.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/ui/TFrmMZSF_Chart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <variant>

namespace his::reports {
namespace {

// Drives the chart window with a small payment table and inspects the Qt Charts objects it builds.
// This helper supplies three rows of 18.00, 30.00 and 2.50; chartOf hands them to a window, names
// the fields, adds one series of the wanted kind and shows it. The tests then read the series,
// axes or page back from the window. Data, field names and the date switch are set before
// AddSeries, and the kind number decides what is drawn: 0 a pie, 1 bars, 3 a line.
db::ResultSet modeSums()
{
    db::ResultSet rows(QStringList{S("ZFFSMC"), S("JFJE00")});
    rows.append({db::Value(S("医保卡")), db::Value(Money::fromFen(1800))});
    rows.append({db::Value(S("统筹支付")), db::Value(Money::fromFen(3000))});
    rows.append({db::Value(S("商保支付")), db::Value(Money::fromFen(250))});
    return rows;
}

std::unique_ptr<TFrmMZSF_Chart> chartOf(int kind)
{
    auto w = std::make_unique<TFrmMZSF_Chart>();
    w->setData(modeSums());
    w->labelField = S("ZFFSMC");
    // Pies and bars are checked for one amount per row, so a single field is enough for them. For
    // a line it makes x equal y, which the line test relies on.
    w->xField = w->yField = S("JFJE00");
    // EXPECT records a failure without stopping the test, so callers still have to check the
    // series they cast.
    EXPECT_TRUE(w->AddSeries(kind, S("Series1"), S("医保账户支付")));
    w->show();
    return w;
}

TEST(ChartWindow, APieHoldsOneSlicePerModeWithItsSum)
{
    auto w = chartOf(0);
    ASSERT_EQ(w->chart()->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(w->chart()->series().first());
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->objectName(), S("Series1"));
    ASSERT_EQ(pie->count(), 3);
    EXPECT_EQ(pie->slices()[1]->label(), S("统筹支付"));
    // Amounts reach the chart in yuan: 3000 fen become 30.0, and the slices sum to 18 + 30 + 2.5 =
    // 50.5.
    EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 30.0);
    EXPECT_DOUBLE_EQ(pie->sum(), 50.5);
    ASSERT_EQ(w->seriesRecords().size(), 1u);
    EXPECT_EQ(w->seriesRecords()[0].kind, 0);
}

TEST(ChartWindow, BarsHoldOneBarPerModeUnderItsName)
{
    auto w = chartOf(1);
    auto* bars = qobject_cast<QBarSeries*>(w->chart()->series().first());
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->name(), S("医保账户支付"));
    ASSERT_EQ(bars->barSets().size(), 1);
    const QBarSet* set = bars->barSets().first();
    ASSERT_EQ(set->count(), 3);
    // Bars keep the order of the rows, so position 0 is the first row's 18.00 and position 2 the
    // last row's 2.50.
    EXPECT_DOUBLE_EQ(set->at(0), 18.0);
    EXPECT_DOUBLE_EQ(set->at(2), 2.5);
}

TEST(ChartWindow, ALineStandsEachPointAtItsOwnAmount)
{
    auto w = chartOf(3);
    auto* line = qobject_cast<QLineSeries*>(w->chart()->series().first());
    ASSERT_TRUE(line);
    ASSERT_EQ(line->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line->at(i).x(), line->at(i).y());
    EXPECT_DOUBLE_EQ(line->at(1).y(), 30.0);
}

// X marked as dates: the points stand at their days and the axis reads them as dates.
TEST(ChartWindow, ALineOverDatesHasADateAxis)
{
    // A fresh window for each kind keeps the series and axes of one pass out of the next, so
    // exactly one horizontal axis can be expected.
    for (const int kind : {3, 6, 7}) {
        SCOPED_TRACE(kind);
        TFrmMZSF_Chart w;
        db::ResultSet rows(QStringList{S("JFRQ00"), S("JFJE00")});
        rows.append({db::Value(S("20261103")), db::Value(Money::fromFen(1800))});
        rows.append({db::Value(S("20261120")), db::Value(Money::fromFen(3000))});
        w.setData(rows);
        w.labelField = w.xField = S("JFRQ00");
        w.yField = S("JFJE00");
        w.xDateTime = true;
        ASSERT_TRUE(w.AddSeries(kind, S("Series1"), S("按日支付")));
        w.show();
        const QList<QAbstractAxis*> horizontal = w.chart()->axes(Qt::Horizontal);
        ASSERT_EQ(horizontal.size(), 1);
        auto* dates = qobject_cast<QDateTimeAxis*>(horizontal.first());
        ASSERT_TRUE(dates) << "the days shown as dates, not numbers";
        EXPECT_EQ(dates->format(), S("yyyy-MM-dd"));
        // The axis runs from the earliest day in the rows to the latest, with no padding at either
        // end.
        EXPECT_EQ(dates->min().date(), QDate(2026, 11, 3));
        EXPECT_EQ(dates->max().date(), QDate(2026, 11, 20));
        // An axis can belong to a chart without steering a series. Only an attached one places the
        // points by their dates.
        EXPECT_TRUE(w.chart()->series().first()->attachedAxes().contains(dates));
        EXPECT_FALSE(qobject_cast<QDateTimeAxis*>(w.chart()->axes(Qt::Vertical).first())) << "the amounts stay numbers";
    }
}

TEST(ChartWindow, KindsWithoutASeriesAreRefused)
{
    TFrmMZSF_Chart w;
    w.setData(modeSums());
    w.labelField = S("ZFFSMC");
    w.xField = w.yField = S("JFJE00");
    // A refused kind must leave nothing behind, neither a series in the chart nor a record, hence
    // the two checks after the loop.
    for (const int kind : {5, 8, -1})
        EXPECT_FALSE(w.AddSeries(kind, S("Series1"), S("x"))) << kind;
    EXPECT_TRUE(w.chart()->series().isEmpty());
    EXPECT_TRUE(w.seriesRecords().empty());
    for (const int kind : {2, 4, 6, 7})
        EXPECT_TRUE(w.AddSeries(kind, S("Series%1").arg(kind), S("x"))) << kind;
    EXPECT_EQ(w.chart()->series().size(), 4);
}

TEST(ChartWindow, ScaleAndOrientationSizeThePage)
{
    auto w = chartOf(1);
    EXPECT_EQ(w->scale(), 50);
    EXPECT_EQ(w->cbScale->currentText(), S("50%"));
    EXPECT_EQ(w->marginPercents(), QMargins(15, 15, 15, 15));
    const QSize page = w->pageSize();
    // Integer arithmetic, multiplied first: a width of 827 at 50 percent gives 413, while 50 / 100
    // taken first would give 0.
    EXPECT_EQ(w->Chart1->size(), QSize(page.width() * 50 / 100, page.height() * 50 / 100));
    w->cbScale->setCurrentIndex(3);
    EXPECT_EQ(w->scale(), 100);
    EXPECT_EQ(w->Chart1->size(), page);
    // The starting orientation depends on the printer, so the test reads it, clicks the opposite
    // button and states the later orientation checks relative to this value.
    const bool portrait = w->orientation() == QPageLayout::Portrait;
    EXPECT_EQ(w->rbPortrait->isChecked(), portrait);
    (portrait ? w->rbLandscape : w->rbPortrait)->click();
    EXPECT_EQ(w->pageSize(), page.transposed());
    EXPECT_EQ(w->Chart1->size(), page.transposed());
    const report::Document doc = w->printDocument();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].paper.orientation, portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
    ASSERT_EQ(doc.pages[0].items.size(), 1u);
    const auto* image = std::get_if<report::ImageItem>(&doc.pages[0].items[0]);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image.isNull());
    // A start in portrait means the sheet is now landscape, so the image must be wider than high
    // exactly when portrait is true.
    EXPECT_EQ(image->image.width() > image->image.height(), portrait) << "drawn across the turned sheet";
    (portrait ? w->rbPortrait : w->rbLandscape)->click();
    // The left margin is changed by its spin box after the starting orientation is restored, and
    // the new percentage is read back at once.
    w->seLeft->setValue(20);
    EXPECT_EQ(w->marginPercents().left(), 20);
}

} // namespace
} // namespace his::reports
