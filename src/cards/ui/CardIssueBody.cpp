/*
 * Builds the common frame of a card-issue window and runs its shared behaviour. A derived window
 * lays out its fields with FieldGrid and the make and add helpers, then calls watchFields so that
 * events reach its filter. Loading happens once, through loadOnce or the first showing, and both
 * share the m_loaded flag. After that the helpers move the focus by the INI rules, feed the voice
 * display, list what is still blank and copy an identity card into the form. The policy given at
 * construction supplies names, first field and INI section.
 */
#include "CardIssueBody.h"

#include "cards/engine/CardIssueEntries.h"
#include "interfaces/engine/IdentityCards.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace his::cards {

// Creating the layout with the box as parent installs it there, so the box must not have a layout
// already.
FieldGrid::FieldGrid(QWidget* box, int columns) : m_box(box), m_grid(new QGridLayout(box)), m_columns(columns) {}

QLabel* FieldGrid::put(const char* caption, QWidget* field)
{
    return put(new QLabel(S(caption), m_box), field);
}

QLabel* FieldGrid::put(QLabel* label, QWidget* field)
{
    // A pair takes two grid columns: with m_col 1 the caption goes to column 2 and the field to
    // column 3.
    m_grid->addWidget(label, m_row, m_col * 2);
    m_grid->addWidget(field, m_row, m_col * 2 + 1);
    advance();
    return label;
}

void FieldGrid::put(std::initializer_list<std::pair<const char*, QWidget*>> fields)
{
    for (const auto& [caption, field] : fields)
        put(caption, field);
}

void FieldGrid::putBare(QWidget* field)
{
    // The caption cell stays empty, so the control still lines up with the fields above and below
    // it.
    m_grid->addWidget(field, m_row, m_col * 2 + 1);
    advance();
}

void FieldGrid::newRow()
{
    // Moves down even when the row has just filled up: with two columns, two fields already bring
    // m_row from 0 to 1, and a call then starts at row 2, leaving row 1 empty.
    ++m_row;
    m_col = 0;
}

void FieldGrid::advance()
{
    if (++m_col == m_columns) {
        m_col = 0;
        ++m_row;
    }
}

CardIssueBody::CardIssueBody(const CardIssueBodyPolicy& policy, QWidget* parent) : QWidget(parent), m_desk(policy)
{
    setObjectName(S(policy.objectName));
    setWindowTitle(S("门诊病人建卡登记"));
    if (policy.toolTip)
        setToolTip(S(policy.toolTip));
    m_layout = new QVBoxLayout(this);
}

CardIssueBody::~CardIssueBody() = default;

QDate CardIssueBody::serverToday()
{
    return hisDb().serverNow().date();
}

QHBoxLayout* CardIssueBody::addKindRow(std::initializer_list<KindButton> kinds, std::vector<QRadioButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    for (const KindButton& k : kinds) {
        auto* b = new QRadioButton(S(k.caption), this);
        b->setObjectName(S(k.name));
        row->addWidget(b);
        buttons.push_back(b);
    }
    // The vector is appended to, not cleared, so the checked button is the first of the whole
    // vector. The buttons have this window as parent, and Qt makes radio buttons of one parent
    // exclude each other.
    if (!buttons.empty())
        buttons.front()->setChecked(true);
    m_layout->addLayout(row);
    return row;
}

CardIssueBody::AgeEdits CardIssueBody::makeAgeEdits(QWidget* box)
{
    auto* field = new QWidget(box);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    edBRLL00_2 = new QLineEdit(field);
    edBRLL00_2->setObjectName(S("edBRLL00_2"));
    // The limits count characters and do not check values: three for the years, two for the
    // months.
    edBRLL00_2->setMaxLength(3);
    edBRYY00_2 = new QLineEdit(field);
    edBRYY00_2->setObjectName(S("edBRYY00_2"));
    edBRYY00_2->setMaxLength(2);
    auto* years = new QLabel(S("岁"), field);
    auto* months = new QLabel(S("月"), field);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRLL00_2, years, edBRYY00_2, months})
        row->addWidget(w);
    return {field, row, years, months};
}

QHBoxLayout* CardIssueBody::addBottomBar()
{
    auto* bottom = new QHBoxLayout;
    edYJJPJH = new QLineEdit(this);
    edYJJPJH->setObjectName(S("edYJJPJH"));
    edYJJPJH->setToolTip(S("预交金票据的号码"));
    edYJJPJH->setText(S("0"));
    bottom->addWidget(new QLabel(S("票据序号"), this));
    bottom->addWidget(edYJJPJH);
    m_layout->addLayout(bottom);
    return bottom;
}

