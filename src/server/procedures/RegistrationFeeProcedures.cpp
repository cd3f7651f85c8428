#include "Procedures.h"

#include "server/tables/IncomeDays.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeBills.h"

#include <stdexcept>

namespace his::server {

namespace {

// SP_SF_YJJGHZXJ_EDIT00: the registration fee of an insured deposit-account patient is paid in
// cash with the visit. Its bill is the registration's open account bill (SF_BRFY00 of the visit,
// unsettled, account class not 0), the registration's own bill (SF_BRXXB0.DJH000) first.
// Flag 0 only finds it (the fee window may still be abandoned); flag 1, inside the charge's save,
// makes it a cash bill: class 0, the account part moved to the cash part. An unsettled bill has
// not been taken from the account yet, so no balance changes. AD_DJH000 is the bill, 0 when none.
void registrationFeeAsCash(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 flag = call.integer(QStringLiteral("AD_CZBZ00"));
    const qint64 registration = call.integer(QStringLiteral("AD_GHID00"));
    call.out(QStringLiteral("AD_DJH000"), 0);
    if (flag != 0 && flag != 1)
        return call.refuse(QStringLiteral("操作标志错误!"), QStringLiteral("AD_CZBZ00=%1").arg(flag));
    if (flag == 1 && !db.inSave())
        throw std::logic_error("procedure SP_SF_YJJGHZXJ_EDIT00 writes and ran outside a save scope");
    // A charge without a registration has no registration fee.
    if (registration == 0)
        return;

    const db::ResultSet regs = db.query(QStringLiteral("SELECT GHID00, DJH000 FROM SF_BRXXB0 WHERE GHID00 = :ghid"),
                                        {{QStringLiteral("ghid"), registration}});
    if (regs.empty())
        return call.refuse(QStringLiteral("挂号信息不存在!"), QStringLiteral("GHID00=%1").arg(registration));

    const QString lock = flag == 1 ? db.dialect().forUpdate() : QString();
    const db::ResultSet bills = db.query(
        QStringLiteral("SELECT DJH000 FROM SF_BRFY00 WHERE MZID00 = :ghid AND ") + tables::FeeBills::unsettled() +
            QStringLiteral(" AND COALESCE(JFLBID, 0) <> 0 AND ") + tables::FeeBills::notACorrection() +
            QStringLiteral(" ORDER BY CASE WHEN DJH000 = :own THEN 0 ELSE 1 END, DJH000 LIMIT 1") +
            lock,
        {{QStringLiteral("ghid"), registration}, {QStringLiteral("own"), regs.first().value(u"DJH000")}});
    if (bills.empty())
        return;
    const qint64 bill = bills.first().integer(u"DJH000");
    if (flag == 1) {
        const db::Params params{{QStringLiteral("bill"), bill}};
        db.exec(QStringLiteral("UPDATE SF_BRFY00 SET JFLBID = 0, ZFJE00 = ROUND(COALESCE(ZFJE00, 0) + COALESCE(JZJE00, 0), 2), "
                               "JZJE00 = 0 WHERE DJH000 = :bill"),
                params);
        db.exec(QStringLiteral("UPDATE SF_FYMX00 SET ZFJE00 = ROUND(COALESCE(ZFJE00, 0) + COALESCE(JZJE00, 0), 2), JZJE00 = 0, "
                               "ZFBL00 = 1 WHERE DJH000 = :bill"),
                params);
        tables::IncomeDays::forgetBill(db, bill);
    }
    call.out(QStringLiteral("AD_DJH000"), bill);
}

// SP_SF_BRGHXX_YZ0000: the server side of the registration check. For a public-medical fee class
// ("公医" in its name) the certificate must be a valid one of BM_GYZHB0 and, where the table
// knows the holder, the patient's. While BM_GYZHB0 is empty nothing is checked, as in the
// registration window; other fee classes pass.
void checkRegistration(db::ProcCall& call)
{
    db::Connection& db = call.db();
    if (!call.str(QStringLiteral("AS_FBMC00")).contains(QStringLiteral("公医")))
        return;
    if (db.query(QStringLiteral("SELECT GFZH00 FROM BM_GYZHB0 LIMIT 1")).empty())
        return;
    const QString cert = call.str(QStringLiteral("AS_GFZH00")).trimmed();
    if (cert.isEmpty())
        return call.refuse(QStringLiteral("公医证号不能为空!"));
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT XM0000, SFYX00 FROM BM_GYZHB0 WHERE UPPER(TRIM(GFZH00)) = UPPER(:cert) LIMIT 1"),
        {{QStringLiteral("cert"), cert}});
    const QString detail = QStringLiteral("GFZH00=") + cert;
    if (rows.empty())
        return call.refuse(QStringLiteral("公医证号不存在!"), detail);
    const db::Row& r = rows.first();
    if (r.str(u"SFYX00").trimmed() != u"Y")
        return call.refuse(QStringLiteral("公医证号已失效!"), detail);
    const QString holder = r.str(u"XM0000").trimmed();
    if (!holder.isEmpty() && holder != call.str(QStringLiteral("AS_XM0000")).trimmed())
        return call.refuse(QStringLiteral("公医证号与病人姓名不符!"), detail);
}

} // namespace

void registerRegistrationFeeProcedures(Registry& r)
{
    // Read-only as registered: flag 0 runs while the fee window loads, outside any save; flag 1
    // checks for the save itself.
    r.procedure({QStringLiteral("SP_SF_YJJGHZXJ_EDIT00"),
                 {{QStringLiteral("AD_GHID00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_CZBZ00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_DJH000"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 registrationFeeAsCash,
                 db::ProcAccess::Reads});
    r.procedure({QStringLiteral("SP_SF_BRGHXX_YZ0000"),
                 {{QStringLiteral("AS_GHLBMC"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_XM0000"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_FBMC00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_GFZH00"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_GHY000"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_GHYXM0"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_CZYKS0"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_GHKS00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_JZYS00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_JZYSXM"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_CZBZ00"), db::ParamDir::In, QStringLiteral("1")},
                  {QStringLiteral("AS_SFNLYD"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_HZLB00"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_ICKH00"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 checkRegistration,
                 db::ProcAccess::Reads});
}

} // namespace his::server
