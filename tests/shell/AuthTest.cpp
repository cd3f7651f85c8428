/*
 * Checks who is let in, for each login mode, password form, card state and way the name was
 * entered. A check returns the employee number on success and a negative code on refusal. Seeder
 * commits the rows, Auth then calls VerifyUser on the fixture's connection, and Login goes through
 * LoginUser, which connects first and verifies afterwards. Several tests follow the move from the
 * legacy password to the hash: the first accepted login stores the hash, sets the system's scheme
 * flag and shows a box, and from then on only the hash decides. Steps within such a test therefore
 * depend on their order.
 */
#include "widgets/ui/Authentication.h"
#include "session/PasswordForms.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::widgets;

namespace {

// Used both for seeding the system row and for asking about it; with two different values the
// checks would find no system row.
const QString System = QStringLiteral("4");

// Seeds the system row, employees and cards through their own short saves.
class Seeder {
public:
    // Keeps only a reference, so the connection has to outlive the seeder.
    explicit Seeder(db::Connection& c) : m_db(c) {}

    // Each statement is committed by itself and leaves no save open, so the check that follows
    // starts outside any transaction.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(m_db);
        save.exec(sql, params);
        save.commit();
    }
    // Replaces the system row, so the table holds just one and a loop can switch modes from case
    // to case.
    void system(const QString& mode, const QString& flag)
    {
        exec(QStringLiteral("DELETE FROM XT_YYXT00"));
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES (:x, :m, :f)"),
             {{QStringLiteral("x"), System}, {QStringLiteral("m"), mode}, {QStringLiteral("f"), flag}});
    }
    // The hash goes to YHKL00 and the legacy form to DLMM00. An empty hash stands for an employee
    // who has not been moved over yet.
    void employee(int no, const QString& badge, const QString& hash, const QString& legacy,
                  const QString& active = QStringLiteral("1"))
    {
        exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, CZBZ00, YHKL00, DLMM00) VALUES (:n, :b, :a, :h, :l)"),
             {{QStringLiteral("n"), no}, {QStringLiteral("b"), badge}, {QStringLiteral("a"), active},
              {QStringLiteral("h"), hash}, {QStringLiteral("l"), legacy}});
    }
    // In these tests state 1 is a usable card and 2 a lost one. The password is the card's own,
    // apart from the employee's.
    void card(const QString& cardNo, int employeeNo, const QString& state, const QString& password)
    {
        exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ZT0000, ICKMM0) VALUES (:c, :e, :s, :p)"),
             {{QStringLiteral("c"), cardNo}, {QStringLiteral("e"), employeeNo}, {QStringLiteral("s"), state},
              {QStringLiteral("p"), password}});
    }

private:
    db::Connection& m_db;
};

class Auth : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Built after the base set-up, since it takes the connection from db().
        seed = std::make_unique<Seeder>(db());
    }
    // Leaves the purpose at its default, which behaves like a confirmation: in mode 1 a typed name
    // with the right password is accepted, where a login would be refused.
    int verify(const QString& user, const QString& password, NameSource source = NameSource::Typed)
    {
        return VerifyUser(db(), System, user, password, source);
    }
    QString storedHash(int employeeNo)
    {
        return db().queryValue(QStringLiteral("SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00 = :n"),
                               {{QStringLiteral("n"), employeeNo}}).toString();
    }
    // One flag for the whole system, not for one employee.
    QString schemeFlag()
    {
        return db().queryValue(QStringLiteral("SELECT MMXSF0 FROM XT_YYXT00 WHERE XTDM00 = :x"),
                               {{QStringLiteral("x"), System}}).toString();
    }
    void expectUpgradeBox(const QString& text)
    {
        // last() needs at least one box, hence the ASSERT. It leaves only this helper, and the
        // calling test goes on.
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("算法升级"));
        EXPECT_EQ(dialogs.last().text, text);
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    }

    std::unique_ptr<Seeder> seed;
};

