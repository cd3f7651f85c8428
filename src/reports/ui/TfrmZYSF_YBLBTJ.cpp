/*
 * Adds to the report window a status line with the insurance payment sums and a button that draws
 * them as a bar, pie or line chart. afterStatistic() reads the sums into m_sums after a statistic,
 * and btnGraphClick() draws from them without another query. enableTools() keeps printing and
 * drawing disabled until a statistic has returned lines.
 */
#include "TfrmZYSF_YBLBTJ.h"

#include "TFrmMZSF_Chart.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "reports/engine/InsurancePayments.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace his::reports {

TfrmZYSF_YBLBTJ::TfrmZYSF_YBLBTJ(const ReportDescription& d, QWidget* parent) : RerunningReportWindow(d, {}, parent)
{
    GroupBox1->setTitle(S("统计条件"));
    btnTSPrint->setObjectName(S("BtnTSDY"));
    btnGraph = new QToolButton(BtnPrint->parentWidget());
    btnGraph->setObjectName(S("btnGraph"));
    btnGraph->setText(S("图形显示(&G)"));
    btnGraph->setPopupMode(QToolButton::MenuButtonPopup);
    graphMenu = new QMenu(btnGraph);
    const auto entry = [this](const char* name, const char* caption, int kind) {
        QAction* a = graphMenu->addAction(S(caption));
        a->setObjectName(S(name));
        a->setCheckable(true);
        // Carries the series kind to btnGraphClick(), which hands it to makeChart().
        a->setData(kind);
        connect(a, &QAction::triggered, this, [this, a] { ui::guard(this, [&] { btnGraphClick(a); }); });
        return a;
    };
    N1 = entry("N1", "圆柱状显示", int(SeriesKind::Bar));
    N2 = entry("N2", "圆饼状显示", int(SeriesKind::Pie));
    N3 = entry("N3", "曲线显示", int(SeriesKind::Line));
    N1->setChecked(true);
    btnGraph->setMenu(graphMenu);
    // A click on the button itself draws bars, whichever menu entry was ticked before.
    connect(btnGraph, &QToolButton::clicked, this, [this] { ui::guard(this, [&] { btnGraphClick(N1); }); });
    // After the list print, as the window was designed.
    if (auto* row = qobject_cast<QHBoxLayout*>(BtnPrint->parentWidget()->layout()))
        row->insertWidget(row->indexOf(BtnPrint) + 1, btnGraph);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    statusPanel = new QLabel(StatusBar1);
    statusPanel->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(statusPanel, 1);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addWidget(StatusBar1);
    // Comes after btnGraph is created, because enableTools() reads that pointer.
    enableTools(false);
    // A changed date closes the list: nothing is left to print or draw.
    for (QDateEdit* e : {edFromDate, edToDate})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (!resultOpen())
                enableTools(false);
        });
}

void TfrmZYSF_YBLBTJ::enableTools(bool any)
{
    for (QWidget* w : {static_cast<QWidget*>(BtnPrint), static_cast<QWidget*>(btnGraph), static_cast<QWidget*>(btnShow),
                       static_cast<QWidget*>(btnTSPrint)})
        if (w)
            w->setEnabled(any);
}

void TfrmZYSF_YBLBTJ::afterStatistic()
{
    // Cleared before the read, so an exception does not leave the former sums on display.
    statusPanel->clear();
    m_sums = insurancePaymentSums(hisDb(), statisticInputs());
    statusPanel->setText(modeSumText(m_sums));
    enableTools(!result().empty());
}

// The caller owns the chart. It shows the sums of the last statistic, so that has to run first.
std::unique_ptr<TFrmMZSF_Chart> TfrmZYSF_YBLBTJ::makeChart(int kind)
{
    auto chart = std::make_unique<TFrmMZSF_Chart>(this);
    chart->setData(m_sums);
    chart->labelField = S("ZFFSMC");
    chart->xField = S("JFJE00");
    chart->yField = S("JFJE00");
    chart->AddSeries(kind, S("Series1"), S("医保账户支付"));
    return chart;
}

void TfrmZYSF_YBLBTJ::btnGraphClick(QAction* entry)
{
    // Triggering a ticked entry unticks it; setting all three again leaves exactly the chosen one
    // ticked.
    for (QAction* a : {N1, N2, N3})
        a->setChecked(a == entry);
    // Held until the modal window returns, then deleted with the pointer.
    std::unique_ptr<TFrmMZSF_Chart> chart = makeChart(entry->data().toInt());
    ui::runModal(*chart);
}

} // namespace his::reports
