/*
 * Searches for a patient, lets the operator pick a new fee class and insurance class, and saves
 * the change. The dialog holds the controls and the found rows, while m_change does the lookups,
 * the checks and the save. The first showing loads the fee classes; a search fills the grid and
 * enables Save; naming a fee class fills the insurance classes; leaving that field checks it
 * against the current patient. The patient is always taken from the grid's current row, so the
 * grid must not keep rows of an earlier search.
 */
#include "TfrmZYSF_FBEDIT.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/ui/PatientLists.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::settle {

namespace {

// Result column and heading of each grid column. The order matters beyond display: column 0 also
// carries the patient id, and currentPatientName() reads the name from column 2, so moving BRXM00
// means changing that index too.
const char* const FeeClassGridColumns[][2] = {{"FBMC00", "费别名称"}, {"YBMC00", "投保类别"}, {"BRXM00", "姓名"}, {"BRXB00", "性别"},
                                      {"BRBLH0", "病历号"},   {"BRCSRQ", "出生日期"}, {"BRZJBH", "证件编号"}};

QPushButton* feeClassButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter in a field could click one of them.
    // Here Enter has its own meaning, given in eventFilter().
    b->setAutoDefault(false);
    return b;
}

QLineEdit* feeClassEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// True for a press of either the main Return key or the keypad Enter key. The type test has to
// come first, since the cast is valid only for key events.
bool feeClassEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmZYSF_FBEDIT::TfrmZYSF_FBEDIT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZYSF_FBEDIT"));
    setWindowTitle(QStringLiteral("门诊病人费别修改"));
    auto* layout = new QVBoxLayout(this);

    auto* search = new QGroupBox(QStringLiteral("查询病人信息"), this);
    auto* grid = new QGridLayout(search);
    edICKH00 = feeClassEdit(search, "edICKH00");
    edICKH00->setReadOnly(true);
    BitBtn1 = feeClassButton(search, "BitBtn1", QStringLiteral("读卡(&R)"));
    edMRN000 = feeClassEdit(search, "edMRN000");
    // Not visible, but its text is still passed to the search as one of the keys.
    edMRN000->hide();
    edBRXM00 = feeClassEdit(search, "edBRXM00");
    edBRBLH0 = feeClassEdit(search, "edBRBLH0");
    edBRXB00 = new QComboBox(search);
    edBRXB00->setObjectName(QStringLiteral("edBRXB00"));
    edBRXB00->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    BtnQuery = feeClassButton(search, "BtnQuery", QStringLiteral("查询(&U)"));
    const auto labelled = [&](const QString& text, QWidget* field, int row, int column) {
        auto* label = new QLabel(text, search);
        label->setBuddy(field);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    };
    labelled(QStringLiteral("卡号"), edICKH00, 0, 0);
    grid->addWidget(BitBtn1, 0, 2);
    labelled(QStringLiteral("姓名"), edBRXM00, 0, 3);
    labelled(QStringLiteral("病历号"), edBRBLH0, 1, 0);
    labelled(QStringLiteral("性别"), edBRXB00, 1, 3);
    grid->addWidget(BtnQuery, 1, 5);
    layout->addWidget(search);

    DBGrid1 = new QTableWidget(0, int(std::size(FeeClassGridColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList headers;
    for (const auto& column : FeeClassGridColumns)
        headers << QString::fromUtf8(column[1]);
    DBGrid1->setHorizontalHeaderLabels(headers);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(DBGrid1);

    auto* change = new QHBoxLayout;
    SpeedButton2 = feeClassButton(this, "SpeedButton2", QStringLiteral("新费别名称(&N)"));
    edFBMC00_NEW = new QComboBox(this);
    edFBMC00_NEW->setObjectName(QStringLiteral("edFBMC00_NEW"));
    edFBMC00_NEW->setEditable(true);
    // A typed name stays in the edit line and is not added to the list, so the list holds just the
    // names loaded at the first showing.
    edFBMC00_NEW->setInsertPolicy(QComboBox::NoInsert);
    edYBZXMC_NEW = new QComboBox(this);
    edYBZXMC_NEW->setObjectName(QStringLiteral("edYBZXMC_NEW"));
    edYBZXMC_NEWord = new QComboBox(this);
    edYBZXMC_NEWord->setObjectName(QStringLiteral("edYBZXMC_NEWord"));
    edYBZXMC_NEWord->hide();
    change->addWidget(SpeedButton2);
    change->addWidget(edFBMC00_NEW);
    auto* classLabel = new QLabel(QStringLiteral("投保类别"), this);
    classLabel->setBuddy(edYBZXMC_NEW);
    change->addWidget(classLabel);
    change->addWidget(edYBZXMC_NEW);
    layout->addLayout(change);
    layout->addWidget(new QLabel(QStringLiteral("费别修改后，对病人今后的记账金额会发生变化，但历史已记账的，则不发生改变！"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = feeClassButton(this, "btnSave", QStringLiteral("保存(&S)"));
    BtnCancel = feeClassButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(btnSave);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // Save waits for a search that finds someone, and the insurance class waits for a fee class
    // name.
    btnSave->setEnabled(false);
    edYBZXMC_NEW->setEnabled(false);

    // These fields share eventFilter() for the Enter key. The editable combo box is the focus
    // proxy of its inner line edit, so a filter on the combo itself sees typing and loss of focus.
    for (QWidget* w : {static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(edMRN000), static_cast<QWidget*>(edBRBLH0),
                       static_cast<QWidget*>(edBRXM00), static_cast<QWidget*>(edFBMC00_NEW)})
        w->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { FindPatient(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { edFBMC00_NEW->setFocus(); });
    // Fires for each typed character as well as for a pick from the list, so the insurance classes
    // are looked up again for every partial name.
    connect(edFBMC00_NEW, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { ui::guard(this, [this, name] { NewClassChanged(name); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSaveClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false for any name other than SetMode, which tells the caller that the call was not
// handled here.
bool TfrmZYSF_FBEDIT::applySetup(const widgets::SetupCall& call)
{
    if (call.name != QLatin1String("SetMode"))
        return false;
    SetMode(call.argument);
    return true;
}

void TfrmZYSF_FBEDIT::SetMode(const QString& mode)
{
    m_change.SetMode(mode);
    // Read after the mode has been handed over, so that the title can follow it.
    setWindowTitle(m_change.caption());
}

void TfrmZYSF_FBEDIT::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the loading starts: show events can come again, for example after the dialog was
    // hidden, and a repeat would wipe the class the operator has entered. A failed load is not
    // tried again either.
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        // Adding items to an empty combo box makes the first one current. The block keeps that
        // from running NewClassChanged() for a class nobody chose, and the two calls after the
        // fill take the selection away again.
        const QSignalBlocker quiet(edFBMC00_NEW);
        edFBMC00_NEW->clear();
        edFBMC00_NEW->addItems(m_change.LoadFeeClassNames());
        edFBMC00_NEW->setCurrentIndex(-1);
        edFBMC00_NEW->setEditText(QString());
        m_foundPatientId = 0;
        edBRBLH0->setFocus();
    });
}

bool TfrmZYSF_FBEDIT::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the field runs the staff class check, but the event is passed on, because the combo
    // box needs it for its own focus handling.
    if (watched == edFBMC00_NEW && event->type() == QEvent::FocusOut) {
        ui::guard(this, [this] { NewClassLeft(); });
        return false;
    }
    if (!feeClassEnter(event))
        return QDialog::eventFilter(watched, event);
    if (watched == edFBMC00_NEW) {
        // The insurance class is enabled only while a fee class is named, so with a blank name
        // Enter goes straight to Save. Moving the focus also triggers the check on leaving, which
        // may bring the focus back.
        edYBZXMC_NEW->isEnabled() ? edYBZXMC_NEW->setFocus() : btnSave->setFocus();
        return true;
    }
    const auto* line = qobject_cast<QLineEdit*>(watched);
    // Enter in the name field searches even when it is blank, using the other keys; a blank card
    // or record number field does not start a search. The key is consumed in both cases and never
    // reaches the dialog.
    if (watched == edBRXM00 || (line && !line->text().trimmed().isEmpty()))
        ui::guard(this, [this] { FindPatient(); });
    return true;
}

// Searches with all the keys at once, whichever field started it, then replaces the grid, selects
// the first hit and moves the focus where the result asks. No hits leave the grid empty and Save
// disabled.
void TfrmZYSF_FBEDIT::FindPatient()
{
    FeeClassChange::SearchKeys keys{edICKH00->text(), edBRXM00->text(), edBRXB00->currentText(), edMRN000->text(),
                                    edBRBLH0->text()};
    const FeeClassChange::Found found = m_change.FindPatient(keys);
    m_foundPatientId = found.patientId;
    DBGrid1->setRowCount(0);
    for (const db::Row& row : found.rows) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        for (int c = 0; c < int(std::size(FeeClassGridColumns)); ++c) {
            auto* item = new QTableWidgetItem(row.str(QString::fromLatin1(FeeClassGridColumns[c][0])).trimmed());
            // The patient id has no column of its own; it travels as user data on the first cell,
            // where currentPatientId() picks it up.
            if (c == 0)
                item->setData(Qt::UserRole, row.integer(u"BRID00"));
            DBGrid1->setItem(r, c, item);
        }
    }
    if (DBGrid1->rowCount() > 0)
        DBGrid1->selectRow(0);
    btnSave->setEnabled(DBGrid1->rowCount() > 0);
    switch (found.focus) {
    case FeeClassChange::Focus::CardNo:
        edICKH00->setFocus();
        break;
    case FeeClassChange::Focus::RecordNo:
        edBRBLH0->setFocus();
        break;
    case FeeClassChange::Focus::NewClass:
        edFBMC00_NEW->setFocus();
        break;
    }
}

void TfrmZYSF_FBEDIT::BitBtn1Click()
{
    cards::PromptInsertCard(1);
    const QString card = cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo;
    edICKH00->setText(card);
    // Without a card number the old rows go and Save is disabled, so a patient from an earlier
    // search cannot be changed after a failed read.
    if (card.isEmpty()) {
        DBGrid1->setRowCount(0);
        btnSave->setEnabled(false);
        return;
    }
    FindPatient();
}

void TfrmZYSF_FBEDIT::NewClassChanged(const QString& name)
{
    // Emptied before the name is looked at, so that classes belonging to the previous fee class
    // never stay selectable.
    edYBZXMC_NEW->clear();
    edYBZXMC_NEWord->clear();
    if (name.trimmed().isEmpty()) {
        edYBZXMC_NEW->setEnabled(false);
        return;
    }
    edYBZXMC_NEW->setEnabled(true);
    const QStringList classes = m_change.InsuranceClassNames(name);
    // The first class becomes current by itself and is what gets saved unless the operator picks
    // another.
    edYBZXMC_NEW->addItems(classes);
    edYBZXMC_NEWord->addItems(classes);
}

void TfrmZYSF_FBEDIT::NewClassLeft()
{
    if (!m_change.CheckStaffClass(edFBMC00_NEW->currentText(), currentPatientId())) {
        // Clearing the text also runs NewClassChanged() with an empty name, which empties and
        // disables the insurance class.
        edFBMC00_NEW->setEditText(QString());
        edFBMC00_NEW->setFocus();
    }
}

qint64 TfrmZYSF_FBEDIT::currentPatientId() const
{
    // With no current row (-1) the first row counts as chosen. An empty grid has no item there,
    // and the result is 0.
    const int row = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : 0;
    const QTableWidgetItem* item = DBGrid1->item(row, 0);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

QString TfrmZYSF_FBEDIT::currentPatientName() const
{
    const int row = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : 0;
    const QTableWidgetItem* item = DBGrid1->item(row, 2);
    return item ? item->text() : QString();
}

// Takes the steps in a fixed order: card check, fee class change, self-pay entry, close. A step
// that fails or is refused returns early and leaves the dialog open with its entries.
void TfrmZYSF_FBEDIT::btnSaveClick()
{
    if (DBGrid1->rowCount() == 0)
        return;
    const QString card = edICKH00->text().trimmed();
    FeeClassChange::Change change{currentPatientId(), currentPatientName(), edFBMC00_NEW->currentText(),
                                  edYBZXMC_NEW->currentText()};
    // The card is compared only when one was entered; a patient found by name or record number
    // alone skips this check.
    if (!card.isEmpty() && !cards::CheckCardMatchesPatient(card))
        return;
    try {
        const FeeClassChange::Result result = m_change.Save(change);
        // A refusal with no fee class named puts the cursor where the entry is needed; other
        // refusals leave the focus alone.
        if (result == FeeClassChange::Result::Refused && edFBMC00_NEW->currentText().trimmed().isEmpty())
            edFBMC00_NEW->setFocus();
        if (result != FeeClassChange::Result::Saved)
            return;
        // The self-pay list follows the class; it is its own save, after the change.
        const QString id = QString::number(change.patientId);
        // Updates the self-pay list only for a patient already counted in it; a count of 0 adds
        // nothing.
        if (common::CountSelfPayInsuredEntries(id, QStringLiteral("0")) != 0)
            common::SaveSelfPayInsuredEntry(id, QString(), QString(), m_change.selfPayEntryFlag(), QStringLiteral("EDIT"));
    } catch (const db::DbError& e) {
        common::ShowDbError(QStringLiteral("非法操作"), QStringLiteral("病人费别修改失败,请稍侯再试!"),
                            e.text() + QStringLiteral("执行存储过程SP_SF_BRFB00_EDIT00出错!"));
        return;
    }
    // Reached only after the class change was saved, so an accepted dialog tells the opener that
    // patient data has changed.
    accept();
}

} // namespace his::settle
