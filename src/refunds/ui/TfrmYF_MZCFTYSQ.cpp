/*
 * Lets an operator find a prescription by registration, prescription or invoice number, or by
 * card, and file a refund request for it. Look-ups and filing happen in the engine; paint then
 * copies the engine's state into the fields and the master list. From there control runs
 * downwards: rowChanged loads the drug lines of the current prescription into m_lines, and
 * lineChanged puts the current line's alias text in the status bar. Grid rows serve as indexes
 * into the engine's prescriptions and into m_lines, so lists and grids must be refilled together.
 */
#include "TfrmYF_MZCFTYSQ.h"

#include "ReversalWidgets.h"
#include "common/ui/SharedWindowRoutines.h"
#include "interfaces/engine/CardReading.h"
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// The position in this vector is the grid column, so fillListGrid and showRequestPicks must be
// given the same vector for a grid.
const std::vector<ListColumn> RequestColumns = {{u"CFLSH0", "处方号"},   {u"YSXM00", "医生"},     {u"ZYTS00", "中药贴数"},
                                                {u"ZYDJS0", "代煎数"},   {u"SRRQ00", "开方日期"}, {u"JZRQ00", "记账日期"},
                                                {u"CFZJE0", "处方金额"}, {u"CFZT00", "处方状态"}, {u"LRY000", "录入员"}};
const std::vector<ListColumn> RequestLineColumns = {
    {u"THBZ00", "状态"}, {u"YPMC00", "药品名称"}, {u"YPGG00", "规格"}, {u"CSL000", "次数量"}, {u"JLDW00", "单位"},
    {u"PCMC00", "频次"}, {u"YYTS00", "天数"},     {u"YYFF00", "用法"}, {u"YPZSL0", "数量"},   {u"CFDW00", "单位"},
    {u"LSDJ00", "单价"}, {u"C_YPJE", "金额"},     {u"ZB0000", "组别"}, {u"YBLB00", "医保"},   {u"ZFBL00", "自付"}};

// Coded fields show their texts; insured drug lines are drawn in green.
void showRequestPicks(QTableWidget* grid, const std::vector<db::Row>& rows, const std::vector<ListColumn>& columns, bool greenInsured)
{
    // Both limits count: the grid and the rows may differ in length, and only positions present in
    // both are touched.
    for (int r = 0; r < grid->rowCount() && r < int(rows.size()); ++r) {
        const bool green = greenInsured && PrescriptionRefundRequest::isInsuredLine(rows[size_t(r)]);
        for (int c = 0; c < int(columns.size()); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (!item)
                continue;
            // Translates the text already in the cell, so this has to run after fillListGrid and
            // once per fill; a second pass would hand pickText its own output.
            item->setText(PrescriptionRefundRequest::pickText(QStringView(columns[size_t(c)].field), item->text()));
            if (green)
                item->setForeground(Qt::darkGreen);
        }
    }
}

// The footer: "合  计" and the column's sum.
QString footerSum(const std::vector<db::Row>& rows, QStringView column)
{
    Money sum;
    for (const db::Row& r : rows)
        sum += r.money(column);
    return S("合  计 ") + sum.toString(2);
}

} // namespace

