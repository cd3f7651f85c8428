/*
 * Holds input fields that filter or reformat what is typed, and the helpers that let Enter and the
 * arrow keys walk through a window. Keys are filtered before the base edit sees them, while number
 * fields are reformatted when focus enters or leaves. Both ways of moving by key, the filter on
 * single controls and the one on the application, end in the same walk along Qt's focus chain.
 * That walk skips controls that cannot take focus by Tab.
 */
#include "widgets/ui/InputControls.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <stdexcept>

namespace his::widgets {

// ---- TUserMaskEdit

namespace {

constexpr TUserMaskValues NumberMembers = uvInt | uvMinusInt | uvFloat | uvMinusFloat;
const QString DateMask = QStringLiteral("0000-00-00;_");

// Checks one character and not the whole text, so the position or number of signs and points is
// not tested. Any letter setting admits both cases; keyPressEvent changes the case afterwards.
bool accepts(TUserMaskValues set, QChar c)
{
    const bool digit = c >= u'0' && c <= u'9';
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (digit)
        return set & (NumberMembers | uvDate);
    if (c == u'-')
        return set & (uvMinusInt | uvMinusFloat);
    if (c == u'.')
        return set & (uvFloat | uvMinusFloat);
    if (letter)
        return set & (uvLetter | uvLowerLetter | uvUperLetter);
    return false;
}

} // namespace

TUserMaskEdit::TUserMaskEdit(QWidget* parent) : QLineEdit(parent), m_picker(new QDateEdit(this))
{
    m_picker->setObjectName(QStringLiteral("datePicker"));
    // Must precede calendarWidget(), which returns null while the popup is off.
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_picker->hide();
    auto taken = [this](const QDate& d) { takeDate(d); };
    // One choice may send both signals; taking the same date twice leaves the same state.
    connect(m_picker->calendarWidget(), &QCalendarWidget::clicked, this, taken);
    connect(m_picker->calendarWidget(), &QCalendarWidget::activated, this, taken);
}

void TUserMaskEdit::setUserMaskType(TUserMaskValues type)
{
    // Newly added members win over those already set. From uvDate, asking for uvDate | uvInt adds
    // uvInt and drops the date; from uvInt, asking for the same pair adds uvDate and leaves only
    // the date. If both are new, the date wins because its test comes later.
    const TUserMaskValues added = type & ~m_type;
    if (added & NumberMembers)
        type &= ~TUserMaskValues(uvDate);
    if (added & uvDate)
        type = uvDate;
    if (added & uvLetter)
        type &= NumberMembers | uvLetter;
    if (added & uvLowerLetter)
        type &= NumberMembers | uvLowerLetter;
    if (added & uvUperLetter)
        type &= NumberMembers | uvUperLetter;
    m_type = type;
    // The mask supplies the dashes, so only digits need typing. An empty mask removes it when the
    // type is no longer a date.
    setInputMask(m_type & uvDate ? DateMask : QString());
}

void TUserMaskEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Keys without text, such as the arrows, must reach the base class or the cursor could not
    // move.
    if (m_type == 0 || t.isEmpty() || e->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // 32767 is QLineEdit's default, so a smaller value means that a limit was set. Dates are left
    // out of the length test because the mask fixes the length at 10: a full date would otherwise
    // refuse every key and could not be typed over.
    const bool hasMax = maxLength() < 32767;
    if (!(m_type & uvDate) && hasMax && text().size() >= maxLength()) {
        e->ignore();
        return;
    }
    const bool control = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (control || t.size() != 1 || !accepts(m_type, t[0])) {
        e->ignore();   // not typed; the window may still act on the key
        return;
    }
    QString typed = t;
    // Case changes only when exactly one of the two case members is set; with both or neither the
    // letter stays as typed.
    if ((m_type & uvLowerLetter) && !(m_type & uvUperLetter))
        typed = typed.toLower();
    else if ((m_type & uvUperLetter) && !(m_type & uvLowerLetter))
        typed = typed.toUpper();
    if (typed == t) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // A key event's text cannot be changed in place, so a copy with the new text goes to the base
    // class.
    QKeyEvent changed(e->type(), e->key(), e->modifiers(), typed, e->isAutoRepeat(), ushort(e->count()));
    QLineEdit::keyPressEvent(&changed);
}

void TUserMaskEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!(m_type & uvDate)) {
        QLineEdit::mouseDoubleClickEvent(e);
        return;
    }
    const QDate d = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
    // A partly filled date leaves the picker at the date it had.
    if (d.isValid())
        m_picker->setDate(d);
    m_picker->setGeometry(rect());
    setFrame(false);
    m_picker->show();
    m_picker->raise();
    // Aims 10 pixels from the right edge, at the drop-down button, so the calendar opens at once.
    // The press is posted, not sent, so it is handled after this double click. The picker covers
    // the edit exactly, which is why the edit can map the point to the screen.
    const QPointF at(m_picker->width() - 10, m_picker->height() / 2.0);
    QCoreApplication::postEvent(m_picker, new QMouseEvent(QEvent::MouseButtonPress, at, mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

// Undoes what the double click set up: the frame returns, the picker hides and the edit has the
// focus again.
void TUserMaskEdit::takeDate(const QDate& date)
{
    setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    setFrame(true);
    m_picker->hide();
    setFocus();
}

// ---- TFormKey

void MoveFocus(QWidget* from, bool forward)
{
    if (!from)
        return;
    QWidget* w = from;
    // The focus chain is a ring, so returning to the start means that no other control qualifies.
    // The count ends the walk in any case after 1000 steps.
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        // An editable combo's own line edit hands the focus back to the combo.
        if (from->isAncestorOf(w))
            continue;
        // The chain can include hidden, disabled or click-only widgets, and these are passed over.
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

namespace {

// Enter as Tab for the controls of a window; grids and buttons keep their own Enter.
class EnterFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // A look-up edit finds or picks on Enter first and moves on when it has (below); the key it
        // passes on reaches its parents after the focus moved, and must not move it again.
        if (!w || w != QApplication::focusWidget() || w->inherits("QAbstractItemView") || w->inherits("QAbstractButton") ||
            qobject_cast<TInputEditBDE*>(w))
            return false;
        // From the control itself, not the edit inside a combo or date box.
        QWidget* from = w->parentWidget() && w->parentWidget()->focusProxy() == w ? w->parentWidget() : w;
        MoveFocus(from, true);
        // The key is consumed, so the control left behind does not act on this Enter itself.
        return true;
    }
};

} // namespace

void enterMovesOn(QWidget* window)
{
    auto* filter = new EnterFilter(window);
    // Covers the children that exist now, so call it once the window is built; controls added
    // later keep their usual Enter. The filter belongs to the window and goes with it.
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(filter);
    // These edits are exempt from the filter and move on by their own signal instead.
    for (TInputEditBDE* e : window->findChildren<TInputEditBDE*>())
        QObject::connect(e, &QLineEdit::returnPressed, e, [e] { MoveFocus(e, true); });
}

TFormKey::TFormKey(QWidget* form) : QObject(nullptr), m_form(form)
{
    // The object has no parent yet, so the search cannot find the object itself. A second instance
    // throws before its filter is installed.
    if (form && form->findChild<TFormKey*>(QString(), Qt::FindDirectChildrenOnly))
        throw std::logic_error("TFormKey can have only one instance per form");
    setParent(form);
    // On the application the filter sees the events of every window, so eventFilter has to narrow
    // them down to its own form.
    qApp->installEventFilter(this);
}

TFormKey::~TFormKey()
{
    qApp->removeEventFilter(this);
}

bool TFormKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !Active)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Each key once, at the field that has it (a key passed up to parents is not seen again).
    if (!w || !focus || w != focus || w->window() != m_form)
        return false;
    m_activeIsEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
        || qobject_cast<QPlainTextEdit*>(w);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Up and Down move the focus but are not consumed, so the field being left still receives the
    // key.
    if ((enter && (Options & moEnter)) || (key == Qt::Key_Down && (Options & moUpDn)))
        MoveFocus(w, true);
    else if (key == Qt::Key_Up && (Options & moUpDn))
        MoveFocus(w, false);
    // An Enter in an edit ends here, as the field has moved on.
    return enter && EditNoBeep && m_activeIsEdit;
}

