/*
 * Gives the session code a staff card reader whose calls all go on to this namespace's free
 * functions.
 */
#include "StaffCards.h"

#include "CardReading.h"
#include "VoiceShow.h"
#include "session/StaffCard.h"

namespace his::interfaces {

namespace {

class ConfiguredReaders : public session::StaffCardReader {
public:
    void PrepareCardReaders() override { SetUpCardReaders(); }
    bool ReadValidIcCard(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& faceNo,
                         QString& patientId) override
    {
        // The qualifier is needed here and in SendVoiceShow: the bare name would find this member
        // and call itself without end.
        return interfaces::ReadValidIcCard(kindFilter, cardNo, employeeNo, faceNo, patientId);
    }
    void SendVoiceShow(const QString& act, const QString& text) override { interfaces::SendVoiceShow(act, text); }
};

} // namespace

void installStaffCardReader()
{
    session::setStaffCardReader(std::make_shared<ConfiguredReaders>());
}

} // namespace his::interfaces