// The engine is built on *m_ask, which works because the header declares m_ask first.
TfrmYF_MZCFTYSQ::TfrmYF_MZCFTYSQ(QWidget* parent)
    : TfrmOperateModel(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<PrescriptionRefundRequest>(hisDb(), *m_ask, session::loggedInOperator()))
{
    setObjectName(S("frmYF_MZCFTYSQ"));
    setWindowTitle(S("门诊处方退费申请"));
    TBtnReadCard = makeListButton(this, "TBtnReadCard", "读卡(&R)");
    TBtnAdd = makeListButton(this, "TBtnAdd", "退费申请(&S)");
    TBtnExit = makeListButton(this, "TBtnExit", "退出(&X)");
    UEdtGHH = makeListEdit(this, "UEdtGHH");
    UEdtCFH = makeListEdit(this, "UEdtCFH");
    Uedfph = makeListEdit(this, "Uedfph");
    // The pattern also accepts an empty field, so Return still fires there; lookUp drops that case
    // itself.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), this);
    for (QLineEdit* e : {UEdtGHH, UEdtCFH, Uedfph})
        e->setValidator(digits);
    EdtXM = makeListEdit(this, "EdtXM", true);
    EdtXB = makeListEdit(this, "EdtXB", true);
    EdtNL = makeListEdit(this, "EdtNL", true);
    EdtFB = makeListEdit(this, "EdtFB", true);
    EdtKS = makeListEdit(this, "EdtKS", true);
    DBGridEh2 = makeListGrid(this, "DBGridEh2", false);
    DBGridEh1 = makeListGrid(this, "DBGridEh1", false);
    nbFirst = makeListButton(this, "nbFirst", "|<");
    nbPrior = makeListButton(this, "nbPrior", "<");
    nbNext = makeListButton(this, "nbNext", ">");
    nbLast = makeListButton(this, "nbLast", ">|");
    footerMaster = new QLabel(this);
    footerMaster->setObjectName(S("footerMaster"));
    footerLines = new QLabel(this);
    footerLines->setObjectName(S("footerLines"));
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {TBtnReadCard, TBtnAdd, TBtnExit})
        tools->addWidget(b);
    const std::pair<QPushButton*, const char*> moves[] = {{nbFirst, "首记录"}, {nbPrior, "上一记录"}, {nbNext, "下一记录"}, {nbLast, "末记录"}};
    for (const auto& [b, hint] : moves) {
        b->setToolTip(S(hint));
        // Without focus on click, the navigator moves the row while the keyboard stays where it
        // was.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b = b] {
            const int rows = DBGridEh2->rowCount(), at = DBGridEh2->currentRow();
            if (rows == 0)
                return;
            // The target is clamped to the list: with 5 rows and the current row 4, next gives
            // min(4, 5) = 4. With no current row, at is -1 and both prior and next give row 0.
            const int to = b == nbFirst ? 0 : b == nbLast ? rows - 1 : b == nbPrior ? std::max(0, at - 1) : std::min(rows - 1, at + 1);
            // Moving the current cell emits currentCellChanged, which loads the drug lines through
            // rowChanged. The column is -1 when there is no current cell, hence the lower bound of
            // 0.
            DBGridEh2->setCurrentCell(to, std::max(0, DBGridEh2->currentColumn()));
        });
    }
    tools->addStretch();
    auto* fields = new QGridLayout;
    const std::pair<const char*, QLineEdit*> edits[] = {{"挂号号", UEdtGHH}, {"处方号", UEdtCFH}, {"发票号", Uedfph}, {"姓名", EdtXM},
                                                        {"性别", EdtXB},     {"年龄", EdtNL},     {"费别", EdtFB},     {"科室", EdtKS}};
    for (int i = 0; i < int(std::size(edits)); ++i) {
        // Four label and field pairs fit in a row: i = 5 gives row 1, with the label in column 2
        // and the field in column 3.
        fields->addWidget(new QLabel(S(edits[i].first), this), i / 4, (i % 4) * 2);
        fields->addWidget(edits[i].second, i / 4, (i % 4) * 2 + 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(fields);
    layout->addWidget(DBGridEh2, 1);
    layout->addWidget(footerMaster);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(footerLines);
    connect(UEdtGHH, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { lookUp(RequestLookup::Registration, UEdtGHH); }); });
    connect(UEdtCFH, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { lookUp(RequestLookup::Prescription, UEdtCFH); }); });
    connect(Uedfph, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { lookUp(RequestLookup::Invoice, Uedfph); }); });
    connect(TBtnReadCard, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnReadCardClick(); }); });
    connect(TBtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnAddClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
    // The signal also fires when only the column changes, so moving sideways in a row reloads its
    // lines too.
    connect(DBGridEh2, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { rowChanged(); }); });
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { lineChanged(); }); });
}

TfrmYF_MZCFTYSQ::~TfrmYF_MZCFTYSQ() = default;

void TfrmYF_MZCFTYSQ::showEvent(QShowEvent* event)
{
    // The base class goes first so that the focus set afterwards is the one that stays.
    TfrmOperateModel::showEvent(event);
    UEdtGHH->setFocus();
}

void TfrmYF_MZCFTYSQ::FormKeyDown(QKeyEvent* event)
{
    TfrmOperateModel::FormKeyDown(event);
    // Alt+1, Alt+2 and Alt+3 jump to the registration number, the prescriptions and the drug
    // lines; without Alt the base class alone handles the key.
    if (!(event->modifiers() & Qt::AltModifier))
        return;
    if (event->key() == Qt::Key_1) {
        UEdtGHH->setFocus();
        UEdtGHH->selectAll();
    } else if (event->key() == Qt::Key_2) {
        DBGridEh2->setFocus();
    } else if (event->key() == Qt::Key_3) {
        DBGridEh1->setFocus();
    }
}

