#pragma once

#include <QString>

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

// The service the card routines use; until the file exchange with the client is built it is a
// stand-in that finds no client and reads no card.
InsuranceClientCards& insuranceClientCards();
// Installs a service for the whole process; nullptr restores the stand-in.
void setInsuranceClientCards(InsuranceClientCards* service);

// Asks whether the client runs; sets gInsClientRunning to "Y" or "N".
bool InsuranceClientRunning(const QString& windowClass);
// Reads through the client; mode "0" succeeding sets gCardPortInUse to "0".
bool ReadCardThroughInsuranceClient(const QString& mode, QString& cardNo, QString& id);

} // namespace his::interfaces
