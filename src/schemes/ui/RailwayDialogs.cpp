/*
 * Builds the railway scheme's dialogs: one shows the insured person for confirmation, the other
 * also has the user tick diseases. Both put the bridge row through a RailwayPersonBlock, whose
 * edits are created from the railwayPersonFields table and found again by control name. The
 * disease dialog shows the picker's lines as a checkable list and leaves the decision on selecting
 * or cancelling to the picker. A lookup setup for the disease table stands beside them.
 */
#include "RailwayDialogs.h"

#include "platform/ui/Dialogs.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

QPushButton* railButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default unless told otherwise, so Enter could press whichever
    // has the focus. With this off, only a button made default explicitly reacts that way.
    b->setAutoDefault(false);
    return b;
}

} // namespace

RailwayPersonBlock::RailwayPersonBlock(QWidget* parent) : m_group(new QGroupBox(QStringLiteral(" 参保病人基本资料"), parent))
{
    m_group->setObjectName(QStringLiteral("grpbrxx"));
    auto* grid = new QGridLayout(m_group);
    int i = 0;
    for (const RailwayPersonField& f : railwayPersonFields()) {
        auto* e = new QLineEdit(m_group);
        e->setObjectName(QString::fromLatin1(f.control));
        e->setReadOnly(true);
        // Two fields share a row, each taking a label column and an edit column: field 3 goes to
        // row 1, columns 2 and 3.
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), m_group), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        m_edits[e->objectName()] = e;
        ++i;
    }
}

// Only fields present in the row, compared without regard to case, are written. An edit whose
// field is absent keeps its earlier text, so showing a second person in the same block does not
// clear it.
void RailwayPersonBlock::show(const interfaces::BridgeRow& row)
{
    for (const RailwayPersonField& f : railwayPersonFields()) {
        const QString field = QString::fromLatin1(f.field);
        bool named = false;
        for (const interfaces::BridgeField& b : row)
            named = named || b.name.compare(field, Qt::CaseInsensitive) == 0;
        if (named)
            m_edits[QString::fromLatin1(f.control)]->setText(railwayPersonText(row, field));
    }
}

// An unknown control name gives a null pointer, which the caller must check.
QLineEdit* RailwayPersonBlock::edit(const QString& control) const
{
    const auto it = m_edits.find(control);
    return it == m_edits.end() ? nullptr : it->second;
}

void setupRailwayDiseaseLookup(widgets::TInputEditBDE* edit)
{
    edit->setDataBaseName(QStringLiteral("His_DB"));
    widgets::TQueryOption& q = edit->QueryOption;
    q.TableName = QStringLiteral("SF_GTICD9");
    // The list runs in groups of four strings, each opening with a field name and its caption. The
    // input fields set below must name fields of this list.
    q.FieldList = QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("150"), QStringLiteral("是"),
                              QStringLiteral("GTICD9"), QStringLiteral("诊断码"),   QStringLiteral("90"),  QStringLiteral("是"),
                              QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
                              QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("80"),  QStringLiteral("是")};
    q.FieldNumber = 4;
    q.InputFieldBM = QStringLiteral("GTICD9");
    q.InputFieldMC = QStringLiteral("JBMC00");
    q.InputFieldPYM = QStringLiteral("PYSM00");
    q.InputFieldWBM = QStringLiteral("WBSM00");
    edit->InputFieldIndex = widgets::TSRMValue::svPYM;
    edit->OrderField = QStringLiteral("GTICD9");
}

void fillRailwayDiseaseList(QListWidget* list, const QStringList& lines)
{
    list->clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear; the flag alone only permits ticking.
        item->setCheckState(Qt::Unchecked);
    }
    if (list->count() > 1)
        list->setCurrentRow(1);
}

TfrmMZSF_gtyb_brxx::TfrmMZSF_gtyb_brxx(const interfaces::BridgeRow& row, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_gtyb_brxx"));
    setWindowTitle(QStringLiteral("病人基本信息"));
    person = new RailwayPersonBlock(this);
    person->show(row);
    btnOK = railButton(this, "btnOK", QStringLiteral("确定(&Q)"));
    btnCancel = railButton(this, "btnCancel", QStringLiteral("取消(&X)"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(person->group());
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMZSF_gtyb_tsbz::TfrmMZSF_gtyb_tsbz(const interfaces::BridgeRow& row, std::vector<interfaces::BridgeRow> diseases,
                                       QWidget* parent)
    : QDialog(parent), m_picker(std::move(diseases))
{
    setObjectName(QStringLiteral("frmMZSF_gtyb_tsbz"));
    setWindowTitle(QStringLiteral("选择病种"));
    person = new RailwayPersonBlock(this);
    person->show(row);
    ckTSBZ00 = new QListWidget(this);
    ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
    fillRailwayDiseaseList(ckTSBZ00, m_picker.lines());
    btnSelect = railButton(this, "btnSelect", QStringLiteral("选定(&S)"));
    BtnClock = railButton(this, "BtnClock", QStringLiteral("取消(&X)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(BtnClock);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(person->group());
    layout->addWidget(new QLabel(QStringLiteral("请选择病人病种"), this));
    layout->addWidget(ckTSBZ00, 1);
    layout->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(BtnClock, &QPushButton::clicked, this, [this] { BtnClockClick(); });
    resize(760, 420);
}

std::vector<int> TfrmMZSF_gtyb_tsbz::ticked() const
{
    // A tick on the header line counts for nothing.
    std::vector<int> out;
    for (int i = 1; i < ckTSBZ00->count(); ++i)
        if (ckTSBZ00->item(i)->checkState() == Qt::Checked)
            out.push_back(i - 1);
    return out;
}

void TfrmMZSF_gtyb_tsbz::btnSelectClick()
{
    ui::DialogAsk ask(this);
    // The dialog closes only when the picker agrees to the ticked indexes; otherwise it stays open
    // with the ticks unchanged.
    if (m_picker.select(ticked(), ask))
        accept();
}

void TfrmMZSF_gtyb_tsbz::BtnClockClick()
{
    ui::DialogAsk ask(this);
    // The picker is told whether anything is ticked and may keep the dialog open. The base class's
    // reject is named explicitly because the override below calls this method, and a plain
    // reject() would recurse without end.
    if (RailwayDiseasePicker::cancel(!ticked().empty(), ask))
        QDialog::reject();
}

// Escape and the title bar's close button arrive here, so they pass through the same check as the
// cancel button.
void TfrmMZSF_gtyb_tsbz::reject() { BtnClockClick(); }

} // namespace his::schemes
