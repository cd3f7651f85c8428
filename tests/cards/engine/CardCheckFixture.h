#pragma once

#include "cards/ui/CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/engine/HospitalCardChecks.h"
#include "session/ChargeParameters.h"
#include "interfaces/engine/CardFixture.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/engine/CardFixture.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "session/Parameter.h"

namespace his::test {

// One reader on port 1 reading kind M1 cards (no hospital check), a fake library and client.
class CardCheckTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        cards::resetHospitalCardValues();
        interfaces::resetMagneticCardValues();
        configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("M1;"));
    }
    void TearDown() override
    {
        cards::resetHospitalCardValues();
        interfaces::resetMagneticCardValues();
        CardTest::TearDown();
    }
    void insertCard(const QString& cardNo, const QString& innerNo, int state, qint64 patient)
    {
        library.readers[1] = {QStringLiteral("M1"), cardNo, innerNo};
        addCard(cardNo, innerNo, state, 0, patient, QStringLiteral("M1"));
    }
    void addAccount(qint64 patient, const QString& state, int accountClass = 1)
    {
        exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, SFDJ00) VALUES (:b, :j, :s)"),
             {{QStringLiteral("b"), patient}, {QStringLiteral("j"), accountClass}, {QStringLiteral("s"), state}});
    }
    // A system parameter as the login-time cache reads it.
    void setCachedParameter(const QString& name, const QString& value)
    {
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"),
             {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
        session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    }
    qint64 count(const QString& sql, const db::Params& params = {})
    {
        return db().queryValue(sql, params).toInt();
    }
};

} // namespace his::test
