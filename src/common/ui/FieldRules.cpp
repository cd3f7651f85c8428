/*
 * Applies INI rules to the input widgets of a window. Both public routines choose their section
 * names by mode, walk the window's child widgets, classify each by its class name and turn its
 * object name into a caption. That caption is then the key under which the rule itself is looked
 * up, so a widget without one is skipped. CheckRequiredControls only reads the fields and reports
 * the empty ones, while ApplyControlLocksFromIni changes their locked state.
 */
#include "common/ui/FieldRules.h"

#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QWidget>

namespace his::common {

namespace {

// The control classes the rules apply to, by their exact class as the window built them.
enum class FieldKind { None, Edit, MaskEdit, Combo, ExpandCombo, DateTime };

FieldKind fieldKind(const QWidget* w)
{
    // className() may carry a namespace, as in "his::ui::TExpandComboBox", so only the part behind
    // the last colon is compared. Without a colon lastIndexOf gives -1 and mid(0) keeps the whole
    // name.
    QString name = QString::fromLatin1(w->metaObject()->className());
    name = name.mid(name.lastIndexOf(u':') + 1);
    if (name == u"QLineEdit")
        return FieldKind::Edit;
    if (name == u"TUserMaskEdit")
        return FieldKind::MaskEdit;
    if (name == u"QComboBox")
        return FieldKind::Combo;
    if (name == u"TExpandComboBox")
        return FieldKind::ExpandCombo;
    if (name == u"QDateTimeEdit" || name == u"QDateEdit" || name == u"QTimeEdit")
        return FieldKind::DateTime;
    return FieldKind::None;
}

// The kind must come from fieldKind for the same widget, since the cast to QComboBox is unchecked.
// Date pickers give an empty text.
QString fieldText(QWidget* w, FieldKind kind)
{
    if (kind == FieldKind::Combo || kind == FieldKind::ExpandCombo)
        return static_cast<QComboBox*>(w)->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

ini::IniFile rulesFile()
{
    return ini::IniFile(workstation::filePath(QString::fromLatin1(FieldRulesIniName)));
}

QString captionOf(const ini::IniFile& rules, const QString& section, const QWidget* w)
{
    // The key is the object name in capitals: a widget named "edtName" is looked up as "EDTNAME".
    // A caption of blanks counts as none.
    return rules.readString(section, w->objectName().toUpper()).trimmed();
}

void setLocked(QWidget* w, FieldKind kind, bool locked)
{
    switch (kind) {
    case FieldKind::Edit:
    case FieldKind::MaskEdit:
        // Locking an edit leaves its enabled state alone, so its text can still be selected and
        // copied; unlocking also enables it.
        static_cast<QLineEdit*>(w)->setReadOnly(locked);
        if (!locked)
            w->setEnabled(true);
        break;
    case FieldKind::DateTime:
        // Unlocking clears read-only as well, because an enabled picker that is still read-only
        // would take no input.
        w->setEnabled(!locked);
        if (!locked)
            static_cast<QDateTimeEdit*>(w)->setReadOnly(false);
        break;
    case FieldKind::Combo:
    case FieldKind::ExpandCombo:
        w->setEnabled(!locked);
        break;
    case FieldKind::None:
        break;
    }
}

} // namespace

void CheckRequiredControls(QWidget* window, const QString& mode, QString& list)
{
    QString captionSection, emptySection;
    if (mode == u"0") {
        captionSection = QStringLiteral("OBJECT-CAPTION");
        emptySection = QStringLiteral("EMPTY");
    } else if (mode == u"1") {
        captionSection = QStringLiteral("OBJECT-CAPTION_SMK");
        emptySection = QStringLiteral("EMPTY_SMK");
    } else {
        return;
    }
    const ini::IniFile rules = rulesFile();
    QString found;
    QWidget* first = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const FieldKind kind = fieldKind(w);
        // Mask edits and date pickers are passed over, so a rule for them has no effect here.
        if (kind != FieldKind::Edit && kind != FieldKind::Combo && kind != FieldKind::ExpandCombo)
            continue;
        const QString caption = captionOf(rules, captionSection, w);
        // Only an exact "N" under the caption makes a field required; a missing key reads as "Y".
        // The field's text is not trimmed, so a single blank counts as filled.
        if (caption.isEmpty() || rules.readString(emptySection, caption, QStringLiteral("Y")) != u"N" ||
            !fieldText(w, kind).isEmpty())
            continue;
        found += u' ' + caption + u',';
        if (!first)
            first = w;
    }
    // Past this point at least one empty field was found, so first is not null.
    if (found.trimmed().isEmpty())
        return;
    if (first->isEnabled())
        first->setFocus();
    // Drops the last comma: " Name, Phone," becomes " Name, Phone".
    found.chop(1);
    list = found;
}

void ApplyControlLocksFromIni(QWidget* window, const QString& mode, const QString& kind)
{
    QString captionSection, enabledSection;
    const bool insured = mode == u"0" && kind == u"3";
    if (mode == u"0") {
        captionSection = QStringLiteral("OBJECT-CAPTION");
        enabledSection = QStringLiteral("OBJECT-Enabled");
    } else if (mode == u"1") {
        captionSection = QStringLiteral("OBJECT-CAPTION_SMK");
        enabledSection = QStringLiteral("OBJECT-Enabled_SMK");
    } else {
        return;
    }
    const QString insuredSection = QStringLiteral("OBJECT-Enabled_YB");
    const ini::IniFile rules = rulesFile();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const FieldKind fk = fieldKind(w);
        if (fk == FieldKind::None)
            continue;
        const QString caption = captionOf(rules, captionSection, w);
        if (caption.isEmpty())
            continue;
        // For insured patients a non-blank value in their own section decides; a blank or missing
        // one falls back to the ordinary section of the mode.
        QString value = insured ? rules.readString(insuredSection, caption).trimmed() : QString();
        if (value.isEmpty())
            value = rules.readString(enabledSection, caption, QStringLiteral("Y"));
        // Anything but "N" unlocks, so a second call with another kind reopens fields that the
        // first one locked.
        setLocked(w, fk, value == u"N");
    }
}

} // namespace his::common
