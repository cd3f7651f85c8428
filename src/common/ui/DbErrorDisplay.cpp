/*
 * Cuts a raw database error text down to a short message for the operator and keeps the whole text
 * as details. CutDbErrorText tries its patterns in a fixed order, and the first that fits decides
 * what is shown. ShowDbError passes both texts to the message form. Once InstallDbErrorPresenter
 * has run, a DbError takes that same path, while other exceptions go to the form with their plain
 * text.
 */
#include "common/ui/DbErrorDisplay.h"

#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include "platform/ui/Dialogs.h"

namespace his::common {

namespace {

QString afterFirstColon(const QString& text)
{
    // The blank behind the colon stays: "ORA-00942: no table" gives " no table".
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text : text.mid(colon + 1);
}

// From the first `marker` up to the next "ORA" after it, without its code.
QString lineFrom(const QString& text, const QString& marker)
{
    const qsizetype start = text.indexOf(marker);
    // The search starts behind the marker, so "PLS-00201: x ORA-06550: y" is cut to " x "; with no
    // later "ORA" the piece runs to the end of the text.
    const qsizetype end = text.indexOf(QStringLiteral("ORA"), start + marker.size());
    return afterFirstColon(end < 0 ? text.mid(start) : text.mid(start, end - start));
}

} // namespace

DbErrorText CutDbErrorText(const QString& callerMessage, const QString& errorText)
{
    DbErrorText r;
    r.details = callerMessage + QStringLiteral("\r\n") + errorText;
    const qsizetype mark = errorText.indexOf(QStringLiteral("!*"));
    if (mark >= 0) {
        QString core = errorText.left(mark);
        // The last colon before "!*" counts, so "ORA-20001: Check: no stock!*ORA-06512" leaves "
        // no stock".
        const qsizetype colon = core.lastIndexOf(u':');
        if (colon >= 0)
            core = core.mid(colon + 1);
        r.shown = callerMessage.isEmpty() ? core : callerMessage + u'\r' + core;
    } else if (errorText.contains(QStringLiteral("PLS"))) {
        // Tested before "ORA-", because a text with a PLS line may hold ORA- codes too and would
        // then be cut at the wrong message.
        r.shown = lineFrom(errorText, QStringLiteral("PLS"));
    } else if (errorText.contains(QStringLiteral("PL/SQL"))) {
        r.shown = lineFrom(errorText, QStringLiteral("PL/SQL"));
    } else if (errorText.contains(QStringLiteral("ORA-")) && !errorText.contains(QStringLiteral("ORA-0000"))) {
        QString core = afterFirstColon(errorText.mid(errorText.indexOf(QStringLiteral("ORA-"))));
        const qsizetype next = core.indexOf(QStringLiteral("ORA-"));
        r.shown = next < 0 ? core : core.left(next);
    } else {
        r.shown = callerMessage.isEmpty() ? errorText : callerMessage;
    }
    return r;
}

void ShowDbError(const QString& caption, const QString& callerMessage, const QString& errorText)
{
    const DbErrorText t = CutDbErrorText(callerMessage, errorText);
    ui::ShowMessageForm(caption, t.shown, t.details, false);
}

bool ConfirmYesNo(const QString& question, const QString& caption)
{
    return ui::message(QApplication::activeWindow(), caption, question, ui::Icon::Question, ui::Buttons::YesNo,
                       ui::Answer::Yes) == ui::Answer::Yes;
}

void InstallDbErrorPresenter()
{
    ui::setErrorPresenter([](QWidget*, const std::exception& error) {
        // The caller's message is empty here, so the form shows the core of the error alone.
        if (const auto* db = dynamic_cast<const db::DbError*>(&error))
            ShowDbError(QStringLiteral("错误"), QString(), db->text());
        else
            ui::ShowMessageForm(QStringLiteral("错误"), QString::fromUtf8(error.what()));
    });
}

} // namespace his::common
