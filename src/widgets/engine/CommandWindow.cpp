/*
 * Splits a set-up text at its first colon, so the argument may hold further colons.
 */
#include "widgets/engine/CommandWindow.h"

namespace his::widgets {

SetupCall parseSetupCall(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {text, QString()};
    return {text.left(colon), text.mid(colon + 1)};
}

} // namespace his::widgets
