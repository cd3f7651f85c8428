/*
 * Provides a line edit that turns a typed code into a row of a configured table, and the functions
 * that build its SQL. A key press filters the character, and Enter or leaving the field tries
 * LookupExact, which takes over a single matching row. A key release decides whether to open the
 * pop-up with the typed text instead. The three static flags carry state from press to release to
 * focus-out, so the order of those events matters. BuildSearchSql turns the settings into the
 * query and its bound parameters.
 */
#include "widgets/ui/TInputEditBDE.h"

#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "platform/db/Dialect.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <utility>

Q_LOGGING_CATEGORY(lcLookup, "his.shell.lookup")

namespace his::widgets {

namespace {

// Shared by every look-up edit, as one operator types into one edit at a time.
bool s_chosen = false;        // a value was taken: the next exit needs no look-up
bool s_enterMissed = false;   // the last Enter's look-up found no single row: its key-up opens the pop-up
// Null when the key gave no accepted character, so the release of a cursor key does not open the
// pop-up by an older one.
QChar s_lastChar;             // the character of the current key stroke

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigitOrLetterKey(int k)
{
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z);
}

// Accepts 0x20 to 0x7E only; upperBoundOf relies on this, as raising the last character by one
// then stays within 0x7F.
bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x7F || c.unicode() < 0x20)
            return false;
    return true;
}

// The smallest text above everything that starts with the prefix: "AB" gives "AC". The prefix must
// not be empty, since its last character is replaced.
QString upperBoundOf(const QString& prefix)
{
    QString hi = prefix;
    hi[hi.size() - 1] = QChar(hi.back().unicode() + 1);
    return hi;
}

} // namespace

QString EscapeLike(const QString& text)
{
    return db::escapeLike(text);
}

namespace {

// The condition on UPPER(column) against the pattern bound as :name, bounded by :name_lo and
// :name_hi when they are bound.
QString upperMatch(const QString& column, const QString& name, bool range)
{
    const QString u = QStringLiteral("UPPER(%1)").arg(column);
    const QString m = QStringLiteral("%1 LIKE UPPER(:%2) ESCAPE '\\'").arg(u, name);
    return range ? QStringLiteral("(%1 >= :%2_lo AND %1 < :%2_hi AND %3)").arg(u, name, m) : m;
}

// Binds a plain-text prefix's bounds as :name_lo and :name_hi; false for other text.
bool bindPrefixRange(const QString& typed, const QString& name, db::Params& params)
{
    if (typed.isEmpty() || !isAscii(typed))
        return false;
    params.emplace_back(name + QStringLiteral("_lo"), typed.toUpper());
    params.emplace_back(name + QStringLiteral("_hi"), upperBoundOf(typed.toUpper()));
    return true;
}

} // namespace

// For typed "ab" and name "p" it binds p = "ab%", p_lo = "AB" and p_hi = "AC". Text that is empty
// or not plain ASCII gets the LIKE alone. The parameters are appended to params, so name must not
// be in use there already.
QString UpperPrefixMatch(const QString& column, const QString& typed, const QString& name, db::Params& params)
{
    params.emplace_back(name, EscapeLike(typed) + u'%');
    return upperMatch(column, name, bindPrefixRange(typed, name, params));
}

// "abc" becomes "%a%b%c%", which finds the characters in this order with anything between them;
// empty text becomes "%". Each character is escaped on its own, so a typed "%" is matched
// literally.
QString FuzzyPattern(const QString& text)
{
    QString out = QStringLiteral("%");
    for (QChar c : text)
        out += EscapeLike(QString(c)) + u'%';
    return out;
}

// Cuts at the first dot: "A.XKH000" gives "XKH000".
QString StripTablePrefix(const QString& field)
{
    const qsizetype dot = field.indexOf(u'.');
    return dot < 0 ? field : field.mid(dot + 1);
}

// svALL has no single column, so the InputFieldPYM column stands in for it, which then serves the
// ordering.
QString SearchedColumn(const LookupSettings& s)
{
    const TQueryOption& q = s.option;
    switch (s.field) {
    case TSRMValue::svBM: return q.InputFieldBM;
    case TSRMValue::svMC: return q.InputFieldMC;
    case TSRMValue::svPYM: return q.InputFieldPYM;
    case TSRMValue::svWBM: return q.InputFieldWBM;
    case TSRMValue::svALL: break;
    }
    return q.InputFieldPYM;
}

