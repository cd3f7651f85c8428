/*
 * Lists insurance settlements by period, cashier, insurance centre and number, and sends doctor
 * credentials, diagnoses or both for them again, one bill or the whole list. filter() and kind()
 * read the controls at the moment of use, LoadSettlements() fills m_list, and uploadRow() builds
 * the bill from a row of it. The upload buttons are enabled only by a load that found rows, and a
 * change of number kind or upload kind empties the list. An imported sheet of bills sets the
 * filter itself and then loads; m_loading holds back the queries its field changes would otherwise
 * start.
 */
#include "TFrmMZSF_YSZJBC.h"

#include "common/ui/Session.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// The settlement grid's columns and titles; the other columns are kept for the upload.
const std::pair<const char*, const char*> ReuploadColumns[] = {
    {"YBMC00", "医保中心"}, {"JZRQ00", "结账日期"}, {"JZSJ00", "结账时间"},   {"BRXM00", "病人姓名"},   {"GHH000", "挂号号"},
    {"YBGHH0", "医保挂号号"}, {"JZDH00", "结账单号"}, {"YBDJH0", "医保单据号"}, {"BRZJE0", "总费用"},     {"TCJJZF", "统筹支付"},
    {"GRZHZF", "医保账户支付"}, {"ZFJE00", "个人支付"}, {"GWYBZ0", "公务员补助"}};

// Gives the grid a result with readable titles for the listed columns, matched without regard to
// case. Unlisted columns stay in the model but are hidden, so the upload can still read them. With
// a null `shown` all columns appear under their own names, and count must then be 0 because the
// loop reads through the pointer.
void showColumns(QTableView* grid, printing::ResultSetModel* model, const db::ResultSet& rows,
                 const std::pair<const char*, const char*>* shown, int count)
{
    QStringList titles;
    QList<bool> visible;
    for (const QString& c : rows.columns()) {
        QString title = c;
        bool on = shown == nullptr;
        for (int i = 0; i < count; ++i)
            if (c.compare(QLatin1String(shown[i].first), Qt::CaseInsensitive) == 0) {
                title = S(shown[i].second);
                on = true;
            }
        titles << title;
        visible << on;
    }
    model->setRows(rows, titles);
    // Visibility belongs to the column position in the grid, so it is set both ways each time;
    // otherwise a column hidden for one result could stay hidden for the next.
    for (int c = 0; c < visible.size(); ++c)
        grid->setColumnHidden(c, !visible[c]);
}

} // namespace

