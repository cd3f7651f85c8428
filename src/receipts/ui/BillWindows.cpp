/*
 * Implements two dialogs: one edits the mapping of invoice detail fields, the other shows the log
 * of sent bills and uploads emergency ones. Both keep the last query result in m_rows beside a
 * grid model filled from it, and a grid row number is used as an index into m_rows. Changes
 * therefore go to the database first and the list is then read again. Database work runs inside
 * ui::guard, and a change of current row drives the fields or detail panes.
 */
#include "BillWindows.h"

#include "ReceiptWidgets.h"
#include "invoice/engine/EBillService.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "receipts/engine/BillMapping.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

QLineEdit* mappingEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

} // namespace

// Builds the widgets, then connects the signals, then loads. The load has to come last because
// reopen ends in rowChanged, which writes to the fields and buttons made here.
TFrmPJFPDY::TFrmPJFPDY(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmPJFPDY"));
    setWindowTitle(S("发票明细对应"));
    // Closing the dialog leaves the object alive, so its lifetime stays with its parent or
    // creator.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(880, 520);
    edPJBH00 = new QComboBox(this);
    edPJBH00->setObjectName(S("edPJBH00"));
    // Editable, so that rowChanged can show a stored value that is not among the listed ones;
    // setCurrentText would otherwise ignore it.
    edPJBH00->setEditable(true);
    edPJBH00->addItems({S("otherInfo"), S("chrgDetail"), S("itemOtherInfo")});
    edZDBH00 = mappingEdit(this, "edZDBH00");
    edZDMC00 = mappingEdit(this, "edZDMC00");
    edZDLX00 = new QComboBox(this);
    edZDLX00->setObjectName(S("edZDLX00"));
    edZDLX00->setEditable(true);
    edZDLX00->addItems({S("字符型"), S("数字型")});
    edSFFS00 = new QCheckBox(S("是否发送"), this);
    edSFFS00->setObjectName(S("edSFFS00"));
    edSFFS00->setChecked(true);
    edSJLYMC = mappingEdit(this, "edSJLYMC");
    edSJLYMC->setText(S("VW_SF_FP0000"));
    edPXXH00 = mappingEdit(this, "edPXXH00");
    BtnAdd = widgets::button(this, "BtnAdd", "增加(&A)");
    BtnDelete = widgets::button(this, "BtnDelete", "删除(&D)");
    BtnSave = widgets::button(this, "BtnSave", "保存(&S)");
    BtnRefresh = widgets::button(this, "BtnRefresh", "刷新(&R)");
    BtnPrint = widgets::button(this, "BtnPrint", "打印(&P)");
    BtnClose = widgets::button(this, "BtnClose", "退出(&X)");
    m_model = new widgets::RowsModel(this);
    DBGrid1 = widgets::gridView(this, "DBGrid1", m_model);
    auto* form = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {{"票据编号", edPJBH00}, {"字段编号", edZDBH00}, {"字段名称", edZDMC00},
                                                       {"字段类型", edZDLX00}, {"字段来源", edSJLYMC}, {"排序序号", edPXXH00}};
    // Places three fields to a row, a caption and its widget side by side. The fifth field has i =
    // 4, so it lands in row 1 with its caption in column 2 and its widget in column 3. The check
    // box takes row 2 below them.
    int i = 0;
    for (const auto& [caption, w] : fields) {
        form->addWidget(new QLabel(S(caption), this), i / 3, (i % 3) * 2);
        form->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    form->addWidget(edSFFS00, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnAdd, BtnDelete, BtnSave, BtnRefresh, BtnPrint, BtnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnSaveClick(); }); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnDeleteClick(); }); });
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnRefreshClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model belongs to the view's present model. reopen refills m_model in place;
    // giving the view another model would replace the selection model and leave this connection
    // behind.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    ui::guard(this, [this] { reopen(0); });
}