TEST_F(Auth, GivesTheCodeOfEveryModeAndOutcome)
{
    // Employee 1001 gets three different passwords, "abc" as hash, "old" as legacy form and "xyz"
    // on the card, so each result tells which of them was consulted.
    seed->employee(1001, QStringLiteral("ZS01"), session::HashPassword(1001, QStringLiteral("abc")), session::LegacyEncodePassword(QStringLiteral("old")));
    seed->card(QStringLiteral("C1001"), 1001, QStringLiteral("1"), session::LegacyEncodePassword(QStringLiteral("xyz")));
    // The others each differ in one point: 1002 has a lost card, 1003 is not active, and 1004 has
    // quotes in name and password, which must reach the query as plain data.
    seed->employee(1002, QStringLiteral("LS02"), session::HashPassword(1002, QStringLiteral("def")), QString());
    seed->card(QStringLiteral("C1002"), 1002, QStringLiteral("2"), QString());
    seed->employee(1003, QStringLiteral("WW03"), session::HashPassword(1003, QStringLiteral("ghi")), QString(), QStringLiteral("0"));
    seed->card(QStringLiteral("C1003"), 1003, QStringLiteral("1"), QString());
    seed->employee(1004, QStringLiteral("O'NEIL"), session::HashPassword(1004, QStringLiteral("q'uote")), QString());
    seed->card(QStringLiteral("C1004"), 1004, QStringLiteral("1"), QString());

    const auto typed = NameSource::Typed;
    const auto card = NameSource::CardRead;
    const struct Case {
        const char* mode;
        const char* user;
        const char* password;
        NameSource source;
        // User "0" asks for the mode instead of logging in: the answer is -1 in modes 0 and Z, -3
        // in mode 1 and -6 in mode 2. Modes that are not known, such as "3" or an empty one, give
        // -1 even with a right password.
        int expected;
    } cases[] = {
        {"0", "ZS01", "abc", typed, 1001},
        {"0", "zs01", "abc", typed, 1001},
        {"0", "ZS01", " abc ", typed, 1001},
        {"0", "ZS01", "abd", typed, -4},
        {"0", "ZS01", "old", typed, -4},          // the legacy form no longer counts once hashed
        {"0", "LS02", "def", typed, 1002},        // no card needed
        {"0", "NOBODY", "abc", typed, -1},
        {"0", "WW03", "ghi", typed, -1},          // not an active employee
        {"0", "0", "abc", typed, -1},
        {"0", "x' OR '1'='1", "abc", typed, -1},
        {"0", "O'NEIL", "q'uote", typed, 1004},
        {"Z", "ZS01", "abc", typed, 1001},
        {"Z", "ZS01", "abd", typed, -4},
        {"Z", "0", "", typed, -1},
        {"1", "ZS01", "abc", typed, 1001},
        {"1", "ZS01", "abc", card, 1001},
        {"1", "ZS01", "xyz", card, -5},           // the card's own password is not asked once hashed
        {"1", "ZS01", "abd", card, -5},
        {"1", "LS02", "def", card, -3},           // lost card
        {"1", "WW03", "ghi", card, -3},
        {"1", "NOBODY", "abc", card, -3},
        {"1", "0", "", typed, -3},
        {"2", "ZS01", "anything", card, 1001},
        {"2", "ZS01", "", card, 1001},
        {"2", "ZS01", "abc", typed, -6},          // a typed badge number is no card
        {"2", "LS02", "", card, -6},
        {"2", "WW03", "", card, -6},
        {"2", "NOBODY", "", card, -6},
        {"2", "0", "", typed, -6},
        {"3", "ZS01", "abc", typed, -1},
        {"", "ZS01", "abc", typed, -1},
    };
    for (const Case& c : cases) {
        // Flag 1 says the hash scheme is already in force, so no case may start a migration.
        seed->system(QString::fromLatin1(c.mode), QStringLiteral("1"));
        EXPECT_EQ(verify(QString::fromLatin1(c.user), QString::fromLatin1(c.password), c.source), c.expected)
            << "mode " << c.mode << " user " << c.user;
    }
    // An upgrade box in any case above would show here, as the boxes add up over the loop.
    EXPECT_EQ(dialogs.shown().size(), 0u);
    EXPECT_EQ(schemeFlag(), QStringLiteral("1"));

    // Without a system row even the mode question gets the special code, so a caller can tell a
    // missing row from mode 0.
    seed->exec(QStringLiteral("DELETE FROM XT_YYXT00"));
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abc")), verify::NoSystemRow);
    EXPECT_EQ(verify(QStringLiteral("0"), QString()), verify::NoSystemRow);
}

