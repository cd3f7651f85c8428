/*
 * Tops up the cards of a contracted unit's members in bulk, voids their balances and maintains who
 * belongs to the unit. BitBtn_cxClick loads the members into MemberRowsModel, and the ticks held
 * there decide whom the booking, deletion and removal buttons act on. Top-ups and balance voiding
 * may first need a second person to sign in through the small dialog. After a run that was not
 * refused, report loads the list again, which also rebuilds the ticks. A side panel shows the
 * top-ups of one person and follows the member row.
 */
#include "UnitTopUpWindows.h"
#include "printing/ui/Widgets.h"

#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Authentication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

QLineEdit* topUpLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

} // namespace

// The member rows with their ticks, kept in the window only (a cached copy) until the next query.
class MemberRowsModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    void reset(db::ResultSet rows, const QStringList& titles)
    {
        // Sized and filled before setRows, because data indexes ticks by row without a range check
        // and a view may ask for cells as soon as the new rows are announced.
        ticks.assign(size_t(rows.size()), false);
        for (int i = 0; i < rows.size(); ++i)
            ticks[size_t(i)] = rows[i].integer(u"CHECK0") == 1;
        setRows(std::move(rows), titles);
    }
    void toggle(int row)
    {
        // The space key passes the row of the current index, which is -1 when the grid has none.
        if (row < 0 || row >= int(ticks.size()))
            return;
        ticks[size_t(row)] = !ticks[size_t(row)];
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 0 is answered from ticks, not from the loaded CHECK0 value, so it shows changes
        // made since the query. Other roles and columns fall through to the base model.
        if (index.isValid() && index.column() == 0) {
            if (role == Qt::CheckStateRole)
                return ticks[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return ticks[size_t(index.row())] ? S("1") : S("0");
        }
        return ResultSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = ResultSetModel::flags(index);
        // A tick box is worked by the item delegate and not by an editor, so it reacts to the
        // mouse although the grid has NoEditTriggers.
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Nothing but the tick in column 0 can be changed through the model; false tells the view
        // that the edit was refused.
        if (index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        ticks[size_t(index.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        return true;
    }
    // One entry per row of rows(), in the same order. Code that changes an entry has to emit
    // dataChanged as well, or the view keeps showing the old tick.
    std::vector<bool> ticks;
};

TfrmMZSF_DWJKYZ::TfrmMZSF_DWJKYZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_DWJKYZ"));
    setWindowTitle(S("特约单位就诊卡充值验证"));
    edtUser = topUpLine(this, "edtUser");
    edtPasswd = topUpLine(this, "edtPasswd");
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnOK = printing::namedButton(this, "btnOK", "确定(&Y)");
    btnExit = printing::namedButton(this, "btnExit", "退出(&X)");
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(S("胸卡号"), this), 0, 0);
    form->addWidget(edtUser, 0, 1);
    form->addWidget(new QLabel(S("口  令"), this), 1, 0);
    form->addWidget(edtPasswd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("请输入有效的胸卡号与口令"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Both edits go through eventFilter so that Enter moves from badge to password and then
    // confirms.
    edtUser->installEventFilter(this);
    edtPasswd->installEventFilter(this);
}

void TfrmMZSF_DWJKYZ::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtUser->setFocus();
}

bool TfrmMZSF_DWJKYZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtUser)
                edtPasswd->setFocus();
            else
                btnOK->click();
            // Consumed here, because QDialog answers an Enter that reaches it by clicking its
            // default button, which would confirm while the password is still empty.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMZSF_DWJKYZ::btnOKClick()
{
    // ConfirmTopUpVerifier decides; this method only carries out what the returned entry asks for.
    // The password check is handed in as a function, so it is called from there and not before.
    const VerifierEntry e = ConfirmTopUpVerifier(
        hisDb(), edtUser->text(), edtPasswd->text(), session::gOperatorId, session::gSystemCode,
        [](const QString& badge, const QString& password) {
            return widgets::VerifyUser(hisDb(), session::gSystemCode, badge, password, widgets::NameSource::Typed);
        });
    if (e.confirmed) {
        accept();
        return;
    }
    // The message comes before the focus is set, since the box takes the focus while it is open.
    // The dialog itself stays open for another try.
    ui::message(this, QString(), e.error, ui::Icon::Critical);
    if (e.clearPassword)
        edtPasswd->clear();
    // Any value other than edtPasswd sends the focus to the badge number.
    QLineEdit* focus = e.focus == u"edtPasswd" ? edtPasswd : edtUser;
    focus->setFocus();
    // With the text selected, the next key typed or badge scanned replaces the old number.
    if (e.selectBadge)
        edtUser->selectAll();
}

TFRMMZSF_DWJK00::TFRMMZSF_DWJK00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FRMMZSF_DWJK00"));
    setWindowTitle(S("特约单位就诊卡充值"));
    setAttribute(Qt::WA_DeleteOnClose);
    Com_dwmc = new QComboBox(this);
    Com_dwmc->setObjectName(S("Com_dwmc"));
    Edit_qnl = topUpLine(this, "Edit_qnl");
    Edit_znl = topUpLine(this, "Edit_znl");
    for (QLineEdit* e : {Edit_qnl, Edit_znl})
        e->setMaxLength(4);
    Edit_kh = topUpLine(this, "Edit_kh");
    Edit_xm = topUpLine(this, "Edit_xm");
    com_sex = new QComboBox(this);
    com_sex->setObjectName(S("com_sex"));
    com_sex->addItems({S("全部"), S("男"), S("女")});
    Edit_nf = topUpLine(this, "Edit_nf");
    BitBtn_cx = printing::namedButton(this, "BitBtn_cx", "查询");
    BitBtn_tc = printing::namedButton(this, "BitBtn_tc", "退出");
    auto* top = new QGridLayout;
    // Label and field take grid columns 2 * col and 2 * col + 1. The second row fills pairs 0 to
    // 2, which leaves columns 6 and 7 for the two buttons.
    const auto put = [&top, this](int row, int col, const char* label, QWidget* w) {
        top->addWidget(new QLabel(S(label), this), row, col * 2);
        top->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, "单位：", Com_dwmc), put(0, 1, "出生年份 从", Edit_qnl), put(0, 2, "至", Edit_znl), put(0, 3, "卡号:", Edit_kh);
    put(1, 0, "姓名:", Edit_xm), put(1, 1, "性别", com_sex), put(1, 2, "年份:", Edit_nf);
    top->addWidget(BitBtn_cx, 1, 6);
    top->addWidget(BitBtn_tc, 1, 7);

    auto* group = new QGroupBox(S("年度充值对象"), this);
    group->setObjectName(S("GroupBox1"));
    DBGridEh1 = new QTableView(group);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new MemberRowsModel(this);
    DBGridEh1->setModel(m_model);
    (new QVBoxLayout(group))->addWidget(DBGridEh1);

    Label13 = new QLabel(S("卡号"), this);
    Label13->setObjectName(S("Label13"));
    EditKH = topUpLine(this, "EditKH");
    EditXM = topUpLine(this, "EditXM");
    EditXM->setReadOnly(true);
    BitBtn8 = printing::namedButton(this, "BitBtn8", "增加");
    BitBtn6 = printing::namedButton(this, "BitBtn6", "全选");
    BitBtn7 = printing::namedButton(this, "BitBtn7", "全弃");
    Edit_je = topUpLine(this, "Edit_je");
    Bitn_ok = printing::namedButton(this, "Bitn_ok", "充值");
    CheckBox1 = new QCheckBox(S("明细查询"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    Edit_locate = topUpLine(this, "Edit_locate");
    BitBtn4 = printing::namedButton(this, "BitBtn4", "定位");
    auto* middle = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label13, EditKH, EditXM, BitBtn8, BitBtn6, BitBtn7})
        middle->addWidget(w);
    middle->addWidget(new QLabel(S("充值额:"), this));
    middle->addWidget(Edit_je);
    middle->addWidget(Bitn_ok);
    middle->addWidget(CheckBox1);
    middle->addWidget(new QLabel(S("匹配值:"), this));
    middle->addWidget(Edit_locate);
    middle->addWidget(BitBtn4);

    Panel6 = new QWidget(this);
    Panel6->setObjectName(S("Panel6"));
    BitBtn2 = printing::namedButton(Panel6, "BitBtn2", "余额作废");
    BitBtn5 = printing::namedButton(Panel6, "BitBtn5", "删除");
    BitBtn9 = printing::namedButton(Panel6, "BitBtn9", "移出");
    BitBtn9->setToolTip(S("'移出'：指退出特约单位，就诊卡还可以正常使用！"));
    BitBtn3 = printing::namedButton(Panel6, "BitBtn3", "打印");
    auto* panel = new QHBoxLayout(Panel6);
    for (QPushButton* b : {BitBtn2, BitBtn5, BitBtn9, BitBtn3})
        panel->addWidget(b);

    // One patient's transfers of a year, shown while "明细查询" is ticked.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(S("Panel4"));
    Edit_nf00 = topUpLine(Panel4, "Edit_nf00");
    Edit_kh00 = topUpLine(Panel4, "Edit_kh00");
    Edit_xm00 = topUpLine(Panel4, "Edit_xm00");
    BitBtn1 = printing::namedButton(Panel4, "BitBtn1", "查询");
    auto* detailGroup = new QGroupBox(S("个人明细"), Panel4);
    detailGroup->setObjectName(S("GroupBox2"));
    DBGridEh2 = new QTableView(detailGroup);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detail = new printing::ResultSetModel(this);
    DBGridEh2->setModel(m_detail);
    (new QVBoxLayout(detailGroup))->addWidget(DBGridEh2);
    auto* detailBar = new QHBoxLayout;
    for (auto [label, edit] : {std::pair{"年份:", Edit_nf00}, {"卡号:", Edit_kh00}, {"姓名:", Edit_xm00}}) {
        detailBar->addWidget(new QLabel(S(label), Panel4));
        detailBar->addWidget(edit);
    }
    detailBar->addWidget(BitBtn1);
    auto* detailLayout = new QVBoxLayout(Panel4);
    detailLayout->addLayout(detailBar);
    detailLayout->addWidget(detailGroup);
    // While the panel is hidden, reloading the members or clicking a row runs no detail query,
    // because both test isVisible first.
    Panel4->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(middle);
    layout->addWidget(Panel6);
    layout->addWidget(Panel4);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BitBtn_cx, &QPushButton::clicked, this, guarded([this] { BitBtn_cxClick(); }));
    connect(BitBtn_tc, &QPushButton::clicked, this, &QWidget::close);
    // Select all and select none load the list again with tickAll on or off; they do not flip the
    // existing ticks. The filter edits as they stand at that moment decide which rows come back.
    connect(BitBtn6, &QPushButton::clicked, this, guarded([this] { BitBtn_cxClick(true); }));
    connect(BitBtn7, &QPushButton::clicked, this, guarded([this] { BitBtn_cxClick(); }));
    connect(Bitn_ok, &QPushButton::clicked, this, guarded([this] { Bitn_okClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, guarded([this] { BitBtn8Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(BitBtn9, &QPushButton::clicked, this, guarded([this] { BitBtn9Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    // m_shown is set at the end of the first showEvent, so an index change made while the window
    // is being set up does not start a query.
    connect(com_sex, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (m_shown)
                    BitBtn_cxClick();
            }));
    connect(Edit_nf, &QLineEdit::textChanged, this, [this] { yearChanged(); });
    // Text that is no amount turns the button off and a non-zero amount turns it on. Zero leaves
    // the state as it was, so Bitn_okClick has to deal with zero itself.
    connect(Edit_je, &QLineEdit::textChanged, this, [this] {
        const std::optional<Money> amount = typedAmount(Edit_je->text().trimmed());
        if (!amount)
            Bitn_ok->setEnabled(false);
        else if (!amount->isZero())
            Bitn_ok->setEnabled(true);
    });
    // A click also picks the column that BitBtn4Click searches, with the card number as fallback
    // when the column has no name.
    connect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        m_locateColumn = m_model->rows().columns().value(index.column(), S("ICKH00"));
        if (Panel4->isVisible())
            ui::guard(this, [&] { showDetailOf(index.row()); });
    });
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, guarded([this] {
                Panel4->setVisible(CheckBox1->isChecked());
                if (!CheckBox1->isChecked())
                    return;
                // Cleared first, so that a panel opened over an empty member list does not show
                // the person from last time.
                for (QLineEdit* e : {Edit_nf00, Edit_kh00, Edit_xm00})
                    e->clear();
                // Without a current row the first member is shown.
                if (m_model->rowCount() > 0)
                    showDetailOf(DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : 0);
            }));
    // Keys of these widgets go through eventFilter, where Enter in a widget without a rule of its
    // own moves to BitBtn_cx. A field added here needs its place in that chain.
    for (QWidget* w : std::initializer_list<QWidget*>{Com_dwmc, Edit_qnl, Edit_znl, Edit_kh, Edit_xm, Edit_nf, EditKH,
                                                      Edit_locate, DBGridEh1, Edit_nf00, Edit_kh00, Edit_xm00})
        w->installEventFilter(this);
}

TopUpContext TFRMMZSF_DWJK00::context() const
{
    TopUpContext c;
    c.operatorId = session::gOperatorId;
    c.operatorName = session::gOperatorName;
    c.site970218 = session::gSiteHospitalId.trimmed() == u"970218";
    // isHidden is true only if the panel itself was hidden, whereas isVisible would also be false
    // while the whole window is not on screen. Since the restriction hangs on this, hiding or
    // showing Panel6 for another reason at this site would change which bookings are let through.
    c.restricted = c.site970218 && Panel6->isHidden();
    return c;
}

void TFRMMZSF_DWJK00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] {
        for (QLineEdit* e : {Edit_qnl, Edit_znl, Edit_kh, Edit_xm, Edit_locate})
            e->clear();
        Edit_je->setText(S("0"));
        Bitn_ok->setEnabled(false);
        // The new text runs yearChanged, so Bitn_ok and BitBtn2 take their state from the year
        // check after the line above.
        Edit_nf->setText(hisDb().serverNow().toString(S("yyyy")));
        // At this site the panel is shown only if YGXZ00 contains a 5, and hiding it also makes
        // context() restricted. Other sites keep the panel as built.
        if (session::gSiteHospitalId.trimmed() == u"970218") {
            const QString kind = hisDb()
                                     .queryValue(S("SELECT YGXZ00 FROM BM_YGBM00 WHERE YGBH00 = :id"), {{S("id"), session::gOperatorId}})
                                     .toString();
            Panel6->setVisible(kind.contains(u'5'));
        }
        m_units = TopUpUnits(hisDb());
        Com_dwmc->clear();
        // The unit ID travels as item data, so queries read currentData and do not depend on the
        // position or wording of the entry.
        for (const TopUpUnit& u : m_units)
            Com_dwmc->addItem(u.itemText(), u.id);
        // With no units nothing is selected; currentData is then invalid and converts to unit ID
        // 0.
        Com_dwmc->setCurrentIndex(m_units.empty() ? -1 : 0);
        com_sex->setCurrentIndex(0);
        Com_dwmc->setFocus();
    });
    m_shown = true;
}

