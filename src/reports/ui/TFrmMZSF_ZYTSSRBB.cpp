/*
 * Lets the user pick a period, a branch and one of two counting bases, then has TcmIncome compute
 * or reuse the figures and shows them in a grid. The first show fills the dates and branches, and
 * a query ends in showRows, which loads the model and is the one place that can switch the print
 * buttons on. Both prints read the grid's rows but take the period and branch from the editors, so
 * changing either of those switches printing off until the next query.
 */
#include "TFrmMZSF_ZYTSSRBB.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/StatisticRun.h"
#include "reports/engine/TcmIncome.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace his::reports {

TFrmMZSF_ZYTSSRBB::TFrmMZSF_ZYTSSRBB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_ZYTSSRBB"));
    setWindowTitle(S("中医特殊收入报表"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("统计日期:"), this));
    edFromDate = new QDateEdit(this);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(this);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy年M月d日"));
        d->setCalendarPopup(true);
    }
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(new QLabel(S("分院："), this));
    edYYJC00 = new QComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    top->addWidget(edYYJC00);
    rbKD = new QRadioButton(S("按开单"), this);
    rbKD->setObjectName(S("rbKD"));
    rbKD->setChecked(true);
    rbZX = new QRadioButton(S("按执行"), this);
    rbZX->setObjectName(S("rbZX"));
    top->addWidget(rbKD);
    top->addWidget(rbZX);
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印(&P)");
    btnTSPrint = printing::namedButton(this, "btnTSPrint", "特殊打印(&T)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    for (QPushButton* b : {BtnQuery, BtnPrint, btnTSPrint, BtnExit})
        top->addWidget(b);
    top->addStretch();
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_model);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    // Printing starts off because the model has no rows yet.
    enablePrints(false);

    // Wraps a member handler in ui::guard with this window as parent, so the query and print
    // buttons share one way of handling errors. Exit needs none and goes straight to close.
    const auto guarded = [this](void (TFrmMZSF_ZYTSSRBB::*handler)()) {
        return [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BtnQuery, &QPushButton::clicked, this, guarded(&TFrmMZSF_ZYTSSRBB::BtnQueryClick));
    connect(BtnPrint, &QPushButton::clicked, this, guarded(&TFrmMZSF_ZYTSSRBB::BtnPrintClick));
    connect(btnTSPrint, &QPushButton::clicked, this, guarded(&TFrmMZSF_ZYTSSRBB::btnTSPrintClick));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // The old rows stay visible after a date change but cannot be printed, since the captions
    // would show the new dates above figures counted for the old ones.
    const auto datesChanged = [this] { enablePrints(false); };
    connect(edFromDate, &QDateEdit::dateChanged, this, datesChanged);
    connect(edToDate, &QDateEdit::dateChanged, this, datesChanged);
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] {
        // Adding the first item to an empty combo box moves its index from -1 to 0 and fires this
        // signal, so changes are ignored until FormShow has finished.
        if (!m_shown)
            return;
        m_model->setRows(db::ResultSet());
        enablePrints(false);
    });
}

void TFrmMZSF_ZYTSSRBB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow sets m_shown in its last statement, so later shows keep the user's dates and
    // branch, while a load that threw is tried again.
    if (!m_shown)
        ui::guard(this, [this] { FormShow(); });
}

void TFrmMZSF_ZYTSSRBB::FormShow()
{
    const QDate today = hisDb().serverNow().date();
    edToDate->setDate(today);
    // One or more XT_MRJKSJ rows with mzzybz '1' move the start back a day: on the 10th the period
    // is the 9th to the 10th, otherwise the 10th to the 10th.
    const bool cutOffs = hisDb().queryValue(S("select count(*) from XT_MRJKSJ where mzzybz = '1'")).toInt() > 0;
    edFromDate->setDate(cutOffs ? today.addDays(-1) : today);
    // This entry has to stay first, because branchTitle takes index 0 to mean all branches.
    edYYJC00->addItem(S("全部"), S("0"));
    for (const db::Row& r : hisDb().query(S("select YYJC00, YYID00 from XT_YYXX00")))
        edYYJC00->addItem(r.str(u"YYJC00").trimmed(), r.str(u"YYID00").trimmed());
    edYYJC00->setCurrentIndex(0);
    m_shown = true;
}

