#include "InsuranceReportWindows.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "reports/engine/InsurancePayments.h"
#include "reports/engine/InsuranceReports.h"
#include "reports/ui/InsuredPatientWindows.h"
#include "reports/ui/TfrmZYSF_YBLBTJ.h"

#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <array>
#include <tuple>

namespace his::reports {

RerunningReportWindow::RerunningReportWindow(const ReportDescription& d, QStringList clicked, QWidget* parent)
    : ReportWindow(d, parent), m_clicked(std::move(clicked))
{
    m_rerun = timers().create(this);
    m_rerun->setSingleShot(true);
    connect(m_rerun, &Timer::timeout, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
}

void RerunningReportWindow::filterChanged(const QString& name)
{
    // A click runs at once; typed texts wait until the typing pauses.
    if (m_clicked.contains(name)) {
        m_rerun->stop();
        BtnQueryClick();
        return;
    }
    m_rerun->start(TypingPauseMs);
}

TfrmMZSF_TSBZ00_TJ0000::TfrmMZSF_TSBZ00_TJ0000(const ReportDescription& d, QWidget* parent)
    : RerunningReportWindow(d, {S("CBYCX")}, parent)
{
}

namespace {

// The columns of the statistic's rows, in the order of each group's fields.
const char* const DeclarationColumns[] = {"统筹基金", "账户支付", "现金支付", "公务员补助", "健康账户支付", "共济账户支付", "乙类自付", "支出小计"};

QLineEdit* declarationField(QGridLayout* grid, int row, int column, const char* name, const char* caption)
{
    auto* label = new QLabel(S(caption));
    auto* edit = new QLineEdit;
    edit->setObjectName(S(name));
    edit->setReadOnly(true);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

} // namespace

TFrmMZSF_YLFYSBDJB::TFrmMZSF_YLFYSBDJB(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    BtnQuery->setObjectName(S("Button1"));
    btnTSPrint->setObjectName(S("Button2"));
    BtnExit->setObjectName(S("Button3"));
    DBGridEh1->setObjectName(S("DBGrid1"));
    auto* panel = new QWidget(this);
    auto* groups = new QHBoxLayout(panel);
    const char* const captions[] = {"统筹支出", "账户支出", "现金支出", "公务员补助", "健康账户", "共济账户", "乙类自付", "支出小计"};
    const auto group = [&](const char* title, const std::array<const char*, 8>& names, const char* lastCaption) {
        auto* box = new QGroupBox(S(title), panel);
        auto* grid = new QGridLayout(box);
        std::array<QLineEdit*, 8> out{};
        for (int i = 0; i < 8; ++i)
            out[size_t(i)] = declarationField(grid, i % 4, i / 4, names[size_t(i)], i == 7 ? lastCaption : captions[i]);
        groups->addWidget(box);
        return out;
    };
    const auto mz = group("门诊", {"EdMZTCZC", "EDMZZHZC", "EDMZXJZC", "EDMZGWYBZ", "EdMZJKZH", "EdMZGJZH", "EdMZYLZF", "EDMZZCXJ"}, "支出小计");
    const auto zy = group("住院", {"EDZYTCZC", "EDZYZHZC", "EDZYXJZC", "EDZYGWYBZ", "EdZYJKZH", "EdZYGJZH", "EdZYYLZF", "EDZYXJ"}, "支出小计");
    const auto all = group("总合计", {"EDTCZC", "EDZWZC", "EDXJZC", "EDGWYBZ", "EdJKZH", "EdGJZH", "EdYLZF", "EDYLFYZJ"}, "支出总计");
    std::tie(EdMZTCZC, EDMZZHZC, EDMZXJZC, EDMZGWYBZ, EdMZJKZH, EdMZGJZH, EdMZYLZF, EDMZZCXJ) =
        std::tuple(mz[0], mz[1], mz[2], mz[3], mz[4], mz[5], mz[6], mz[7]);
    std::tie(EDZYTCZC, EDZYZHZC, EDZYXJZC, EDZYGWYBZ, EdZYJKZH, EdZYGJZH, EdZYYLZF, EDZYXJ) =
        std::tuple(zy[0], zy[1], zy[2], zy[3], zy[4], zy[5], zy[6], zy[7]);
    std::tie(EDTCZC, EDZWZC, EDXJZC, EDGWYBZ, EdJKZH, EdGJZH, EdYLZF, EDYLFYZJ) =
        std::tuple(all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7]);

    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    const auto labelled = [&](const char* caption, QWidget* w) {
        row->addWidget(new QLabel(S(caption), bottom));
        row->addWidget(w);
    };
    EDJTBCFY = new QLineEdit(bottom);
    EDJTBCFY->setObjectName(S("EDJTBCFY"));
    EDJTBCFY->setReadOnly(true);
    labelled("其中:家庭病床费用", EDJTBCFY);
    DateTimePicker1 = new QDateEdit(hisDb().serverNow().date(), bottom);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    labelled("申报日期", DateTimePicker1);
    DateTimePicker2 = new QTimeEdit(hisDb().serverNow().time(), bottom);
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    labelled("申报时间", DateTimePicker2);
    Edit17 = new QLineEdit(bottom);
    Edit17->setObjectName(S("Edit17"));
    Edit17->installEventFilter(this);
    labelled("申报人", Edit17);
    Edit20 = new QLineEdit(bottom);
    Edit20->setObjectName(S("Edit20"));
    labelled("申报网点", Edit20);
    row->addStretch();

    declarerLookup = new widgets::TInputEditBDE(bottom);
    declarerLookup->setObjectName(S("InputEditBDE1"));
    declarerLookup->setDataBaseName(S("His_DB"));
    declarerLookup->QueryOption.TableName = S("bm_ygbm00");
    declarerLookup->QueryOption.FieldList = {S("zwxm00"), S("员工姓名"), S("40"), S("是"), S("PYSM00"), S("拼音首码"), S("40"), S("是"),
                                             S("WBSM00"), S("五笔首码"), S("40"), S("是")};
    declarerLookup->QueryOption.FieldNumber = 3;
    declarerLookup->QueryOption.InputFieldBM = S("zwxm00");
    declarerLookup->QueryOption.InputFieldMC = S("zwxm00");
    declarerLookup->QueryOption.InputFieldPYM = S("PYSM00");
    declarerLookup->QueryOption.InputFieldWBM = S("WBSM00");
    declarerLookup->InputFieldIndex = widgets::TSRMValue::svPYM;
    declarerLookup->hide();
    declarerLookup->installEventFilter(this);
    connect(declarerLookup, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { takeDeclarer(true); }); });

    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(2, panel);
    layout->addWidget(bottom);
}