// m_rows is replaced before the grid is filled, because a row change raised during the refill
// reads it. The requested row is clamped to the new list: after deleting row 4 of five, four rows
// remain and row 3 is selected. A row of -1, meaning no current row, becomes 0.
void TFrmPJFPDY::reopen(int row)
{
    m_rows = listMappings(hisDb());
    widgets::showColumns(*m_model, m_rows,
                         {{"PJBH00", "票据编号"}, {"ZDBH00", "字段编号"}, {"ZDMC00", "字段名称"}, {"ZDLXMC", "字段类型"},
                          {"SFFSMC", "是否发送"}, {"SJLYMC", "字段来源"}, {"PXXH00", "序号"}});
    if (!m_rows.empty())
        DBGrid1->selectRow(qBound(0, row, m_rows.size() - 1));
    // Called directly as well, since an empty list or an unchanged current row may raise no signal
    // and the buttons would keep their old state.
    rowChanged();
}

// Copies the current row into the fields and switches to change mode "2" with that row's id, so
// moving to another row also ends an addition in progress. With no usable row the fields, id and
// mode stay as they were and just the buttons are updated.
void TFrmPJFPDY::rowChanged()
{
    const bool any = !m_rows.empty();
    BtnDelete->setEnabled(any);
    BtnSave->setEnabled(any);
    BtnPrint->setEnabled(any);
    const QModelIndex i = DBGrid1->currentIndex();
    if (!any || !i.isValid() || i.row() >= m_rows.size())
        return;
    const db::Row& r = m_rows[i.row()];
    edPJBH00->setCurrentText(r.str(u"PJBH00").trimmed());
    edZDBH00->setText(r.str(u"ZDBH00").trimmed());
    edZDMC00->setText(r.str(u"ZDMC00").trimmed());
    edZDLX00->setCurrentText(r.str(u"ZDLXMC").trimmed());
    edSJLYMC->setText(r.str(u"SJLYMC").trimmed());
    edPXXH00->setText(r.str(u"PXXH00").trimmed());
    edSFFS00->setChecked(r.str(u"SFFS00").trimmed() == u"1");
    m_id = r.integer(u"ID0000");
    m_mode = S("2");
}

// Clears the number, name and sort order but keeps the other fields, so a run of similar entries
// can be typed quickly. Mode "1" makes the next save an insertion.
void TFrmPJFPDY::BtnAddClick()
{
    edZDBH00->clear();
    edZDMC00->clear();
    edPXXH00->clear();
    m_mode = S("1");
    // An empty list has Save disabled, and the first mapping could not be stored without this.
    BtnSave->setEnabled(true);
    edZDBH00->setFocus();
}

// Adds or changes depending on m_mode, passing id 0 for an addition. A failed check shows its
// message and leaves the typed values in place.
void TFrmPJFPDY::BtnSaveClick()
{
    MappingEntry e{edPJBH00->currentText(), edZDBH00->text(), edZDMC00->text(), edZDLX00->currentText(),
                   edSJLYMC->text(),        edPXXH00->text(), edSFFS00->isChecked()};
    if (const auto blank = checkMapping(e)) {
        ui::message(this, {}, *blank, Icon::None);
        return;
    }
    // Read before the save, because reloading the list moves the selection.
    const int row = DBGrid1->currentIndex().row();
    const bool adding = m_mode == u"1";
    saveMapping(hisDb(), e, adding ? 0 : m_id);
    // After an addition the old row count serves as the target: with five rows before and six
    // after, index 5 is the last row. If the list did not grow, reopen clamps the index.
    reopen(adding ? int(m_rows.size()) : row);
}

