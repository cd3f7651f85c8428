/*
 * Lists the insurer's registrations for one patient and date range and hands back the number the
 * cashier settles on. The constructor runs the query once and keeps the rows; the grid shows them
 * and copies the current row's number into the edit. Enter, a double click and the button all end
 * in AcceptVisitNo, which checks the edit against those same rows. pick() wraps the whole exchange
 * in one modal call.
 */
#include "GuangzhouVisitPicker.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

struct PickerColumn {
    const char16_t* field;
    const char* caption;
};
// Field names are UTF-16 for the row lookup, captions UTF-8 for the header; grid column c shows
// the field of entry c.
const PickerColumn Columns[] = {{u"JYDJH", "就医登记号"}, {u"XM", "姓名"},       {u"XB", "性别"},         {u"RYLB", "人员类别"},
                                {u"BQDM", "科室名称"},    {u"RYRQ", "就诊日期"}, {u"GMSFHM", "身份证号"}, {u"DWMC", "单位名称"}};

} // namespace

GuangzhouVisitPicker::GuangzhouVisitPicker(db::Connection& exchange, GuangzhouScheme scheme, const QString& name, const QDate& from,
                                           const QDate& to, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(scheme == GuangzhouScheme::Outpatient ? QStringLiteral("frmMZSF_FYXX00_SelJYH_gdyb")
                                                        : QStringLiteral("frmMZSF_FYXX00_SelJYH_gdmt"));
    setWindowTitle(QStringLiteral("医保对应---选择就医登记号"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("就医登记号"), this));
    ed_JYDJH = new QLineEdit(this);
    ed_JYDJH->setObjectName(QStringLiteral("ed_JYDJH"));
    ed_JYDJH->installEventFilter(this);
    top->addWidget(ed_JYDJH);
    btnOK = new QPushButton(QStringLiteral("确 定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and would then react to
    // Enter pressed elsewhere in the dialog.
    btnOK->setAutoDefault(false);
    top->addWidget(btnOK);
    layout->addLayout(top);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumnCount(int(std::size(Columns)));
    QStringList captions;
    for (const PickerColumn& c : Columns)
        captions << QString::fromUtf8(c.caption);
    DBGrid1->setHorizontalHeaderLabels(captions);
    layout->addWidget(DBGrid1);
    resize(720, 360);

    // Grid row r is m_rows[r]; the handler below relies on both keeping this order.
    m_rows = freeExchangeRegistrations(exchange, scheme, name, from, to, true);
    DBGrid1->setRowCount(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < int(std::size(Columns)); ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(m_rows[r].str(QStringView(Columns[c].field))));
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows.size())
            ed_JYDJH->setText(m_rows[row].str(u"JYDJH"));
    });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { ui::guard(this, [this] { AcceptVisitNo(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { AcceptVisitNo(); }); });
    // Must follow the connect above: the change from no current cell to row 0 is what puts the
    // first number into the edit.
    if (m_rows.size() > 0)
        DBGrid1->setCurrentCell(0, 0);
    ed_JYDJH->setFocus();
}

// The comparison is exact, without trimming. An unlisted number leaves the choice empty and the
// dialog open for another try.
void GuangzhouVisitPicker::AcceptVisitNo()
{
    const QString typed = ed_JYDJH->text();
    for (const db::Row& r : m_rows) {
        if (r.str(u"JYDJH") == typed) {
            m_picked = typed;
            accept();
            return;
        }
    }
    ui::message(this, QStringLiteral("错误"), QStringLiteral("请输正确的就医登记号！"), Icon::Critical);
}

bool GuangzhouVisitPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ed_JYDJH && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guard(this, [this] { AcceptVisitNo(); });
            // Enter is consumed here, so QDialog does not handle it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString GuangzhouVisitPicker::pick(db::Connection& exchange, GuangzhouScheme scheme, const QString& name, const QDate& from,
                                   const QDate& to, QWidget* parent)
{
    GuangzhouVisitPicker picker(exchange, scheme, name, from, to, parent);
    ui::runModal(picker);
    // The number is copied into the return value before the local picker is destroyed; closing
    // without accepting gives an empty string.
    return picker.pickedVisitNo();
}

} // namespace his::schemes
