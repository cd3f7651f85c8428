/*
 * Implements two modal dialogs: a picker for packages of charge items, and a small message box. In
 * the picker, the search text and radio buttons drive RefreshGroups, which queries the package
 * list and passes the first row to selectPackage; that loads the lines, total and department of
 * the package. Confirm accepts only when a department, a doctor and at least one line are present,
 * after which the caller reads lines(), department() and doctor(). The visible names and the ids
 * behind them are held separately, so edits by hand clear the id. Signals are blocked while the
 * list is filled or moved by code, which keeps selectPackage from running twice.
 */
#include "ChargeDialogs.h"

#include "session/ChargeParameters.h"
#include "common/ui/Session.h"
#include "session/LoginDepartment.h"
#include "platform/db/Connection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace his::charge {

namespace {


// Makes an empty read-only table that selects one whole row at a time, so the current row alone
// identifies the chosen entry. The parent widget owns it.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// The object name lets other code find the edit with findChild.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// ---- package picker ----

TfrmMZSF_ZHXMMCInput::TfrmMZSF_ZHXMMCInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_ZHXMMCInput"));
    setWindowTitle(QStringLiteral("组合项目输入"));
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel8"));
    auto* topLayout = new QHBoxLayout(top);
    auto* search = new QPushButton(QStringLiteral("输入码(&S)"), top);
    search->setObjectName(QStringLiteral("SpeedButton1"));
    edSRM = edit(top, "edSRM");
    CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), top);
    CKPYM->setObjectName(QStringLiteral("CKPYM"));
    // Radio buttons under one parent exclude each other, so checking one here or in LoadGroups
    // clears the other two.
    CKPYM->setChecked(true);
    CKBM = new QRadioButton(QStringLiteral("按编码(&B)"), top);
    CKBM->setObjectName(QStringLiteral("CKBM"));
    CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), top);
    CKWBM->setObjectName(QStringLiteral("CKWBM"));
    // The department and doctor are look-up edits: typing lists the rows, Enter takes one.
    const auto lookup = [top](const char* name, const QString& table, const QStringList& fields, const QString& code,
                              const QString& nameField) {
        auto* e = new widgets::TInputEditBDE(top);
        e->setObjectName(QLatin1String(name));
        e->setDataBaseName(QStringLiteral("His_DB"));
        widgets::TQueryOption& q = e->QueryOption;
        q.TableName = table;
        q.FieldList = fields;
        // Each column takes four strings in `fields`: column name, heading, a number and 是 or 否.
        // The 16 strings of the department give 4 columns, the 20 of the doctor give 5.
        q.FieldNumber = int(fields.size() / 4);
        q.RecordNumber = 30;
        q.InputFieldBM = code;
        q.InputFieldMC = nameField;
        q.InputFieldPYM = QStringLiteral("PYSM00");
        q.InputFieldWBM = QStringLiteral("WBSM00");
        e->InputFieldIndex = widgets::TSRMValue::svPYM;
        return e;
    };
    // The column order is a contract: takeLookedUpDepartment reads the name from value 0 and the
    // number from value 1.
    edZXKSMC = lookup("edZXKSMC", QStringLiteral("VW_SF_MZGHKS"),
                      {QStringLiteral("BMMC00"), QStringLiteral("名称"), QStringLiteral("80"), QStringLiteral("是"),
                       QStringLiteral("BMBH00"), QStringLiteral("编码"), QStringLiteral("40"), QStringLiteral("是"),
                       QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("40"), QStringLiteral("是"),
                       QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("40"), QStringLiteral("是")},
                      QStringLiteral("BMBH00"), QStringLiteral("BMMC00"));
    // Limits the department look-up to rows whose BMXZ00 is 1 or 5.
    edZXKSMC->QueryOption.FilterStr = QStringLiteral("BMXZ00 IN ('1','5')");
    // YGBH00 has to stay the fifth column, because eventFilter takes the doctor's id from value 4.
    // It is marked 否 as it is an id, not something to read.
    edZXYS00 = lookup("edZXYS00", QStringLiteral("VW_SF_YSXX00"),
                      {QStringLiteral("ZWXM00"), QStringLiteral("名称"), QStringLiteral("60"), QStringLiteral("是"),
                       QStringLiteral("XKH000"), QStringLiteral("编码"), QStringLiteral("40"), QStringLiteral("是"),
                       QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("40"), QStringLiteral("是"),
                       QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("40"), QStringLiteral("是"),
                       QStringLiteral("YGBH00"), QStringLiteral("ID"), QStringLiteral("0"), QStringLiteral("否")},
                      QStringLiteral("XKH000"), QStringLiteral("ZWXM00"));
    // Hidden partner of edZXKSMC: it holds the department number while the other shows the name,
    // and department() returns the two as a pair.
    edZHKSID = edit(top, "edZHKSID");
    edZHKSID->hide();
    topLayout->addWidget(search);
    topLayout->addWidget(edSRM);
    topLayout->addWidget(CKPYM);
    topLayout->addWidget(CKBM);
    topLayout->addWidget(CKWBM);
    topLayout->addWidget(new QLabel(QStringLiteral("科室(1)"), top));
    topLayout->addWidget(edZXKSMC);
    topLayout->addWidget(new QLabel(QStringLiteral("医生(2)"), top));
    topLayout->addWidget(edZXYS00);

    DBGrid1 = grid(this, "DBGrid1", {QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("拼音码"), QStringLiteral("五笔码")});
    DBGrid2 = grid(this, "DBGrid2", {QStringLiteral("项目名称"), QStringLiteral("收费金额"), QStringLiteral("次数")});
    Label6 = new QLabel(QStringLiteral("0.00元"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    btnSelectZHXM = new QPushButton(QStringLiteral("确定(&D)"), this);
    btnSelectZHXM->setObjectName(QStringLiteral("btnSelectZHXM"));
    // Stays disabled until selectPackage finds a package that has lines.
    btnSelectZHXM->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&X)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("组合项目名称列表:"), this));
    left->addWidget(DBGrid1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("组合项目对应的明细项目名称:"), this));
    right->addWidget(DBGrid2);
    auto* sum = new QHBoxLayout;
    sum->addWidget(new QLabel(QStringLiteral("项目金额合计："), this));
    sum->addWidget(Label6);
    right->addLayout(sum);
    right->addWidget(RichEdit1);
    lists->addLayout(left);
    lists->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelectZHXM);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(search, &QPushButton::clicked, this, [this] { edSRM->setFocus(); });
    // Runs a new package query on each change of the text.
    connect(edSRM, &QLineEdit::textChanged, this, [this] { RefreshGroups(); });
    // `clicked` is emitted for user clicks but not for setChecked, so LoadGroups can preset a
    // button without starting a query here.
    for (QRadioButton* b : {CKPYM, CKBM, CKWBM})
        connect(b, &QRadioButton::clicked, this, [this] { RefreshGroups(); });
    // Covers moves made in the grid by mouse or keys. Moves made by code block this signal and
    // call selectPackage themselves.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { selectPackage(row); });
    // Goes through Confirm as well, so a double click still needs a department and a doctor.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnSelectZHXM->isEnabled())
            Confirm();
    });
    connect(btnSelectZHXM, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // `textEdited` reports typing only, not setText. Typing therefore drops the chosen doctor, so
    // an old id can't be paired with a new name, while chooseDoctor keeps its id.
    connect(edZXYS00, &QLineEdit::textEdited, this, [this] { m_doctor = {}; });
    // Same rule for the department: typing over the name clears the number until a row is taken
    // again.
    connect(edZXKSMC, &QLineEdit::textEdited, this, [this] { edZHKSID->clear(); });
    // The filter sees Enter before the dialog does; otherwise the dialog would treat it as a press
    // of its default button.
    for (QWidget* w : {static_cast<QWidget*>(edSRM), static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(edZXKSMC),
                       static_cast<QWidget*>(edZXYS00)})
        w->installEventFilter(this);
    // The dialog must outlive its closing, since the caller reads the chosen lines, department and
    // doctor afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    edSRM->setFocus();
}

