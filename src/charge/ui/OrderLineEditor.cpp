/*
 * Builds and runs the small form that adds, changes or deletes one order line. The caller sets the
 * operation, the line id and the slip number; a letter or space typed in the item field then opens
 * the item picker, which fills in the item, price and ratios. Changes to the four required fields
 * decide whether the confirm button is enabled. Confirming sends the texts to editOrderLine, and
 * the dialog closes as accepted only when that reports success.
 */
#include "OrderLineEditor.h"

#include "FeePickers.h"
#include "charge/engine/OrderDesk.h"
#include "common/ui/DbErrorDisplay.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ui/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <optional>
#include <utility>

namespace his::charge {

namespace {

QLineEdit* orderLineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TfrmZYSF_YJJJ00_EDIT00::TfrmZYSF_YJJJ00_EDIT00(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmZYSF_YJJJ00_EDIT00"));
    setWindowTitle(QStringLiteral("医技单维护"));
    auto* layout = new QGridLayout(this);
    edYJDJH0 = orderLineEdit(this, "edYJDJH0");
    // Read-only stops typing but not setText, and setText still emits textChanged, so filling the
    // slip number from code refreshes the confirm button.
    edYJDJH0->setReadOnly(true);
    edSFXM00 = orderLineEdit(this, "edSFXM00");
    edSFJE00 = orderLineEdit(this, "edSFJE00");
    edSFCS00 = orderLineEdit(this, "edSFCS00");
    edSFCS00->setText(QStringLiteral("1"));
    edZFBL00 = orderLineEdit(this, "edZFBL00");
    edGFBL00 = orderLineEdit(this, "edGFBL00");
    int row = 0;
    for (auto [label, e] : {std::pair{"医技单号", edYJDJH0}, std::pair{"收费项目", edSFXM00}, std::pair{"收费标准", edSFJE00},
                            std::pair{"收费次数", edSFCS00}, std::pair{"自付比率", edZFBL00}, std::pair{"公费比率", edGFBL00}}) {
        // The row advances only after the edit is placed, so a label and its edit share a row. Six
        // pairs use rows 0 to 5, which leaves row 6 for the buttons.
        layout->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        layout->addWidget(e, row++, 1);
    }
    for (QLineEdit* e : {edZFBL00, edGFBL00}) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        e->setPalette(p);
    }
    // Hidden edits carry values the user does not see: the item id goes to the save call, while
    // the fee class and YBZXLB values steer the picker.
    edSFXMID = orderLineEdit(this, "edSFXMID");
    edYBLB00_YJEDIT = orderLineEdit(this, "edYBLB00_YJEDIT");
    edYBZXLB_YJEDIT = orderLineEdit(this, "edYBZXLB_YJEDIT");
    edFBBH00_YJEDIT = orderLineEdit(this, "edFBBH00_YJEDIT");
    for (QLineEdit* e : {edSFXMID, edYBLB00_YJEDIT, edYBZXLB_YJEDIT, edFBBH00_YJEDIT})
        e->hide();
    auto* buttons = new QHBoxLayout;
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* b : {BtnConfirm, BtnCancel}) {
        // Without this, a QDialog push button can become the default button and be triggered by
        // Enter, which here is meant to move between fields.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, row, 0, 1, 2);
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {edYJDJH0, edSFXM00, edSFJE00, edSFCS00}) {
        connect(e, &QLineEdit::textChanged, this, [this] { updateConfirm(); });
        e->installEventFilter(this);
    }
    // The ratio fields get the Enter handling but no link to updateConfirm, because a blank ratio
    // does not block saving.
    for (QLineEdit* e : {edZFBL00, edGFBL00})
        e->installEventFilter(this);
}

// Any other text leaves the code and the fields as they were. Fields are disabled here and not
// enabled again, so use one dialog instance per operation.
void TfrmZYSF_YJJJ00_EDIT00::SetOperation(const QString& operation)
{
    if (operation == u"添加") {
        OperationCode = QStringLiteral("1");
    } else if (operation == u"修改") {
        OperationCode = QStringLiteral("2");
        edSFXM00->setEnabled(false);
        edSFJE00->setEnabled(false);
    } else if (operation == u"删除") {
        OperationCode = QStringLiteral("3");
        edSFXM00->setEnabled(false);
        edSFJE00->setEnabled(false);
        edSFCS00->setEnabled(false);
    }
}

void TfrmZYSF_YJJJ00_EDIT00::updateConfirm()
{
    // Blanks count as empty: a price of two spaces keeps the button disabled.
    bool all = true;
    for (const QLineEdit* e : {edYJDJH0, edSFXM00, edSFJE00, edSFCS00})
        all = all && !e->text().trimmed().isEmpty();
    BtnConfirm->setEnabled(all);
}

bool TfrmZYSF_YJJJ00_EDIT00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Returning true consumes the key, so Enter moves the focus and does not reach the
        // dialog's own Enter handling.
        focusNextChild();
        return true;
    }
    const QString text = key->text();
    // Only a single letter or space without Ctrl or Alt opens the picker. Shortcuts such as
    // Ctrl+C, as well as digits and Backspace, go on to the edit as usual.
    if (watched == edSFXM00 && text.size() == 1 && (text[0] == u' ' || text[0].isLetter()) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        pickItem(text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_YJJJ00_EDIT00::pickItem(const QString& key)
{
    TfrmMZSF_ShowAllSFXMMC picker(this);
    picker.FeeClassNo = edFBBH00_YJEDIT->text();
    // A blank category is passed on as "0", the value SetOrderItemSource also uses for the
    // uninsured case.
    picker.SetInsuredCategory(InsuredCategory.trimmed().isEmpty() ? QStringLiteral("0") : InsuredCategory);
    picker.LoadItems(edYBZXLB_YJEDIT->text());
    picker.SetSearchText(key);
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    // The row is obtained from the local picker, so its texts are copied into the edits before
    // this method returns. Cancelling, or accepting with no current row, leaves the earlier item
    // in place.
    const db::Row* r = picker.currentRow();
    if (!r)
        return;
    edSFXMID->setText(r->str(u"SFXMID"));
    edSFXM00->setText(r->str(u"XMMC00"));
    edSFJE00->setText(r->str(u"SFJE00"));
    edZFBL00->setText(r->str(u"ZFBL00"));
    edGFBL00->setText(r->str(u"JMBL00"));
}

void TfrmZYSF_YJJJ00_EDIT00::BtnConfirmClick()
{
    // The method is public and can be called without a click, so the required fields are enforced
    // here again through the button state.
    if (!BtnConfirm->isEnabled())
        return;
    for (QLineEdit* e : {edZFBL00, edGFBL00})
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
    // The values are matched by position, so their order must follow the parameter type of
    // editOrderLine.
    const OrderLineOutcome outcome = editOrderLine(m_db, {SlipLineId, edYJDJH0->text(), edSFXMID->text(), edSFJE00->text(),
                                                          edSFCS00->text(), edZFBL00->text(), edGFBL00->text(), OperationCode});
    if (!outcome.done) {
        if (outcome.dbError)
            common::ShowDbError(outcome.caption, outcome.message, outcome.detail);
        else
            widgets::ShowMessageForm(outcome.caption, outcome.message, outcome.detail);
        // Returning without accept keeps the form open with its entries, so the user can correct
        // them and confirm again.
        return;
    }
    accept();
}

} // namespace his::charge
