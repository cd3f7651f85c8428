#pragma once

#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/rows/Amounts.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

namespace his::test {

// A database holding the charge rows with the account classes the fee window lists, and the
// charge entry values at their start.
class ChargeEngineDbTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        charge::resetChargeEntryValues();
        db::SaveScope save(db());
        const std::pair<int, const char*> classes[] = {{0, "现金结算"}, {1, "门诊预交金"}, {4, "合同单位记账"}};
        for (const auto& [id, name] : classes)
            save.exec(QStringLiteral("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (:id, :name, '1', 'Y')"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
        test::seedChargeRows(db());
        save.commit();
    }
    void TearDown() override
    {
        charge::resetChargeEntryValues();
        EngineDbTest::TearDown();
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