// Four characters of a year: the bookings only in the current year.
void TFRMMZSF_DWJK00::yearChanged()
{
    // While fewer than four characters are typed the buttons keep their state, and the server is
    // not asked for the time at each key.
    if (Edit_nf->text().size() != 4)
        return;
    const bool current = Edit_nf->text() == hisDb().serverNow().toString(S("yyyy"));
    Bitn_ok->setEnabled(current);
    BitBtn2->setEnabled(current);
}

// Loads the members that match the filter edits. Adding, deleting, moving out and finished
// bookings end here too, so figures on screen come from the database again. Ticks set by hand are
// lost: the new ones come from the CHECK0 column of the returned rows.
void TFRMMZSF_DWJK00::BitBtn_cxClick(bool tickAll)
{
    MemberFilter f;
    f.unitId = Com_dwmc->currentData().toLongLong();
    f.fromYear = Edit_qnl->text();
    f.toYear = Edit_znl->text();
    f.cardNo = Edit_kh->text();
    f.sex = com_sex->currentText();
    f.name = Edit_xm->text();
    f.year = Edit_nf->text();
    f.tickAll = tickAll;
    // Titles are matched to columns by position, so this list has to follow the column order of
    // UnitMembers.
    m_model->reset(UnitMembers(hisDb(), f),
                   {S("选择标志"), QString(), S("卡号"), S("姓名"), S("出生日期"), S("单位名称"), QString(), S("性别"), QString(),
                    S("当前余额"), S("费用"), S("年度充值额"), QString(), QString()});
    // Hidden by name after the rows are set, when the columns are known. They stay in the data,
    // where ticked() still reads BRID00.
    for (const char* hidden : {"BRID00", "BRNL00", "TYDWID", "BCJFJE"})
        DBGridEh1->setColumnHidden(int(m_model->rows().columns().indexOf(QString::fromLatin1(hidden))), true);
    if (m_model->rowCount() > 0)
        DBGridEh1->selectRow(0);
    // Also right for an empty list: showDetailOf then clears the card number.
    if (Panel4->isVisible())
        showDetailOf(0);
    // A patient looked up before the reload is forgotten, so BitBtn8 adds nobody until a number
    // has been looked up again.
    m_foundPatient = 0;
}