// A blank centre class becomes "0". A look-up method other than the three known texts leaves the
// radio buttons as they were.
void TfrmMZSF_ZHXMMCInput::LoadGroups(const QString& centreClass)
{
    const QString c = centreClass.trimmed();
    CentreClass = c.isEmpty() ? QStringLiteral("0") : c;
    const QString method = session::chargeParameters.operatorLookup.lookupMethodName.trimmed();
    if (method == QStringLiteral("编码"))
        CKBM->setChecked(true);
    else if (method == QStringLiteral("拼音码"))
        CKPYM->setChecked(true);
    else if (method == QStringLiteral("五笔码"))
        CKWBM->setChecked(true);
    const QSignalBlocker block(edSRM);
    // Needed explicitly, because setChecked above does not emit `clicked`.
    RefreshGroups();
}

// Rebuilds the package list from the current search text and mode, then selects the first row, so
// an earlier selection is not kept.
void TfrmMZSF_ZHXMMCInput::RefreshGroups()
{
    // CentreClass is a public field and typing can bring control here without LoadGroups, so the
    // default is applied again.
    if (CentreClass.trimmed().isEmpty())
        CentreClass = QStringLiteral("0");
    const PackageSearch by = CKBM->isChecked() ? PackageSearch::Code : CKWBM->isChecked() ? PackageSearch::Wubi : PackageSearch::Pinyin;
    m_packages = ChargeCatalog(hisDb()).packages(by, edSRM->text().trimmed(),
                                                 session::chargeParameters.operatorLookup.lookupMatchMode.trimmed() == QLatin1String("Y"),
                                                 session::gDeptHospitalId);
    // Without the block, changing the rows would fire currentCellChanged and load package lines in
    // the middle of the refill.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_packages.size()));
    for (int r = 0; r < int(m_packages.size()); ++r) {
        const PackageRow& p = m_packages[size_t(r)];
        const QStringList cells{p.name, p.code, p.pinyin, p.wubi};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Row -1 leaves the grid without a current cell when nothing matched.
    DBGrid1->setCurrentCell(m_packages.empty() ? -1 : 0, 0);
    // Called for an empty result too: -1 clears the old lines and total and disables the OK
    // button.
    selectPackage(m_packages.empty() ? -1 : 0);
    // Gives the focus back after a click on a radio button, so typing can go on.
    edSRM->setFocus();
}

int TfrmMZSF_ZHXMMCInput::packageCount() const
{
    return int(m_packages.size());
}

// Loads and shows one package. A row outside the list is allowed and means "no package": lines,
// remark and total are emptied and OK is disabled.
void TfrmMZSF_ZHXMMCInput::selectPackage(int row)
{
    m_lines.clear();
    RichEdit1->clear();
    if (row >= 0 && row < int(m_packages.size())) {
        // The grid is already on this row when its own signal led here, but not when the arrow
        // keys in the search edit did. The block prevents a second, nested call.
        if (DBGrid1->currentRow() != row) {
            const QSignalBlocker block(DBGrid1);
            DBGrid1->setCurrentCell(row, 0);
        }
        const PackageRow& p = m_packages[size_t(row)];
        RichEdit1->setPlainText(p.remark);
        ChargeCatalog catalog(hisDb());
        // The price look-up gets "0" for a patient without an insurance category.
        const QString patient = InsuredCategory.trimmed().isEmpty() ? QStringLiteral("0") : InsuredCategory;
        m_lines = catalog.packageLines(p.id, {FeeClassNo, CentreClass, patient, session::gDeptHospitalId});
        // Replaces whatever department was entered before, so a different one has to be chosen
        // after the package.
        const IdName dept = catalog.packageDepartment(p.id);
        edZXKSMC->setText(dept.name);
        edZHKSID->setText(dept.id);
    }
    DBGrid2->setRowCount(int(m_lines.size()));
    his::Money total;
    for (int r = 0; r < int(m_lines.size()); ++r) {
        const PackageLine& l = m_lines[size_t(r)];
        DBGrid2->setItem(r, 0, new QTableWidgetItem(l.name));
        DBGrid2->setItem(r, 1, new QTableWidgetItem(l.price.plainText()));
        DBGrid2->setItem(r, 2, new QTableWidgetItem(l.quantity.text()));
        // Sums price times quantity: 12.50 twice and 3.00 once make 28.00.
        total += times(l.price, l.quantity);
    }
    Label6->setText(total.plainText() + QStringLiteral("元"));
    btnSelectZHXM->setEnabled(!m_lines.empty());
}

// setText does not emit `textEdited`, so setting the name does not clear the number.
void TfrmMZSF_ZHXMMCInput::chooseDepartment(const IdName& department)
{
    edZXKSMC->setText(department.name);
    edZHKSID->setText(department.id);
}

void TfrmMZSF_ZHXMMCInput::chooseDoctor(const IdName& doctor)
{
    m_doctor = doctor;
    edZXYS00->setText(doctor.name);
}

IdName TfrmMZSF_ZHXMMCInput::department() const
{
    return {edZHKSID->text(), edZXKSMC->text()};
}

// The id comes from the chosen row. Confirm looks at the edit's text only, so a typed name without
// a chosen row passes there and gives a blank doctor here.
IdName TfrmMZSF_ZHXMMCInput::doctor() const
{
    if (m_doctor.isBlank())
        return {};
    return {m_doctor.id, edZXYS00->text()};
}

void TfrmMZSF_ZHXMMCInput::takeLookedUpDepartment()
{
    const QStringList& v = edZXKSMC->ResultValues;
    const QString name = edZXKSMC->text().trimmed();
    // The number is taken only if the row's name still equals the edit's text, so values of
    // another row are not used. The size test guards the index.
    if (v.size() >= 2 && !name.isEmpty() && name == v[0].trimmed())
        edZHKSID->setText(v[1].trimmed());
}

// Moves the focus to the first field still missing instead of showing a message; the dialog stays
// open until all is filled in.
void TfrmMZSF_ZHXMMCInput::Confirm()
{
    if (edZXKSMC->text().trimmed().isEmpty()) {
        edZXKSMC->setFocus();
        return;
    }
    if (edZXYS00->text().trimmed().isEmpty()) {
        edZXYS00->setFocus();
        return;
    }
    // Enter and Space in the search edit call Confirm directly, so the button's state has to be
    // checked here too.
    if (!btnSelectZHXM->isEnabled())
        return;
    accept();
}

// Gives the dialog its keyboard flow: search, department, doctor, OK. Returning true swallows the
// key; other keys and events go to QDialog.
bool TfrmMZSF_ZHXMMCInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Alt+1 and Alt+2 match the digits in the labels 科室(1) and 医生(2).
    if (key->modifiers() & Qt::AltModifier) {
        if (key->key() == Qt::Key_1 || key->key() == Qt::Key_2) {
            QLineEdit* target = key->key() == Qt::Key_1 ? edZXKSMC : edZXYS00;
            target->setFocus();
            target->selectAll();
            return true;
        }
    }
    if (watched == edSRM || watched == DBGrid1) {
        // Space confirms as Enter does, so it cannot be typed into the search text.
        if (enter || key->key() == Qt::Key_Space) {
            Confirm();
            return true;
        }
        // Moves through the packages while the focus stays in the search edit. At either end, or
        // with an empty list, the key is swallowed without a move.
        if (watched == edSRM && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            const int row = DBGrid1->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < packageCount())
                selectPackage(row);
            return true;
        }
    } else if (watched == edZXKSMC && enter) {
        // Has to run before the focus leaves, as this is where the number of the looked-up row
        // reaches edZHKSID.
        takeLookedUpDepartment();
        if (!edZXKSMC->text().trimmed().isEmpty())
            edZXYS00->setFocus();
        return true;
    } else if (watched == edZXYS00 && enter) {
        // A row taken from the doctor list: its fifth value is the doctor's number.
        const QStringList& v = edZXYS00->ResultValues;
        if (v.size() >= 5 && !edZXYS00->text().trimmed().isEmpty() && edZXYS00->text().trimmed() == v[0].trimmed())
            m_doctor = {v[4].trimmed(), v[0].trimmed()};
        // Enter goes to what is still missing: the department first, then OK, or back to the
        // search when the package has no lines.
        if (edZXKSMC->text().trimmed().isEmpty())
            edZXKSMC->setFocus();
        else if (btnSelectZHXM->isEnabled())
            btnSelectZHXM->setFocus();
        else
            edSRM->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- result box ----

TfrmmzsfMessage::TfrmmzsfMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmmzsfMessage"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    MemoMsg->setFrameShape(QFrame::NoFrame);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblMsgNo = new QLabel(this);
    lblMsgNo->setObjectName(QStringLiteral("lblMsgNo"));
    // Kept out of the layout and hidden; it carries a value without showing it.
    lblMsgNo->hide();
    btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter closes the box.
    btnOK->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Image1, 0, 0, 2, 1);
    layout->addWidget(MemoMsg, 0, 1);
    layout->addWidget(Label1, 1, 1);
    layout->addWidget(btnOK, 2, 1, Qt::AlignRight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Sets the size at each showing, so a size left from an earlier one does not last.
void TfrmmzsfMessage::showEvent(QShowEvent* event)
{
    resize(336, 143);
    QDialog::showEvent(event);
}

} // namespace his::charge