LookupSql BuildSearchSql(const LookupSettings& s, const QString& typed, const db::Dialect& dialect, bool positionTerm)
{
    const TQueryOption& q = s.option;
    const QString t = typed.trimmed();
    const QString c = SearchedColumn(s);
    const QString code = q.InputFieldBM;
    // Empty text does not count as digits.
    bool digits = !t.isEmpty();
    for (QChar ch : t)
        digits = digits && ch >= u'0' && ch <= u'9';
    // Text of digits only is also looked for in the code column, unless that is the searched
    // column already. Typing "12" while searching InputFieldPYM matches either column.
    const bool alsoCode = digits && !code.isEmpty() && code.compare(c, Qt::CaseInsensitive) != 0;

    // The configured fields come first because callers read the row by position: LookupExact puts
    // column 0 into the edit. Memo and colour columns are appended so they shift nothing.
    QStringList list;
    for (int i = 0; i < q.fieldCount(); ++i)
        list << q.fieldName(i);
    if (q.DisplayMemo && !q.MemoFieldName.trimmed().isEmpty())
        list << q.MemoFieldName.trimmed();
    if (!q.ColorFieldName.trimmed().isEmpty())
        list << q.ColorFieldName.trimmed();

    LookupSql out;
    QString pattern;
    // For "ab" the three modes give "ab%", "%ab%" and "%a%b%".
    switch (s.mode) {
    case TPPFXValue::pvXHPP: pattern = EscapeLike(t) + u'%'; break;
    case TPPFXValue::pvQHPP: pattern = u'%' + EscapeLike(t) + u'%'; break;
    case TPPFXValue::pvWQPP: pattern = FuzzyPattern(t); break;
    }
    // One named parameter serves every column that is compared, so the pattern is bound once.
    const QString name = QStringLiteral("BM0000");
    out.params.emplace_back(name, pattern);

    // A prefix of plain text also bounds the column, so an index on UPPER(column) serves it.
    const bool range = s.mode == TPPFXValue::pvXHPP && bindPrefixRange(t, name, out.params);
    auto match = [&](const QString& col) { return upperMatch(col, name, range); };

    QString sql = QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + q.TableName;
    if (s.field == TSRMValue::svALL) {
        sql += QStringLiteral(" WHERE (%1 OR %2 OR %3)").arg(match(code), match(q.InputFieldPYM), match(q.InputFieldWBM));
    } else {
        sql += QStringLiteral(" WHERE (") + match(c);
        if (alsoCode)
            sql += QStringLiteral(" OR ") + match(code);
        sql += u')';
    }
    // The filter goes into the statement as SQL text. Its brackets keep an OR inside it from
    // undoing the search condition.
    if (!q.FilterStr.trimmed().isEmpty())
        sql += QStringLiteral(" AND (") + q.FilterStr + QStringLiteral(")");

    // Earlier entries win: the configured field, the code column for digits, the match position,
    // the searched column, and last the second configured field in descending order.
    QStringList order;
    if (!s.orderField.trimmed().isEmpty())
        order << s.orderField.trimmed();
    if (alsoCode)
        order << code;
    // Only in the "anywhere" mode can a match start at different places; rows where the text
    // occurs earlier come first. BMPOS is bound only here, together with the term that uses it.
    if (positionTerm && s.mode == TPPFXValue::pvQHPP && !t.isEmpty()) {
        order << QStringLiteral("%1(UPPER(%2), UPPER(CAST(:BMPOS AS TEXT)))")
                     .arg(dialect.isPostgres() ? QStringLiteral("strpos") : QStringLiteral("instr"), c);
        out.params.emplace_back(QStringLiteral("BMPOS"), t);
    }
    const bool nameColumn = !q.InputFieldMC.isEmpty() && c.compare(q.InputFieldMC, Qt::CaseInsensitive) == 0;
    // The name column is sorted through the dialect's own expression, other columns as they are.
    order << (nameColumn ? dialect.gbkOrder(c) : c);
    if (!s.orderField1.trimmed().isEmpty())
        order << s.orderField1.trimmed() + QStringLiteral(" DESC");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    // A negative RecordNumber becomes LIMIT 0, which returns no rows.
    if (s.dbType != TDBTValue::dvOther)
        sql += QStringLiteral(" LIMIT %1").arg(qMax(0, q.RecordNumber));
    out.sql = sql;
    return out;
}

