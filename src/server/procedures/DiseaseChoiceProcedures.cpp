#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

// SP_SF_TSBZ00_REG000: records the special disease chosen for a registration; the disease input
// box ticks the patient's latest one again. A registration keeps one choice: a new one replaces
// the one not yet settled. Without a patient there is nothing to record. Never commits.
void recordSpecialDisease(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patientId = call.integer(QStringLiteral("AD_BRID00"));
    const qint64 registrationId = call.integer(QStringLiteral("AD_GHID00"));
    const QString code = call.str(QStringLiteral("AS_TSBZBH")).trimmed();
    if (code.isEmpty())
        return call.refuse(QStringLiteral("特殊病种编码不能为空!"));
    if (patientId <= 0)
        return;
    if (registrationId != 0)
        db.exec(QStringLiteral("DELETE FROM XT_YBTSBZ WHERE BRID00 = :brid AND GHID00 = :ghid AND COALESCE(JZDH00, 0) = 0"),
                {{QStringLiteral("brid"), patientId}, {QStringLiteral("ghid"), registrationId}});
    const QDateTime now = db.serverNow();
    db.exec(QStringLiteral("INSERT INTO XT_YBTSBZ (BRID00, GHID00, TSBZBH, CZRQ00, CZSJ00, JZDH00) "
                           "VALUES (:brid, :ghid, :code, :date, :time, 0)"),
            {{QStringLiteral("brid"), patientId}, {QStringLiteral("ghid"), registrationId}, {QStringLiteral("code"), code},
             {QStringLiteral("date"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("time"), now.toString(QStringLiteral("HH:mm:ss"))}});
}

} // namespace

void registerDiseaseChoiceProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_TSBZ00_REG000"),
                 {{QStringLiteral("AD_BRID00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_GHID00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_TSBZBH"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 recordSpecialDisease,
                 db::ProcAccess::Writes});
}

} // namespace his::server
