/*
 * Sets up a fake card reader and the matching database rows for tests of card checks. The template
 * parameter lets the same helpers sit on different database fixtures. A test places a card, then
 * adds accounts or parameters as its case needs.
 */
#pragma once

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
template <class Base>
class CardCheckTestOn : public CardTestOn<Base> {
protected:
    void SetUp() override
    {
        CardTestOn<Base>::SetUp();
        // The magnetic card values outlast a single test, so they are cleared on both sides of it.
        interfaces::resetMagneticCardValues();
        this->configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("M1;"));
    }
    void TearDown() override
    {
        interfaces::resetMagneticCardValues();
        CardTestOn<Base>::TearDown();
    }
    void insertCard(const QString& cardNo, const QString& innerNo, int state, qint64 patient)
    {
        // The reader and the card table receive the same kind and numbers, so the card read is the
        // card on file. Slot 1 matches the port configured in SetUp.
        this->library.readers[1] = {QStringLiteral("M1"), cardNo, innerNo};
        this->addCard(cardNo, innerNo, state, 0, patient, QStringLiteral("M1"));
    }
    void addAccount(qint64 patient, const QString& state, int accountClass = 1)
    {
        this->exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, SFDJ00) VALUES (:b, :j, :s)"),
             {{QStringLiteral("b"), patient}, {QStringLiteral("j"), accountClass}, {QStringLiteral("s"), state}});
    }
    // A system parameter as the login-time cache reads it.
    void setCachedParameter(const QString& name, const QString& value)
    {
        this->exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"),
             {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
        // Built again after the insert, because the cache would not contain the new row otherwise.
        session::gParameter = std::make_unique<session::Tparameter>(this->db(), QStringLiteral("4"));
    }
    qint64 count(const QString& sql, const db::Params& params = {})
    {
        return this->db().queryValue(sql, params).toInt();
    }
};

using CardCheckTest = CardCheckTestOn<EngineDbTest>;

} // namespace his::test
