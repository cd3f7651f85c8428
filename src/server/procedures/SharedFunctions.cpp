#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace his::server {

namespace {


// SF_SF_CHECKGFZH: 1 when the public-fee account may be used. Only public-fee classes ("公医",
// "公费" in the name) are checked, and only while BM_GYZHB0 lists accounts at all (as the
// registration check does): the number must be a valid one there.
void checkPublicFeeAccount(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString feeClass = call.str(S("AS_FBMC00"));
    const QString account = call.str(S("AS_GFZH00")).trimmed();
    int valid = 1;
    if ((feeClass.contains(S("公医")) || feeClass.contains(S("公费")))
        && !db.query(S("SELECT GFZH00 FROM BM_GYZHB0 LIMIT 1")).empty()) {
        valid = !account.isEmpty()
                    && db.queryValue(S("SELECT COUNT(*) FROM BM_GYZHB0 WHERE UPPER(TRIM(GFZH00)) = UPPER(:gfzh) "
                                       "AND SFYX00 = 'Y'"),
                                     {{S("gfzh"), account}})
                               .toInt() > 0;
    }
    call.out(S("BZ0000"), valid);
}

// The birth date ("YYYYMMDD") and sex digit a resident identity number carries: eighteen
// characters (the last may be "X") or the older fifteen digits. Empty for any other text.
struct ResidentId {
    QString birthYmd;
    int sexDigit = 0;
};

std::optional<ResidentId> residentId(const QString& number)
{
    static const QRegularExpression long18(QStringLiteral("^\\d{17}[\\dXx]$"));
    static const QRegularExpression short15(QStringLiteral("^\\d{15}$"));
    if (long18.match(number).hasMatch())
        return ResidentId{number.mid(6, 8), number.at(16).digitValue()};
    if (short15.match(number).hasMatch())
        return ResidentId{S("19") + number.mid(6, 6), number.at(14).digitValue()};
    return std::nullopt;
}

// SF_SF_YBCSRQ: the birth date of an insured person: from the person id when it is a resident
// identity number with a real date, otherwise today's date less the age in years.
void insuranceBirthDate(db::ProcCall& call)
{
    const std::optional<ResidentId> id = residentId(call.str(S("AS_YBID00")).trimmed());
    if (id && QDate::fromString(id->birthYmd, S("yyyyMMdd")).isValid()) {
        call.out(S("RESULT"), id->birthYmd);
        return;
    }
    const int age = call.str(S("AS_BRNL00")).trimmed().toInt();
    call.out(S("RESULT"), call.db().serverNow().date().addYears(-age).toString(S("yyyyMMdd")));
}

// SF_SF_BRZJBH: the certificate number of the patient with that insurance person id, else the
// text itself (the city's person id is the holder's identity number).
void patientCertNo(db::ProcCall& call)
{
    const QString text = call.str(S("AS_TEXT00")).trimmed();
    QString cert;
    if (!text.isEmpty())
        cert = call.db()
                   .queryValue(S("SELECT MAX(BRZJBH) FROM BM_BRXXB0 WHERE TRIM(YBID00) = :ybid "
                                 "AND NULLIF(TRIM(BRZJBH), '') IS NOT NULL"),
                               {{S("ybid"), text}})
                   .toString()
                   .trimmed();
    call.out(S("BRZJBH"), cert.isEmpty() ? text : cert);
}

// SF_SF_BRSFZJY: whether a resident identity number agrees with the birth date and sex entered
// (odd sex digit: male); an empty text when it does or when no number is given.
void checkPatientIdentity(db::ProcCall& call)
{
    const QString number = call.str(S("AS_BRZJBH")).trimmed();
    const QString birth = call.str(S("AS_CSRQ00")).trimmed();
    const QString sex = call.str(S("AS_BRXB00")).trimmed();
    QString message;
    if (!number.isEmpty()) {
        const std::optional<ResidentId> id = residentId(number);
        if (!id)
            message = S("身份证号码位数不正确!");
        else if (!birth.isEmpty() && birth != id->birthYmd)
            message = S("身份证号码与出生日期不符!");
        else if ((sex == S("男") && id->sexDigit % 2 == 0) || (sex == S("女") && id->sexDigit % 2 == 1))
            message = S("身份证号码与性别不符!");
    }
    call.out(S("BRZJBH"), message);
}

// SF_ZY_GETPJXH: the current number of the operator's book in use of that receipt type; empty
// when he has none. Voiding the current number advances the book, so this gives the next one.
void receiptSerialNo(db::ProcCall& call)
{
    const db::ResultSet books = call.db().query(
        S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLXBM = :pjlx AND TRIM(PJSYR0) = :op AND SYBZ00 = 'Y' "
          "ORDER BY PJLYID LIMIT 1"),
        {{S("pjlx"), QString::number(call.integer(S("AD_PJLX00")))},
         {S("op"), QString::number(call.integer(S("AD_CZY000")))}});
    call.out(S("PJXH00"), books.empty() ? QString() : books.first().str(u"PJDQH0").trimmed());
}

} // namespace

void registerSharedFunctions(Registry& r)
{
    const auto in = [](const char* name) { return db::ProcParam{S(name), db::ParamDir::In, {}}; };
    const auto out = [](const char* name) { return db::ProcParam{S(name), db::ParamDir::Out, {}}; };
    r.procedure({S("SF_SF_CHECKGFZH"), {in("AS_FBMC00"), in("AS_GFZH00"), out("BZ0000")}, checkPublicFeeAccount,
                 db::ProcAccess::Reads});
    r.procedure({S("SF_SF_YBCSRQ"), {in("AS_YBID00"), in("AS_BRNL00"), out("RESULT")}, insuranceBirthDate,
                 db::ProcAccess::Reads});
    r.procedure({S("SF_SF_BRZJBH"), {in("AS_TEXT00"), out("BRZJBH")}, patientCertNo, db::ProcAccess::Reads});
    r.procedure({S("SF_SF_BRSFZJY"), {in("AS_BRZJBH"), in("AS_CSRQ00"), in("AS_BRXB00"), out("BRZJBH")},
                 checkPatientIdentity, db::ProcAccess::Reads});
    r.procedure({S("SF_ZY_GETPJXH"), {in("AD_CZY000"), in("AD_PJLX00"), out("PJXH00")}, receiptSerialNo,
                 db::ProcAccess::Reads});
}

} // namespace his::server
