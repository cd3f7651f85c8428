/*
 * Links a window's card-number edit and card button to the engine that reads and checks cards. One
 * routine sets the controls up from the card mode; the key routine passes typed text to the engine
 * and, on Return or Enter, lets it judge the whole entry and shows the result in the edit.
 */
#include "CardEntryControls.h"

#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "widgets/ui/Messages.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>

namespace his::interfaces {

namespace {

// Drops the namespaces: "a::b::Edit" gives "Edit". Without a colon lastIndexOf returns -1, so
// mid(0) keeps the whole name.
QString className(const QObject* o)
{
    const QString name = QString::fromLatin1(o->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

} // namespace

void ApplyCardEntryMode(QAbstractButton* button, QLineEdit* edit, const QColor& readOnlyColour)
{
    const CardEntryMode mode = GetCardEntryMode();
    if (button)
        button->setVisible(mode.readButton);
    if (!edit)
        return;
    edit->setEchoMode(mode.masked ? QLineEdit::Password : QLineEdit::Normal);
    if (mode.masked)
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setReadOnly(mode.readOnly);
    edit->setFocusPolicy(mode.readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    if (mode.readOnly) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, readOnlyColour);
        edit->setPalette(p);
    }
}

bool MagneticCardKeyPress(const QString& state, const QString& displayMode, QWidget* widget, int key)
{
    return MagneticCardKeyEntry(state, displayMode, widget, key).has_value();
}

std::optional<MagneticCardOutcome> MagneticCardKeyEntry(const QString& state, const QString& displayMode, QWidget* widget, int key)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    // A widget that is no line edit, null included, still clears the results of an earlier card,
    // so they can't pass for this entry.
    if (!edit) {
        gCardMode = QStringLiteral("CK");
        ClearMagneticCardResults();
        return std::nullopt;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        MagneticCardKeyTyped(edit->text());
        return std::nullopt;
    }
    // The outcome is handled in order: clearing comes first and so applies to refused cards too,
    // and a refusal with neither caption nor text ends silently.
    const MagneticCardOutcome out = MagneticCardEntered(state, displayMode, edit->text());
    // A masked edit keeps what was swiped; a plain one starts empty again.
    if (out.clearEdit && className(edit) != u"TUserMaskEdit")
        edit->clear();
    if (!out.accepted) {
        if (!out.refusalCaption.isEmpty())
            ui::message(edit->window(), out.refusalCaption, out.refusal, ui::Icon::Warning);
        else if (!out.refusal.isEmpty())
            widgets::ShowWarningBox(out.refusal);
        return std::nullopt;
    }
    edit->setText(out.shown);
    return out;
}

} // namespace his::interfaces
