#pragma once

#include <QString>
#include <memory>

namespace his::session {

// What the login and lock windows need of the card readers. The card-reading subsystem installs
// the real one at start-up; without one the card modes read no card.
class StaffCardReader {
public:
    virtual ~StaffCardReader() = default;
    // Builds the reader tables from the Login.INI texts (after the first connection).
    virtual void PrepareCardReaders() = 0;
    // Reads an employee card in state "1": its number and its holder's employee number.
    virtual bool ReadValidIcCard(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& faceNo,
                                 QString& patientId) = 0;
    // Resets the voice and price display (act "0").
    virtual void SendVoiceShow(const QString& act, const QString& text) = 0;
};

StaffCardReader& staffCardReader();
void setStaffCardReader(std::shared_ptr<StaffCardReader> reader);

} // namespace his::session
