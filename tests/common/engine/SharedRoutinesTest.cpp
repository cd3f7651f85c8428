/*
 * Checks the shared routines that answer from the database or from plain values: account and
 * identity checks, birth dates, receipt numbers, deposit texts and hand-in times. Most tests
 * insert a few rows with exec, which commits them, and then run a table of cases whose rows differ
 * in one condition each. The stop amount is the exception: addStopAmount works inside a save that
 * the caller opens and ends, so those tests hold the save themselves. The identity check also
 * depends on a global charge parameter, which its test sets before the calls.
 */
#include "common/engine/SharedRoutines.h"
#include "platform/db/Connection.h"
#include "server/tables/Accounts.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace his;
using namespace his::common;

namespace {

class SharedRoutines : public test::EngineDbTest {
protected:
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    // Reads through the same db() as the open save, so amounts not yet committed are visible here.
    Money tyje(qint64 patient, int accountClass)
    {
        return db().queryValue(QStringLiteral("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = :l"),
                               {{QStringLiteral("b"), patient}, {QStringLiteral("l"), accountClass}})
            .toMoney();
    }
};

TEST_F(SharedRoutines, SpaceIfBlankGivesOneBlankForBlankTexts)
{
    // Text that is not blank comes back unchanged: the blanks around the a are kept, not trimmed.
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral(" ")},       {QStringLiteral("   "), QStringLiteral(" ")},
        {QStringLiteral("\t "), QStringLiteral(" ")}, {QStringLiteral(" a "), QStringLiteral(" a ")},
        {QStringLiteral("张三"), QStringLiteral("张三")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SpaceIfBlank(text), expected) << text.toStdString();
}

TEST_F(SharedRoutines, PublicFeeAccountsAreCheckedOnlyForPublicFeeClasses)
{
    // No list of accounts kept: every account passes.
    EXPECT_EQ(CheckPublicFeeAccount(QStringLiteral("公医"), QStringLiteral("GY404")), 1);
    // From here on a list exists, so the same account GY404 that just passed is refused below. The
    // check above therefore has to come before this insert.
    exec(QStringLiteral("INSERT INTO BM_GYZHB0 (GFZH00, XM0000, SFYX00) VALUES ('GY001', '王一', 'Y'), "
                        "('GY002', '李二', 'N')"));
    // Fee classes other than public fee pass whatever the account is. For public fee ones the
    // account must be listed with SFYX00 = Y; it is matched without outer blanks or case, so the
    // lower-case gy001 is found. A quote in the account is ordinary text that matches no row.
    const struct {
        const char* feeClass;
        const char* account;
        int expected;
    } cases[] = {
        {"自费", "", 1},        {"医保", "GY404", 1},   {"公医", "GY001", 1},   {"市公医", " gy001 ", 1},
        {"公费", "GY001", 1},   {"公医", "GY002", 0},   {"公医", "GY404", 0},   {"公费", "", 0},
        {"公医", "GY001' OR '1'='1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPublicFeeAccount(QString::fromUtf8(c.feeClass), QString::fromUtf8(c.account)), c.expected)
            << c.feeClass << " " << c.account;
}

TEST_F(SharedRoutines, InsuranceBirthDateFromTheIdNumberElseFromTheAge)
{
    // In an 18-character number the date is characters 7 to 14, here 19800512. In a 15-digit one
    // it is the six digits 800512, read as 1980. A date found there wins over the age: the second
    // case gives 10 years and still yields 1980. Month 13 is no date, so that case falls back to
    // the age 0 and gives the server date, and an empty age counts as 0 too.
    const struct {
        const char* personId;
        const char* age;
        QDate expected;
    } cases[] = {
        {"440106198005123021", "0", QDate(1980, 5, 12)},
        {"44010619800512302X", "10", QDate(1980, 5, 12)},
        {"440106800512302", "0", QDate(1980, 5, 12)},
        {"GZ1234567", "30", QDate(1996, 12, 14)},        // the fixed server date less thirty years
        {"440106198013453021", "0", QDate(2026, 12, 14)}, // no such day in the number
        {"", "", QDate(2026, 12, 14)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInsuranceBirthDate(QString::fromUtf8(c.personId), QString::fromUtf8(c.age)),
                  QDateTime(c.expected, QTime(0, 0)))
            << c.personId;
}

TEST_F(SharedRoutines, PatientCertNoIsTheKnownNumberElseTheTextItself)
{
    // The insurance number leads to the certificate number in BRZJBH. The second patient has none,
    // so the lookup must return the text it was given.
    exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, YBID00, BRZJBH) VALUES (1, 'YB001', '440106198005123021'), "
                        "(2, 'YB002', NULL)"));
    EXPECT_EQ(GetPatientCertNo(QStringLiteral(" YB001 ")), "440106198005123021");
    EXPECT_EQ(GetPatientCertNo(QStringLiteral("YB002")), "YB002");
    // A text that matches no patient comes back trimmed.
    EXPECT_EQ(GetPatientCertNo(QStringLiteral("440106198005123011 ")), "440106198005123011");
    EXPECT_EQ(GetPatientCertNo(QStringLiteral("  ")), "");
}

