/*
 * Reads registration fees from SF_BRXXB0 in two views that share one condition, registrationsOf:
 * sums per patient, and the single registrations of one patient. With the same filter, the second
 * lists the registrations that the first has summed up. The per-patient view checks its number
 * texts before it queries, and a bad one comes back as refusal with no rows read.
 */
#include "RegistrationFees.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/Registrations.h"

namespace his::reports {

namespace {

// What every registration of the two reads meets: a valid visit of the period and fee class.
tables::Fragment registrationsOf(const RegistrationFeeFilter& f)
{
    tables::Fragment w = tables::HandIns::within(f.period, S("c.GHRQ00"), S("c.GHSJ00"), S("rf"))
                         && tables::Fragment{tables::Registrations::countedVisit(u"c"), {}};
    if (const QString fee = f.feeClass.trimmed(); !fee.isEmpty())
        w = w && tables::Fragment{S("c.FBBH00 = CAST(:rffb AS INTEGER)"), {{S("rffb"), fee}}};
    return w;
}

// Tied to the enclosing query through c.GHID00, so it works only where SF_BRXXB0 has the alias c.
// It gives NULL, not 0, for a visit without fee lines.
const char* const BilledOnVisit = "(SELECT SUM(m.HJJE00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.MZID00 = c.GHID00)";

} // namespace

PatientRegistrationFees patientRegistrationFees(db::Connection& db, const RegistrationFeeFilter& f)
{
    PatientRegistrationFees out;
    tables::Fragment w = registrationsOf(f);
    bool ok = true;
    // Adds one limit of the count range: a blank text gives no condition, otherwise the value is
    // bound and its condition returned. The condition goes outside the grouping, because GHS000
    // exists only once the registrations are counted; "2" and "5" keep the patients with two to
    // five.
    const auto bound = [&](const QString& text, const char* condition, const char* name) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QString();
        bool number = false;
        const qint64 n = t.toLongLong(&number);
        ok = ok && number;
        w.params.push_back({S(name), n});
        return S(condition);
    };
    QString range = bound(f.fewest, " AND a.GHS000 >= :rflo", "rflo");
    range += bound(f.most, " AND a.GHS000 <= :rfhi", "rfhi");
    if (!ok) {
        out.refusal = S("挂号次数范围必须是整数!");
        return out;
    }
    // registrationsOf casts this text to INTEGER inside the statement, so a text that is no number
    // is turned away before it gets there.
    if (!f.feeClass.trimmed().isEmpty()) {
        bool number = false;
        f.feeClass.trimmed().toLongLong(&number);
        if (!number) {
            out.refusal = S("投保类别不正确!");
            return out;
        }
    }
    out.rows = db.query(S("SELECT a.BRID00, p.BRXM00, p.BRBLH0, a.GHFZJE, a.ZJE000, a.GHS000 FROM (SELECT v.BRID00, SUM(v.GHFZJE) AS GHFZJE, "
                          "SUM(v.ZJE000) AS ZJE000, COUNT(v.GHID00) AS GHS000 FROM (SELECT c.BRID00, COALESCE(c.GHJE00, 0) AS GHFZJE, ")
                            + S(BilledOnVisit) + S(" AS ZJE000, c.GHID00 FROM SF_BRXXB0 c WHERE ") + w.sql
                            + S(") v GROUP BY v.BRID00) a LEFT JOIN BM_BRXXB0 p ON p.BRID00 = a.BRID00 WHERE 1 = 1") + range
                            + S(" ORDER BY a.BRID00"),
                        w.params);
    return out;
}

db::ResultSet patientRegistrations(db::Connection& db, qint64 patient, const RegistrationFeeFilter& f)
{
    tables::Fragment w = registrationsOf(f) && tables::Fragment{S("c.BRID00 = :rfbr"), {{S("rfbr"), patient}}};
    return db.query(S("SELECT p.BRXM00 AS XM0000, c.GHRQ00, c.GHSJ00, c.GHH000, COALESCE(c.GHJE00, 0) AS GHFZJE, ") + S(BilledOnVisit)
                        + S(" AS ZJE000, c.GHYXM0 AS GHYS00 FROM SF_BRXXB0 c LEFT JOIN BM_BRXXB0 p ON p.BRID00 = c.BRID00 WHERE ") + w.sql
                        + S(" ORDER BY c.GHRQ00 DESC, c.GHSJ00 DESC"),
                    w.params);
}

} // namespace his::reports
