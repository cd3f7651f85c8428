/*
 * Shows a tree of reports, builds input controls for the parameters of the chosen one and runs it
 * into a preview. Choosing a node first drops the previous report and its controls, then loads the
 * definition into m_report, which the key handling, the reading of values and the run all depend
 * on. Controls are found again by object name and by a "tag" property holding the parameter
 * number. On confirmation the values are collected, checked for missing ones, passed to the report
 * engine and the resulting rows laid out. The user's actions run inside ui::guard, so exceptions
 * from the database or the layout end there.
 */
#include "TFrmBB_FORM.h"

#include "session/ReportConnection.h"

#include "ReportLayout.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace his::slips {

namespace {

// Data roles on column 0 of a tree node: the report id ("0" on a group) and the state last given
// to setStateIcon.
constexpr int ReportIdRole = Qt::UserRole;
constexpr int StateRole = Qt::UserRole + 1;

QFont songTi9()
{
    QFont f(S("宋体"));
    f.setPointSize(9);
    return f;
}

ReportUser loginUser()
{
    return {session::gOperatorId,   session::gOperatorName,   session::gOperatorBadgeNo,
            session::gHospitalFullName, session::gDepartmentName, session::gDepartmentId};
}

// Groups carry the id "0", so anything else counts as a report. BuildTree must therefore set the
// id on group nodes too.
bool isReportNode(const QTreeWidgetItem* node)
{
    return node && node->data(0, ReportIdRole).toString() != u"0";
}

} // namespace

TFrmBB_FORM::TFrmBB_FORM(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmBB_FORM"));
    setWindowTitle(S("集成报表"));
    resize(760, 520);

    Treereport = new QTreeWidget(this);
    Treereport->setObjectName(S("Treereport"));
    Treereport->setHeaderHidden(true);
    Treereport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Treereport->setSelectionBehavior(QAbstractItemView::SelectRows);
    Treereport->installEventFilter(this);

    GroupBox1 = new QGroupBox(S("报表参数"), this);
    GroupBox1->setObjectName(S("GroupBox1"));
    btnOK = new QPushButton(S("确定"), this);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setAutoDefault(true);
    // Nothing is chosen yet; ChooseNode enables the button on a report and disables it on a group.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(S("取消"), this);
    btnCancel->setObjectName(S("btnCancel"));

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(GroupBox1, 1);
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(btnOK);
    strip->addSpacing(30);
    strip->addWidget(btnCancel);
    strip->addSpacing(40);
    rightLayout->addLayout(strip);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Treereport);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(Treereport, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        ui::guard(this, [&] { ChooseNode(node, false); });
    });
    // These two keep a group's icon in step with its expansion however it came about, by mouse, by
    // key or by setExpanded in ChooseNode.
    connect(Treereport, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) { setStateIcon(node, 2); });
    connect(Treereport, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) { setStateIcon(node, 1); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Returning false without looking at the call: this window takes no setup.
bool TFrmBB_FORM::applySetup(const widgets::SetupCall&)
{
    return false;
}

void TFrmBB_FORM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown many times. The tree is read at the first showing only, so that hiding
    // and showing again keeps the choice. The flag is set before the read, so a failed read is not
    // repeated by the next showing.
    if (m_built)
        return;
    m_built = true;
    ui::guard(this, [this] { BuildTree(); });
}

int TFrmBB_FORM::stateIcon(const QTreeWidgetItem* node)
{
    return node ? node->data(0, StateRole).toInt() : -1;
}

void TFrmBB_FORM::setStateIcon(QTreeWidgetItem* node, int state)
{
    if (!node)
        return;
    node->setData(0, StateRole, state);
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon,
                                            QStyle::SP_DialogApplyButton};
    // The role keeps the state as given, while the index is clamped so that an odd state cannot
    // read past the four icons.
    node->setIcon(0, style->standardIcon(icons[std::clamp(state, 0, 3)]));
}

