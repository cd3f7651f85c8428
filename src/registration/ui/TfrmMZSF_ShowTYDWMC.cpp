/*
 * Picks a contracted unit by a typed code, searched as number, pinyin or wubi. Typing or clicking
 * a search kind calls FilterUnits, which queries again and makes the first match current, so
 * Enter, Space or a double-click can take it. The result is available in two ways: through
 * current(), or as dynamic properties on the dialog, written when it is accepted.
 */
#include "TfrmMZSF_ShowTYDWMC.h"

#include "registration/engine/PatientRegistration.h"
#include "platform/core/Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_ShowTYDWMC::TfrmMZSF_ShowTYDWMC(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_ShowTYDWMC"));
    setWindowTitle(S("特约单位名称列表"));
    resize(640, 400);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edSRM = makeLine(this, "edSRM");
    rbPYM = new QRadioButton(S("按拼音码(&P)"), this);
    rbPYM->setObjectName(S("rbPYM"));
    rbBM = new QRadioButton(S("按编码(&B)"), this);
    rbBM->setObjectName(S("rbBM"));
    rbWBM = new QRadioButton(S("按五笔码(&N)"), this);
    rbWBM->setObjectName(S("rbWBM"));
    // The number search is the starting kind; the three buttons share the dialog as parent, so
    // checking one clears the others.
    rbBM->setChecked(true);
    top->addWidget(new QLabel(S("输入码"), this));
    top->addWidget(edSRM);
    for (QRadioButton* r : {rbPYM, rbBM, rbWBM}) {
        top->addWidget(r);
        // clicked fires on the operator's action and not on setChecked, so the default above
        // starts no query. The focus returns to the code box so that typing can go on.
        connect(r, &QRadioButton::clicked, this, [this] {
            FilterUnits();
            edSRM->setFocus();
        });
    }
    layout->addLayout(top);
    model = new ListModel({{S("DWBH00"), S("编码")}, {S("PY0000"), S("拼音码")}, {S("WB0000"), S("五笔码")}, {S("DWMC00"), S("单位名称")},
                           {S("DWQC00"), S("单位全称")}, {S("DWZH00"), S("单位账号")}, {S("KHYH00"), S("开户银行")},
                           {S("DWZL00"), S("单位种类")}},
                          this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    layout->addWidget(DBGrid1);
    auto* cancel = makeButton(this, "BitBtn2", "取消(&C)");
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edSRM, &QLineEdit::textChanged, this, [this] { FilterUnits(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    edSRM->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // Openers that know the picker only by its class name read the chosen unit from these.
    connect(this, &QDialog::accepted, this, [this] {
        // With no current row both properties stay unset, so an opener must allow for an invalid
        // value even after the dialog was accepted.
        if (const db::Row* r = current()) {
            setProperty("DWID00", r->str(u"DWID00"));
            setProperty("DWMC00", r->str(u"DWMC00"));
        }
    });
    // Loads the list for the still empty code, so the dialog opens with rows already queried.
    FilterUnits();
}

void TfrmMZSF_ShowTYDWMC::FilterUnits()
{
    // Number is the fallback when neither pinyin nor wubi is checked.
    const UnitSearch kind = rbPYM->isChecked() ? UnitSearch::Pinyin : rbWBM->isChecked() ? UnitSearch::Wubi : UnitSearch::Number;
    model->show(listContractedUnits(db::connection(S("His_DB")), kind, edSRM->text()));
    selectRow(*DBGrid1, 0);
}

bool TfrmMZSF_ShowTYDWMC::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Handled for the code box and the grid alike, so Space is never typed into the code. The
        // dialog is accepted even when the list is empty; current() is then null.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
            accept();
            return true;
        }
        if (watched == edSRM && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // Moves the grid by one row while the focus stays in the code box: from row 0, Down
            // asks for row 1.
            selectRow(*DBGrid1, DBGrid1->currentIndex().row() + (key->key() == Qt::Key_Down ? 1 : -1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace his::registration