// No is the preselected answer, and anything but Yes leaves the row alone. The id comes from the
// selected row, not from m_id. Reloading at the same index selects the row that moved up, or the
// last one.
void TFrmPJFPDY::BtnDeleteClick()
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid() || i.row() >= m_rows.size())
        return;
    if (ui::message(this, S("警告"), S("是否删除改记录!"), Icon::Critical, Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    // Short-lived when rows remain, as reopen calls rowChanged and that sets "2" again.
    m_mode = S("3");
    deleteMapping(hisDb(), m_rows[i.row()].integer(u"ID0000"));
    reopen(i.row());
}

void TFrmPJFPDY::BtnRefreshClick() { reopen(DBGrid1->currentIndex().row()); }

void TFrmPJFPDY::BtnPrintClick() { printing::PrintGridSheet(printing::sourceOf(*DBGrid1), {}, {}, {}); }

// Two query tabs sit on top and share one log grid and one pair of detail pages below. The signal
// handlers for dates, kind and tab test m_shown, so filling in defaults does not start queries.
TFrmSF_PJFSXX::TFrmSF_PJFSXX(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmSF_PJFSXX"));
    setWindowTitle(S("票据发送情况查询"));
    resize(1000, 640);
    PageTop = new QTabWidget(this);
    PageTop->setObjectName(S("PageTop"));
    auto* query = new QWidget(PageTop);
    auto* emergency = new QWidget(PageTop);
    PageTop->addTab(query, S("数据查询"));
    PageTop->addTab(emergency, S("应急开票数据上传"));
    const auto day = [](QWidget* parent, const char* name) {
        auto* d = new QDateEdit(parent);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    edFromDate = day(query, "edFromDate");
    edToDate = day(query, "edToDate");
    edCZY000 = widgets::staffLookup(query, "edCZY000", S("VW_SF_SFY000"));
    BtnQuery = widgets::button(query, "BtnQuery", "查询(&U)");
    BtnClose = widgets::button(query, "BtnClose", "退出(&X)");
    auto* q = new QHBoxLayout(query);
    // The order of this list is the order on screen, from left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(S("操作日期"), query), edFromDate, new QLabel(S("至"), query), edToDate,
                                                      new QLabel(S("操作员"), query), edCZY000, BtnQuery, BtnClose})
        q->addWidget(w);
    edYJFromDate = day(emergency, "edYJFromDate");
    edYJToDate = day(emergency, "edYJToDate");
    edYJCZY000 = widgets::staffLookup(emergency, "edYJCZY000", S("VW_SF_SFY000"));
    CBYJSHLX = new QComboBox(emergency);
    CBYJSHLX->setObjectName(S("CBYJSHLX"));
    CBYJSHLX->addItems({S("应急开票票据"), S("应急作废票据"), S("应急空白票据")});
    BtnYJQuery = widgets::button(emergency, "BtnYJQuery", "查询(&Q)");
    BtnUpload = widgets::button(emergency, "BtnUpload", "上传");
    BtnUploadAll = widgets::button(emergency, "BtnUploadAll", "全部上传");
    BtnYJClose = widgets::button(emergency, "BtnYJClose", "退出(&C)");
    auto* e = new QHBoxLayout(emergency);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(S("操作日期"), emergency), edYJFromDate, new QLabel(S("至"), emergency),
                                                      edYJToDate, new QLabel(S("操作员"), emergency), edYJCZY000, CBYJSHLX, BtnYJQuery,
                                                      BtnUpload, BtnUploadAll, BtnYJClose})
        e->addWidget(w);
    m_log = new widgets::RowsModel(this);
    DBGridLog = widgets::gridView(this, "DBGridLog", m_log);
    PageBottom = new QTabWidget(this);
    PageBottom->setObjectName(S("PageBottom"));
    auto* details = new QWidget(PageBottom);
    auto* contents = new QWidget(PageBottom);
    PageBottom->addTab(details, S("明细内容"));
    PageBottom->addTab(contents, S("发送内容"));
    m_items = new widgets::RowsModel(this);
    m_invoices = new widgets::RowsModel(this);
    DBGridItems = widgets::gridView(details, "DBGridItems", m_items);
    DBGridInvoices = widgets::gridView(details, "DBGridInvoices", m_invoices);
    auto* d = new QHBoxLayout(details);
    auto* itemsBox = new QVBoxLayout;
    itemsBox->addWidget(new QLabel(S("收费项目"), details));
    itemsBox->addWidget(DBGridItems);
    auto* invoicesBox = new QVBoxLayout;
    invoicesBox->addWidget(new QLabel(S("发票项目"), details));
    invoicesBox->addWidget(DBGridInvoices);
    d->addLayout(itemsBox);
    d->addLayout(invoicesBox);
    MemoSent = new QPlainTextEdit(contents);
    MemoSent->setObjectName(S("MemoSent"));
    MemoReturned = new QPlainTextEdit(contents);
    MemoReturned->setObjectName(S("MemoReturned"));
    for (QPlainTextEdit* m : {MemoSent, MemoReturned})
        m->setReadOnly(true);
    auto* c = new QHBoxLayout(contents);
    auto* sentBox = new QVBoxLayout;
    sentBox->addWidget(new QLabel(S("发送票据内容"), contents));
    sentBox->addWidget(MemoSent);
    auto* returnedBox = new QVBoxLayout;
    returnedBox->addWidget(new QLabel(S("返回票据内容"), contents));
    returnedBox->addWidget(MemoReturned);
    c->addLayout(sentBox);
    c->addLayout(returnedBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageTop);
    // Spare height is shared 2 to 1 between the log and the detail pages.
    layout->addWidget(DBGridLog, 2);
    layout->addWidget(PageBottom, 1);

    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnYJQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnEmergencyQueryClick(); }); });
    connect(BtnUpload, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnUploadClick(false); }); });
    connect(BtnUploadAll, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnUploadClick(true); }); });
    for (QPushButton* b : {BtnClose, BtnYJClose})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    // A changed date reruns the query at once, without the button.
    for (QDateEdit* dt : {edFromDate, edToDate})
        connect(dt, &QDateEdit::dateChanged, this, [this] {
            if (m_shown)
                ui::guard(this, [this] { BtnQueryClick(); });
        });
    for (QDateEdit* dt : {edYJFromDate, edYJToDate})
        connect(dt, &QDateEdit::dateChanged, this, [this] {
            if (m_shown)
                ui::guard(this, [this] { BtnEmergencyQueryClick(); });
        });
    connect(CBYJSHLX, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            ui::guard(this, [this] { BtnEmergencyQueryClick(); });
    });
    // The log grid is common to both tabs, so a switch has to refill it with the result belonging
    // to the tab now in front.
    connect(PageTop, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_shown)
            ui::guard(this, [this, page] { page == 0 ? BtnQueryClick() : BtnEmergencyQueryClick(); });
    });
    connect(DBGridLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ui::guard(this, [this] { showRow(); }); });
}

