/*
 * Drives two cashier windows. The first lists the operator's stock requests, adds one or withdraws
 * the selected one, and reads the list again from the database after each change, so the grid is
 * never patched by hand. The second loads the operator's books once, takes a typed number for each
 * and is accepted only when firstMismatch finds no difference. Both take the operator and hospital
 * from the session globals, which must therefore be set before either window opens.
 */
#include "TfrmMZSF_PJSQ.h"

#include "ReceiptWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "receipts/engine/Requisitions.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// Built anew for each action, so it works with the operator and hospital that the session holds at
// that moment.
Requisitions requisitionsOfDesk() { return Requisitions(hisDb(), session::gOperatorId, session::gDeptHospitalId); }

} // namespace

TfrmMZSF_PJSQ::TfrmMZSF_PJSQ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_PJSQ"));
    setWindowTitle(S("门诊票据领用申请"));
    // The window deletes itself on closing, so it has to be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 480);
    AdvCmbPJLX = new QComboBox(this);
    AdvCmbPJLX->setObjectName(S("AdvCmbPJLX"));
    AdvEdtSL = new QLineEdit(this);
    AdvEdtSL->setObjectName(S("AdvEdtSL"));
    // Digits only, which also rules out a sign or decimal point. An empty field still passes, and
    // so does 0: the first is caught in BtnConfirmClick, the second is left to Requisitions::add.
    AdvEdtSL->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), AdvEdtSL));
    AdvCmbPJDW = new QComboBox(this);
    AdvCmbPJDW->setObjectName(S("AdvCmbPJDW"));
    AdvEdtPJK = new QLineEdit(this);
    AdvEdtPJK->setObjectName(S("AdvEdtPJK"));
    AdvEdtPJK->setEnabled(false);
    BtnConfirm = widgets::button(this, "BtnConfirm", "增加(&A)");
    BtnCancel = widgets::button(this, "BtnCancel", "删除(&D)");
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(S("票据类型:"), this), 0, 0);
    top->addWidget(AdvCmbPJLX, 0, 1);
    top->addWidget(new QLabel(S("份  数："), this), 0, 2);
    top->addWidget(AdvEdtSL, 0, 3);
    top->addWidget(AdvCmbPJDW, 0, 4);
    top->addWidget(new QLabel(S("票据库："), this), 0, 5);
    top->addWidget(AdvEdtPJK, 0, 6);
    top->addWidget(BtnConfirm, 0, 7);
    top->addWidget(BtnCancel, 0, 8);
    // The ten columns must stay in step with the ten field names in ReadList. The one blank row
    // stands until the first read.
    AdvGrdPJSQ = new QTableWidget(1, 10, this);
    AdvGrdPJSQ->setObjectName(S("AdvGrdPJSQ"));
    AdvGrdPJSQ->setHorizontalHeaderLabels({S("申领单号"), S("票据类型"), S("数量"), S("单位"), S("申领日期"), S("申领时间"), S("状态"),
                                           S("申领人"), S("摘要"), S("院部")});
    AdvGrdPJSQ->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvGrdPJSQ->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvGrdPJSQ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(AdvGrdPJSQ);
    for (QWidget* w : {static_cast<QWidget*>(AdvCmbPJLX), static_cast<QWidget*>(AdvEdtSL), static_cast<QWidget*>(AdvCmbPJDW)})
        w->installEventFilter(this);

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so the
    // constructor has to call AdvCmbPJLXChange itself for the first type.
    connect(AdvCmbPJLX, &QComboBox::activated, this, [this] { ui::guard(this, [this] { AdvCmbPJLXChange(); }); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnCancelClick(); }); });

    // Runs after all widgets exist. The types are filled before the units because the units are
    // looked up by the chosen type's name; with no types the unit box stays empty and the list is
    // still read.
    ui::guard(this, [this] {
        AdvEdtPJK->setText(session::gDeptHospitalShortName);
        Requisitions desk = requisitionsOfDesk();
        AdvCmbPJLX->addItems(desk.typeNames());
        if (AdvCmbPJLX->count() > 0) {
            AdvCmbPJLX->setCurrentIndex(0);
            AdvCmbPJLXChange();
        }
        ReadList();
    });
}

