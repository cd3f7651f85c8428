/*
 * Searches patients by a form of conditions and shows the matches in a grid with detail and print
 * actions. The form collects its texts by control name, opens a result window and has
 * LoadByCondition run the search there; without a match that window closes itself again. The
 * result window keeps the database rows beside the grid and its row actions use the grid's line
 * number as index, so both must stay in the same order. The insurance download in the same window
 * works on a date period and needs no patient row.
 */
#include "PatientQueryWindows.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "common/engine/DateConversions.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/WindowHost.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "templates/ui/TemplatePrinting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Pairs each database field with its column title; the order here is the order of the grid
// columns. LoadByCondition takes the column count from this table, so a new pair is enough to add
// a column.
const std::pair<const char16_t*, const char*> DetailColumns[] = {
    {u"BRXM00", "姓名"},       {u"BRXB00", "性别"},       {u"BRCSRQ", "出生年月"},   {u"BRBLH0", "病历号"},     {u"MRN000", "病案号"},
    {u"FBMC00", "病人费别"},   {u"YBLBMC", "投保类别"},   {u"YBKH00", "医保卡号"},   {u"YBID00", "医保ID"},     {u"BRGFZH", "公费证号"},
    {u"BRZJLX", "证件类型"},   {u"BRZJBH", "证件编号"},   {u"BRMZ00", "民族"},       {u"BRXX00", "血型"},       {u"BRZTQK", "职退情况"},
    {u"BRZY00", "职业"},       {u"BRDYFW", "地域范围"},   {u"BRLX00", "病人类型"},   {u"BRJKQK", "健康状况"},   {u"BRHYZK", "婚姻状况"},
    {u"BRDH00", "电话号码"},   {u"TYDWMC", "特约单位名称"}, {u"BRGJ00", "国籍"},     {u"BRJTDZ", "家庭地址"},   {u"BRLXDH", "联系人电话"},
    {u"BRLXDZ", "联系人地址"}, {u"BRLXGX", "与联系人关系"}, {u"BRLXXM", "联系人姓名"}, {u"ZWXM00", "建卡操作员姓名"}, {u"BJJBIE", "保健级别"}};

QPushButton* queryButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(S(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void showChildWindow(QWidget* w)
{
    widgets::showChildWindow(w);
}

} // namespace

// ---- the detail view ----

TfrmMZSF_ShowDetailBRXX00::TfrmMZSF_ShowDetailBRXX00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_ShowDetailBRXX00"));
    setWindowTitle(S("显示病人详细信息"));
    // Closing deletes the window, which is how the close after an empty search also disposes of
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnDetail = queryButton(this, "btnDetail", "详细(&I)...");
    BtnPrint = queryButton(this, "BtnPrint", "打印(&P)...");
    btnPrintBasy = queryButton(this, "btnPrintBasy", "打印病案首页");
    btnsfmxxz = queryButton(this, "btnsfmxxz", "收费明细下载查询");
    BtnExit = queryButton(this, "BtnExit", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnDetail, BtnPrint, btnPrintBasy, btnsfmxxz, BtnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    connect(btnDetail, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnDetailClick(); }); });
    // A double click acts like the detail button, and the check on its enabled state keeps the two
    // consistent.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnDetail->isEnabled())
            ui::guard(this, [this] { btnDetailClick(); });
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(btnPrintBasy, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintBasyClick(); }); });
    connect(btnsfmxxz, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnsfmxxzClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Runs the search, rebuilds the grid and returns whether anything was found. On false the window
// has already told the user and is about to close, so the caller should leave it alone.
bool TfrmMZSF_ShowDetailBRXX00::LoadByCondition(const PatientCriteria& criteria)
{
    const db::ResultSet rows = FindPatients(hisDb(), criteria);
    // The full rows are kept because the grid holds only trimmed texts of the listed columns,
    // while the detail view also needs BRID00. Loading again replaces them and invalidates
    // pointers from current().
    m_rows.assign(rows.begin(), rows.end());
    // Clearing removes the header items too, so titles and cells are both created anew below; the
    // grid takes ownership of the items.
    DBGrid1->clear();
    DBGrid1->setColumnCount(int(std::size(DetailColumns)));
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int c = 0; c < int(std::size(DetailColumns)); ++c) {
        auto* title = new QTableWidgetItem(S(DetailColumns[c].second));
        title->setData(Qt::UserRole, QString::fromUtf16(DetailColumns[c].first));
        DBGrid1->setHorizontalHeaderItem(c, title);
    }
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(DetailColumns)); ++c) {
            const db::Row& row = m_rows[size_t(r)];
            // A field that the result does not contain gives an empty cell, so the str call is
            // made only for fields that are there.
            DBGrid1->setItem(r, c, new QTableWidgetItem(row.has(DetailColumns[c].first) ? row.str(DetailColumns[c].first).trimmed() : QString()));
        }
    const bool any = !m_rows.empty();
    // btnsfmxxz is left out because its download asks for a period and does not depend on a found
    // patient.
    for (QPushButton* b : {btnDetail, BtnPrint, btnPrintBasy})
        b->setEnabled(any);
    if (!any) {
        ui::message(this, S("记录未找到"), S("系统查找不到满足条件的记录,请重新输入条件进行查询！"), Icon::Information);
        // Queued so that the close happens once control is back in the event loop, after this
        // method and its caller, which still holds the pointer, have finished.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    // Gives the buttons a patient to act on without a click in the grid first.
    DBGrid1->setCurrentCell(0, 0);
    return true;
}

