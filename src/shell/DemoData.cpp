/*
 * Inserts one hospital, one system entry, the schema account and a staff row per demo operator.
 * The statements only insert and do not look for rows of an earlier run, so they expect tables
 * without this data.
 */
#include "DemoData.h"

#include "LoginIni.h"
#include "PasswordForms.h"

namespace his::shell {

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<DemoOperator>& demoOperators()
{
    static const std::vector<DemoOperator> ops{
        {1001, "1001", "张敏", "1234", false},
        {1002, "1002", "李华", "abcd", false},
        {2001, "2001", "王芳", "1111", true},
    };
    return ops;
}

void seedDemoData(db::Connection& c)
{
    // The same id goes into the hospital row and into EncodePassword(), which ties the stored
    // schema password to this hospital.
    const QString hospital = QString::fromLatin1(DemoHospitalId);
    c.exec(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES (:id, :full, :short, '1')"),
           {{QStringLiteral("id"), hospital}, {QStringLiteral("full"), QStringLiteral("岚舟市第一人民医院")},
            {QStringLiteral("short"), QStringLiteral("岚舟一院")}});
    // The code '4' is the value gSystemCode starts with; change both together.
    c.exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0) VALUES ('4', :name, '0', '0')"),
           {{QStringLiteral("name"), QStringLiteral("门诊收费")}});
    // The embedded file asks for no password; the row is there because the login reads it.
    c.exec(QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0) VALUES (:user, '1', :kl)"),
           {{QStringLiteral("user"), gSchemaUserName.toUpper()},
            {QStringLiteral("kl"), EncodePassword(hospital, QStringLiteral("demo"))}});
    for (const DemoOperator& op : demoOperators()) {
        const QString password = QString::fromUtf8(op.password);
        // Exactly one password column is filled: YHKL00 with the hash, or DLMM00 when legacyForm
        // is set. The hash is computed with the operator number, so it fits only the YGBH00 stored
        // beside it.
        c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, DLMM00) "
                              "VALUES (:no, :badge, :name, '1', :hash, :legacy)"),
               {{QStringLiteral("no"), op.number}, {QStringLiteral("badge"), QString::fromUtf8(op.badge)},
                {QStringLiteral("name"), QString::fromUtf8(op.name)},
                {QStringLiteral("hash"), op.legacyForm ? QString() : HashPassword(op.number, password)},
                {QStringLiteral("legacy"), op.legacyForm ? LegacyEncodePassword(password) : QString()}});
    }
}

} // namespace his::shell
