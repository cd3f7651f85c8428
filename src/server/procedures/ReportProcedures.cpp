#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Registrations.h"

// The procedures the integrated reports call, registered for reports: the report centre runs no
// other procedure that its tables name. Both only read.
//
// SP_BB_GHRC00: the number of registrations (not cancelled) dated from AS_KSRQ00 to AS_JSRQ00, a
// report's pre-processing step.
// SP_BB_KSGHTJ: a report's rows: per department of registration, the registrations (not
// cancelled) of the period and their fees, in department order.
namespace his::server {

namespace {

using db::ProcCall;

void registrationCount(ProcCall& call)
{
    const QString sql = Utf8("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHRQ00 >= :ksrq AND GHRQ00 <= :jsrq AND ") +
                        tables::Registrations::notCancelled();
    call.out(Utf8("AD_GHRC00"),
             call.db().queryValue(sql, Binds({{"ksrq", call.str(Utf8("AS_KSRQ00")).trimmed()},
                                              {"jsrq", call.str(Utf8("AS_JSRQ00")).trimmed()}})).toInt());
}

void registrationsPerDepartment(ProcCall& call)
{
    const QString sql =
        Utf8("SELECT A.GHKS00 AS KSBH00, COALESCE(MAX(D.BMMC00), '') AS KSMC00, COUNT(*) AS GHRC00, "
             "ROUND(COALESCE(SUM(A.GHJE00), 0), 2) AS GHJE00 FROM SF_BRXXB0 A LEFT JOIN BM_BMBM00 D ON D.BMBH00 = A.GHKS00 "
             "WHERE A.GHRQ00 >= :ksrq AND A.GHRQ00 <= :jsrq AND ") +
        tables::Registrations::notCancelled(u"A") + Utf8(" GROUP BY A.GHKS00 ORDER BY A.GHKS00");
    call.setRows(call.db().query(sql, Binds({{"ksrq", call.str(Utf8("AS_KSRQ00")).trimmed()},
                                            {"jsrq", call.str(Utf8("AS_JSRQ00")).trimmed()}})));
}

} // namespace

void registerReportProcedures(Registry& r)
{
    r.procedure({Utf8("SP_BB_GHRC00"), {inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), outParam("AD_GHRC00")},
                 registrationCount, db::ProcAccess::Reads, true});
    r.procedure({Utf8("SP_BB_KSGHTJ"), {inParam("AS_KSRQ00"), inParam("AS_JSRQ00")}, registrationsPerDepartment,
                 db::ProcAccess::Reads, true});
}

} // namespace his::server