// Returns the database row behind the current grid line, or null if no line is current. Grid and
// rows match by index alone, so switching on sorting in the grid would pair a line with the wrong
// patient. The pointer is valid until the next load.
const db::Row* TfrmMZSF_ShowDetailBRXX00::current() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr;
}

// Opens the account detail window by class name and fills it through object names and a named
// method, so this code needs no header of that window. The price is that a renamed edit is skipped
// silently.
void TfrmMZSF_ShowDetailBRXX00::btnDetailClick()
{
    const db::Row* row = current();
    if (!row)
        return;
    QWidget* details = widgets::createWindow(S("TfrmMZSF_BRXX00_ZHXX00"), widgets::mainWindowWidget());
    const std::pair<const char*, QString> header[] = {{"edBRXM00", row->str(u"BRXM00")},
                                                      {"edBRXB00", row->str(u"BRXB00")},
                                                      {"edBRCSRQ", common::YmdToChineseDate(row->str(u"BRCSRQ"))},
                                                      {"edBRBLH0", row->str(u"BRBLH0")}};
    for (const auto& [edit, text] : header)
        if (auto* e = details->findChild<QLineEdit*>(S(edit)))
            e->setText(text);
    // Resolved by name at run time: LoadPatient has to be invokable and take exactly one qint64,
    // or the call finds no match. It runs before the window is shown, so the data is requested
    // first.
    QMetaObject::invokeMethod(details, "LoadPatient", Q_ARG(qint64, row->integer(u"BRID00")));
    showChildWindow(details);
}

// Works from the grid and not from a chosen row, so it needs no current line.
void TfrmMZSF_ShowDetailBRXX00::BtnPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("门诊病人信息查询列表"), S(" "),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                                 his::clock().now().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

// Prints for the current patient in the form chosen from two charge parameters. The template and
// the file need only the record number, while the cover is given the patient's details as texts;
// with None nothing is printed and no message appears.
void TfrmMZSF_ShowDetailBRXX00::btnPrintBasyClick()
{
    const db::Row* row = current();
    if (!row)
        return;
    switch (ChooseFirstPagePrint(session::chargeParameters.accounts.medicalRecordPageTemplate, session::chargeParameters.regSlip.medicalRecordPageFormat)) {
    case FirstPagePrint::Template:
        templates::PrintMedicalRecordFirstPageTemplate(row->str(u"BRBLH0"), this);
        break;
    case FirstPagePrint::FirstPageFile:
        slips::PrintMedicalRecordFirstPageFr3(row->str(u"BRBLH0").trimmed(), this);
        break;
    case FirstPagePrint::None:
        break;
    case FirstPagePrint::Cover:
        slips::PrintMedicalRecordCover(row->str(u"BRXM00"), row->str(u"BRXB00"), common::YmdToChineseDate(row->str(u"BRCSRQ")),
                                       row->str(u"BRBLH0"), row->str(u"BRHYZK"), row->str(u"BRLXDH"), this);
        break;
    }
}

// Exchanges files with the insurance client in a fixed order: ask for the period, save the
// request, wait for the reply, show the result. A step that is cancelled or fails ends the
// sequence before the next.
void TfrmMZSF_ShowDetailBRXX00::btnsfmxxzClick()
{
    ui::DialogAsk ask(this);
    const std::optional<QString> answer = ask.input(windowTitle(), S("请输入查询的起始和终止日期,以逗号隔开!"));
    if (!answer || answer->isEmpty())
        return;
    std::tie(m_start, m_end) = DownloadPeriod(*answer);
    m_request = DownloadRequestLines(m_start, m_end);
    // The request has to be written before the wait starts, since the reply answers it; without a
    // saved request there is nothing to wait for.
    if (!interfaces::SaveInsuranceRequest(ask, m_request, session::loginIni.insuranceClient.exchangeDir))
        return;
    // Set only after the request was saved, so a failed save leaves this shared flag untouched.
    session::gCardPortInUse = S("1");
    interfaces::InsuranceReply reply;
    // Only a result of 1 counts as an answer; otherwise reply is not used and the method ends
    // without a result text.
    if (interfaces::WaitForInsuranceReply(interfaces::SplashTimer::tmr_MZMXXZ, reply, this) != 1)
        return;
    const QString text = S("门诊收费下载结果:病人") + reply.name.trimmed() + S(",本次查询日期(") + m_start + u'-' + m_end +
                         S(")内总费用为：") + reply.reimbursed.plainText() + S("元");
    ui::ShowMessageForm(S("门诊收费下查询成功"), text, text);
}

