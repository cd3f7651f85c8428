#pragma once

#include "InsuranceReply.h"
#include "InsuranceWait.h"
#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <functional>

// The insurance client's card service (request and reply files in the client's folder): the
// card routines read some insurance cards through it and ask it to free the shared reader port.
namespace his::interfaces {

class InsuranceClientCards {
public:
    virtual ~InsuranceClientCards() = default;
    // True when the client runs (found by its window class or process name).
    virtual bool clientRunning(const QString& windowClass) = 0;
    // Mode "0" frees the reader port, "1" one-card read, "2" and "3" insurance card swipes
    // (mode "3" gives the person's id in cardNo and the card number in id).
    virtual bool readCard(const QString& mode, QString& cardNo, QString& id) = 0;
};

// The service the card routines use: by default the file exchange with the client's folders.
InsuranceClientCards& insuranceClientCards();
// Installs a service for the whole process; nullptr restores the file exchange.
void setInsuranceClientCards(InsuranceClientCards* service);

// "Y" when the railway client was found running by InsuranceClientRunning.
extern QString gRailwayClientRunning;
void resetInsuranceClientCards();

// Asks whether the client runs; the answer is kept until the next look or reset.
bool InsuranceClientRunning(const QString& windowClass);
// What the last look found: false before the first and after a reset.
bool InsuranceClientFoundRunning();
// Reads through the client; mode "0" succeeding sets gCardPortInUse to "0".
bool ReadCardThroughInsuranceClient(const QString& mode, QString& cardNo, QString& id);

// What the windows lend the card service: whether a process of that program name runs, and the
// modal wait for a reply (true when it ended with OK). Until installed, no process is found and
// no wait succeeds.
void setInsuranceClientProbe(std::function<bool(const QString&)> processRunning);
void setInsuranceWaitDialog(std::function<bool(SplashTimer, InsuranceReply&)> wait);
// The reply the wait read goes into `reply`.
bool RunInsuranceWaitDialog(SplashTimer timer, InsuranceReply& reply);
// Lets the event loop run for that long, on the timer factory's clock.
void PauseMs(int ms);

// The sub-centre name of the reply's area (SF_SF_GETFZXMC); empty when none is listed.
QString InsuranceSubCentreName(const InsuranceReply& reply);

// The two request lines of a card service mode ("0" to "3"); empty for another mode.
QStringList ClientCardRequestLines(const QString& mode);
// The number of a one-card read out of the raw card data (what follows "=" in reply line 4):
// empty when the card type or length character is not allowed.
QString OneCardNumberFromData(const QString& data);

// True when a reply to the card service lies in the default or railway folder (after a pause of
// 600 ms, up to 100 looks 200 ms apart).
bool WaitForInsuranceReply();
// True when the program may use its own reader; asks the client to free it while it holds it.
bool ReclaimCardReaderPort();
// An insurance card swipe for a registration with the wait dialog, unless SFYBZHYE says the
// balance is shown elsewhere. cardNo and personId are the patient's insurance numbers. The reply is
// returned; the wait dialog keeps its balance for the invoice.
InsuranceReply RequestRegistrationCardSwipe(Ask& ask, const QString& ruralCoopMark, qint64 patientId,
                                            const QString& cardNo, const QString& personId);
// Replaces an insured patient's card by the one the client and the hospital reader read; the
// insurance data are kept in a save of their own, the stock entry and the change in a second one
// that commits only when both succeeded. True when the card was replaced.
bool ReplaceInsuranceCard(Ask& ask, qint64 patientId);
// The warning text when the patient's centre in the hospital differs from the client's; empty
// when they agree.
// cardNo and personId are the patient's insurance numbers, which choose the exchange folder.
QString CheckInsuranceCentreMatch(qint64 patientId, const QString& cardNo, const QString& personId);

} // namespace his::interfaces
