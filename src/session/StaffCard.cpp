/*
 * Holds the process's one card reader, starting with one that reads nothing and reports failure.
 */
#include "StaffCard.h"

#include "platform/core/Log.h"

namespace his::session {

namespace {

class NoCardReader : public StaffCardReader {
public:
    void PrepareCardReaders() override {}
    bool ReadValidIcCard(const QString&, QString&, int&, QString&, QString&) override
    {
        qCInfo(lcApp) << "no card reader is installed";
        return false;
    }
    void SendVoiceShow(const QString&, const QString&) override {}
};

std::shared_ptr<StaffCardReader>& current()
{
    static std::shared_ptr<StaffCardReader> reader = std::make_shared<NoCardReader>();
    return reader;
}

} // namespace

// Fetch it anew for each use: installing another reader can destroy the object behind an earlier
// reference.
StaffCardReader& staffCardReader()
{
    return *current();
}

void setStaffCardReader(std::shared_ptr<StaffCardReader> reader)
{
    // Null brings back the do-nothing reader, so current() is never empty.
    current() = reader ? std::move(reader) : std::make_shared<NoCardReader>();
}

} // namespace his::session