TInputEditBDE::TInputEditBDE(QWidget* parent) : QLineEdit(parent)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    setFont(f);
    // Typed text is filtered key by key; no paste or drop brings other text in.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_popup = new TfrmdisplayinputBDE(this);
}

TInputEditBDE::~TInputEditBDE() = default;

// An empty name is ignored, so a name set earlier stays in force.
void TInputEditBDE::setDataBaseName(const QString& name)
{
    if (!name.isEmpty())
        m_dataBaseName = name;
}

db::Connection& TInputEditBDE::database() const
{
    return db::connection(m_dataBaseName.isEmpty() ? QStringLiteral("His_DB") : m_dataBaseName);
}

LookupSettings TInputEditBDE::settings() const
{
    return {QueryOption, DataBaseType, PPFX, InputFieldIndex, OrderField, OrderField1};
}

bool TInputEditBDE::chosenFlag()
{
    return s_chosen;
}

// The flags are static and outlive each edit; this puts them back to their starting state.
void TInputEditBDE::resetProcessValues()
{
    s_chosen = false;
    s_enterMissed = false;
    s_lastChar = QChar();
}

// Succeeds only on exactly one row. No row, or a failed query, clears ResultValues, while several
// rows leave both the values and the text as they were. With EnterBh off it does nothing and
// returns false.
bool TInputEditBDE::LookupExact(const QString& text)
{
    if (!EnterBh)
        return false;
    db::ResultSet rows;
    try {
        db::Connection& c = database();
        // The position term is left out, because the order of rows does not matter when only a
        // single row is accepted.
        const LookupSql q = BuildSearchSql(settings(), text, c.dialect(), false);
        rows = c.query(q.sql, q.params);
    } catch (const db::DbError& e) {
        qCWarning(lcLookup) << "look-up failed:" << e.text();   // counts as no match
    }
    if (rows.empty()) {
        ResultValues.clear();
        return false;
    }
    if (rows.size() > 1)
        return false;
    ResultValues.clear();
    const db::Row& r = rows.first();
    for (int i = 0; i < r.columnCount(); ++i)
        ResultValues << r.at(i).toString().trimmed();
    setText(ResultValues.value(0));
    // Keeps the focus-out that follows from looking up the same value again.
    s_chosen = true;
    return true;
}