QString TFrmMZSF_ZYTSSRBB::branchTitle() const
{
    // An index of -1, when nothing is selected, is titled like the entry for all branches.
    return edYYJC00->currentIndex() <= 0 ? session::gHospitalShortName + S("(全部)") : edYYJC00->currentText().trimmed();
}

void TFrmMZSF_ZYTSSRBB::BtnQueryClick()
{
    TcmIncome tcm(hisDb());
    const TcmIncome::Key key{edYYJC00->currentData().toString(), rbZX->isChecked() ? S("1") : S("0"),
                             edFromDate->date().toString(S("yyyyMMdd")), edToDate->date().toString(S("yyyyMMdd"))};
    // The question comes up only when figures are already stored for this key. Answering no skips
    // the computation and shows the stored figures; without stored figures compute runs unasked.
    if (!tcm.stored(key)
        || ui::message(this, S("确认"), S("已存在统计记录，是否重新统计?"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No)
               == ui::Answer::Yes)
        tcm.compute(key);
    showRows();
}

void TFrmMZSF_ZYTSSRBB::showRows()
{
    TcmIncome tcm(hisDb());
    m_model->setRows(tcm.show(edYYJC00->currentData().toString(), branchTitle(), edFromDate->date().toString(S("yyyyMMdd")),
                              edToDate->date().toString(S("yyyyMMdd"))),
                     {S("医院"), S("科室"), S("开单金额"), S("执行金额")});
    const int w = DBGridEh1->fontMetrics().averageCharWidth();
    // The two name columns get 20 average characters and the two amounts 10, plus 8 pixels: at 7
    // pixels a character that is 148 and 78. The bound of 4 has to match the number of titles
    // above.
    for (int c = 0; c < 4; ++c)
        DBGridEh1->setColumnWidth(c, (c < 2 ? 20 : 10) * w + 8);
    // An empty result leaves both print buttons off.
    enablePrints(m_model->rowCount() > 0);
}

void TFrmMZSF_ZYTSSRBB::enablePrints(bool on)
{
    BtnPrint->setEnabled(on);
    btnTSPrint->setEnabled(on);
}

std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> TFrmMZSF_ZYTSSRBB::printForm() const
{
    auto form = std::make_unique<printing::TfrmMZSF_PreviewSFRBB>();
    form->applyUserPageSetup();
    // These labels belong to the shared preview form and get no value from this report, so they
    // are emptied to keep their preset text off the page.
    for (const char* blank : {"qrlbHJJE00_L", "qrlbHJJE00_V", "lblSFY", "lblFHY", "QRLabel10", "qrlbHJ"})
        form->label(S(blank)).setText(QString());
    form->label(S("QRLabel9")).setText(S("制单：         出纳：          会计：      \t复核:"));
    form->label(S("lblYY")).setText(S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                    + edToDate->date().toString(S("yyyy-MM-dd")));
    printing::PrintDBGridEh(printing::gridOf(*DBGridEh1, printing::GridKind::Extended), *form,
                            session::gHospitalShortName + S("中医特殊收入报表"));
    // Pages are counted last, once the captions and the grid are in the form.
    form->countPages();
    return form;
}

void TFrmMZSF_ZYTSSRBB::BtnPrintClick()
{
    try {
        // The form is a temporary that lives until preview returns. Standard exceptions from
        // filling or previewing it end in the fixed message below and do not reach the guard
        // around the click.
        printForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

void TFrmMZSF_ZYTSSRBB::btnTSPrintClick()
{
    // The print date comes from the database server, not from the workstation's clock.
    const QDate today = hisDb().serverNow().date();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), branchTitle() + S("各科中医特色收入报表"),
                             S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                 + edToDate->date().toString(S("yyyy-MM-dd")),
                             S("制单：         出纳：          会计：      \t复核:") + QString(11, u' ') + session::gOperatorName
                                 + S("   打印时间:") + today.toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

} // namespace his::reports
