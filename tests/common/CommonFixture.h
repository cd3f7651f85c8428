#pragma once

#include "session/ChargeParameters.h"
#include "common/engine/Lookups.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace his::test {

// A logged-in operator (no. 7 of hospital 100001) on a fresh database; parameters and look-up
// look-up values back to their defaults after each test (the base fixture resets the session).
class CommonTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gOperatorId = 7;
        session::gHospitalId = QStringLiteral(" 100001 ");
        session::gLoginUserName = QStringLiteral("USER01");
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    void setParameter(const QString& name, const QString& value, const QString& remark = {})
    {
        exec(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = :n"), {{QStringLiteral("n"), name}});
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000, SYXT00) VALUES (:n, :v, :b, '999')"),
             {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}, {QStringLiteral("b"), remark}});
    }
    void setSetting(int operatorId, const QString& name, const QString& value)
    {
        exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (:o, :n, :v)"),
             {{QStringLiteral("o"), operatorId}, {QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
    }
    // The login-time cache, then the load, as after a login; the warnings the load gives.
    QStringList load()
    {
        session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
        return session::LoadChargeParameters(db());
    }
};

} // namespace his::test
