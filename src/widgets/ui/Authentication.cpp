/*
 * Checks an operator against the login mode of a system and returns an employee number or a
 * refusal code. The mode is read first, since it decides which source of the name is accepted,
 * which table holds the password and which code a refusal gets. A password is compared with either
 * the hash or the legacy form, and a legacy match can then store a hash. A login first connects,
 * then runs the same check on the new connection and closes it after a refusal.
 */
#include "widgets/ui/Authentication.h"

#include "session/PasswordForms.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

namespace his::widgets {

namespace {

// Blanks and control characters leave both ends, as the stored values were compared.
QString trimmed(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// The encoded form of an empty password is recognised by comparison and not decoded, leaving plain
// empty. Both sides are trimmed, so blanks at the ends of a typed password make no difference.
bool legacyMatches(const QString& stored, const QString& password)
{
    QString plain;
    if (stored != trimmed(session::LegacyEncodePassword(QString()))) {
        try {
            plain = session::LegacyDecodePassword(stored);
        } catch (const session::PasswordFormError&) {
            return false;   // a damaged stored form matches no password, not even the empty one
        }
    }
    return trimmed(plain) == trimmed(password);
}

} // namespace

int VerifyUser(db::Connection& db, const QString& systemCode, const QString& userName,
               const QString& password, NameSource source, VerifyPurpose purpose)
{
    // Reused by the update of the switch further down.
    const db::Params system{{QStringLiteral("lvXTDM00"), systemCode}};
    db::ResultSet systemRows;
    // A schema without MMXSF0: its failure is expected, so it runs apart (a savepoint in a save).
    if (!db.attempt([&] {
            systemRows = db.query(QStringLiteral("SELECT DLFS00, MMXSF0 FROM XT_YYXT00 WHERE XTDM00 = :lvXTDM00"), system);
        }))
        systemRows = db.query(QStringLiteral("SELECT DLFS00, '-1' AS MMXSF0 FROM XT_YYXT00 WHERE XTDM00 = :lvXTDM00"),
                              system);
    // Only a missing row ends here; if the second query fails as well, its exception reaches the
    // caller.
    if (systemRows.empty())
        return verify::NoSystemRow;
    QString mode = trimmed(systemRows.first().str(u"DLFS00"));
    // "-1" stands for a schema without the column. The tests below rely on it to avoid reading or
    // writing columns such a schema may lack.
    const QString flag = trimmed(systemRows.first().str(u"MMXSF0"));
    // From here on "Z" behaves exactly like "0".
    if (mode == u"Z")
        mode = QStringLiteral("0");

    // Comes before the test for unknown modes and before any employee is looked up. With mode "1"
    // the answer is -3, with "2" it is -6, otherwise -1.
    if (userName == u"0")
        return mode == u"1" ? verify::InvalidCard : mode == u"2" ? verify::InvalidCardAlone : verify::UnknownUser;
    if (mode != u"0" && mode != u"1" && mode != u"2")
        return verify::UnknownUser;
    // One code serves both an employee not found and a failed employee query, so the caller cannot
    // tell them apart.
    const int notFound = mode == u"0" ? verify::UnknownUser : mode == u"1" ? verify::InvalidCard : verify::InvalidCardAlone;
    // The card is the only proof in card-alone mode: a typed badge number is no card. A login in
    // card-and-password mode needs the card as well as the password.
    if (mode == u"2" && source != NameSource::CardRead)
        return verify::InvalidCardAlone;
    // A confirmation passes here with a typed name and still has to match the password.
    if (mode == u"1" && purpose == VerifyPurpose::Login && source != NameSource::CardRead)
        return verify::InvalidCard;

    // The three statements return the same column names, so the code below need not know the
    // table. In card modes ICKMM0 arrives as DLMM00. Without the switch column, YHKL00 is a blank
    // that trims to empty, which leads mode "0" to the legacy comparison.
    QString sql;
    if (mode == u"0")
        sql = flag == u"-1"
            ? QStringLiteral("SELECT YGBH00, ' ' AS YHKL00, DLMM00 FROM BM_YGBM00"
                             " WHERE UPPER(XKH000) = UPPER(:lvXKH000) AND CZBZ00 IN ('1')")
            : QStringLiteral("SELECT YGBH00, YHKL00, DLMM00 FROM BM_YGBM00"
                             " WHERE UPPER(XKH000) = UPPER(:lvXKH000) AND CZBZ00 IN ('1')");
    else
        sql = QStringLiteral("SELECT b.ICKMM0 AS DLMM00, a.YHKL00, a.YGBH00"
                             " FROM BM_YGBM00 a JOIN IC_YHXX00 b ON a.YGBH00 = b.YGBH00"
                             " WHERE UPPER(a.XKH000) = UPPER(:lvXKH000) AND b.ZT0000 = '1' AND a.CZBZ00 = '1'"
                             " LIMIT 1");
    db::ResultSet employees;
    if (!db.attempt([&] { employees = db.query(sql, {{QStringLiteral("lvXKH000"), userName}}); }) || employees.empty())
        return notFound;
    const db::Row& employee = employees.first();
    const int employeeNo = int(employee.integer(u"YGBH00"));
    const QString storedHash = trimmed(employee.str(u"YHKL00"));
    const QString storedLegacy = trimmed(employee.str(u"DLMM00"));

    // Card-alone mode ends before any password is compared; the name source was checked above.
    if (mode == u"2")
        return employeeNo;

    // In mode "0" a stored hash decides, whatever the switch says; in mode "1" the switch decides.
    // For example, mode "0" with an empty hash compares the legacy form even when the switch is
    // "1".
    const bool useHash = (mode == u"1" && flag == u"1") || (mode == u"0" && !storedHash.isEmpty());
    const bool equal = useHash ? trimmed(session::HashPassword(employeeNo, password)) == storedHash
                               : legacyMatches(storedLegacy, password);
    if (!equal)
        return mode == u"0" ? verify::WrongPassword : verify::WrongCardPassword;

    // Reached only after a password has matched. The local flag keeps its old value, so the next
    // test still sees what was read at the start.
    if (flag != u"-1" && flag != u"1") {
        db::SaveScope save(db);
        save.exec(QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0 = '1' WHERE XTDM00 = :lvXTDM00"), system);
        save.commit();
    }

    if (!useHash && flag != u"-1") {
        const QString typed = trimmed(password);
        const bool nameBecomesPassword = typed.isEmpty() && mode == u"0";
        const QString newPassword = !typed.isEmpty() ? typed : nameBecomesPassword ? trimmed(userName) : QString();
        db::SaveScope save(db);
        // The IS NULL condition keeps a hash that is already stored. The employee number goes into
        // the hash, so the comparison above must pass the same number.
        save.exec(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00 = :lvYHKL00 WHERE YGBH00 = :lvYGBH00 AND YHKL00 IS NULL"),
                  {{QStringLiteral("lvYHKL00"), trimmed(session::HashPassword(employeeNo, newPassword))},
                   {QStringLiteral("lvYGBH00"), employeeNo}});
        save.commit();
        ui::message(nullptr, QStringLiteral("算法升级"),
                    QStringLiteral("用户") + userName + QStringLiteral(" 已经启用新密码算法，")
                        + (nameBecomesPassword ? QStringLiteral("原密码为空，新密码为") + newPassword + QStringLiteral("。")
                                               : QStringLiteral("密码不变。")),
                    ui::Icon::Information);
    }
    return employeeNo;
}

int LoginUser(const ConnectDatabaseFn& connectDatabase, const QString& systemCode, const QString& userName,
              const QString& password, NameSource source)
{
    // Must come first, as it sets up the connection that is looked up by name below.
    if (!connectDatabase(userName, password))
        return verify::NoSystemRow;
    const QString working = QStringLiteral("His_DB");
    const int result = VerifyUser(db::connection(working), systemCode, userName, password, source, VerifyPurpose::Login);
    // Employee numbers are above 0, so anything below 1 is a refusal. The name "0" keeps the
    // connection open although its result is negative too.
    if (result < 1 && userName != u"0")
        db::closeConnection(working);
    return result;
}

} // namespace his::widgets