void TfrmMZSF_PJSQ::AdvCmbPJLXChange()
{
    Requisitions desk = requisitionsOfDesk();
    const QStringList units = desk.unitsOf(AdvCmbPJLX->currentText());
    AdvCmbPJDW->clear();
    AdvCmbPJDW->addItems(units);
    // Prefers the second unit: with two or more units index 1 is chosen, with a single one index
    // 0. With no units the box is empty and index 0 selects nothing.
    AdvCmbPJDW->setCurrentIndex(units.size() > 1 ? 1 : 0);
}

void TfrmMZSF_PJSQ::BtnConfirmClick()
{
    if (AdvCmbPJLX->currentText().trimmed().isEmpty() || AdvEdtSL->text().trimmed().isEmpty())
        return;
    Requisitions desk = requisitionsOfDesk();
    // Type and unit are handed over as the texts shown, not as ids, so the boxes must hold the
    // names exactly as Requisitions supplied them.
    const Requisitions::Outcome done = desk.add(AdvCmbPJLX->currentText(), AdvEdtSL->text(), AdvCmbPJDW->currentText());
    if (!done.ok) {
        his::widgets::ShowWarningBox(done.message);
        // After a refusal the quantity is selected whole, so typing replaces it, and the list is
        // not read again because nothing was added.
        AdvEdtSL->setFocus();
        AdvEdtSL->selectAll();
        return;
    }
    ReadList();
}

void TfrmMZSF_PJSQ::BtnCancelClick()
{
    const int row = AdvGrdPJSQ->currentRow();
    if (row < 0)
        return;
    if (!his::widgets::AskYesNo(S("确定要删除票据领用申请？"), S("提示框")))
        return;
    // The blank row of an empty list has no item, and text that is not a number converts to 0, so
    // in both cases nothing is withdrawn.
    const QTableWidgetItem* number = AdvGrdPJSQ->item(row, 0);
    const qint64 id = number ? number->text().trimmed().toLongLong() : 0;
    if (id == 0)
        return;
    Requisitions desk = requisitionsOfDesk();
    const Requisitions::Outcome done = desk.withdraw(id);
    if (!done.ok)
        his::widgets::ShowWarningBox(done.message);
    // Read again after a refusal too, so the grid shows the request's present state rather than
    // the one that led to the attempt.
    ReadList();
}

void TfrmMZSF_PJSQ::ReadList()
{
    Requisitions desk = requisitionsOfDesk();
    const db::ResultSet rows = desk.list();
    // Old cells must go first, because one row is kept even for an empty result. Going from three
    // requests to none would otherwise leave the first old request visible in row 0, where it
    // could still be picked for withdrawal.
    AdvGrdPJSQ->clearContents();
    AdvGrdPJSQ->setRowCount(qMax(1, rows.size()));
    // In the order of the header labels. SLPJID has to stay in column 0, where BtnCancelClick
    // reads the request number back.
    const char16_t* const fields[] = {u"SLPJID", u"PLMC00", u"SL0000", u"DW0000", u"SLRQ00", u"SLSJ00", u"SQZT01", u"ZWXM00", u"SLZY00", u"YYJC00"};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 10; ++c)
            AdvGrdPJSQ->setItem(r, c, new QTableWidgetItem(rows[r].str(QStringView(fields[c])).trimmed()));
    // Makes the first request current, so the delete button has a row to act on before the cashier
    // clicks one.
    AdvGrdPJSQ->setCurrentCell(0, 0);
}

