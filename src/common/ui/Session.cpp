/*
 * Prepares the charging parameters of a login for the windows that read them.
 * PrepareSessionParameters loads them, fills the blank ones in place, sets the two shared look-up
 * indexes and returns the switches the main window needs. The load has to come first, since all
 * later steps read or complete chargeParameters.
 */
#include "common/ui/Session.h"

#include "common/ui/DbErrorDisplay.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

namespace his::common {

int gLookupFieldIndex = 0;
int gLookupMatchModeIndex = 1;

session::SessionSettings PrepareSessionParameters(db::Connection& db)
{
    QStringList warnings = session::LoadChargeParameters(db);
    // Up to ten significant digits without trailing zeros: 241.0 becomes "241" and 210.5 stays
    // "210.5".
    auto number = [](double v) { return QString::number(v, 'g', 10); };
    if (session::chargeParameters.operatorPrinting.userPageWidth.trimmed().isEmpty())
        session::chargeParameters.operatorPrinting.userPageWidth = number(session::chargeParameters.lists.defaultPageWidth);
    if (session::chargeParameters.operatorPrinting.userPageHeight.trimmed().isEmpty())
        session::chargeParameters.operatorPrinting.userPageHeight = number(session::chargeParameters.lists.defaultPageHeight);
    if (session::chargeParameters.operatorPrinting.userPageOrientation.trimmed().isEmpty())
        session::chargeParameters.operatorPrinting.userPageOrientation = session::parameterValue(QStringLiteral("SF_PageDirect"), QStringLiteral("0"));
    if (session::chargeParameters.invoicePaper.printReceiptToPort.trimmed().isEmpty())
        session::chargeParameters.invoicePaper.printReceiptToPort = QStringLiteral("N");
    // The order is the meaning of gLookupFieldIndex: "名称" is found at 1, and an unknown or empty
    // name gives -1, which becomes 0.
    static const QStringList fields{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                    QStringLiteral("五笔码")};
    // An operator without a stored method searches by code, whoever logged in before him.
    const int field = int(fields.indexOf(session::chargeParameters.operatorLookup.lookupMethodName));
    gLookupFieldIndex = field >= 0 ? field : 0;
    // Set on each login, like the field index, so the previous operator's choice does not carry
    // over.
    gLookupMatchModeIndex = session::chargeParameters.operatorLookup.lookupMatchMode == u"Y" ? 0 : 1;

    session::SessionSettings s;
    s.warnings = std::move(warnings);
    s.showToolbar = session::chargeParameters.operatorLookup.showToolbar == u"Y";
    s.requireInsuranceFolder = session::chargeParameters.insurance.paramXtYbfsjk == u"Y";
    // Both parameters must be "Y"; either one alone leaves the check off.
    s.checkCurrentReceipt = session::chargeParameters.common.sfyxckdqpjh == u"Y" && session::chargeParameters.common.pjwlybnsy == u"Y";
    s.notifyAutoHandIn = session::chargeParameters.common.mzsfSfjstxjkycx == u"Y";
    return s;
}

void installSessionSupport()
{
    InstallDbErrorPresenter();
}

} // namespace his::common
