/*
 * Finds a patient by card number or by name and record number, then carries out the purpose the
 * window was opened for. SetPurpose, reached directly or through applySetup, sets that purpose,
 * and the search page and its edits feed RunSearch. The result is kept twice, as m_rows and in the
 * grid's model, and ChoosePatient takes the patient from m_rows by the grid's row number, so both
 * must be replaced together. Depending on the purpose it opens the appointment window or the
 * patient editor before accepting the dialog. The state of the find buttons also decides whether
 * Enter in the edits may search.
 */
#include "TfrmMZSF_SearchPerson.h"
#include "printing/ui/Widgets.h"
#include "platform/db/Connection.h"

#include "cards/engine/HospitalCardChecks.h"
#include "platform/core/Text.h"
#include "cards/engine/PatientSearch.h"
#include "cards/ui/CardNoEntry.h"
#include "cards/ui/TfrmMZSF_ShowPsnInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/WindowHost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::cards {

namespace {

QLineEdit* searchLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}
} // namespace

TfrmMZSF_SearchPerson::TfrmMZSF_SearchPerson(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_SearchPerson"));
    setWindowTitle(S("查找病人"));
    resize(720, 420);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(S("PageControl"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(S("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(S("TabSheet2"));
    PageControl->addTab(TabSheet1, S("按就诊卡(&I) "));
    PageControl->addTab(TabSheet2, S("按病人信息(&P) "));
    edICKH00 = searchLine(TabSheet1, "edICKH00");
    BitBtn1 = printing::namedButton(TabSheet1, "BitBtn1", "读卡(&R)");
    btnFindByICKH = printing::namedButton(TabSheet1, "btnFindByICKH", "查找(&U)");
    auto* cardRow = new QHBoxLayout(TabSheet1);
    cardRow->addWidget(new QLabel(S("就诊卡号"), TabSheet1));
    cardRow->addWidget(edICKH00);
    cardRow->addWidget(BitBtn1);
    cardRow->addWidget(btnFindByICKH);
    edBRXM00 = searchLine(TabSheet2, "edBRXM00");
    edBRBLH0 = searchLine(TabSheet2, "edBRBLH0");
    btnFidnByTwo = printing::namedButton(TabSheet2, "btnFidnByTwo", "查找(&U)");
    auto* personRow = new QHBoxLayout(TabSheet2);
    personRow->addWidget(new QLabel(S("姓名"), TabSheet2));
    personRow->addWidget(edBRXM00);
    personRow->addWidget(new QLabel(S("病历号"), TabSheet2));
    personRow->addWidget(edBRBLH0);
    personRow->addWidget(btnFidnByTwo);

    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnSelect = printing::namedButton(this, "btnSelect", "选定(&O)");
    BitBtn4 = printing::namedButton(this, "BitBtn4", "退出(&X)");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(new QLabel(S("查询结果列表显示:"), this));
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(BitBtn4);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs inside ui::guard with this dialog as parent; f is captured
    // by copy because the connection outlives the constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnFindByICKH, &QPushButton::clicked, this, guarded([this] { RunSearch(); }));
    connect(btnFidnByTwo, &QPushButton::clicked, this, guarded([this] { RunSearch(); }));
    connect(btnSelect, &QPushButton::clicked, this, guarded([this] { ChoosePatient(); }));
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                PromptInsertCard(1);
                // Setting the text also refreshes the buttons through textChanged. A read that
                // yields no number leaves the edit empty and starts no search.
                edICKH00->setText(ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().isEmpty())
                    RunSearch();
            }));
    connect(edICKH00, &QLineEdit::textChanged, this, [this] { enableButtons(); });
    connect(edBRXM00, &QLineEdit::textChanged, this, [this] { enableButtons(); });
    connect(edBRBLH0, &QLineEdit::textChanged, this, [this] { enableButtons(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        enableButtons();
        if (PageControl->currentWidget() == TabSheet2)
            edBRXM00->setFocus();
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, guarded([this] {
                // A double click obeys the same condition as the select button, so it does nothing
                // while the model has no rows.
                if (btnSelect->isEnabled())
                    ChoosePatient();
            }));
    for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edBRXM00, edBRBLH0})
        w->installEventFilter(this);
    enableButtons();
}

// Answers false for a setup name it does not know, leaving m_rows and the purpose untouched.
bool TfrmMZSF_SearchPerson::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetPurpose")) {
        SetPurpose(call.argument);
        return true;
    }
    return false;
}

void TfrmMZSF_SearchPerson::SetPurpose(const QString& purpose)
{
    Purpose = purpose;
    // Editing has a title of its own; other purposes are built into the text, so 预约挂号 gives
    // "门诊病人预约挂号->查询病人". ChoosePatient compares the same purpose strings, so a change of wording
    // must be made in both places.
    setWindowTitle(purpose == S("修改病人信息") ? S("修改病人基本信息->查询病人") : S("门诊病人") + purpose + S("->") + S("查询病人"));
    PageControl->setCurrentWidget(TabSheet1);
}

void TfrmMZSF_SearchPerson::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SetupCardNoEdit(BitBtn1, edICKH00);
    // The parameter, Y by default, brings the card page to the front at each showing; with another
    // value the current page stays. Focus is set after that choice because it depends on the page
    // in front.
    if (session::parameterValue(S("SF_SFSYJZK"), S("Y")).trimmed() == u"Y")
        PageControl->setCurrentWidget(TabSheet1);
    (PageControl->currentWidget() == TabSheet1 ? edICKH00 : edBRXM00)->setFocus();
}

