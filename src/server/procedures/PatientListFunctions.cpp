#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeBills.h"
#include "server/tables/Patients.h"

namespace his::server {

namespace {

const QString BlacklistDictionary = QStringLiteral("黑名单病人信息维护");

// SF_GET_HMDBR0: kind "0" counts every blacklist entry of the patient, valid or not, so a save
// updates the one row instead of adding a second; any other kind counts only valid entries.
// The system argument is accepted for the callers' sake.
void blacklistFlag(db::ProcCall& call)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM BM_TYZD00 WHERE ZDMC00 = :zdmc AND BH0000 = :bh");
    if (call.str(QStringLiteral("AS_LB0000")).trimmed() != u"0")
        sql += QStringLiteral(" AND YXBZ00 = '1'");
    const qint64 n = call.db()
                         .queryValue(sql, {{QStringLiteral("zdmc"), BlacklistDictionary},
                                           {QStringLiteral("bh"), call.str(QStringLiteral("AS_BRID00")).trimmed()}})
                         .toInt();
    call.out(QStringLiteral("SFHMD0"), n > 0 ? 1 : 0);
}

// SP_SF_PTYBBRZFJE: the head of the fee window's caption for an ordinary insured patient: what he
// paid himself this year on settled outpatient bills. Empty for an unknown patient.
void insuredSelfPaidThisYear(db::ProcCall& call)
{
    db::Connection& c = call.db();
    const qint64 patient = call.integer(QStringLiteral("P_BRID00"));
    const QString year = c.serverNow().date().toString(QStringLiteral("yyyy"));
    if (!tables::Patients::exists(c, patient)) {
        call.out(QStringLiteral("Result"), QString());
        return;
    }
    tables::Fragment bills = tables::FeeBills::ofPatient(patient);
    bills.params.push_back({QStringLiteral("year"), year});
    const Money paid = c.queryValue(QStringLiteral("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_BRFY00 WHERE ") + bills.sql +
                                        QStringLiteral(" AND ") + tables::FeeBills::settled() +
                                        QStringLiteral(" AND SUBSTR(CZRQ00, 1, 4) = :year"),
                                    bills.params)
                           .toMoney();
    call.out(QStringLiteral("Result"), QStringLiteral("普通医保本年自付:") + paid.toString(2) + QStringLiteral("元"));
}

} // namespace

void registerPatientListFunctions(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_PTYBBRZFJE"),
                 {{QStringLiteral("P_BRID00"), db::ParamDir::In, {}},
                  {QStringLiteral("Result"), db::ParamDir::Out, {}}},
                 insuredSelfPaidThisYear,
                 db::ProcAccess::Reads});
    r.procedure({QStringLiteral("SF_GET_HMDBR0"),
                 {{QStringLiteral("AS_BRID00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_LB0000"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_XTBZ00"), db::ParamDir::In, QStringLiteral("SF")},
                  {QStringLiteral("SFHMD0"), db::ParamDir::Out, {}}},
                 blacklistFlag,
                 db::ProcAccess::Reads});
}

} // namespace his::server