// The detail panel follows a member row: its card number, the year of the figures, no name.
void TFRMMZSF_DWJK00::showDetailOf(int row)
{
    Edit_nf00->setText(Edit_nf->text());
    Edit_xm00->clear();
    // A row outside the list gives an empty card number; the query still runs, and MemberTopUps
    // decides whether that is an error.
    Edit_kh00->setText(row >= 0 && row < m_model->rows().size() ? m_model->rows()[row].str(u"ICKH00").trimmed() : QString());
    BitBtn1Click();
}

void TFRMMZSF_DWJK00::BitBtn1Click()
{
    const MemberTopUpDetail detail = MemberTopUps(hisDb(), Edit_nf00->text(), Edit_kh00->text(), Edit_xm00->text());
    if (!detail.error.isEmpty()) {
        // Emptied so that rows of the person shown before do not stay beside the newly entered
        // number.
        m_detail->setRows(db::ResultSet());
        ui::message(this, QString(), detail.error, ui::Icon::Information);
        Edit_kh00->setFocus();
        return;
    }
    m_detail->setRows(detail.rows, {S("卡号"), S("姓名"), S("充值时间"), S("充值额")});
}

// Walks rows and ticks with one index, which works because MemberRowsModel fills both together.
// The money from ZZYE00 is the figure of the last query and is not read again here.
std::vector<TopUpMember> TFRMMZSF_DWJK00::ticked() const
{
    std::vector<TopUpMember> out;
    const db::ResultSet& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (m_model->ticks[size_t(i)])
            out.push_back({rows[i].integer(u"BRID00"), rows[i].str(u"BRXM00"), rows[i].str(u"DWMC00"), rows[i].money(u"ZZYE00")});
    return out;
}