// ---- TCCAdvEdit

TCCAdvEdit::TCCAdvEdit(QWidget* parent) : QLineEdit(parent) {}

// The patterns also accept an empty text or a lone "-", so code that reads the number must test
// whether the conversion worked.
void TCCAdvEdit::setEditType(EditType t)
{
    m_type = t;
    if (t == etNumeric)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), this));
    else if (t == etFloat || t == etMoney)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), this));
    else
        setValidator(nullptr);
}

void TCCAdvEdit::padNumber()
{
    if (m_type != etNumeric || FixLength < 1)
        return;
    bool ok = false;
    const qint64 v = text().trimmed().toLongLong(&ok);
    // 42 with FixLength 6 becomes "000042". Negative numbers and text that is no number stay as
    // they are, and a longer number is not cut.
    if (ok && v >= 0)
        setText(QStringLiteral("%1").arg(v, FixLength, 10, QLatin1Char('0')));
}

void TCCAdvEdit::trimDecimals()
{
    QString t = text();
    // Without this test the zeros of a whole number such as "100" would be removed.
    if (!t.contains(u'.'))
        return;
    // At most precision + 1 characters go: the zeros and then the point.
    for (int n = 0; n <= Precision && (t.endsWith(u'0') || t.endsWith(u'.')); ++n) {
        // Stopping at the point protects the whole part: with Precision 2, "10.00" loses two zeros
        // and the point and stays "10".
        const bool point = t.endsWith(u'.');
        t.chop(1);
        if (point)
            break;
    }
    setText(t);
}

