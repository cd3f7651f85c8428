/*
 * Sends a text to the operator or to disk, as the caller's mode string picks; the file route
 * throws when it cannot open or write.
 */
#include "ErrorChannel.h"

#include "LoginIni.h"
#include "LoginValues.h"
#include "platform/core/Ask.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace his::session {

namespace {

void writeErrorFile(const QString& text)
{
    // The stamp has whole seconds, so a second report within the same second replaces the first
    // file.
    const QString path = workstation::filePath(
        QStringLiteral("error_%1.txt").arg(clock().now().toString(QStringLiteral("yyyyMMddHHmmss"))));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text::toGbk(text + QStringLiteral("\r\n"))) < 0)
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()).toStdString());
}

} // namespace

void ShowWarningBox(const QString& text)
{
    operatorAsk().message(appTitle(), text, Icon::Warning, Buttons::Ok, Answer::Ok);
}

void ReportError(const QString& text, const QString& mode)
{
    if (mode == u"0") {
        ShowWarningBox(text);
    } else if (mode == u"1") {
        writeErrorFile(text);
    } else if (mode == u"2") {
        // Text that is not a number gives 2, and smaller numbers are raised to 2: "0" shows for 2
        // seconds, "5" for 5.
        const int seconds = ini::parseInteger(gErrorNoticeSeconds).value_or(2);
        operatorAsk().timedNotice(text, std::max(seconds, 2));
    }
}

} // namespace his::session