std::vector<qint64> TFRMMZSF_DWJK00::tickedIds() const
{
    std::vector<qint64> ids;
    for (const TopUpMember& m : ticked())
        ids.push_back(m.patientId);
    return ids;
}

bool TFRMMZSF_DWJK00::verified()
{
    // Unless the parameter is Y, and N is the default, no second person is asked and the action
    // goes ahead. With Y, cancelling the dialog returns false and the caller has to stop.
    if (session::parameterValue(S("SF_SFDWJKXYYZ"), S("N")).trimmed() != u"Y")
        return true;
    TfrmMZSF_DWJKYZ dialog(this);
    return ui::runModal(dialog) == QDialog::Accepted;
}

void TFRMMZSF_DWJK00::report(const TopUpRun& run)
{
    // A refused run returns without a reload, so the ticks survive and the operator can correct
    // the entry and try again.
    if (!run.refusal.isEmpty()) {
        ui::message(this, QString(), run.refusal, ui::Icon::Information);
        return;
    }
    // Bookings succeed or fail one by one. If one of three members fails, one message appears, and
    // the reload afterwards still shows the new state of the other two.
    for (const MemberBooking& b : run.bookings)
        if (!b.booked)
            ui::ShowMessageForm(S("门诊预交金操作失败"), b.message, b.detail);
    BitBtn_cxClick();
}