void TFrmBB_FORM::BuildTree()
{
    // Clearing deletes the nodes, so m_chosen has to be reset with it or Unchoose would later
    // write to a deleted node.
    Treereport->clear();
    m_chosen = nullptr;
    m_reportId = S("0");
    for (const ReportGroup& g : reportTree(hisDb(), session::gOperatorId)) {
        auto* group = new QTreeWidgetItem(Treereport, QStringList{g.name});
        group->setData(0, ReportIdRole, S("0"));
        setStateIcon(group, 1);
        for (const ReportGroup::Entry& e : g.reports) {
            auto* node = new QTreeWidgetItem(group, QStringList{e.name});
            node->setData(0, ReportIdRole, e.id);
            setStateIcon(node, 0);
        }
    }
}

void TFrmBB_FORM::Unchoose()
{
    if (m_chosen)
        setStateIcon(m_chosen, 0);
    m_chosen = nullptr;
    ClearParams();
}

void TFrmBB_FORM::ChooseNode(QTreeWidgetItem* node, bool byEnter)
{
    if (!node)
        return;
    // This comes before the new id is stored and the report loaded, because it resets m_report and
    // removes the old controls. Choosing the same report again therefore reloads it with fresh
    // controls.
    Unchoose();
    Treereport->setCurrentItem(node);
    m_reportId = node->data(0, ReportIdRole).toString();
    if (isReportNode(node)) {
        btnOK->setEnabled(true);
        m_chosen = node;
        setStateIcon(node, 3);
        LoadReport();
        return;
    }
    btnOK->setEnabled(false);
    // Enter toggles the group, and the expanded and collapsed signals then set the icon. A click
    // leaves the expansion alone here, so the icon is set directly.
    if (byEnter)
        node->setExpanded(!node->isExpanded());
    else
        setStateIcon(node, node->isExpanded() ? 2 : 1);
}

void TFrmBB_FORM::ClearParams()
{
    // Name and tag go before hide(): hiding a focused control sends it a focus-out event, and the
    // event filter ignores a control without a tag. Otherwise a required look-up could ask for a
    // value while it is being removed. deleteLater() lets a control that is still handling an
    // event finish.
    for (QWidget* w : m_paramWidgets) {
        w->setObjectName(QString());
        w->setProperty("tag", QVariant());
        w->hide();
        w->deleteLater();
    }
    m_paramWidgets.clear();
    m_report.reset();
    GroupBox1->setTitle(S("报表参数"));
}

QWidget* TFrmBB_FORM::controlOf(const ReportParam& p) const
{
    // The list holds the labels too. They have neither a tag nor an object name, so comparing both
    // keeps them from being taken for a control.
    for (QWidget* w : m_paramWidgets)
        if (w->property("tag").toInt() == p.number && w->objectName() == p.controlName())
            return w;
    return nullptr;
}

