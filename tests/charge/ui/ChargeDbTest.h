#pragma once

#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeGlobals.h"
#include "session/ChargeParameters.h"
#include "session/ChargeParameters.h"
#include "platform/db/Connection.h"
#include "shell/engine/RequiredRows.h"
#include "charge/rows/Amounts.h"
#include "support/Fixtures.h"

namespace his::test {

// A database holding the charge rows, with the charge parameters and entry values at their start.
class ChargeDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        charge::resetChargeEntryValues();
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        test::seedChargeRows(db());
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