void CardIssueBody::makeConfirmButtons()
{
    BtnConfirm = new QPushButton(S("确定(&Q)"), this);
    BtnConfirm->setObjectName(S("BtnConfirm"));
    BtnConfirm->setEnabled(false);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    // The call is virtual, so the derived window's own save runs, inside the guard.
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] { BtnConfirmClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void CardIssueBody::watchFields()
{
    // Finds the children that exist at this moment, so call it after the fields are built; one
    // added later is not watched. The search is recursive and also catches the inner line edits of
    // editable lists and date edits, which FieldOf maps back to their owners.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QDateEdit*>(w))
            w->installEventFilter(this);
}

void CardIssueBody::loadOnce()
{
    if (!m_loaded) {
        // Set before loading, so a showing caused by FormShow does not load a second time. A load
        // that throws is not repeated either. Unlike showEvent, this path has no guard, and the
        // exception reaches the caller.
        m_loaded = true;
        FormShow();
    }
}

void CardIssueBody::speakOnFocus(QObject* watched, QEvent::Type type)
{
    if (type == QEvent::FocusOut) {
        if (watched == edBRXM00)
            interfaces::SendVoiceShow(S("2"), S(" "));
        else if (watched == edYJJE00 && !edYJJE00->text().trimmed().isEmpty())
            interfaces::SendVoiceShow(S("4"), edYJJE00->text().trimmed());
    } else if (type == QEvent::FocusIn && watched == edYJJE00) {
        speakPatient();
    }
}

QStringList CardIssueBody::missingBeforeConfirm() const
{
    // Copies just the five checked values into an otherwise default form. The controls must exist
    // by now: edYJJPJH, for one, is null until addBottomBar has run.
    CardIssueForm f;
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.recordNo = edBRBLH0->text();
    f.feeClass = feeClassText();
    f.receiptSerial = edYJJPJH->text();
    return MissingBeforeConfirm(f);
}

bool CardIssueBody::FocusNextFromIni(const QString& caption)
{
    // The namespace is spelled out because the member of the same name hides the free function;
    // without it the call would not find that one.
    return cards::FocusNextFromIni(this, {S(m_desk.iniSection), m_desk.iniOnlyFocusable}, caption);
}

bool CardIssueBody::followEnterStep(std::initializer_list<EnterStep> steps, QWidget* field)
{
    return FollowEnterStep(this, {S(m_desk.iniSection), m_desk.iniOnlyFocusable}, steps, field);
}

void CardIssueBody::speakPatient()
{
    // Joins the parts with single blanks: name 李明, sex 男 and fee class 自费 give "李明 男 自费".
    interfaces::SendVoiceShow(S("1"), edBRXM00->text().trimmed() + u' ' + edBRXB00->currentText() + u' ' + feeClassText());
}

std::optional<QByteArray> CardIssueBody::fillFromIdCard(const IdCardFields& fields)
{
    const interfaces::IdCardRead read = interfaces::ReadIdCard(session::gIdCardReaderPort);
    if (!read.read()) {
        // A failure without words stays silent unless the policy asks for the box.
        if (!read.error.isEmpty() || m_desk.blankReaderErrorShown)
            ui::message(this, S("提示"), read.error, ui::Icon::Information);
        return std::nullopt;
    }
    const interfaces::TIcdInfo& card = read.holder;
    const QString typed = edBRXM00->text().trimmed();
    // Asked before any field is written, so a refusal leaves the form as it was. A blank typed
    // name counts as no conflict and skips the question.
    if (!typed.isEmpty() && typed != card.name.trimmed()) {
        ui::DialogAsk ask(this);
        if (!ask.yes(S("身份证读卡确认"), S("身份证姓名跟输入姓名不一致，身份证是否是该病人的?")))
            return std::nullopt;
    }
    const IdCardEntries holder = EntriesOfIdCard(card);
    edBRXM00->setText(holder.name);
    edBRXB00->setCurrentText(holder.sex);
    // An invalid birth date or an empty nation keeps what the form has, whereas the number and
    // address are overwritten even by empty text.
    if (holder.birth.isValid())
        fields.birth->setDate(holder.birth);
    if (!holder.nation.isEmpty())
        fields.nation->setCurrentText(holder.nation);
    fields.idNo->setText(holder.idNo);
    fields.address->setText(holder.address);
    QByteArray photo;
    QImage image;
    // The photo is decoded and encoded again, so the caller gets JPEG whatever format came in. If
    // encoding fails, the bytes written so far are dropped and the result is an empty array, not
    // nullopt, since the holder's data has been taken.
    if (!card.photo.isEmpty() && image.loadFromData(card.photo)) {
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG"))
            photo.clear();
    }
    return photo;
}

void CardIssueBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        ui::guard(this, [this] { FormShow(); });
    }
    // Looked up by object name, so firstField must match a name given to a child; without a match
    // the focus stays where it is. The field is also the timer's context object, so the delayed
    // call is dropped if the field is destroyed first.
    QWidget* first = findChild<QWidget*>(S(m_desk.firstField));
    if (!first)
        return;
    if (m_desk.focusAtOnce)
        first->setFocus();
    // The child window's activation comes after its showing: the first field keeps the focus.
    QTimer::singleShot(0, first, [first] { first->setFocus(); });
}

void CardIssueBody::keyPressEvent(QKeyEvent* event)
{
    // Qt passes a key on to the parent when the focused child ignores it, so Escape arrives here
    // only if no child has used it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace his::cards