// Watches the type, quantity and unit fields. Enter moves the focus on and is swallowed there, so
// the field itself never sees it; other events continue as usual.
bool TfrmMZSF_PJSQ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == AdvEdtSL) {
        // Queued because the filter runs before the field handles its own focus event; selecting
        // at once could be undone by that handling.
        QMetaObject::invokeMethod(AdvEdtSL, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

TfrmMZSF_PJSYHD::TfrmMZSF_PJSYHD(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_PJSYHD"));
    setWindowTitle(S("当前票据核对"));
    // The title bar is asked for without a close button, which leaves the buttons as the ways out
    // that the window offers.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(440, 300);
    auto* hint1 = new QLabel(S("请把您使用的票据当前这张号码填入空格处"), this);
    auto* hint2 = new QLabel(S("然后点击确定进行核对"), this);
    for (QLabel* l : {hint1, hint2})
        l->setStyleSheet(S("color:blue"));
    // Column 0 is a blank fixed cell, 1 the type name, 2 the expected number, hidden at first, and
    // 3 the number typed by the operator.
    SGrid1 = new QTableWidget(0, 4, this);
    SGrid1->setObjectName(S("SGrid1"));
    SGrid1->setHorizontalHeaderLabels({QString(), S("票据名称"), S("电脑当前票据号"), S("当前票据号")});
    // The arrow keys move between the books; Tab goes on to 确定, which has no key of its own.
    SGrid1->setTabKeyNavigation(false);
    Button1 = widgets::button(this, "Button1", "确定");
    Button2 = widgets::button(this, "Button2", "取消");
    Button3 = widgets::button(this, "Button3", "查看");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint1);
    layout->addWidget(hint2);
    layout->addWidget(SGrid1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Loads the books at the first showing only. A later show event, for instance after being hidden,
// must not rebuild the rows and wipe the numbers already typed.
void TfrmMZSF_PJSYHD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        SGrid1->setColumnWidth(2, 0);
        SGrid1->setColumnHidden(2, true);
        const std::vector<BookToCheck> books = booksToCheck(hisDb(), session::gOperatorId, session::gDeptHospitalId);
        SGrid1->setRowCount(int(books.size()));
        // m_current runs parallel to the grid rows, one entry per book, and Button1Click compares
        // against it rather than against the text in column 2.
        m_current.clear();
        for (int r = 0; r < int(books.size()); ++r) {
            auto* fixed = new QTableWidgetItem;
            // Enabled without the editable flag, as in columns 1 and 2, so only column 3 accepts
            // typing.
            fixed->setFlags(Qt::ItemIsEnabled);
            SGrid1->setItem(r, 0, fixed);
            auto* name = new QTableWidgetItem(books[size_t(r)].typeName);
            name->setFlags(Qt::ItemIsEnabled);
            SGrid1->setItem(r, 1, name);
            auto* current = new QTableWidgetItem(books[size_t(r)].current);
            current->setFlags(Qt::ItemIsEnabled);
            SGrid1->setItem(r, 2, current);
            SGrid1->setItem(r, 3, new QTableWidgetItem);
            m_current.push_back(books[size_t(r)].current);
        }
        if (!books.empty())
            SGrid1->setCurrentCell(0, 3);
    });
}

void TfrmMZSF_PJSYHD::Button3Click()
{
    // The column was both hidden and set to width 0, so both have to be undone for the numbers to
    // appear.
    SGrid1->setColumnHidden(2, false);
    SGrid1->setColumnWidth(2, 90);
}

void TfrmMZSF_PJSYHD::Button1Click()
{
    // An open cell editor keeps its text to itself until it loses the focus. Moving the focus to
    // the grid commits it; otherwise the number just typed would be missing from the cells read
    // below.
    if (QWidget* editor = SGrid1->focusWidget(); editor && editor != SGrid1)
        SGrid1->setFocus();
    std::vector<BookToCheck> books;
    QStringList typed;
    for (int r = 0; r < SGrid1->rowCount(); ++r) {
        // A row without an entry in m_current makes at() throw, so rows may be added only together
        // with an entry there.
        books.push_back({SGrid1->item(r, 1) ? SGrid1->item(r, 1)->text() : QString(), m_current.at(size_t(r))});
        typed << (SGrid1->item(r, 3) ? SGrid1->item(r, 3)->text() : QString());
    }
    if (const auto row = firstMismatch(books, typed)) {
        his::widgets::ShowWarningBox(S("输入单据号与电脑当前单据号有出入，请重新核对!"));
        // Only the first differing row is cleared and made current; the other typed numbers stay,
        // and the next press checks all rows again.
        if (QTableWidgetItem* item = SGrid1->item(*row, 3))
            item->setText(QString());
        SGrid1->setCurrentCell(*row, 3);
        SGrid1->setFocus();
        return;
    }
    accept();
}

void TfrmMZSF_PJSYHD::keyPressEvent(QKeyEvent* event)
{
    // A dialog without system buttons: Esc does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter on a button the cashier has tabbed to presses it, as on every workstation he knows.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (auto* focusedButton = qobject_cast<QPushButton*>(focusWidget())) {
            event->accept();
            // Returning after the click keeps QDialog from handling the same Enter as well and
            // pressing its default button.
            focusedButton->click();
            return;
        }
    QDialog::keyPressEvent(event);
}

} // namespace his::receipts
