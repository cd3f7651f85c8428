/*
 * Prepares the session after a login: loads the charging parameters, replaces blank page and port
 * settings, and returns the switches for the main window. LoadChargeParameters has to run first
 * because the later steps read what it stores. installSessionSupport registers this function with
 * the shell.
 */
#include "Session.h"

#include "ChargeParameters.h"
#include "DbErrorDisplay.h"
#include "shell/Parameter.h"

namespace his::common {

int gLookupFieldIndex = 0;
int gLookupMatchModeIndex = 1;

shell::SessionSettings PrepareSessionParameters(db::Connection& db)
{
    LoadChargeParameters(db);
    // Up to ten significant digits without trailing zeros: 210.0 becomes "210".
    auto number = [](double v) { return QString::number(v, 'g', 10); };
    if (gUserPageWidth.trimmed().isEmpty())
        gUserPageWidth = number(gDefaultPageWidth);
    if (gUserPageHeight.trimmed().isEmpty())
        gUserPageHeight = number(gDefaultPageHeight);
    if (gUserPageOrientation.trimmed().isEmpty())
        gUserPageOrientation = shell::gParameter ? shell::gParameter->GetCS(QStringLiteral("SF_PageDirect"), QStringLiteral("0"))
                                                 : QStringLiteral("0");
    if (gPrintReceiptToPort.trimmed().isEmpty())
        gPrintReceiptToPort = QStringLiteral("N");
    static const QStringList fields{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                    QStringLiteral("五笔码")};
    // The position in the list is the index, so 名称 gives 1. An unknown name keeps the index set
    // before.
    if (const int i = int(fields.indexOf(gLookupMethodName)); i >= 0)
        gLookupFieldIndex = i;
    gLookupMatchModeIndex = gLookupMatchMode == u"Y" ? 0 : 1;

    shell::SessionSettings s;
    s.showToolbar = gShowToolbar == u"Y";
    s.requireInsuranceFolder = gParamXtYbfsjk == u"Y";
    s.checkCurrentReceipt = gParamSfyxckdqpjh == u"Y" && gParamPjwlybnsy == u"Y";
    s.notifyAutoHandIn = gParamMzsfSfjstxjkycx == u"Y";
    return s;
}

void installSessionSupport()
{
    shell::setSessionLoader(PrepareSessionParameters);
    InstallDbErrorPresenter();
}

} // namespace his::common