void TFRMMZSF_DWJK00::Bitn_okClick()
{
    // Neither rows nor columns is the state before the first query, so one is run now and ticked()
    // works on its result.
    if (m_model->rowCount() == 0 && m_model->rows().columns().isEmpty())
        BitBtn_cxClick();
    const std::vector<TopUpMember> members = ticked();
    if (members.empty()) {
        ui::message(this, QString(), S("请选中要充值的病人！"), ui::Icon::Information);
        return;
    }
    // In a restricted context only a negative amount gets past the test below: 100 takes the early
    // branch, while -100 goes on to verified().
    const std::optional<Money> amount = typedAmount(Edit_je->text().trimmed());
    // Refusals that book nothing come before the second person is asked.
    if (!amount || amount->isZero() || (context().restricted && *amount >= Money())) {
        // TopUpMembers is called even so, because it supplies the refusal text that report shows.
        // It is given the text as typed, not the parsed amount.
        report(TopUpMembers(hisDb(), members, Edit_je->text(), context()));
        return;
    }
    if (!verified())
        return;
    report(TopUpMembers(hisDb(), members, Edit_je->text(), context()));
}

void TFRMMZSF_DWJK00::BitBtn2Click()
{
    const std::vector<TopUpMember> members = ticked();
    if (members.empty()) {
        ui::message(this, QString(), S("请选中要充值的病人！"), ui::Icon::Information);
        return;
    }
    // Voiding balances takes money off accounts: asked, and confirmed like a top-up.
    if (ui::message(this, S("确认"), S("确认作废选中病人的余额吗?"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No)
        != ui::Answer::Yes)
        return;
    // Asked after the question above, so an operator who answers No does not call a second person
    // for nothing.
    if (!verified())
        return;
    report(VoidMemberBalances(hisDb(), members, context()));
}

void TFRMMZSF_DWJK00::BitBtn8Click()
{
    // The ID is set only when Enter in EditKH has found a patient. A number typed without Enter
    // adds nobody, but the edits are still cleared and the list reloaded.
    if (m_foundPatient != 0) {
        // The unit name is what follows the first closing bracket: "12)ABC" gives "ABC". Without a
        // bracket indexOf returns -1, so mid starts at 0 and takes the whole text.
        const QString text = Com_dwmc->currentText();
        AddUnitMember(hisDb(), m_foundPatient, Com_dwmc->currentData().toLongLong(), text.mid(text.indexOf(u')') + 1));
    }
    m_foundPatient = 0;
    EditKH->clear();
    EditXM->clear();
    BitBtn_cxClick();
}

void TFRMMZSF_DWJK00::BitBtn5Click()
{
    const std::vector<qint64> ids = tickedIds();
    if (ids.empty()) {
        ui::message(this, QString(), S("请选中要删除的病人！"), ui::Icon::Information);
        return;
    }
    if (ui::message(this, S("确认"), S("确认删除选中病人吗?"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // Caught here so that the operator sees this short message. The list is not reloaded after a
    // failure, which keeps the ticks for another try.
    try {
        DeleteUnitMembers(hisDb(), ids);
    } catch (const std::exception&) {
        ui::message(this, QString(), S("删除失败！"), ui::Icon::Information);
        return;
    }
    BitBtn_cxClick();
}

void TFRMMZSF_DWJK00::BitBtn9Click()
{
    const std::vector<qint64> ids = tickedIds();
    if (ids.empty()) {
        ui::message(this, QString(), S("请选中要退出特约单位的病人！"), ui::Icon::Information);
        return;
    }
    if (ui::message(this, S("确认"), S("确认选中病人退出特约单位吗?"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // A failure is handled as in BitBtn5Click: a message, no reload, and the ticks stay.
    try {
        RemoveUnitMembers(hisDb(), ids);
    } catch (const std::exception&) {
        ui::message(this, QString(), S("移出失败！"), ui::Icon::Information);
        return;
    }
    BitBtn_cxClick();
}

void TFRMMZSF_DWJK00::BitBtn3Click()
{
    const QString text = Com_dwmc->currentText();
    const QString today = hisDb().serverNow().toString(S("yyyy-MM-dd"));
    // today has the form yyyy-MM-dd, so left(4) is the server's current year. The unit name is cut
    // after its closing bracket as in BitBtn8Click and limited to 30 characters.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), session::gHospitalShortName + S("门诊预交金转帐充值"),
                             S("充值年度:") + today.left(4) + S(" 充值单位:") + text.mid(text.indexOf(u')') + 1).left(30),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today, {}, {}, {},
                             this);
}

void TFRMMZSF_DWJK00::BitBtn4Click()
{
    const db::ResultSet& rows = m_model->rows();
    // Compares the whole value, ignoring case and outer blanks, so part of a name does not match.
    // The search starts at the top each time, and pressing the button again finds the same row.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].str(m_locateColumn).trimmed().compare(Edit_locate->text().trimmed(), Qt::CaseInsensitive) == 0) {
            DBGridEh1->selectRow(i);
            return;
        }
    ui::message(this, QString(), S("找不到匹配的纪录!"), ui::Icon::Information);
}

bool TFRMMZSF_DWJK00::eventFilter(QObject* watched, QEvent* event)
{
    // The flag stops a second message: opening the box moves the focus again, and a further
    // FocusOut from a year edit would otherwise run the same check while the box is still open.
    if (event->type() == QEvent::FocusOut && (watched == Edit_qnl || watched == Edit_znl) && !m_checkingYear) {
        auto* year = static_cast<QLineEdit*>(watched);
        const QString refusal = BirthYearRefusal(year->text(), watched == Edit_znl);
        if (!refusal.isEmpty()) {
            m_checkingYear = true;
            ui::message(this, QString(), refusal, ui::Icon::Information);
            m_checkingYear = false;
            // Back once the focus change that left the year is over.
            QTimer::singleShot(0, year, [year] { year->setFocus(); });
        }
        // The event is passed on even after a refusal, so that the edit completes its own handling
        // of losing the focus.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == DBGridEh1) {
        if (key == Qt::Key_Space) {
            m_model->toggle(DBGridEh1->currentIndex().row());
            // Consumed, because the item delegate also toggles a tick box on the space key and
            // would undo the change when column 0 is current.
            return true;
        }
        return false;
    }
    // A combo box jumps to a matching entry when letters are typed. Swallowing other keys means
    // the unit changes only by the arrow keys or the mouse, not by a stray key or a card number
    // typed in the wrong place.
    if (watched == Com_dwmc && !enter && key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Tab)
        return true;
    if (!enter)
        return QWidget::eventFilter(watched, event);
    // From here on Enter is consumed in every branch, including those that end early after a
    // message.
    bool handled = true;
    ui::guard(this, [&] {
        if (watched == EditKH) {
            const QString typed = EditKH->text().trimmed();
            if (typed.isEmpty()) {
                // Enter in the empty edit switches between card number and medical record number.
                // The label text is itself the switch: the query below compares it to choose the
                // column, so rewording it would break the look-up.
                Label13->setText(Label13->text() == u"卡号" ? S("病历号") : S("卡号"));
                return;
            }
            const db::ResultSet found =
                hisDb().query(Label13->text() == u"卡号" ? S("SELECT BRID00, BRXM00 FROM vw_sf_dwjkbrxx WHERE ICKH00 = :v")
                                                         : S("SELECT BRID00, BRXM00 FROM vw_sf_dwjkbrxx WHERE BRBLH0 = :v"),
                              {{S("v"), typed}});
            if (found.empty()) {
                // Without this, BitBtn8 could add the patient found by an earlier look-up.
                m_foundPatient = 0;
                ui::message(this, QString(), S("此卡号不存在！"), ui::Icon::Information);
                return;
            }
            // If several rows match, the first one is taken.
            m_foundPatient = found[0].integer(u"BRID00");
            EditXM->setText(found[0].str(u"BRXM00"));
            return;
        }
        // In the detail panel Enter goes from year to card number to name and then to BitBtn1, so
        // a second Enter can start the query.
        if (watched == Edit_nf00 || watched == Edit_kh00 || watched == Edit_xm00) {
            (watched == Edit_nf00 ? static_cast<QWidget*>(Edit_kh00) : watched == Edit_kh00 ? static_cast<QWidget*>(Edit_xm00) : BitBtn1)
                ->setFocus();
            return;
        }
        // Enter goes from the unit through both birth years and the card number to the name, and
        // from there to BitBtn_cx. The casts give the branches one common type, as line edits and
        // buttons are different classes.
        QWidget* next = watched == Com_dwmc  ? static_cast<QWidget*>(Edit_qnl)
                        : watched == Edit_qnl ? static_cast<QWidget*>(Edit_znl)
                        : watched == Edit_znl ? static_cast<QWidget*>(Edit_kh)
                        : watched == Edit_kh  ? static_cast<QWidget*>(Edit_xm)
                        : watched == Edit_locate ? static_cast<QWidget*>(BitBtn4)
                                                 : static_cast<QWidget*>(BitBtn_cx);
        next->setFocus();
    });
    return handled;
}

} // namespace his::accounts