// Sets the defaults on the first showing and runs one query; later showings keep the user's
// choices and the loaded rows.
void TFrmSF_PJFSXX::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] {
        // Today is taken from the database connection's server time, so a workstation with a wrong
        // clock still starts on the server's day.
        const QDate today = hisDb().serverNow().date();
        for (QDateEdit* d : {edFromDate, edToDate, edYJFromDate, edYJToDate})
            d->setDate(today);
        PageTop->setCurrentIndex(0);
        for (his::widgets::TInputEditBDE* l : {edCZY000, edYJCZY000}) {
            widgets::applyLookupSettings(*l);
            // The operator name is filled in before the query below, so the first list is asked
            // for with the signed-in operator.
            l->setText(session::gOperatorName);
        }
        BtnQueryClick();
    });
    // Set after the defaults: the four setDate calls above would otherwise run a query for each
    // date that changes.
    m_shown = true;
}

// Common end of both queries. m_rows is stored before the grid is filled, because showRow indexes
// it. The two text panes are cleared here since showRow leaves them untouched when there is no row
// to show.
void TFrmSF_PJFSXX::showLog(const db::ResultSet& rows)
{
    m_rows = rows;
    MemoSent->clear();
    MemoReturned->clear();
    widgets::showColumns(*m_log, rows,
                         {{"FSZTMC", "状态"}, {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}, {"BRXM00", "病人姓名"},
                          {"CZYXM0", "操作员"}, {"JZDH00", "结账单号"}, {"PJH000", "票据号"}, {"JKBHMC", "类型"},
                          {"FHZT00", "返回状态"}, {"FHJG00", "错误信息"}, {"FHPJH0", "票据序号"}});
    if (!rows.empty())
        DBGridLog->selectRow(0);
    // Called even after selectRow, to cover an empty result and a current row that did not change.
    showRow();
}