TEST_F(SharedRoutines, IdentityIsCheckedOnlyWhenTheParameterAsksForIt)
{
    // The sex is read from the 17th character of a long number or the last of a 15-digit one, odd
    // for male and even for female. So 440106198005123011 has a 1 there and fits a man, while
    // 440106198005123021 has a 2 and does not. A number of 16 digits is refused for its length,
    // yet an empty one passes.
    const struct {
        const char* certNo;
        const char* birth;
        const char* sex;
        const char* message;
    } cases[] = {
        {"440106198005123011", "19800512", "男", ""},
        {"44010619800512302X", "19800512", "女", ""},
        {"440106800512301", "19800512", "男", ""},
        {"440106198005123011", "19800513", "男", "身份证号码与出生日期不符!"},
        {"440106800512301", "19800612", "男", "身份证号码与出生日期不符!"},
        {"440106198005123011", "19800512", "女", "身份证号码与性别不符!"},
        {"440106198005123021", "19800512", "男", "身份证号码与性别不符!"},
        {"4401061980051230", "19800512", "男", "身份证号码位数不正确!"},
        {"", "19800512", "男", ""},
    };
    // Each of these modes switches the check on, and all of them give the same messages.
    for (const char* mode : {"R", "W", "E", "Q"}) {
        session::chargeParameters.patients.phoneNumberCheck = QString::fromLatin1(mode);
        for (const auto& c : cases)
            EXPECT_EQ(ValidatePatientIdentity(QString::fromUtf8(c.certNo), QString::fromUtf8(c.birth),
                                              QString::fromUtf8(c.sex)),
                      QString::fromUtf8(c.message))
                << mode << " " << c.certNo << " " << c.birth << " " << c.sex;
    }
    for (const char* mode : {"N", "M", ""}) {
        session::chargeParameters.patients.phoneNumberCheck = QString::fromLatin1(mode);
        // Both the date and the sex contradict the number, so an empty answer can only mean that
        // nothing was checked.
        EXPECT_EQ(ValidatePatientIdentity(QStringLiteral("440106198005123011"), QStringLiteral("19800513"),
                                          QStringLiteral("女")),
                  "")
            << mode;
    }
}

TEST_F(SharedRoutines, ReceiptSerialIsTheCurrentNumberOfTheOperatorsBookOfThatType)
{
    // Book 1 is the operator's too but has SYBZ00 = N, so its 000099 must not be chosen.
    exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0) VALUES "
                        "(1, '7', 'N', '3', '000099'), (2, '7', 'Y', '3', '000123'), (3, ' 7 ', 'Y', '3', '000900'), "
                        "(4, '7', 'Y', '1', '777'), (5, '8', 'Y', '3', '000555')"));
    // The serial is compared as text, so the leading zeros must survive. A type or operator
    // without a book gives an empty text and no error.
    const struct {
        qint64 type;
        qint64 op;
        const char* serial;
    } cases[] = {{3, 7, "000123"}, {1, 7, "777"}, {3, 8, "000555"}, {5, 7, ""}, {3, 9, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetReceiptSerialNo(c.type, c.op), QString::fromLatin1(c.serial)) << c.type << " " << c.op;
}

TEST_F(SharedRoutines, SettlementDepositTextByKind)
{
    exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, BRID00) VALUES (500, 1), (501, 2), (502, 3)"));
    // Kind 0 adds up the payments of patient 1: 100 + 50.5 + 10 = 160.5. The 999 is left out for
    // its ZFFS00 of 3 and the 888 for its JFLBID of 0. Patient 2 has only a payment with ZFFS00 3,
    // so the sum there is 0.
    exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, ZFFS00) VALUES "
                        "(1, 1, 1, 100, 1), (2, 1, 1, 50.5, 2), (3, 1, 1, 10, 8), (4, 1, 1, 999, 3), (5, 1, 0, 888, 1), "
                        "(6, 2, 1, 7, 3)"));
    // Kind 1 shows the balance of the account with JFLBID 1, so 123.45 and not the 66 beside it. A
    // NULL balance reads as 0.
    exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000) VALUES (1, 1, 123.45), (1, 0, 66), (3, 1, NULL)"));
    // An unknown or empty settlement number gives 0, while a number that cannot be read or a kind
    // other than 0 and 1 gives -1.
    const struct {
        const char* settlement;
        const char* kind;
        const char* text;
    } cases[] = {
        {"500", "0", "160.5元"}, {" 500 ", "1", "123.45元"}, {"501", "0", "0元"},   {"501", "1", "0元"},
        {"502", "1", "0元"},     {"404", "0", "0元"},        {"404", "1", "0元"},   {"", "1", "0元"},
        {"500x", "0", "-1元"},   {"500", "2", "-1元"},       {"500", "", "-1元"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSettlementDepositText(QString::fromLatin1(c.settlement), QString::fromLatin1(c.kind)),
                  QString::fromUtf8(c.text))
            << c.settlement << " kind " << c.kind;
}

