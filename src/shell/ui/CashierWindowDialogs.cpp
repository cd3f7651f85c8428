/*
 * Two small dialogs over the cashier window functions: one picks the window to hold, the other
 * sets the held window's state. Each constructor fills its controls from the current globals, and
 * its OK handler passes the choice to ChooseCashierWindow or SetCashierWindowState, which do the
 * saving. Afterwards the handlers refresh the main window's status bar, found by walking up the
 * parents, so a dialog opened without TfrmMain above it simply skips that step.
 */
#include "shell/ui/CashierWindowDialogs.h"

#include "shell/ui/CashierWindow.h"
#include "shell/ui/TfrmMain.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace his::shell {

namespace {

// Cancel is wired here, while OK is left to the caller because each dialog saves differently. The
// returned row has no parent yet; the caller has to add it to a layout, which then owns it.
QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(QStringLiteral("BtnOK"));
    cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The main window's status bar shows the held window as it now is.
void showHeldWindow(QWidget* dialog)
{
    for (QWidget* w = dialog->parentWidget(); w; w = w->parentWidget())
        if (auto* main = qobject_cast<TfrmMain*>(w)) {
            main->updateStatusPanels();
            return;
        }
}

} // namespace

TFrmCKSZ::TFrmCKSZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCKSZ"));
    setWindowTitle(QStringLiteral("窗口设置"));
    EpCmbBoxCK = new QComboBox(this);
    EpCmbBoxCK->setObjectName(QStringLiteral("EpCmbBoxCK"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("窗口："), this));
    choice->addWidget(EpCmbBoxCK, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(okCancel(this, BtnOK, BtnCancel));
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    ui::guard(this, [this] {
        for (const CashierWindowRow& w : CashierWindowsOfDepartment(hisDb(), session::gDepartmentId, gMachineNo)) {
            // The window number is the item's default data, the key for findData() below; the
            // state goes into the next role.
            EpCmbBoxCK->addItem(w.name, w.no);
            EpCmbBoxCK->setItemData(EpCmbBoxCK->count() - 1, w.state, Qt::UserRole + 1);
        }
        // A held number that is not in the list gives index -1, which leaves the box without a
        // selection.
        EpCmbBoxCK->setCurrentIndex(EpCmbBoxCK->findData(session::gCashierWindowNo.trimmed()));
    });
}

// With no selection, chosen stays empty, and ChooseCashierWindow then releases the held window and
// marks it stopped.
void TFrmCKSZ::BtnOKClick()
{
    std::optional<CashierWindowRow> chosen;
    if (EpCmbBoxCK->currentIndex() >= 0)
        chosen = CashierWindowRow{EpCmbBoxCK->currentData().toString(), EpCmbBoxCK->currentText(),
                                  EpCmbBoxCK->currentData(Qt::UserRole + 1).toString()};
    const bool taken = ChooseCashierWindow(hisDb(), chosen);
    showHeldWindow(this);
    // After No or a failed mark the dialog stays open for another choice.
    if (taken)
        accept();
}

TFrmCKZTSZ::TFrmCKZTSZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCKZTSZ"));
    setWindowTitle(QStringLiteral("窗口状态设置"));
    RdGroupZT = new QGroupBox(QStringLiteral("状态"), this);
    RdGroupZT->setObjectName(QStringLiteral("RdGroupZT"));
    m_states = new QButtonGroup(this);
    auto* states = new QVBoxLayout(RdGroupZT);
    const char* const captions[] = {"工 作 中", "暂停工作", "停止工作"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]), RdGroupZT);
        b->setObjectName(QStringLiteral("RdGroupZT_%1").arg(i));
        // The button ids 0, 1 and 2 are the state codes themselves, so the order of the captions
        // must match them.
        m_states->addButton(b, i);
        states->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RdGroupZT);
    layout->addLayout(okCancel(this, BtnOK, BtnCancel));
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    bool known = false;
    // The flag tells an empty state from "0", as both convert to 0. With no window held, no button
    // is checked.
    const int held = gCashierWindowState.toInt(&known);
    if (known && held >= 0 && held <= 2)
        m_states->button(held)->setChecked(true);
}

void TFrmCKZTSZ::BtnOKClick()
{
    // checkedId() is -1 when no button is checked, and then nothing is saved. The dialog closes in
    // either case.
    if (m_states->checkedId() >= 0 && SetCashierWindowState(hisDb(), QString::number(m_states->checkedId())))
        showHeldWindow(this);
    accept();
}

} // namespace his::shell
