/*
 * Builds a two-tab window: one tab reads a person sheet from a workbook and imports it, the other
 * lists imported patients and switches their fee class. An opened workbook stays in m_source until
 * it is closed or replaced; the import reads m_source, while the grid shows a separate copy. The
 * fee class in m_class is loaded once at construction and shared by the import, the query and the
 * change. The fee change works on the rows of the last query, so a list has to be loaded first.
 */
#include "TfrmMZYS_RYXXDRGL.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {

const char* const PersonSheet = "学生信息";

QRadioButton* namedRadio(QWidget* parent, const char* name, const char* text)
{
    auto* r = new QRadioButton(S(text), parent);
    r->setObjectName(S(name));
    return r;
}

// The sheet's rows as a result set whose columns are the first row's names.
db::ResultSet sheetRows(const sheet::XlsSheet& s)
{
    // A sheet without rows gives a set without columns; first() below needs at least one row.
    if (s.rows.isEmpty())
        return db::ResultSet();
    // Row 0 supplies the column names and is not a record, so a sheet of 5 rows yields 4 records.
    db::ResultSet out(s.rows.first());
    for (int r = 1; r < s.rows.size(); ++r) {
        // Cells go in as text just as the sheet holds them; this set feeds the grid only, not the
        // import.
        std::vector<db::Value> values;
        for (const QString& v : s.rows[r])
            values.emplace_back(v);
        out.append(std::move(values));
    }
    return out;
}

} // namespace

