/*
 * Lets the operator pick an entry from the address dictionary with the keyboard or mouse. The
 * caller runs LoadList to fill the grid and select its first row, shows the dialog, and after
 * acceptance asks chosenName for the name in the current row. The event filter lets the cursor
 * stay in the input line while the arrow keys move through the grid.
 */
#include "TfrmMZSF_DZZDB0.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace his::cards {

TfrmMZSF_DZZDB0::TfrmMZSF_DZZDB0(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_DZZDB0"));
    setWindowTitle(S("地址字典表"));
    // The dialog must outlive its closing, because the caller reads chosenName afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("输入码"), this));
    edSRM = new QLineEdit(this);
    edSRM->setObjectName(S("edSRM"));
    top->addWidget(edSRM);
    CKBM = new QRadioButton(S("按编码(&B)"), this);
    CKBM->setObjectName(S("CKBM"));
    CKPYM = new QRadioButton(S("按拼音码(&P)"), this);
    CKPYM->setObjectName(S("CKPYM"));
    CKPYM->setChecked(true);
    CKWBM = new QRadioButton(S("按五笔码(&N)"), this);
    CKWBM->setObjectName(S("CKWBM"));
    for (QRadioButton* b : {CKBM, CKPYM, CKWBM})
        top->addWidget(b);
    layout->addLayout(top);
    DBGrid1 = new QTableWidget(0, 5, this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({S("编码"), S("拼音码"), S("五笔码"), S("名称"), S("备注")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);
    BitBtn2 = new QPushButton(S("取消(&C)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    layout->addWidget(BitBtn2, 0, Qt::AlignRight);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    edSRM->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

void TfrmMZSF_DZZDB0::LoadList(const QString&)
{
    // Any configured value other than the two compared here, an empty one included, falls back to
    // the pinyin button.
    const QString method = session::chargeParameters.operatorLookup.lookupMethodName.trimmed();
    (method == u"编码" ? CKBM : method == u"五笔码" ? CKWBM : CKPYM)->setChecked(true);
    const db::ResultSet rows = hisDb().query(S(" select  *  from   VW_BM_XS0000  where  1 = 1  ORDER BY BH0000"));
    DBGrid1->setRowCount(int(rows.size()));
    int r = 0;
    for (const db::Row& row : rows) {
        int c = 0;
        // The column order must match the header labels set in the constructor, and the name must
        // stay at index 3, where chosenName reads it.
        for (const char16_t* column : {u"BH0000", u"PYSM00", u"WBSM00", u"MC0000", u"BZ0000"})
            DBGrid1->setItem(r, c++, new QTableWidgetItem(row.str(column)));
        ++r;
    }
    if (r > 0)
        DBGrid1->selectRow(0);
    edSRM->setFocus();
    // The focus is requested again once the event loop runs, since a request made before the
    // dialog is visible may not hold. end(false) puts the caret behind the text without selecting
    // it, so the next key adds to the text instead of replacing it.
    QTimer::singleShot(0, edSRM, [this] {
        edSRM->setFocus();
        edSRM->end(false);
    });
}

QString TfrmMZSF_DZZDB0::chosenName() const
{
    // Without a current row currentRow() is -1 and the result is empty. The dialog can be accepted
    // in that state, so callers have to expect an empty name.
    const int row = DBGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? DBGrid1->item(row, 3) : nullptr;
    return item ? item->text() : QString();
}

bool TfrmMZSF_DZZDB0::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == edSRM)
        edSRM->end(false);
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Space accepts in the input line too, so it can't be typed there.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        accept();
        return true;
    }
    if (watched == edSRM && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        // A step past either end is ignored but the key is still consumed: with 5 rows and row 4
        // current, Down asks for row 5 and the selection stays. In an empty grid Down asks for row
        // 0, which also fails the test.
        const int row = DBGrid1->currentRow() + (key == Qt::Key_Down ? 1 : -1);
        if (row >= 0 && row < DBGrid1->rowCount())
            DBGrid1->selectRow(row);
        return true;
    }
    return false;
}

} // namespace his::cards
