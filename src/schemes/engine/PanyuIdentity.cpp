/*
 * Settles whether a listed registration may go on to a Panyu special-outpatient window and, if so,
 * fetches the insured person and approvals it needs. The tests run in a fixed order: the scheme's
 * switch and the row's insurance name, the cashier's confirmation, then the identity number and
 * the person check at the bridge. The first that fails ends the step with its own result and
 * leaves `out` unassigned.
 */
#include "PanyuIdentity.h"

#include "schemes/engine/EmployeeVisit.h"
#include "schemes/engine/ResidentVisit.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"

namespace his::schemes {

namespace {

bool schemeMatches(const PanyuSearchMember& member, const db::Row& row)
{
    // The residents' name need only contain the text, so "番禺居民医保一档" would pass, while the
    // employees' name must equal theirs once trimmed. Each scheme reads its own column and its own
    // switch.
    if (member.scheme == PanyuScheme::Residents)
        return session::chargeParameters.charge.useResInsBridge.trimmed() == QLatin1String("Y")
            && row.str(u"YBMC00").contains(QStringLiteral("番禺居民医保"));
    return session::chargeParameters.charge.useEmpInsBridge.trimmed() == QLatin1String("Y")
        && row.str(u"FBMC00").trimmed() == QStringLiteral("番禺医保");
}

QString schemeQuestion(const PanyuSearchMember& member)
{
    if (member.scheme == PanyuScheme::Residents)
        return QStringLiteral("该病人为番禺居民医保病人,确定要进行门特项目登记？");
    if (member.variant == PanyuEmployeeTherapyVariant)
        return QStringLiteral("该病人为番禺医保病人,确定要进行门特项目中的放化疗/抗排异检查费用登记？");
    if (member.variant == PanyuEmployeeSpecialVariant)
        return QStringLiteral("该病人为番禺医保病人,确定要进行“门特”登记？");
    // An employee variant other than the two constants has no question, and CheckPanyuIdentity
    // takes the empty text as Declined without asking.
    return {};
}

QString identityNumber(db::Connection& db, const db::Row& row)
{
    // The row's own BRZJBH comes first; the patient table is read only without it, and then the
    // row must carry BRID00.
    if (row.has(u"BRZJBH"))
        return row.str(u"BRZJBH");
    return db.queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :patient"),
                         {{QStringLiteral("patient"), row.integer(u"BRID00")}})
        .toString();
}

} // namespace

QString panyuFeeWindowClass(const PanyuSearchMember& member)
{
    if (member.scheme == PanyuScheme::Residents)
        return QStringLiteral("TfrmMZSF_FYXX00_REG000_pyjmmt");
    return member.variant == PanyuEmployeeSpecialVariant ? QStringLiteral("TfrmMZSF_FYXX00_REG000_pymtnew")
                                                         : QStringLiteral("TfrmMZSF_FYXX00_REG000_pymt");
}

PanyuIdentityStep CheckPanyuIdentity(Ask& ask, db::Connection& db, const PanyuSearchMember& member, const db::Row& row,
                                     const QString& today, PanyuIdentity& out)
{
    if (!schemeMatches(member, row)) {
        ask.tell(QStringLiteral("错误"),
                 member.scheme == PanyuScheme::Residents
                     ? QStringLiteral("未开启番禺居民医保接口或非番禺居民医保病人，不可在本处操作!")
                     : QStringLiteral("未开启番禺医保接口或非番禺医保病人，不可在本处操作!"),
                 Icon::Critical);
        return PanyuIdentityStep::NotThisScheme;
    }
    const QString question = schemeQuestion(member);
    if (question.isEmpty() || !ask.yes(QStringLiteral("提示"), question, Answer::No))
        return PanyuIdentityStep::Declined;

    if (member.scheme == PanyuScheme::Residents) {
        const std::optional<ResidentPerson> person = CheckResidentPerson(ask, db, identityNumber(db, row), today);
        if (!person)
            return PanyuIdentityStep::Stopped;
        out = PanyuIdentity{person->idCardNo, person->fields, person->summary, person->diseases, person->diseaseColumns};
        return PanyuIdentityStep::Identified;
    }
    const std::optional<EmployeePerson> person = CheckEmployeePerson(ask, db, identityNumber(db, row), today);
    if (!person)
        return PanyuIdentityStep::Stopped;
    // The special outpatient's category: the picker then keeps to the variant's diseases.
    session::EmployeeInsurance& e = session::employeeInsurance();
    // Set only once the person check has succeeded, so a stopped check leaves both values as that
    // call left them.
    e.gEmpInsMedicalCategory = QStringLiteral("22");
    e.gEmpInsDiseaseFlag = QStringLiteral("0");
    // For employees `summary` carries the variant and `diseaseColumns` is 0, so a reader must know
    // the scheme before using either.
    out = PanyuIdentity{person->idCardNo, person->fields, member.variant, person->diseases, 0};
    return PanyuIdentityStep::Identified;
}

} // namespace his::schemes