TEST_F(Auth, ALoginInCardAndPasswordModeNeedsTheCardAConfirmationDoesNot)
{
    seed->employee(1001, QStringLiteral("ZS01"), session::HashPassword(1001, QStringLiteral("abc")), QString());
    seed->card(QStringLiteral("C1001"), 1001, QStringLiteral("1"), QString());
    seed->system(QStringLiteral("1"), QStringLiteral("1"));
    const auto typed = NameSource::Typed;
    const auto card = NameSource::CardRead;
    const struct Case {
        NameSource source;
        // The purpose is what separates the first case from the fourth: the same typed name and
        // right password are refused for a login and accepted for a confirmation.
        VerifyPurpose purpose;
        const char* password;
        int expected;
    } cases[] = {
        {typed, VerifyPurpose::Login, "abc", verify::InvalidCard},   // a typed badge is no card
        {card, VerifyPurpose::Login, "abc", 1001},
        {card, VerifyPurpose::Login, "abd", verify::WrongCardPassword},
        {typed, VerifyPurpose::Confirmation, "abc", 1001},           // an operator at the desk confirms
        {typed, VerifyPurpose::Confirmation, "abd", verify::WrongCardPassword},
    };
    // VerifyUser is called directly, because verify() has no parameter for the purpose.
    for (const Case& c : cases)
        EXPECT_EQ(VerifyUser(db(), System, QStringLiteral("ZS01"), QString::fromLatin1(c.password), c.source, c.purpose),
                  c.expected)
            << int(c.source) << " " << int(c.purpose) << " " << c.password;
}

TEST_F(Auth, MigratesALegacyPasswordToTheHashAtTheFirstLogin)
{
    seed->system(QStringLiteral("0"), QStringLiteral("0"));
    seed->employee(1001, QStringLiteral("ZS01"), QString(), session::LegacyEncodePassword(QStringLiteral("abc")));

    // A refused attempt must change nothing: no hash is stored and the flag stays 0.
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abd")), verify::WrongPassword);
    EXPECT_TRUE(storedHash(1001).isEmpty());
    EXPECT_EQ(schemeFlag(), QStringLiteral("0"));

    // The upgrade box appears inside the check, so its answer has to be queued first.
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abc")), 1001);
    expectUpgradeBox(QStringLiteral("用户ZS01 已经启用新密码算法，密码不变。"));
    // The hash is made with the employee number as well as the password, so the expected value
    // needs both.
    EXPECT_EQ(storedHash(1001), session::HashPassword(1001, QStringLiteral("abc")));
    EXPECT_EQ(schemeFlag(), QStringLiteral("1"));

    // From now on the hash decides, without a box.
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abc")), 1001);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abd")), verify::WrongPassword);
    // Still the one box from the migration; the two later checks added none.
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(Auth, AnEmptyLegacyPasswordBecomesTheUserName)
{
    // An empty flag counts as not yet migrated, just like 0.
    seed->system(QStringLiteral("0"), QString());
    seed->employee(1001, QStringLiteral("ZS01"), QString(), session::LegacyEncodePassword(QString()));

    dialogs.answer(ui::Answer::Ok);
    // The blank is trimmed away, and the empty rest matches the empty legacy password.
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral(" ")), 1001);
    expectUpgradeBox(QStringLiteral("用户ZS01 已经启用新密码算法，原密码为空，新密码为ZS01。"));
    EXPECT_EQ(storedHash(1001), session::HashPassword(1001, QStringLiteral("ZS01")));
    EXPECT_EQ(schemeFlag(), QStringLiteral("1"));

    // The empty password worked once, for the migration. After it only the user name, now hashed
    // as the password, is accepted.
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QString()), verify::WrongPassword);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("ZS01")), 1001);
}

