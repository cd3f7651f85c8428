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
    auto number = [](double v) { return QString::number(v, 'g', 10); };
    if (session::gUserPageWidth.trimmed().isEmpty())
        session::gUserPageWidth = number(session::gDefaultPageWidth);
    if (session::gUserPageHeight.trimmed().isEmpty())
        session::gUserPageHeight = number(session::gDefaultPageHeight);
    if (session::gUserPageOrientation.trimmed().isEmpty())
        session::gUserPageOrientation = session::parameterValue(QStringLiteral("SF_PageDirect"), QStringLiteral("0"));
    if (session::gPrintReceiptToPort.trimmed().isEmpty())
        session::gPrintReceiptToPort = QStringLiteral("N");
    static const QStringList fields{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                    QStringLiteral("五笔码")};
    // An operator without a stored method searches by code, whoever logged in before him.
    const int field = int(fields.indexOf(session::gLookupMethodName));
    gLookupFieldIndex = field >= 0 ? field : 0;
    gLookupMatchModeIndex = session::gLookupMatchMode == u"Y" ? 0 : 1;

    session::SessionSettings s;
    s.warnings = std::move(warnings);
    s.showToolbar = session::gShowToolbar == u"Y";
    s.requireInsuranceFolder = session::gParamXtYbfsjk == u"Y";
    s.checkCurrentReceipt = session::chargeParameters.common.sfyxckdqpjh == u"Y" && session::chargeParameters.common.pjwlybnsy == u"Y";
    s.notifyAutoHandIn = session::chargeParameters.common.mzsfSfjstxjkycx == u"Y";
    return s;
}

void installSessionSupport()
{
    InstallDbErrorPresenter();
}

} // namespace his::common