TfrmMZYS_RYXXDRGL::TfrmMZYS_RYXXDRGL(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZYS_RYXXDRGL"));
    setWindowTitle(S("人员信息导入管理"));
    // Must come before btnDRSJ is enabled and before showKind() runs, as both read it. It is not
    // reloaded while the window lives.
    m_class = LoadImportFeeClass(hisDb());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));

    // The source page.
    auto* source = new QWidget(PageControl1);
    btnTBtnSearch = printing::namedButton(source, "btnTBtnSearch", "打开文件");
    btnDataClose = printing::namedButton(source, "btnDataClose", "断开数据源");
    btnDataClose->setEnabled(false);
    btnDRSJ = printing::namedButton(source, "btnDRSJ", "导入数据");
    // Nothing else enables this button, so without a usable fee class no import can be started
    // from it.
    btnDRSJ->setEnabled(m_class.usable);
    btn1 = printing::namedButton(source, "btn1", "刷 新");
    auto* kinds = new QGroupBox(S("导入人员性质"), source);
    kinds->setObjectName(S("rgRYXZ"));
    rbUndergraduate = namedRadio(kinds, "rbUndergraduate", "本科生");
    rbGraduate = namedRadio(kinds, "rbGraduate", "研究生");
    // Checked before any signal is connected, so the caption is filled by the explicit showKind()
    // call that ends the constructor.
    rbUndergraduate->setChecked(true);
    auto* kl = new QHBoxLayout(kinds);
    kl->addWidget(rbUndergraduate);
    kl->addWidget(rbGraduate);
    pnlFBXX = new QLabel(S("导入费别"), source);
    pnlFBXX->setObjectName(S("pnlFBXX"));
    m_sheetModel = new printing::ResultSetModel(this);
    dbgrdh1 = printing::rowList(source, "dbgrdh1", m_sheetModel);
    pb1 = new QProgressBar(source);
    pb1->setObjectName(S("pb1"));
    pb1->setValue(0);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnTBtnSearch, btnDataClose, btnDRSJ, btn1})
        tools->addWidget(b);
    tools->addWidget(kinds);
    tools->addWidget(pnlFBXX, 1);
    auto* sl = new QVBoxLayout(source);
    sl->addLayout(tools);
    sl->addWidget(dbgrdh1);
    sl->addWidget(pb1);
    PageControl1->addTab(source, S("人员信息源"));

    // The patient page.
    auto* list = new QWidget(PageControl1);
    edtBLHFrom = printing::namedEdit(list, "edtBLHFrom");
    edtBLHEnd = printing::namedEdit(list, "edtBLHEnd");
    auto* fees = new QGroupBox(list);
    fees->setObjectName(S("rgFB"));
    rbAll = namedRadio(fees, "rbAll", "全部");
    rbImport = namedRadio(fees, "rbImport", "公费");
    rbSelfPay = namedRadio(fees, "rbSelfPay", "自费");
    rbAll->setChecked(true);
    auto* fl = new QHBoxLayout(fees);
    for (QRadioButton* r : {rbAll, rbImport, rbSelfPay})
        fl->addWidget(r);
    chkCZRQ = new QCheckBox(S("操作日期"), list);
    chkCZRQ->setObjectName(S("chkCZRQ"));
    chkCZRQ->setChecked(true);
    // The server's date rather than the workstation's clock, so a wrong local clock doesn't shift
    // the default range. Both ends start on the same day.
    const QDate today = hisDb().serverNow().date();
    dtpFrom = new QDateEdit(today, list);
    dtpFrom->setObjectName(S("dtpFrom"));
    dtpEnd = new QDateEdit(today, list);
    dtpEnd->setObjectName(S("dtpEnd"));
    for (QDateEdit* d : {dtpFrom, dtpEnd})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    btnCX = printing::namedButton(list, "btnCX", "查 询");
    btnXGFB = printing::namedButton(list, "btnXGFB", "修改费别");
    m_patients = new printing::ResultSetModel(this);
    dbgrdhBM_BRXXB0 = printing::rowList(list, "dbgrdhBM_BRXXB0", m_patients);
    lblFooter = new QLabel(S("总计：0"), list);
    lblFooter->setObjectName(S("lblFooter"));
    rzpnlXGFB = new QFrame(list);
    rzpnlXGFB->setObjectName(S("rzpnlXGFB"));
    rzpnlXGFB->setFrameShape(QFrame::StyledPanel);
    rbToImport = namedRadio(rzpnlXGFB, "rbToImport", "公费");
    rbToSelfPay = namedRadio(rzpnlXGFB, "rbToSelfPay", "自费");
    rbToImport->setChecked(true);
    btn6 = printing::namedButton(rzpnlXGFB, "btn6", "确定");
    btn7 = printing::namedButton(rzpnlXGFB, "btn7", "取消");
    auto* pl = new QHBoxLayout(rzpnlXGFB);
    for (QWidget* w : std::initializer_list<QWidget*>{rbToImport, rbToSelfPay, btn6, btn7})
        pl->addWidget(w);
    // Stays hidden until btnXGFB shows it; btn7 hides it again without changing anything.
    rzpnlXGFB->hide();
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(S("病历号"), list));
    filters->addWidget(edtBLHFrom);
    filters->addWidget(new QLabel(S("~"), list));
    filters->addWidget(edtBLHEnd);
    filters->addWidget(fees);
    filters->addWidget(chkCZRQ);
    filters->addWidget(dtpFrom);
    filters->addWidget(new QLabel(S("~"), list));
    filters->addWidget(dtpEnd);
    filters->addWidget(btnCX);
    filters->addWidget(btnXGFB);
    auto* ll = new QVBoxLayout(list);
    ll->addLayout(filters);
    ll->addWidget(rzpnlXGFB);
    ll->addWidget(dbgrdhBM_BRXXB0);
    ll->addWidget(lblFooter);
    PageControl1->addTab(list, S("病人信息表"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    PageControl1->setCurrentIndex(1);
    resize(980, 600);

    // Wraps a handler so that it runs through ui::guard with this window. The function is captured
    // by copy because it is called long after the constructor has returned.
    const auto guarded = [this](std::function<void()> f) { return [this, f] { ui::guard(this, f); }; };
    // One connection covers both choices: the two buttons exclude each other within their group
    // box, so choosing either one toggles rbUndergraduate.
    connect(rbUndergraduate, &QRadioButton::toggled, this, [this] { showKind(); });
    connect(btnTBtnSearch, &QPushButton::clicked, this, guarded([this] {
                QFileDialog dialog(this, S("打开文件"));
                dialog.setObjectName(S("OpenDialog"));
                dialog.setOption(QFileDialog::DontUseNativeDialog);
                dialog.setFileMode(QFileDialog::ExistingFile);
                dialog.setNameFilters({S("*.xls")});
                if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return;
                if (!dialog.selectedFiles().first().trimmed().isEmpty())
                    OpenSource(dialog.selectedFiles().first());
            }));
    // Reads the same file again to pick up changes made to it since; without an open source it
    // does nothing.
    connect(btn1, &QPushButton::clicked, this, guarded([this] {
                if (m_source)
                    OpenSource(m_path);
            }));
    connect(btnDataClose, &QPushButton::clicked, this, [this] {
        m_source.reset();
        m_sheetModel->setRows(db::ResultSet());
        btnDataClose->setEnabled(false);
    });
    connect(btnDRSJ, &QPushButton::clicked, this, guarded([this] { btnDRSJClick(); }));
    connect(btnCX, &QPushButton::clicked, this, guarded([this] { btnCXClick(); }));
    // Uses clicked, not toggled: a switch toggles two buttons and would run the query twice.
    // Clicking the button that is already checked also queries again.
    for (QRadioButton* r : {rbAll, rbImport, rbSelfPay})
        connect(r, &QRadioButton::clicked, this, guarded([this] { btnCXClick(); }));
    connect(btnXGFB, &QPushButton::clicked, this, [this] { rzpnlXGFB->show(); });
    connect(btn7, &QPushButton::clicked, this, [this] { rzpnlXGFB->hide(); });
    connect(btn6, &QPushButton::clicked, this, guarded([this] { btn6Click(); }));
    showKind();
}

// Anything but a checked rbGraduate counts as undergraduate, so there is always a kind to import
// under.
PersonKind TfrmMZYS_RYXXDRGL::kind() const
{
    return rbGraduate->isChecked() ? PersonKind::Graduate : PersonKind::Undergraduate;
}

void TfrmMZYS_RYXXDRGL::showKind() { pnlFBXX->setText(ImportPanelCaption(kind(), m_class)); }

// Drops the old source and empties the grid before reading, so a failed open leaves nothing that
// btnDRSJClick could import by mistake. m_path changes only on success.
void TfrmMZYS_RYXXDRGL::OpenSource(const QString& path)
{
    m_source.reset();
    m_sheetModel->setRows(db::ResultSet());
    sheet::XlsReadResult book = sheet::ReadXlsWorkbook(path);
    const sheet::XlsSheet* s = book.ok() ? sheet::FindSheet(book, S(PersonSheet)) : nullptr;
    // Two failures meet here: an unreadable workbook shows its own error, a readable one without
    // the expected sheet shows the fixed text.
    if (!s) {
        ui::ShowMessageForm(windowTitle(), book.ok() ? S("工作簿中没有工作表“学生信息”") : book.error, S("数据源出错，请检查！"));
        return;
    }
    m_path = path;
    // The move ends the use of s, which pointed into book; showSheet() therefore looks the sheet
    // up again in m_source.
    m_source = std::move(book);
    showSheet();
    btnDataClose->setEnabled(true);
}

// Requires m_source to be set and to contain the sheet, since both are dereferenced unchecked.
// OpenSource verifies this just before calling.
void TfrmMZYS_RYXXDRGL::showSheet()
{
    const sheet::XlsSheet* s = sheet::FindSheet(*m_source, S(PersonSheet));
    const db::ResultSet rows = sheetRows(*s);
    m_sheetModel->setRows(rows);
    const int cols = int(rows.columns().size());
    // Shares the visible width equally: 900 pixels over 7 columns gives 128.57, rounded to 129
    // each. Rounding can make the total a few pixels wider or narrower than the view.
    if (cols > 0)
        for (int c = 0; c < cols; ++c)
            dbgrdh1->setColumnWidth(c, qRound(double(dbgrdh1->viewport()->width()) / cols));
}

void TfrmMZYS_RYXXDRGL::btnDRSJClick()
{
    ui::DialogAsk ask(this);
    if (!m_source) {
        ask.message(S("警告"), S("请选择导入的EXCEL数据源"), Icon::Warning);
        return;
    }
    const sheet::XlsSheet* s = sheet::FindSheet(*m_source, S(PersonSheet));
    // The heading row counts as a row, so fewer than two means there is no person to import.
    if (!s || s->rows.size() < 2) {
        ask.message(S("警告"), S("无数据源可进行操作"), Icon::Warning);
        return;
    }
    if (ask.message(S("提示"), S("是否要将以下“") + PersonKindName(kind()) + S("”数据导入病人信息表中？"), Icon::Information,
                    Buttons::YesNo, Answer::Yes) != Answer::Yes)
        return;
    // Counts data rows without the heading: 31 sheet rows give a maximum of 30.
    pb1->setMaximum(int(s->rows.size() - 1));
    PersonImportResult result;
    // Failures arrive in two ways. An exception ends the import with an error message, while rows
    // that were refused come back in rowErrors and are listed under the completion message, one
    // per line.
    try {
        result = ImportPersons(hisDb(), *s, kind(), m_class, session::gOperatorId);
    } catch (const std::exception& e) {
        pb1->setValue(0);
        ui::ShowMessageForm(windowTitle(), QString::fromStdString(e.what()), S("数据导入失败"));
        return;
    }
    pb1->setValue(0);
    QString text = S("数据导入完毕！请核对");
    if (!result.rowErrors.isEmpty())
        text += S("\n以下行未导入:\n") + result.rowErrors.join(u'\n');
    ask.message(S("提示"), text, Icon::Information);
}

// Runs for the query button, for a click on a fee choice and after a fee change, reading the
// filter fields afresh each time. The dates are always passed along; byDate tells whether they are
// meant to apply.
void TfrmMZYS_RYXXDRGL::btnCXClick()
{
    PatientListFilter f;
    f.byDate = chkCZRQ->isChecked();
    f.from = dtpFrom->date();
    f.to = dtpEnd->date();
    f.fee = rbImport->isChecked()    ? PatientListFilter::Fee::Import
            : rbSelfPay->isChecked() ? PatientListFilter::Fee::SelfPay
                                     : PatientListFilter::Fee::All;
    f.recordFrom = edtBLHFrom->text();
    f.recordTo = edtBLHEnd->text();
    const db::ResultSet rows = ListImportedPatients(hisDb(), f, m_class);
    QStringList titles;
    // Headings are looked up by the upper-cased column name, so the case the database returns
    // doesn't matter. A column missing from the table keeps its own name.
    for (const QString& c : rows.columns()) {
        static const QHash<QString, QString> names{{S("BRID00"), S("病人ID")}, {S("BRBLH0"), S("病历号")}, {S("BRXM00"), S("姓名")},
                                                   {S("BRXB00"), S("性别")},   {S("BRCSRQ"), S("出生日期")}, {S("FBBH00"), S("费别")},
                                                   {S("FBMC00"), S("费别名称")}, {S("CZRQ00"), S("操作日期")}};
        titles << names.value(c.toUpper(), c);
    }
    m_patients->setRows(rows, titles);
    // Sets the state of every column, not just the two hidden ones, so a column hidden by an
    // earlier result shows again if its position now holds another field.
    for (int c = 0; c < rows.columns().size(); ++c) {
        const QString col = rows.columns()[c].toUpper();
        dbgrdhBM_BRXXB0->setColumnHidden(c, col == u"YBLB00" || col == u"YBMC00");
    }
    lblFooter->setText(S("总计：") + QString::number(rows.size()));
}

// Changes the patients now in the list, whatever the filter fields say by then; edits to the
// filter count only after the next query.
void TfrmMZYS_RYXXDRGL::btn6Click()
{
    if (m_patients->rows().empty())
        return;
    ui::DialogAsk ask(this);
    if (ask.message(S("提示"), S("是否将所查记录进行修改”费别？“"), Icon::Warning, Buttons::YesNo, Answer::Yes) == Answer::No)
        return;
    QList<qint64> ids;
    for (const db::Row& r : m_patients->rows())
        ids << r.integer(u"BRID00");
    // True moves the patients to the import class, false to self-pay.
    try {
        ChangeFeeClass(hisDb(), ids, rbToImport->isChecked(), m_class, session::gOperatorId, session::gOperatorName);
    } catch (const std::exception& e) {
        ui::ShowMessageForm(windowTitle(), QString::fromStdString(e.what()), S("更新出错"));
        return;
    }
    // Reached only on success, so the list shows the stored classes; after an error the old list
    // stays.
    btnCXClick();
}

} // namespace his::registration