TEST_F(Auth, CardAndPasswordModeMigratesFromTheCardPassword)
{
    seed->system(QStringLiteral("1"), QStringLiteral("0"));
    // The employee's legacy password and the card's differ on purpose: in mode 1 "login" is
    // refused and "9876" accepted, so the card's is the one compared.
    seed->employee(1001, QStringLiteral("ZS01"), QString(), session::LegacyEncodePassword(QStringLiteral("login")));
    seed->card(QStringLiteral("C1001"), 1001, QStringLiteral("1"), session::LegacyEncodePassword(QStringLiteral("9876")));

    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("login"), NameSource::CardRead), verify::WrongCardPassword);
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("9876"), NameSource::CardRead), 1001);
    expectUpgradeBox(QStringLiteral("用户ZS01 已经启用新密码算法，密码不变。"));
    // The card's password becomes the employee's hash; the employee's own legacy password plays no
    // part.
    EXPECT_EQ(storedHash(1001), session::HashPassword(1001, QStringLiteral("9876")));
    EXPECT_EQ(schemeFlag(), QStringLiteral("1"));

    // With the scheme flag set the hash decides; the card's own password no longer does.
    seed->exec(QStringLiteral("UPDATE IC_YHXX00 SET ICKMM0 = :p"), {{QStringLiteral("p"), session::LegacyEncodePassword(QStringLiteral("other"))}});
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("9876"), NameSource::CardRead), 1001);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("other"), NameSource::CardRead), verify::WrongCardPassword);
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(Auth, ACardWithAnEmptyPasswordKeepsItEmpty)
{
    // Mode 1 is what sets this case apart: in mode 0 an empty legacy password would be replaced by
    // the user name, here the hash is made of the empty one.
    seed->system(QStringLiteral("1"), QStringLiteral("0"));
    seed->employee(1001, QStringLiteral("ZS01"), QString(), QString());
    seed->card(QStringLiteral("C1001"), 1001, QStringLiteral("1"), session::LegacyEncodePassword(QString()));

    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QString(), NameSource::CardRead), 1001);
    expectUpgradeBox(QStringLiteral("用户ZS01 已经启用新密码算法，密码不变。"));
    EXPECT_EQ(storedHash(1001), session::HashPassword(1001, QString()));
}

TEST_F(Auth, ADamagedLegacyFormAcceptsNoPassword)
{
    seed->system(QStringLiteral("0"), QStringLiteral("0"));
    // Not a valid legacy form. It must not be taken for an empty password, or leaving the field
    // blank would let the user in.
    seed->employee(1001, QStringLiteral("ZS01"), QString(), QStringLiteral("!!!!"));
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QString()), verify::WrongPassword);
    // The stored text itself is tried too, so that a plain comparison with the column cannot slip
    // in. Neither attempt may store a hash or set the flag.
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("!!!!")), verify::WrongPassword);
    EXPECT_TRUE(storedHash(1001).isEmpty());
    EXPECT_EQ(schemeFlag(), QStringLiteral("0"));
}

// A schema from before the hash: XT_YYXT00 without MMXSF0.
class WithoutSchemeColumn {
public:
    WithoutSchemeColumn() { ddl(QStringLiteral("ALTER TABLE XT_YYXT00 DROP COLUMN MMXSF0")); }
    // Puts the column back when the object goes out of scope, also after a failed ASSERT, because
    // later tests use the same table. The column returns without its old values.
    ~WithoutSchemeColumn() { ddl(QStringLiteral("ALTER TABLE XT_YYXT00 ADD COLUMN MMXSF0 TEXT")); }

private:
    static void ddl(const QString& sql)
    {
        // PostgreSQL lets a table be altered only by its owner or a superuser, so the change runs
        // on the owner's connection and in a save of its own.
        db::Connection& owner = test::database().owner();
        db::SaveScope save(owner);
        owner.execDdl(sql);
        save.commit();
    }
};

