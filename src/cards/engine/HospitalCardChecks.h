#pragma once

#include <QString>

// Reading the patient's hospital card and refusing cards that may not be used: unregistered,
// blank, lost, void and returned cards, and holders without a deposit account.
namespace his::cards {

// Results of the routines below; callers copy them at once.
extern QString gReadCardNo;
extern QString gReadCardFaceNo;       // the chip's inner number for ReadAndCheckIcCard, KMH000 otherwise
extern QString gReadCardPatientId;
extern int gReadCardEmployeeId;
extern int gReadCardState;
void resetHospitalCardValues();

// Reads the card with the kind filter of ReadIcCard and checks it against the register and the
// holder's deposit account; every refusal is explained in a box. The card number, or empty.
QString ReadAndCheckIcCard(const QString& kindFilter);
// The registered card in the reader (any state); its values land in the gReadCard values. Empty
// when it could not be read or is not registered.
QString ReadRegisteredCardNo(const QString& kindFilter);
// The patient's valid card, empty when none.
QString GetValidCardNo(qint64 patientId);

} // namespace his::cards