// Loads the details of the current log row by its ID0000, with two queries per call. The sent and
// returned texts come from the row already in memory. An index outside m_rows empties the detail
// grids.
void TFrmSF_PJFSXX::showRow()
{
    const QModelIndex i = DBGridLog->currentIndex();
    if (!i.isValid() || i.row() >= m_rows.size()) {
        m_items->setRows(db::ResultSet());
        m_invoices->setRows(db::ResultSet());
        return;
    }
    const db::Row& r = m_rows[i.row()];
    const qint64 id = r.integer(u"ID0000");
    widgets::showColumns(*m_items, sentItems(hisDb(), id),
                         {{"XMMC00", "项目名称"}, {"XMLX00", "类型"}, {"ZFZ000", "字符值"}, {"SZZ000", "数字值"}});
    widgets::showColumns(*m_invoices, sentInvoiceLines(hisDb(), id),
                         {{"XMMC00", "本院发票名称"}, {"KPXMMC", "开票系统发票名称"}, {"SFJE00", "收费金额"}});
    MemoSent->setPlainText(r.str(u"PJNR00"));
    MemoReturned->setPlainText(r.str(u"PJFHNR"));
    // Opens the detail page or the raw text page according to the row's interface type; this
    // overrides the page the user had open.
    PageBottom->setCurrentIndex(showsDetails(int(r.integer(u"JKLXBH"))) ? 0 : 1);
}

void TFrmSF_PJFSXX::BtnQueryClick()
{
    showLog(querySendingLog(hisDb(), edFromDate->date(), edToDate->date(), edCZY000->text()));
}

// The kind chosen in the combo box is part of the query, and the upload buttons follow the result
// because they act on m_rows. The plain query does not set them; coming back to the emergency tab
// runs this again.
void TFrmSF_PJFSXX::BtnEmergencyQueryClick()
{
    showLog(queryEmergencyLog(hisDb(), edYJFromDate->date(), edYJToDate->date(), edYJCZY000->text(),
                              emergencyKindOf(CBYJSHLX->currentText())));
    BtnUpload->setEnabled(!m_rows.empty());
    BtnUploadAll->setEnabled(!m_rows.empty());
}

// Gathers either the listed rows' ids in list order or just the current row's id, and returns
// silently when a single upload has no current row.
void TFrmSF_PJFSXX::BtnUploadClick(bool all)
{
    QList<qint64> ids;
    if (all) {
        for (const db::Row& r : m_rows)
            ids << r.integer(u"ID0000");
    } else {
        const QModelIndex i = DBGridLog->currentIndex();
        if (!i.isValid() || i.row() >= m_rows.size())
            return;
        ids << m_rows[i.row()].integer(u"ID0000");
    }
    // Declared before the service that is given it, so it is destroyed after the service.
    ui::DialogAsk ask(this);
    invoice::EBillService service(hisDb(), ask, session::loggedInOperator());
    // The kind is read from the combo box again. It matches the rows on screen because a change of
    // the combo box runs the query anew.
    const Upload done = uploadEmergency(service, ask, ids, emergencyKindOf(CBYJSHLX->currentText()), all);
    // When something was sent the list is read again to show the new state; otherwise the rows and
    // the selection are kept.
    if (done.sent)
        BtnEmergencyQueryClick();
}

} // namespace his::receipts