void TFrmMZSF_YLFYSBDJB::BtnQueryClick()
{
    ReportWindow::BtnQueryClick();
    if (!resultOpen() || !result().ok)
        return;
    const db::ResultSet& rows = result().rows;
    const std::array<std::array<QLineEdit*, 8>, 2> fields = {
        std::array<QLineEdit*, 8>{EdMZTCZC, EDMZZHZC, EDMZXJZC, EDMZGWYBZ, EdMZJKZH, EdMZGJZH, EdMZYLZF, EDMZZCXJ},
        std::array<QLineEdit*, 8>{EDZYTCZC, EDZYZHZC, EDZYXJZC, EDZYGWYBZ, EdZYJKZH, EdZYGJZH, EdZYYLZF, EDZYXJ}};
    const std::array<QLineEdit*, 8> sums = {EDTCZC, EDZWZC, EDXJZC, EDGWYBZ, EdJKZH, EdGJZH, EdYLZF, EDYLFYZJ};
    for (size_t r = 0; r < 2 && r < size_t(rows.size()); ++r)
        for (size_t i = 0; i < 8; ++i)
            fields[r][i]->setText(rows[int(r)].money(S(DeclarationColumns[i])).plainText());
    const std::optional<Money> ward = familyWardFee(hisDb(), statisticInputs().fromDate, statisticInputs().toDate);
    EDJTBCFY->setText(ward ? ward->plainText() : QString());
    for (size_t i = 0; i < 8; ++i) {
        const Money a = Money::parse(fields[0][i]->text().trimmed()).value_or(Money());
        const Money b = Money::parse(fields[1][i]->text().trimmed()).value_or(Money());
        sums[i]->setText((a + b).plainText());
    }
}

bool TFrmMZSF_YLFYSBDJB::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit17 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The look-up lies exactly over the declarer's box.
        declarerLookup->setParent(Edit17->parentWidget());
        declarerLookup->setGeometry(Edit17->geometry());
        declarerLookup->clear();
        declarerLookup->show();
        declarerLookup->raise();
        declarerLookup->setFocus();
        return true;
    }
    if (watched == declarerLookup && event->type() == QEvent::FocusOut && !declarerLookup->popup()->isVisible()) {
        takeDeclarer(false);
        return false;
    }
    return ReportWindow::eventFilter(watched, event);
}

void TFrmMZSF_YLFYSBDJB::takeDeclarer(bool backToBox)
{
    if (!declarerLookup->isVisible())
        return;
    if (!declarerLookup->text().trimmed().isEmpty())
        Edit17->setText(declarerLookup->ResultValues.value(0, declarerLookup->text()).trimmed());
    declarerLookup->hide();
    if (backToBox)
        Edit17->setFocus();
}

void registerInsuranceReports(Registry& r)
{
    registerReport(r, declarationSummary());
    registerReport(r, declarationRegister(),
                   [](const ReportDescription& d, QWidget* parent) { return new TFrmMZSF_YLFYSBDJB(d, parent); });
    registerReport(r, insuredByCashier());
    registerReport(r, insuredIncome());
    registerReport(r, xiamenAverages(), [](const ReportDescription& d, QWidget* parent) {
        // A status bar whose first panel reads "提示".
        auto* w = new ReportWindow(d, parent);
        auto* bar = new QStatusBar(w);
        bar->setObjectName(S("StatusBar1"));
        bar->addWidget(new QLabel(S("提示"), bar));
        if (auto* column = qobject_cast<QVBoxLayout*>(w->layout()))
            column->addWidget(bar);
        return w;
    });
    registerReport(r, specialDiseases(),
                   [](const ReportDescription& d, QWidget* parent) { return new TfrmMZSF_TSBZ00_TJ0000(d, parent); });
    registerReport(r, insurancePayments(), [](const ReportDescription& d, QWidget* parent) { return new TfrmZYSF_YBLBTJ(d, parent); });
    registerInsuredPatientReports(r);
}

} // namespace his::reports
