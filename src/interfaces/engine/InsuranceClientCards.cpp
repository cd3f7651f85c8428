#include "InsuranceClientCards.h"

#include "CardReading.h"
#include "session/LoginIni.h"
#include "session/ErrorChannel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInsuranceCards, "his.interfaces.insurance")

namespace his::interfaces {

namespace {

// The file exchange with the insurance client is a later step: no client is found and no card is
// read through it, and a read that needs it says so.
class NotBuiltClientCards : public InsuranceClientCards {
public:
    bool clientRunning(const QString&) override { return false; }
    bool readCard(const QString& mode, QString&, QString&) override
    {
        qCWarning(lcInsuranceCards) << "card read through the insurance client asked, mode" << mode
                                    << "- the client exchange is not built yet";
        if (mode != u"0")
            session::ReportError(QStringLiteral("通过医保接口读卡的功能尚未提供"), session::gErrorDisplayMode);
        return false;
    }
};

InsuranceClientCards* g_service = nullptr;

} // namespace

InsuranceClientCards& insuranceClientCards()
{
    static NotBuiltClientCards standIn;
    return g_service ? *g_service : standIn;
}

void setInsuranceClientCards(InsuranceClientCards* service)
{
    g_service = service;
}

bool InsuranceClientRunning(const QString& windowClass)
{
    const bool running = insuranceClientCards().clientRunning(windowClass);
    gInsClientRunning = running ? QStringLiteral("Y") : QStringLiteral("N");
    return running;
}

bool ReadCardThroughInsuranceClient(const QString& mode, QString& cardNo, QString& id)
{
    const bool ok = insuranceClientCards().readCard(mode, cardNo, id);
    if (ok && mode == u"0")
        session::gCardPortInUse = QStringLiteral("0");
    return ok;
}

} // namespace his::interfaces