void TFrmBB_FORM::LoadReport()
{
    // An empty result leaves m_report unset, which BtnOKClick, readValues and FocusNextParam each
    // check before using it.
    m_report = loadReport(hisDb(), session::gOperatorId, m_reportId);
    if (!m_report) {
        widgets::ShowInfoBox(S(ReportMissingText));
        return;
    }
    GroupBox1->setTitle(m_report->name);
    // Each entered parameter takes a row of 30 pixels. The third one has its label at y = 90 and
    // its control 5 pixels higher, at 85.
    int top = 30;
    bool first = true;
    for (const ReportParam& p : m_report->params) {
        if (!p.entered())
            continue;
        auto* label = new QLabel(p.label, GroupBox1);
        label->setFont(songTi9());
        label->move(50, top);
        label->show();
        m_paramWidgets.push_back(label);
        QWidget* control = nullptr;
        switch (p.control()) {
        case ParamControl::Text:
            control = new QLineEdit(GroupBox1);
            break;
        case ParamControl::Date: {
            auto* date = new QDateEdit(GroupBox1);
            date->setDisplayFormat(S("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            // The default comes from the database's clock, so a wrong date on the workstation does
            // not reach the report.
            date->setDate(hisDb().serverNow().date());
            control = date;
            break;
        }
        case ParamControl::List: {
            auto* list = new QComboBox(GroupBox1);
            // The second part of a choice is what the operator sees; the first is kept as item
            // data and read back as the value.
            for (const ReportChoice& c : reportChoices(hisDb(), p.listSql))
                list->addItem(c.second, c.first);
            // A filled combo box selects its first item by itself. Index -1 removes that, so an
            // untouched list counts as not entered.
            list->setCurrentIndex(-1);
            control = list;
            break;
        }
        case ParamControl::Lookup: {
            const std::optional<ReportLookup> lookup = reportLookup(hisDb(), p.listSql);
            // Without a usable look-up the control stays null: the label remains on its row, but
            // there is nothing to enter and focus moves past it to the button.
            if (!lookup) {
                ui::message(this, S("辅助框编辑"), S("无效的SQL语句：") + p.listSql, Icon::Warning);
                break;
            }
            auto* edit = new widgets::TInputEditBDE(GroupBox1);
            edit->setDataBaseName(hisDb().databaseName());
            edit->InputFieldIndex = widgets::TSRMValue::svPYM;
            edit->QueryOption.TableName = lookup->table;
            edit->QueryOption.FilterStr = lookup->filter;
            edit->QueryOption.FieldNumber = int(lookup->columns.size());
            const char* captions[] = {"名称", "编码", "拼音", "五笔"};
            // Each column adds four strings to the field list: its name, a caption, "50" and "是".
            // The first four columns get the fixed captions, further ones their own names. Below,
            // value(n) gives an empty string when the query has fewer than four columns.
            for (qsizetype i = 0; i < lookup->columns.size(); ++i)
                edit->QueryOption.FieldList << lookup->columns[i]
                                            << (i < 4 ? S(captions[i]) : lookup->columns[i]) << S("50") << S("是");
            edit->QueryOption.InputFieldMC = lookup->columns.value(0);
            edit->QueryOption.InputFieldBM = lookup->columns.value(1);
            edit->QueryOption.InputFieldPYM = lookup->columns.value(2);
            edit->QueryOption.InputFieldWBM = lookup->columns.value(3);
            control = edit;
            break;
        }
        case ParamControl::None:
            break;
        }
        if (control) {
            control->setObjectName(p.controlName());
            control->setProperty("tag", p.number);
            control->setFont(songTi9());
            control->setGeometry(125, top - 5, 161, 24);
            if (auto* edit = qobject_cast<widgets::TInputEditBDE*>(control)) {
                // The parameter is captured by value, since m_report can be reset while the
                // control still waits for its deletion.
                const ReportParam param = p;
                connect(edit, &QLineEdit::returnPressed, this, [this, param] { FocusNextParam(param); });
            }
            control->installEventFilter(this);
            control->show();
            // The control joins the list before it gets the focus, so controlOf can already find
            // it if an event arrives.
            m_paramWidgets.push_back(control);
            if (first)
                control->setFocus();
            first = false;
        }
        top += 30;
    }
}

void TFrmBB_FORM::FocusNextParam(const ReportParam& from)
{
    if (!m_report)
        return;
    const auto& params = m_report->params;
    // Looks up the starting parameter by number, then takes the first entered one after it.
    // Parameters that are not entered are stepped over; when none is left, the focus goes to the
    // button.
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].number != from.number)
            continue;
        for (size_t k = i + 1; k < params.size(); ++k) {
            if (!params[k].entered())
                continue;
            if (QWidget* next = controlOf(params[k])) {
                next->setFocus();
                return;
            }
            break;   // the next parameter has no control
        }
        break;
    }
    btnOK->setFocus();
}