void TInputEditBDE::keyPressEvent(QKeyEvent* e)
{
    if (ActAsEdit) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Each stroke starts afresh, so what the release sees belongs to this key.
    s_enterMissed = false;
    s_lastChar = QChar();
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Erasing drops the entire entry, not one character, together with the row values that
    // belonged to it.
    if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
        ResultValues.clear();
        clear();
        e->accept();
        return;
    }
    // Left unhandled so that the window can move the focus or close.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool allowed = enter || k == Qt::Key_Left || k == Qt::Key_Down || k == Qt::Key_Space || k == Qt::Key_Percent
        || isDigitOrLetterKey(k) || (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        || (keypad && (k == Qt::Key_Period || k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Asterisk
                       || k == Qt::Key_Slash));
    if (!allowed) {
        e->accept();   // dropped: it neither edits nor reaches the window
        return;
    }
    if (enter) {
        const QString t = text().trimmed();
        // After a value was taken, Enter goes straight on without a second query.
        if (EnterBh && !t.isEmpty() && !s_chosen) {
            s_enterMissed = !LookupExact(t);
            // Swallowed here, so returnPressed is not emitted and the focus stays; s_enterMissed
            // makes the release of Enter open the pop-up.
            if (s_enterMissed) {
                e->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);   // returnPressed; the key goes on to the window
        return;
    }
    const QString typed = e->text();
    const bool control = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A single control character, such as the one Ctrl+V may carry, skips this branch and is
    // handled below.
    if (!typed.isEmpty() && (typed.size() != 1 || typed[0].unicode() >= 0x20)) {
        const QChar ch = typed[0];
        if (!control && typed.size() == 1 && (ch == u' ' || ch == u'%' || ch == u'.' || isAsciiLetterOrDigit(ch))) {
            s_lastChar = ch;
            QLineEdit::keyPressEvent(e);
        } else {
            e->ignore();   // the window's key handlers still see it; the text does not
        }
        return;
    }
    if (control && !typed.isEmpty()) {
        e->ignore();       // Ctrl+V and the like: no text enters
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TInputEditBDE::keyReleaseEvent(QKeyEvent* e)
{
    if (ActAsEdit || e->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(e);
        return;
    }
    // The stroke may have changed the text, so an earlier choice no longer counts; openPopup sets
    // the flag again if it runs.
    s_chosen = false;
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool digitOrLetter = isDigitOrLetterKey(k);
    // With EnterBh on, letters and digits only collect in the edit until Enter; with it off, the
    // release of the first one already opens the pop-up.
    if (EnterBh && (digitOrLetter || (keypad && k == Qt::Key_Period)))
        return;
    const QChar c = s_lastChar;
    const bool open = c == u'%' || c == u'.' || (!c.isNull() && isAsciiLetterOrDigit(c)) || digitOrLetter
        || k == Qt::Key_Space || ((k == Qt::Key_Return || k == Qt::Key_Enter) && s_enterMissed && EnterBh);
    if (open)
        openPopup();
}

void TInputEditBDE::openPopup()
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        ResultValues.clear();
    // The text moves from the edit into the pop-up: it is handed over first, then the edit is
    // cleared.
    m_popup->setInputQuietly(t);
    clear();
    m_popup->tag = 1;
    // Queued so that the pop-up opens after the current key event has finished; with m_popup as
    // context the call is dropped if the pop-up is destroyed first.
    QMetaObject::invokeMethod(m_popup, [p = m_popup] { p->TogglePopup(); }, Qt::QueuedConnection);
    // The edit is now empty and may lose the focus to the pop-up; the flag stops that exit from
    // starting a look-up.
    s_chosen = true;
}

void TInputEditBDE::focusOutEvent(QFocusEvent* e)
{
    // Runs before the base class handles the exit, so a found value is already in the text by
    // then.
    if (!ActAsEdit && !s_chosen)
        LookupExact(text().trimmed());
    QLineEdit::focusOutEvent(e);
}

void TInputEditBDE::inputMethodEvent(QInputMethodEvent* e)
{
    if (ActAsEdit)
        QLineEdit::inputMethodEvent(e);
    else
        e->ignore();   // no double-byte character reaches the text
}

// Describes a staff view with five columns. badgeFirst swaps name and badge number, which also
// decides the text a look-up leaves in the edit, since that is column 0.
TQueryOption StaffLookup(const QString& view, bool badgeFirst)
{
    TQueryOption q;
    q.TableName = view;
    struct Field {
        const char* name;
        const char* title;
        int width;
    };
    Field fields[] = {{"ZWXM00", "姓名", 80}, {"XKH000", "胸卡号", 80}, {"PYSM00", "拼音编码", 80}, {"WBSM00", "五笔编码", 80},
                      {"BMMC00", "所在部门", 120}};
    if (badgeFirst)
        std::swap(fields[0], fields[1]);
    // FieldList is flat, with four entries per field: column, title, width and "是". Five fields
    // give 20 entries, and dividing by 4 gives FieldNumber 5.
    for (const auto& f : fields)
        q.FieldList << QString::fromLatin1(f.name) << QString::fromUtf8(f.title) << QString::number(f.width) << QStringLiteral("是");
    q.FieldNumber = int(q.FieldList.size() / 4);
    // The search columns are given by name, so the swap above does not affect them.
    q.InputFieldBM = QStringLiteral("XKH000");
    q.InputFieldMC = QStringLiteral("ZWXM00");
    q.InputFieldPYM = QStringLiteral("PYSM00");
    q.InputFieldWBM = QStringLiteral("WBSM00");
    return q;
}

} // namespace his::widgets