void TfrmYF_MZCFTYSQ::lookUp(RequestLookup by, QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return;
    const bool loaded = m_engine->lookUp(by, edit->text());
    // Painting happens after a failed look-up as well, so the fields follow the engine either way.
    // It must precede the selectAll below, because setText would drop the selection.
    paint();
    if (!loaded) {
        // A failed invoice search returns to the invoice field; a failed registration or
        // prescription search goes to the registration number.
        QLineEdit* focus = by == RequestLookup::Invoice ? Uedfph : UEdtGHH;
        focus->setFocus();
        focus->selectAll();
    }
}

// Leaves Uedfph alone, so a typed invoice number stays visible after the look-up.
void TfrmYF_MZCFTYSQ::paint()
{
    const PrescriptionRefundRequest& e = *m_engine;
    UEdtGHH->setText(e.registrationNo);
    UEdtCFH->setText(e.prescriptionNo);
    EdtXM->setText(e.name);
    EdtXB->setText(e.sex);
    EdtNL->setText(e.age);
    EdtFB->setText(e.feeClass);
    EdtKS->setText(e.department);
    fillListGrid(DBGridEh2, e.prescriptions(), RequestColumns);
    showRequestPicks(DBGridEh2, e.prescriptions(), RequestColumns, false);
    footerMaster->setText(footerSum(e.prescriptions(), u"CFZJE0"));
    // Called directly because refilling the grid need not change the current cell, and then no
    // signal would refresh the lines.
    rowChanged();
}

void TfrmYF_MZCFTYSQ::rowChanged()
{
    const int row = DBGridEh2->currentRow();
    // The range test comes further down, so without a current row the engine is asked for row -1
    // and the line grid and its footer are still repainted.
    const db::ResultSet lines = m_engine->drugLines(row);
    m_lines.assign(lines.begin(), lines.end());
    {
        // Keeps lineChanged from running while the grid is half filled; it is called once below,
        // when cells and m_lines agree.
        const QSignalBlocker quiet(DBGridEh1);
        fillListGrid(DBGridEh1, m_lines, RequestLineColumns);
    }
    showRequestPicks(DBGridEh1, m_lines, RequestLineColumns, true);
    footerLines->setText(footerSum(m_lines, u"C_YPJE"));
    lineChanged();
    if (row < 0 || row >= int(m_engine->prescriptions().size()))
        return;
    const db::Row& r = m_engine->prescriptions()[size_t(row)];
    // The row's own values replace what paint wrote; age and fee class stay as paint set them.
    EdtKS->setText(r.str(u"GHKS00").trimmed());
    UEdtGHH->setText(r.str(u"GHH000").trimmed());
    EdtXM->setText(r.str(u"BRXM00").trimmed());
    EdtXB->setText(r.str(u"XB0000").trimmed());
}

void TfrmYF_MZCFTYSQ::lineChanged()
{
    const int row = DBGridEh1->currentRow();
    // With no valid line the previous status text is left standing.
    if (row >= 0 && row < int(m_lines.size()))
        common::SetMainStatusText(this, m_engine->drugAliasStatus(m_lines[size_t(row)]));
}

void TfrmYF_MZCFTYSQ::TBtnReadCardClick()
{
    QString cardNo, face, patient;
    int employee = 0;
    if (!interfaces::ReadValidIcCard(S("1"), cardNo, employee, face, patient))
        return;
    // Text that is not a number converts to 0, and that is what the engine then receives.
    m_engine->loadByCard(patient.trimmed().toLongLong());
    paint();
}

void TfrmYF_MZCFTYSQ::TBtnAddClick()
{
    QString cardPatient;
    // With cardFlag 1 the card must be read again before filing, and a failed read stops the
    // request. Otherwise cardPatient stays empty and file gets it that way.
    if (m_engine->cardFlag == 1) {
        QString cardNo, face;
        int employee = 0;
        if (!interfaces::ReadValidIcCard(S("1"), cardNo, employee, face, cardPatient))
            return;
    }
    if (m_engine->prescriptions().empty())
        return;
    // Repainting is tied to success, so a refused request leaves the lists and the current row as
    // they were.
    if (m_engine->file(DBGridEh2->currentRow(), cardPatient))
        paint();
    DBGridEh2->setFocus();
    UEdtGHH->setFocus();
}

} // namespace his::refunds