bool TFrmBB_FORM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Treereport && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guard(this, [this] { ChooseNode(Treereport->currentItem(), true); });
            // The key is consumed here so that the tree does not act on it as well.
            return true;
        }
        // Moving with the arrows drops the loaded report but does not load the next; that takes
        // Enter or a click. Returning false lets the tree move its current node.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            Unchoose();
        return false;
    }
    auto* control = qobject_cast<QWidget*>(watched);
    // Controls being removed have lost their tag, and without a report there are no parameters to
    // match, so such events take the normal path.
    if (!control || !m_report || control->property("tag").isNull())
        return QWidget::eventFilter(watched, event);
    const ReportParam* param = nullptr;
    for (const ReportParam& p : m_report->params)
        if (p.number == control->property("tag").toInt())
            param = &p;
    if (!param)
        return QWidget::eventFilter(watched, event);
    // A look-up keeps Enter for itself and moves on through returnPressed, connected in
    // LoadReport. Handling the key here would take it away before the look-up could act on it.
    if (event->type() == QEvent::KeyPress && !qobject_cast<widgets::TInputEditBDE*>(control)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNextParam(*param);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && param->required) {
        if (auto* edit = qobject_cast<widgets::TInputEditBDE*>(control)) {
            // Leaving a required look-up without a chosen row, except for "取消" or the tree.
            QPointer<widgets::TInputEditBDE> guarded(edit);
            // The check waits for the event loop, because the receiving widget is known only once
            // the focus change is complete. The guarded pointer covers a control deleted in
            // between.
            QTimer::singleShot(0, this, [this, guarded] {
                QWidget* to = QApplication::focusWidget();
                // A chosen row leaves at least two result values, the same test readValues uses.
                if (!guarded || to == btnCancel || to == Treereport || guarded->ResultValues.size() >= 2)
                    return;
                widgets::ShowInfoBox(S(ReportValueRequiredText));
                guarded->setFocus();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

ParamValues TFrmBB_FORM::readValues() const
{
    ParamValues values;
    if (!m_report)
        return values;
    // Each parameter gets an entry, including those without a control, whose value stays empty.
    for (const ReportParam& p : m_report->params) {
        QWidget* w = controlOf(p);
        ParamValue v;
        // The look-up is itself a line edit, so it must be tested before QLineEdit; otherwise its
        // typed text would pass for a chosen row.
        if (auto* lookup = qobject_cast<widgets::TInputEditBDE*>(w)) {
            v.chosen = lookup->ResultValues.size() >= 2;
            if (v.chosen) {
                v.value = lookup->ResultValues.value(1);
                v.shown = lookup->ResultValues.value(0);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            v.value = v.shown = edit->text();
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            // The query gets eight digits without separators, the printed parameter a form with
            // dots.
            v.value = date->date().toString(S("yyyyMMdd"));
            v.shown = date->date().toString(S("yyyy.MM.dd"));
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            if (!list->currentText().isEmpty()) {
                v.value = list->currentIndex() >= 0 ? list->currentData().toString() : QString();
                v.shown = list->currentText();
            }
        }
        values[p.number] = v;
    }
    return values;
}

void TFrmBB_FORM::BtnOKClick()
{
    // Unchoose does not touch the button, so a click can arrive with no report loaded; it then
    // does nothing.
    if (!m_report)
        return;
    const ParamValues values = readValues();
    if (const ReportParam* missing = firstMissingValue(*m_report, values)) {
        widgets::ShowInfoBox(S(ReportValueRequiredText));
        if (QWidget* w = controlOf(*missing))
            w->setFocus();
        return;
    }
    ReportRun run;
    if (m_report->dataKind != 0) {
        // A procedure report runs on the report centre's own connection; what it writes there
        // (its scratch rows) is never committed.
        if (!session::gReportAdoConnected && !session::ConnectReportAdo()) {
            // ConnectReportAdo is tried only when the connection is not up yet; after a failure
            // the report is not run on the main connection instead.
            widgets::ShowErrorBox(S("报表数据库连接失败，不能运行报表！"));
            return;
        }
        db::Connection& reports = *session::reportAdoConnection();
        db::SaveScope save(reports);
        run = runReport(reports, *m_report, values, loginUser());
        save.rollback();
    } else {
        run = runReport(hisDb(), *m_report, values, loginUser());
    }
    // A preprocessing error is shown but does not stop the run; only a failure of the report's own
    // query ends it below.
    if (!run.preprocessError.isEmpty())
        widgets::ShowMessageForm(S(ReportPreprocessFailedCaption), S(ReportPreprocessFailedCaption), run.preprocessError);
    if (!run.ok()) {
        widgets::ShowMessageForm(S(ReportSqlFailedCaption), run.sqlText, run.sqlError);
        return;
    }
    // The pages are built before the dialog exists, so a layout that cannot be read throws without
    // a preview appearing.
    const report::Document document = buildReportDocument(m_report->layout, m_report->name, run.rows, run.paramRow);
    report::PreviewDialog preview(document, {}, this);
    preview.offerSheetExport();
    ui::runModal(preview);
}

} // namespace his::slips