TEST_F(SharedRoutines, SettlementDepositTextTurnsADatabaseErrorIntoMinusOneAndKeepsTheSave)
{
    exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, BRID00) VALUES (500, 1)"));
    exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, TYJE00) VALUES (1, 1, 20, 0)"));
    // A fresh connection (nothing prepared on it) whose payments table is shadowed by one without
    // the payment columns, inside an open save.
    db::addConnection(test::database().connect());
    db::SaveScope save(db());
    // An uncommitted change that acts as a marker: it must still be there after the failed read.
    tables::Accounts::addStopAmount(db(), 1, Money::fromYuan(5));
    // A temporary table is found before the permanent one of the same name, so the payment query
    // meets a table without its columns and fails.
    db().execDdl(QStringLiteral("CREATE TEMP TABLE SF_BRJFB0 (OTHER0 TEXT)"));
    // On PostgreSQL a failed statement blocks the rest of its transaction until a rollback to a
    // savepoint, so the reads that follow show that the save is still usable.
    EXPECT_EQ(GetSettlementDepositText(QStringLiteral("500"), QStringLiteral("0")), "-1元");
    // The failed read did not break the open save.
    EXPECT_EQ(GetSettlementDepositText(QStringLiteral("500"), QStringLiteral("1")), "20元");
    EXPECT_EQ(tyje(1, 1), Money::fromYuan(5));
    // Takes back both the marker and the temporary table, as both were made inside this save.
    save.rollback();
}

TEST_F(SharedRoutines, WeekdayNamesAreTheChineseOnes)
{
    const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // The loop starts on a Monday, so i = 6 is 20 December, a Sunday.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(WeekdayName(QDate(2026, 12, 14).addDays(i)), QString::fromUtf8(names[i]));
}

TEST_F(SharedRoutines, HandInTimeOfTheDatesWeekdayOutpatientRowOnly)
{
    // Monday has two rows: the one with MZZYBZ 0 must win over the 20:00 of the other. Tuesday's
    // hour has one digit and must still be read, and Wednesday's text is no time at all.
    exec(QStringLiteral("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES "
                        "(1, '星期一', '17:30:00', '0'), (1, '星期一', '20:00:00', '1'), (2, '星期二 ', '8:05:00', '0'), "
                        "(3, '星期三', 'later', '0'), (4, '星期四', '21:00:00', '1')"));
    EXPECT_EQ(HandInTimeOfDay(QDate(2026, 12, 14)), QTime(17, 30));
    // One week later the same row applies, because rows belong to weekdays and not to dates.
    EXPECT_EQ(HandInTimeOfDay(QDate(2026, 12, 21)), QTime(17, 30));
    EXPECT_EQ(HandInTimeOfDay(QDate(2026, 12, 15)), QTime(8, 5));
    EXPECT_FALSE(HandInTimeOfDay(QDate(2026, 12, 17)).isValid());   // an inpatient row only
    EXPECT_FALSE(HandInTimeOfDay(QDate(2026, 12, 18)).isValid());   // no row yet
    // A row whose time cannot be read throws, unlike a missing row, which only gives an invalid
    // time.
    EXPECT_THROW(HandInTimeOfDay(QDate(2026, 12, 16)), std::invalid_argument);
    // The weekday is its number: a name written otherwise still finds its row.
    exec(QStringLiteral("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (5, 'Friday', '16:45:00', '0')"));
    EXPECT_EQ(HandInTimeOfDay(QDate(2026, 12, 18)), QTime(16, 45));
}

TEST_F(SharedRoutines, TheAccountsStopAmountAddsInsideTheCallersSave)
{
    // The rows differ in patient or account class, so a change that reaches too far would be seen.
    exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, TYJE00) VALUES (1, 1, 100, 10), (1, 2, 0, 3), "
                        "(2, 1, 50, 1)"));
    {
        db::SaveScope save(db());
        tables::Accounts::addStopAmount(db(), 1, Money::fromFen(550));
        tables::Accounts::addStopAmount(db(), 1, Money::fromYuan(-20));
        EXPECT_TRUE(db().inSave());
        save.commit();
    }
    // 10 + 5.50 - 20 = -4.50 yuan, or -450 fen: both calls add to the stored amount, and it may
    // fall below zero.
    EXPECT_EQ(tyje(1, 1), Money::fromFen(-450));
    // The patient's other account and the other patient keep their amounts.
    EXPECT_EQ(tyje(1, 2), Money::fromYuan(3));
    EXPECT_EQ(tyje(2, 1), Money::fromYuan(1));
    {
        // It never commits: the caller's rollback takes it back.
        db::SaveScope save(db());
        tables::Accounts::addStopAmount(db(), 2, Money::fromYuan(9));
        // Inside the save the new sum 1 + 9 is already visible.
        EXPECT_EQ(tyje(2, 1), Money::fromYuan(10));
        save.rollback();
    }
    EXPECT_EQ(tyje(2, 1), Money::fromYuan(1));
}

} // namespace
