#pragma once

#include <QString>

// Reading the patient's hospital card and refusing cards that may not be used: unregistered,
// blank, lost, void and returned cards, and holders without a deposit account.
namespace his::cards {

// A card read from the reader; all empty when it was refused or could not be read.
struct ReadCard {
    QString cardNo;
    QString faceNo;       // the chip's inner number for ReadAndCheckIcCard, KMH000 otherwise
    QString patientId;
    int employeeId = 0;
    int state = 0;
};

// Reads the card with the kind filter of ReadIcCard and checks it against the register and the
// holder's deposit account; every refusal is explained in a box.
ReadCard ReadAndCheckIcCard(const QString& kindFilter);
// The registered card in the reader (any state); empty when it could not be read or is not
// registered.
ReadCard ReadRegisteredCard(const QString& kindFilter);
// The patient's valid card, empty when none.
QString GetValidCardNo(qint64 patientId);

} // namespace his::cards