TFrmMZSF_YSZJBC::TFrmMZSF_YSZJBC(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmMZSF_YSZJBC"));
    setWindowTitle(S("新医保接口医师证件号补传"));
    resize(1000, 620);
    // The server's date fills both ends of the period, so the dialog opens on the current day from
    // 00:00:01 to 23:59:59.
    const QDate today = hisDb().serverNow().date();
    edFromDate = new QDateEdit(today, this);
    edFromDate->setObjectName(S("edFromDate"));
    edFromTime = new QTimeEdit(QTime(0, 0, 1), this);
    edFromTime->setObjectName(S("edFromTime"));
    edFromTime->setDisplayFormat(S("HH:mm:ss"));
    edToDate = new QDateEdit(today, this);
    edToDate->setObjectName(S("edToDate"));
    edToTime = new QTimeEdit(QTime(23, 59, 59), this);
    edToTime->setObjectName(S("edToTime"));
    edToTime->setDisplayFormat(S("HH:mm:ss"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(S("yyyy-MM-dd"));

    edCZY000 = new widgets::TInputEditBDE(this);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = edCZY000->QueryOption;
    q.TableName = S("VW_SF_SFY000");
    q.FieldList = {S("ZWXM00"), S("姓名"), S("60"), S("是"), S("XKH000"), S("胸卡号"), S("40"), S("是"), S("PYSM00"), S("拼音编码"),
                   S("40"), S("是"), S("WBSM00"), S("五笔编码"), S("40"), S("是"), S("BMMC00"), S("所在部门"), S("60"), S("是")};
    // Must agree with FieldList, which has four strings per field: 20 strings make 5 fields.
    q.FieldNumber = 5;
    q.InputFieldBM = S("XKH000");
    q.InputFieldMC = S("ZWXM00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    q.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    // Forces the setting into 0 to 3 before the cast to the enumeration.
    edCZY000->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edCZY000->PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;

    edYBZXMC = new QComboBox(this);
    edYBZXMC->setObjectName(S("edYBZXMC"));
    // This entry has to stay first, because filter() takes index 0 as no restriction on the
    // centre.
    edYBZXMC->addItem(S("全部"), S("-1"));
    for (const db::Row& r : hisDb().query(S("SELECT * FROM IC_YBBRLB WHERE YBLB00 <> '0' ORDER BY YBLB00, FBBH00")))
        edYBZXMC->addItem(r.str(u"YBMC00").trimmed(), r.str(u"YBZXLB").trimmed());
    edYBZXMC->setCurrentIndex(0);
    edybdjh0 = printing::namedEdit(this, "edybdjh0");
    Label1 = new QLabel(S("门诊流水号"), this);
    Label1->setObjectName(S("Label1"));
    const auto radio = [this](const char* name, const char* text) {
        auto* r = new QRadioButton(S(text), this);
        r->setObjectName(S(name));
        return r;
    };
    RBMZLSH = radio("RBMZLSH", "门诊流水号");
    RBYBDJH = radio("RBYBDJH", "医保单据号");
    RBMZLSH->setChecked(true);
    // Radio buttons exclude each other within one parent. Adding them to the layout of a separate
    // widget moves them to that parent, so choosing an upload kind does not clear the choice of
    // number kind.
    auto* numberKinds = new QWidget(this);
    auto* nk = new QHBoxLayout(numberKinds);
    nk->addWidget(RBMZLSH);
    nk->addWidget(RBYBDJH);
    auto* uploadKinds = new QWidget(this);
    auto* uk = new QHBoxLayout(uploadKinds);
    RBZDXXBC = radio("RBZDXXBC", "诊断信息校验补传");
    RBYSZJBC = radio("RBYSZJBC", "医师证件信息校验补传");
    RBYSZJZDXX = radio("RBYSZJZDXX", "医师证件和诊断新信息校验补传");
    for (QRadioButton* r : {RBZDXXBC, RBYSZJBC, RBYSZJZDXX})
        uk->addWidget(r);
    // Credentials alone are the preset upload, and kind() gives the same answer when neither of
    // the other two buttons is checked.
    RBYSZJBC->setChecked(true);
    CBDRYBDJH = new QCheckBox(S("按导入医保单据号上传"), this);
    CBDRYBDJH->setObjectName(S("CBDRYBDJH"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    btdgbc = printing::namedButton(this, "btdgbc", "单个补传");
    btplbc = printing::namedButton(this, "btplbc", "批量补传");
    BTEXECL = printing::namedButton(this, "BTEXECL", "导入execl");
    BitBtn3 = printing::namedButton(this, "BitBtn3", "退出(&X)");
    // Nothing is loaded yet, so there is nothing to upload; the import button waits for the check
    // box or the sheet tab.
    btdgbc->setEnabled(false);
    btplbc->setEnabled(false);
    BTEXECL->setEnabled(false);
    Label6 = new QLabel(S("数据源记录数："), this);
    Label6->setObjectName(S("Label6"));

    m_list = new printing::ResultSetModel(this);
    m_sheet = new printing::ResultSetModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_list);
    DBGridEh3 = printing::rowList(this, "DBGridEh3", m_sheet);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->addTab(DBGridEh1, S("上传数据"));
    PageControl1->addTab(DBGridEh3, S("Execl数据源"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(S("开始日期"), this), 0, 0);
    form->addWidget(edFromDate, 0, 1);
    form->addWidget(edFromTime, 0, 2);
    form->addWidget(new QLabel(S("结束日期"), this), 0, 3);
    form->addWidget(edToDate, 0, 4);
    form->addWidget(edToTime, 0, 5);
    form->addWidget(new QLabel(S("操作员"), this), 1, 0);
    form->addWidget(edCZY000, 1, 1);
    form->addWidget(new QLabel(S("医保中心"), this), 1, 2);
    form->addWidget(edYBZXMC, 1, 3);
    form->addWidget(Label1, 1, 4);
    form->addWidget(edybdjh0, 1, 5);
    form->addWidget(numberKinds, 2, 0, 1, 3);
    form->addWidget(uploadKinds, 2, 3, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CBDRYBDJH);
    buttons->addWidget(Label6);
    buttons->addStretch();
    for (QPushButton* b : {BtnQuery, btdgbc, btplbc, BTEXECL, BitBtn3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(PageControl1);

    // Wraps a handler so that it runs through ui::guard. f is captured by value, as the
    // connections outlive this constructor. The signals are connected last, so the presets above
    // neither start a query nor clear the list.
    const auto guarded = [this](std::function<void()> f) { return [this, f] { ui::guard(this, f); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { LoadSettlements(); }));
    connect(btdgbc, &QPushButton::clicked, this, guarded([this] { btdgbcClick(); }));
    connect(btplbc, &QPushButton::clicked, this, guarded([this] { btplbcClick(); }));
    connect(BTEXECL, &QPushButton::clicked, this, guarded([this] { BTEXECLClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Each change of the number starts a new query, without a press of the query button.
    connect(edybdjh0, &QLineEdit::textChanged, this, guarded([this] { LoadSettlements(); }));
    connect(edYBZXMC, &QComboBox::currentIndexChanged, this, guarded([this] { LoadSettlements(); }));
    // A switch makes two buttons send toggled, one going off and one coming on; only the latter
    // clears the list. Rows loaded before must then be queried again before they can be uploaded
    // under the new kind.
    for (QRadioButton* r : {RBZDXXBC, RBYSZJBC, RBYSZJZDXX})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                closeList();
        });
    // Watching one button is enough in a group of two, since it toggles on every switch. The label
    // follows the kind of number that filter() will report.
    connect(RBMZLSH, &QRadioButton::toggled, this, [this](bool on) {
        Label1->setText(on ? S("门诊流水号") : S("医保单据号"));
        closeList();
    });
    // The check box and the tabs drive each other. Ticking the box turns to the sheet tab, whose
    // handler ticks it again; as that changes nothing, no further signal follows and the chain
    // ends.
    connect(CBDRYBDJH, &QCheckBox::toggled, this, [this](bool on) {
        PageControl1->setCurrentIndex(on ? 1 : 0);
        BTEXECL->setEnabled(on);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) {
            BTEXECL->setEnabled(true);
            CBDRYBDJH->setChecked(true);
        } else {
            // Going back to the first tab turns off the import button but leaves the box ticked,
            // so the list can be viewed there while the filter still goes by the imported bills.
            BTEXECL->setEnabled(false);
        }
    });
}

// Collects the search terms as they stand on screen. f.number holds either kind of number and
// f.byRegistrationNo tells which; cashierName is the name typed in the field, while operatorId is
// the operator logged in.
ReuploadFilter TFrmMZSF_YSZJBC::filter() const
{
    ReuploadFilter f;
    f.fromDate = edFromDate->date();
    f.toDate = edToDate->date();
    f.fromTime = edFromTime->time();
    f.toTime = edToTime->time();
    f.byImportedList = CBDRYBDJH->isChecked();
    f.byRegistrationNo = RBMZLSH->isChecked();
    f.cashierName = edCZY000->text().trimmed();
    // The centre is passed by its displayed name, and the first entry gives an empty name.
    f.schemeName = edYBZXMC->currentIndex() > 0 ? edYBZXMC->currentText().trimmed() : QString();
    f.number = edybdjh0->text().trimmed();
    f.operatorId = session::gOperatorId;
    return f;
}

UploadKind TFrmMZSF_YSZJBC::kind() const
{
    if (RBZDXXBC->isChecked())
        return UploadKind::Diagnoses;
    return RBYSZJZDXX->isChecked() ? UploadKind::Both : UploadKind::Credentials;
}

// Runs the search and replaces the list. It does nothing while m_loading is set, because
// BTEXECLClick then changes several filter fields and loads once itself.
void TFrmMZSF_YSZJBC::LoadSettlements()
{
    if (m_loading)
        return;
    // The namespace selects the engine function; the bare name would find this method.
    const db::ResultSet rows = registration::LoadSettlements(hisDb(), filter());
    showColumns(DBGridEh1, m_list, rows, ReuploadColumns, int(std::size(ReuploadColumns)));
    if (!rows.empty())
        DBGridEh1->selectRow(0);
    // With no rows both upload buttons go off, which also covers a search that follows a
    // successful one.
    btdgbc->setEnabled(!rows.empty());
    btplbc->setEnabled(!rows.empty());
}

// Empties the list and locks the upload until the next load, so rows found under other choices
// cannot be sent.
void TFrmMZSF_YSZJBC::closeList()
{
    m_list->setRows(db::ResultSet());
    btdgbc->setEnabled(false);
    btplbc->setEnabled(false);
}

// Sends one bill of the list; row must be a valid index into m_list. The upload kind and the two
// dates are read from the controls now, not from the time of the search.
void TFrmMZSF_YSZJBC::uploadRow(int row)
{
    ui::DialogAsk ask(this);
    const interfaces::InsuranceWaitFn wait = [this](interfaces::SplashTimer t, interfaces::InsuranceReply& r) {
        // Reduces the splash result to the code UploadBill takes: 1 for mrOk, 2 for anything else.
        return interfaces::WaitForInsuranceReply(t, r, this) == interfaces::mrOk ? 1 : 2;
    };
    UploadBill(hisDb(), ask, kind(), BillOfRow(m_list->rows()[row]), edFromDate->date(), edToDate->date(), wait);
}

void TFrmMZSF_YSZJBC::btdgbcClick()
{
    if (m_list->rows().empty())
        return;
    const QModelIndex at = DBGridEh1->currentIndex();
    // Without a cursor in the grid the first bill is sent.
    uploadRow(at.isValid() ? at.row() : 0);
}

void TFrmMZSF_YSZJBC::btplbcClick()
{
    // One bill after the other, each waiting for its reply.
    const int count = m_list->rows().size();
    // The selection moves along, so the grid shows which bill is being sent. An exception from one
    // upload leaves the loop, and the bills after it are not sent.
    for (int row = 0; row < count; ++row) {
        DBGridEh1->selectRow(row);
        uploadRow(row);
    }
}

// Shows the imported rows stored under the operator logged in, so lists of other operators in the
// same table stay out of view.
void TFrmMZSF_YSZJBC::showImported()
{
    const db::ResultSet rows = hisDb().query(
        S("SELECT FWWDMC, YBDJH0, YSBZ00, JSFS00, YSXM00, YSZJ00, JYQK00, JSRQ00, KSBM00, KSMC00 FROM SF_YSZJSC_TEMP00 "
          "WHERE CZY000 = :lvCZY000"),
        {{S("lvCZY000"), session::gOperatorId}});
    m_sheet->setRows(rows);
}

// Imports a workbook of bills and prepares the upload: choose the file, store its rows, show them,
// widen the filter to cover them, then load the matching settlements. Each early return sets the
// record count to fit, and no settlement is loaded unless at least one row was imported.
void TFrmMZSF_YSZJBC::BTEXECLClick()
{
    Label6->setText(S("数据源记录数："));
    QFileDialog dialog(this, S("打开"));
    dialog.setObjectName(S("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({S("Excel 97-2003 工作簿 (*.xls)")});
    ui::DialogAsk ask(this);
    // Cancelling counts as no source: the count goes to 0 and the upload is locked, even if a list
    // was loaded before.
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        Label6->setText(S("数据源记录数：0"));
        btdgbc->setEnabled(false);
        btplbc->setEnabled(false);
        return;
    }
    CheckListImport in;
    try {
        in = ImportCheckList(hisDb(), dialog.selectedFiles().first(), session::gOperatorId);
    } catch (const std::exception& e) {
        // The save rolled back: the operator's earlier list stands.
        ui::ShowMessageForm(S("出错"), S("导入到临时表失败!"), QString::fromUtf8(e.what()));
        // The upload buttons keep their state here, unlike in the other failing cases, since the
        // earlier import is still in place.
        Label6->setText(S("数据源记录数：0"));
        return;
    }
    // A workbook that was refused, as opposed to an exception, brings its own caption and message.
    if (!in.ok) {
        ask.message(in.caption, in.message, Icon::Critical);
        Label6->setText(S("数据源记录数：0"));
        btdgbc->setEnabled(false);
        btplbc->setEnabled(false);
        return;
    }
    Label6->setText(S("数据源记录数：") + QString::number(in.rows));
    // The stored rows are shown before any complaint about single rows, so the operator can
    // compare the two. Faulty rows do not stop the others from being used.
    showImported();
    if (!in.rowErrors.isEmpty())
        ask.message(S("提示"), S("以下行未导入:\n") + in.rowErrors.join(u'\n'), Icon::Warning);
    // Must come before the dates are used: firstDate and lastDate are dereferenced below without a
    // check and so have to be set whenever rows is above 0.
    if (in.rows == 0) {
        btdgbc->setEnabled(false);
        btplbc->setEnabled(false);
        return;
    }
    // Clearing the number and resetting the centre each send a signal that would start a query on
    // a half-changed filter. The flag makes LoadSettlements() return at once until all fields are
    // set.
    m_loading = true;
    // The period covers whole days: bills dated from 3 to 5 March give 3 March 00:00:01 to 5 March
    // 23:59:59.
    edFromDate->setDate(*in.firstDate);
    edFromTime->setTime(QTime(0, 0, 1));
    edToDate->setDate(*in.lastDate);
    edToTime->setTime(QTime(23, 59, 59));
    // A cashier, number or centre left from an earlier search would drop imported bills from the
    // result.
    edCZY000->clear();
    edybdjh0->clear();
    edYBZXMC->setCurrentIndex(0);
    m_loading = false;
    ask.message(S("提示"), S("数据导入成功"), Icon::Information);
    // The import button works only with the check box ticked, so filter() now selects by the
    // imported list.
    LoadSettlements();
    // Turns to the settlements, ready for upload. This also disables the import button; returning
    // to the sheet tab enables it for another file.
    PageControl1->setCurrentIndex(0);
}

} // namespace his::registration