// ---- the condition form ----

TfrmMZSF_BRXXB0::TfrmMZSF_BRXXB0(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BRXXB0"));
    setWindowTitle(S("病人基本信息查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;
    // Controls named here become combo boxes with these choices and all others become line edits.
    // The boxes stay editable, so a value outside the list can be typed, and a blank first entry
    // is the starting choice.
    const std::map<QString, QStringList> lists = {{S("edBRXB00"), {S("男"), S("女")}},
                                                  {S("edBRHYZK"), {S("已婚"), S("未婚")}},
                                                  {S("edBRZJLX"), {S("身份证"), S("军官证"), S("学生证")}},
                                                  {S("edBRFBMC"), {}}};
    int i = 0;
    QWidget* previous = nullptr;
    for (const PatientQueryField& f : patientQueryFields()) {
        const QString name = QString::fromLatin1(f.control);
        QWidget* w = nullptr;
        if (const auto l = lists.find(name); l != lists.end()) {
            auto* box = new QComboBox(this);
            box->setEditable(true);
            box->addItem(QString());
            box->addItems(l->second);
            // The fee classes come from the database, which is why this list starts out empty
            // above; the query runs each time the form is built.
            if (name == u"edBRFBMC")
                for (const db::Row& r : hisDb().query(S("SELECT FBMC00 FROM VW_BM_BRFBB0 ORDER BY FBBH00")))
                    box->addItem(r.str(u"FBMC00").trimmed());
            box->setCurrentIndex(0);
            w = box;
        } else {
            auto* edit = new QLineEdit(this);
            if (name == u"edBRCSRQ")
                edit->setToolTip(S("请输入日期格式如:20000101"));
            if (name == u"edBRLXGX")
                edit->setToolTip(S("与联系人关系"));
            if (name == u"edICKH00") {
                // Remembered for the card handling after the loop, which uses the pointer
                // unchecked; the field list must therefore contain a control of this name that is
                // not in the combo box lists.
                edICKH00 = edit;
                edit->setEchoMode(QLineEdit::Password);
            }
            w = edit;
        }
        w->setObjectName(name);
        w->installEventFilter(this);
        fields[name] = w;
        // Three fields share a grid row, each taking a label column and an input column. Field i =
        // 4, for example, lands in row 1 with its label in column 2 and its input in column 3.
        grid->addWidget(new QLabel(S(f.label), this), i / 3, (i % 3) * 2);
        grid->addWidget(w, i / 3, (i % 3) * 2 + 1);
        if (previous)
            setTabOrder(previous, w);
        previous = w;
        ++i;
    }
    BitBtn1 = queryButton(this, "BitBtn1", "读卡(&R)");
    BtnQuery = queryButton(this, "BtnQuery", "查询(&U)");
    BtnExit = queryButton(this, "BtnExit", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BtnQuery);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    // The time is stored when the text reaches a length of one, the first key of a typed number; a
    // longer number set as a whole does not change it.
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] { edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo); });
    });
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Reads the controls by their actual type, since line edits and combo boxes offer their text
// differently. Blank texts are passed along as well, so leaving out unused conditions is up to the
// function called.
PatientCriteria TfrmMZSF_BRXXB0::BuildCondition() const
{
    std::vector<std::pair<QString, QString>> texts;
    for (const auto& [name, w] : fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts.emplace_back(name, edit->text());
        else if (auto* box = qobject_cast<QComboBox*>(w))
            texts.emplace_back(name, box->currentText());
    }
    // The namespace is needed: inside the class the plain name would find this member and not the
    // free function.
    return accounts::BuildCondition(texts);
}

// Opens a new result window for each search, so earlier results stay open beside it. The window is
// shown before the search, so a "not found" message has a visible parent, and it is raised only if
// it is going to stay.
void TfrmMZSF_BRXXB0::BtnQueryClick()
{
    auto* view = new TfrmMZSF_ShowDetailBRXX00(widgets::mainWindowWidget());
    view->setObjectName(S("frmMZSF_ShowDetailBRXX00"));
    showChildWindow(view);
    if (view->LoadByCondition(BuildCondition()))
        view->raise();
}

// Enter moves through the fields and does not start the search. The card edit goes through the
// card entry logic first and moves on when that takes the key; keys it leaves alone go the normal
// way.
bool TfrmMZSF_BRXXB0::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
        bool handled = false;
        ui::guard(this, [&] {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                focusNextChild();
            }
        });
        return handled || QWidget::eventFilter(watched, event);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::accounts