void TfrmMZSF_SearchPerson::enableButtons()
{
    // A card number of blanks alone does not enable the search. On the other page either the name
    // or the record number is enough.
    btnFindByICKH->setEnabled(!edICKH00->text().trimmed().isEmpty());
    btnFidnByTwo->setEnabled(!edBRXM00->text().isEmpty() || !edBRBLH0->text().isEmpty());
    btnSelect->setEnabled(m_model->rowCount() > 0);
}

void TfrmMZSF_SearchPerson::RunSearch()
{
    PatientQuery q;
    // The visible page decides the kind of search, though the texts of both pages go into the
    // query. A number left on the hidden page therefore travels along, and byCard tells the two
    // cases apart.
    q.byCard = PageControl->currentWidget() == TabSheet1;
    q.cardNo = edICKH00->text();
    q.name = edBRXM00->text();
    q.recordNo = edBRBLH0->text();
    q.everyPatient = session::parameterValue(S("SF_SFXMYBJK"), S("N")).trimmed() == u"Y";
    m_rows = searchPatients(hisDb(), q);
    m_model->setRows(m_rows, {S("姓名"), S("性别"), S("出生年月"), S("费别"), S("病历号"), S("家庭电话"), S("病人地址"),
                              S("联系电话"), S("证件类型"), S("证件编号"), S("BRID00")});
    // Index 10 is the eleventh title, BRID00, the internal patient id. A column added before it
    // moves the index, and the wrong column would then be hidden.
    DBGrid1->setColumnHidden(10, true);
    // This follows setRows so that an empty result turns the select button off before the message
    // appears.
    enableButtons();
    if (m_rows.empty()) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的信息!"), ui::Icon::Information);
        (q.byCard ? edICKH00 : edBRBLH0)->setFocus();
        return;
    }
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

void TfrmMZSF_SearchPerson::ChoosePatient()
{
    // The grid's row number is used directly as an index into m_rows, so the grid has to keep the
    // order of the query; sorting it alone would select a different patient. With no current row
    // the number is -1 and nothing happens.
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const qint64 patientId = m_rows[row].integer(u"BRID00");
    if (Purpose == S("预约挂号")) {
        // An appointment needs a deposit account. Without one the dialog stays open, so another
        // patient can be chosen.
        if (!hasDepositAccount(hisDb(), patientId)) {
            ui::message(this, S("提示"), S("您所选择的病人没有预交金账户,不能进行预约挂号!"), ui::Icon::Information);
            return;
        }
        // The id is passed as text in the setup string: patient 123 becomes "SetPatientId:123".
        // Without a main window nothing is opened, yet the dialog is still accepted.
        if (widgets::mainWindowHost())
            widgets::openWindow(S("TfrmMZSF_YYGH00"), widgets::OpenHow::Child, {S("SetPatientId:") + QString::number(patientId)},
                              *widgets::mainWindowHost(), S("门诊病人预约挂号"));
    } else if (Purpose == S("修改病人信息")) {
        OpenPatientEditor(m_rows[row]);
    }
    accept();
}

// Needs only BRID00 from the row it is given. The result is null when there is no main window or
// the opened window is not the editor. If the patient is no longer found, the editor is returned
// open but not filled, so a non-null result does not prove that data was loaded.
QWidget* OpenPatientEditor(const db::Row& row)
{
    if (!widgets::mainWindowHost())
        return nullptr;
    QWidget* w = widgets::openWindow(S("TfrmMZSF_ShowPsnInfo"), widgets::OpenHow::Child, {}, *widgets::mainWindowHost(), S("病人基本信息修改"));
    auto* editor = qobject_cast<TfrmMZSF_ShowPsnInfo*>(w);
    // The editor takes the patient's whole row of the view, whatever columns the opener listed.
    const db::ResultSet full =
        hisDb().query(S(" select * from  VW_SF_BRXX00  where   BRID00 =:lvBRID00 "), {{S("lvBRID00"), row.integer(u"BRID00")}});
    if (editor && !full.empty()) {
        editor->FillFrom(full.first());
        editor->raise();
        editor->activateWindow();
    }
    return editor;
}

bool TfrmMZSF_SearchPerson::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The work runs in a lambda under ui::guard, which cannot return from the filter itself, so
    // the outcome comes back through this flag. It is set before a search starts. Consuming Enter
    // matters because QDialog would otherwise pass it to a default button.
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            if (CardEditKey(edICKH00, key)) {
                handled = true;
                if (btnFindByICKH->isEnabled())
                    RunSearch();
            }
            return;
        }
        if (enter && (watched == edBRXM00 || watched == edBRBLH0)) {
            handled = true;
            // With both fields empty, Enter moves between name and record number; once either has
            // text it searches.
            if (btnFidnByTwo->isEnabled())
                RunSearch();
            else
                (watched == edBRXM00 ? edBRBLH0 : edBRXM00)->setFocus();
        }
    });
    if (!handled && (key == Qt::Key_Down || key == Qt::Key_Up) && m_model->rowCount() > 0) {
        // The arrows move the grid's selection while the cursor stays in an edit, held within the
        // rows: with 3 rows and row 2 current, Down gives 3 and is cut to 2. Without a current row
        // the start is -1, so Down and Up both land on row 0.
        const int row = qBound(0, DBGrid1->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1), m_model->rowCount() - 1);
        DBGrid1->selectRow(row);
        return true;
    }
    return handled || QDialog::eventFilter(watched, event);
}

} // namespace his::cards