void TCCAdvEdit::focusInEvent(QFocusEvent* e)
{
    padNumber();
    if ((m_type == etFloat || m_type == etMoney) && ClearXsZero && Precision > 0)
        trimDecimals();
    // Comes after the number formatting, so Bm replaces whatever that produced.
    if (AutoBmMc)
        setText(Bm);
    QLineEdit::focusInEvent(e);
}

void TCCAdvEdit::focusOutEvent(QFocusEvent* e)
{
    padNumber();
    // The steps depend on their order. With Precision 2, "2.5000" is first set to "2.50", which
    // limits the zeros to what trimDecimals can remove, and then becomes "2.5". Text that is not a
    // number skips the rounding.
    if ((m_type == etFloat || m_type == etMoney) && ClearXsZero && Precision > 0) {
        bool ok = false;
        const double v = text().trimmed().toDouble(&ok);
        if (ok)
            setText(QString::number(v, 'f', Precision));
        // "0.00" becomes empty here, and trimDecimals then does nothing because there is no point.
        if (ZeroToEmpty && ok && v == 0)
            setText(QString());
        trimDecimals();
    }
    if (AutoBmMc)
        setText(Mc);
    QLineEdit::focusOutEvent(e);
}

void TCCAdvEdit::keyReleaseEvent(QKeyEvent* e)
{
    if (EnterToTab && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        MoveFocus(this, true);
    QLineEdit::keyReleaseEvent(e);
}

// ---- TCCAdvDatePicker

TCCAdvDatePicker::TCCAdvDatePicker(QWidget* parent) : QDateEdit(parent)
{
    // Has to come before calendarWidget() below, which gives null without the popup.
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QCalendarWidget* c = calendarWidget();
    c->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    c->setFirstDayOfWeek(Qt::Monday);
    c->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
}

} // namespace his::widgets
