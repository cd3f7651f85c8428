#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

// The hospital of the installation: its own row of XT_YYXX00 comes first.
void getHospitalId(db::ProcCall& call)
{
    const db::ResultSet rows = call.db().query(
        QStringLiteral("SELECT YYID00 FROM XT_YYXX00 WHERE FLAG00 IN ('0', '1') ORDER BY FLAG00 DESC LIMIT 1"));
    call.out(QStringLiteral("YYID00"), rows.empty() ? QString() : rows.first().str(u"YYID00").trimmed());
}

} // namespace

void registerSystemProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SF_SF_GETYYID00"),
                 {{QStringLiteral("YYID00"), db::ParamDir::Out, {}}},
                 getHospitalId,
                 db::ProcAccess::Reads});
}

} // namespace his::server