TEST_F(Auth, ASchemaWithoutTheSchemeColumnKeepsTheLegacyForm)
{
    // The hash and the legacy form hold different passwords, so the accepted one shows which
    // column was used.
    seed->employee(1001, QStringLiteral("ZS01"), session::HashPassword(1001, QStringLiteral("new")), session::LegacyEncodePassword(QStringLiteral("abc")));
    WithoutSchemeColumn oldSchema;
    // seed->system() cannot serve here, since its INSERT names the column that has just been
    // dropped.
    seed->exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00) VALUES (:x, '0')"), {{QStringLiteral("x"), System}});

    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abc")), 1001);
    EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("new")), verify::WrongPassword);
    // Also inside an open save: the expected failure must not spoil it (PostgreSQL aborts a
    // transaction on any failed statement that is not undone alone).
    {
        db::SaveScope outer(db());
        EXPECT_EQ(verify(QStringLiteral("ZS01"), QStringLiteral("abc")), 1001);
        EXPECT_NO_THROW(outer.commit());
    }
    // The accepted legacy login migrates nothing without the flag column: the old hash stays and
    // no box appears.
    EXPECT_EQ(storedHash(1001), session::HashPassword(1001, QStringLiteral("new")));
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// LoginUser opens and closes "His_DB" itself, so these tests hold no fixture connection.
class Login : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        test::database().reset();
        // A connection of this name may be left from elsewhere; each test has to start without it.
        db::closeConnection(QStringLiteral("His_DB"));
        // The seeding connection has a name of its own, so that "His_DB" stays free for the code
        // being tested.
        seedConnection = test::database().connect(QStringLiteral("Seed"));
        Seeder seed(*seedConnection);
        seed.system(QStringLiteral("0"), QStringLiteral("1"));
        seed.employee(1001, QStringLiteral("ZS01"), session::HashPassword(1001, QStringLiteral("abc")), QString());
    }
    void TearDown() override
    {
        // The last case may leave the connection open. It must then hold no unfinished save.
        if (db::hasConnection(QStringLiteral("His_DB"))) {
            EXPECT_FALSE(db::connection(QStringLiteral("His_DB")).inSave());
        }
        seedConnection.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<db::Connection> seedConnection;
};

TEST_F(Login, ConnectsThenVerifiesAndClosesTheConnectionAfterARefusal)
{
    const struct Case {
        bool connects;
        const char* user;
        const char* password;
        int expected;
        // Tells whether "His_DB" should still be registered after the call, which depends on more
        // than the code returned.
        bool openAfter;
    } cases[] = {
        {false, "ZS01", "abc", -2, false},
        {true, "ZS01", "abc", 1001, true},
        {true, "ZS01", "abd", -4, false},
        {true, "NOBODY", "abc", -1, false},
        {true, "0", "", -1, true},   // the mode question keeps the connection
    };
    for (const Case& c : cases) {
        // Drops what an accepted case left open, so each case begins unconnected.
        db::closeConnection(QStringLiteral("His_DB"));
        QString seenUser, seenPassword;
        // Stands in for the application's connect step: it notes what it was given, registers
        // "His_DB" if the case allows it and reports success or failure. A failure ends the login
        // with -2, before any password check.
        const auto connect = [&](const QString& user, const QString& password) {
            seenUser = user;
            seenPassword = password;
            if (c.connects)
                db::addConnection(test::database().connect(QStringLiteral("His_DB")));
            return c.connects;
        };
        const QString user = QString::fromLatin1(c.user), password = QString::fromLatin1(c.password);
        EXPECT_EQ(LoginUser(connect, System, user, password, NameSource::Typed), c.expected) << c.user << " " << c.password;
        // Name and password have to reach the connect step as entered, even for the mode question
        // "0" with its empty password.
        EXPECT_EQ(seenUser, user);
        EXPECT_EQ(seenPassword, password);
        // NOBODY and "0" both return -1, yet only the first closes the connection: the user name,
        // not the code, makes the difference.
        EXPECT_EQ(db::hasConnection(QStringLiteral("His_DB")), c.openAfter) << c.user << " " << c.password;
    }
}

} // namespace
