#pragma once

#include "demo/charge/ChargeDemoData.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeGlobals.h"
#include "session/ChargeParameters.h"
#include "demo/charge/ChargeDemoData.h"
#include "session/ChargeParameters.h"
#include "platform/db/Connection.h"
#include "shell/RequiredRows.h"
#include "support/Fixtures.h"

namespace his::test {

// Amounts, and the demo's prescription numbers of its fixed day, as the tests write them.
inline Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
inline QString rx(const char* suffix) { return QStringLiteral("20261214") + QString::fromLatin1(suffix); }

// A database holding the charge demo, with the charge parameters and entry values at their start.
class ChargeDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        charge::resetChargeEntryValues();
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        charge::seedChargeDemoData(db());
        save.commit();
    }
    void TearDown() override
    {
        charge::resetChargeEntryValues();
        DbTest::TearDown();
    }
    // One statement in a save of its own.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
};

} // namespace his::test
