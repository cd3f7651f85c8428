/*
 * Runs the look-ups behind a registration against a seeded database: which number table a
 * configured special registration takes, which slip and receipt numbers an operator gets, how a
 * new record number is formed, and which insurance codes belong to a doctor. Each test starts from
 * the shared dictionaries, and any rows it adds are committed before the engine function is
 * called. Where a test loops over named cases, the cases share one set of rows, so changing a
 * single seeded row can shift several expectations.
 */
#include "Seed.h"

#include "registration/engine/PatientRegistration.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {


class RegistrationServicesTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the seeding already works through db().
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
    }
    // A complete configuration that fits tables 1 and 2 by doctor, department and class. The cases
    // copy it and change one field each, so a missing result points to that field.
    SpecialRegistration special() const
    {
        SpecialRegistration s;
        s.feeClass = S("自费");
        s.doctorName = S("张三");
        s.deptName = S("内科");
        s.type = S("普通门诊");
        return s;
    }
};

QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 12, day), QTime(hour, minute)); }

// Today is 2026-12-14: the doctor's morning and afternoon tables, another doctor's, a used-up one.
TEST_F(RegistrationServicesTest, TheSpecialRegistrationTakesTheDoctorsFirstOpenTable)
{
    // The values after the times are quota, used, booked, booked used, advance, stop, extra and
    // doctor; left out, they mean ten unused numbers for doctor 101. Rows 3 and 4 start before
    // table 1, so choosing by earliest start alone would return the wrong id. Row 4 has 5 - 2 - (3
    // - 0) = 0 ordinary numbers left.
    const test::TableRow rows[] = {
        {1, "20261214", "08:00:00", "12:00:00", 10, 3, 2, 1},
        {2, "20261214", "14:00:00", "17:30:00"},
        {3, "20261214", "07:00:00", "12:00:00", 10, 0, 0, 0, 0, "0", "0", 102}, // another doctor, earlier
        {4, "20261214", "06:00:00", "12:00:00", 5, 3, 2, 0},                      // ordinary numbers used up
        {5, "20261213", "08:00:00", "12:00:00"},                                  // yesterday's day clinic
    };
    for (const auto& r : rows)
        test::addTable(db(), r);

    SpecialRegistration unset = special();
    unset.doctorName.clear();
    SpecialRegistration noFeeClass = special();
    noFeeClass.feeClass.clear();
    SpecialRegistration otherDoctor = special();
    otherDoctor.doctorName = S("王五");
    SpecialRegistration otherClass = special();
    otherClass.type = S("专家门诊");
    SpecialRegistration blankDept = special();
    blankDept.deptName.clear();

    // Both the clock and the visit time can rule a table out. At 09:00 with a visit at 12:30,
    // table 1 has ended at 12:00 and table 2 is taken; at 13:00 a visit time of 09:00 gets table 2
    // as well; at 18:00 even table 2, which ends at 17:30, is over.
    const struct {
        const char* name;
        SpecialRegistration special;
        QDateTime now;
        QTime visit;
        qint64 table; // 0: none
    } cases[] = {
        {"the morning table", special(), at(14, 9), QTime(9, 0), 1},
        {"a later visit time skips the morning", special(), at(14, 9), QTime(12, 30), 2},
        {"the clock past noon", special(), at(14, 13), QTime(9, 0), 2},
        {"the clock past the last table", special(), at(14, 18), QTime(9, 0), 0},
        {"no doctor configured", unset, at(14, 9), QTime(9, 0), 0},
        {"no fee class configured", noFeeClass, at(14, 9), QTime(9, 0), 0},
        {"a doctor without a table", otherDoctor, at(14, 9), QTime(9, 0), 0},
        {"another class", otherClass, at(14, 9), QTime(9, 0), 0},
        {"a blank department", blankDept, at(14, 9), QTime(9, 0), 0},
    };
    for (const auto& c : cases) {
        const auto found = findSpecialNumberTable(db(), RegistrationSettings(), c.special, c.now, c.visit);
        // The seeded ids start at 1, so 0 can stand for an empty result.
        EXPECT_EQ(found ? found->NumberTableId : 0, c.table) << c.name;
    }

    const auto morning = findSpecialNumberTable(db(), RegistrationSettings(), special(), at(14, 9), QTime(9, 0));
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->className, S("普通门诊"));
    EXPECT_EQ(morning->departmentName, S("内科"));
    EXPECT_EQ(morning->departmentNo, S("11"));
    EXPECT_EQ(morning->doctorName, S("张三"));
    EXPECT_EQ(morning->doctorNo, S("101"));
    // Of 10 numbers, 2 are set aside for booking and 3 are used, one of them a booked one: 10 - 2
    // - 2 leaves 6. One booked number remains, and the over-quota figure is -7, negative while the
    // quota is not reached.
    EXPECT_EQ(morning->NumbersLeft, 10 - 2 - (3 - 1));
    EXPECT_EQ(morning->AppointmentNumbersLeft, 2 - 1);
    EXPECT_EQ(morning->NumbersOverQuota, 3 - 10);
}

TEST_F(RegistrationServicesTest, ReceiptNumbersComeFromTheOperatorsOpenBooks)
{
    {
        db::SaveScope seed(db());
        // For operator 7 the open book of type '0' gives the slip number and that of type '1' the
        // receipt number. Book 3 is his as well but marked 'N', so F9999 in a result would mean
        // that the mark is ignored.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0) VALUES "
                    "(1, '7', 'Y', '0', 'G0101'), (2, '7', 'Y', '1', 'F0201'), (3, '7', 'N', '1', 'F9999'), "
                    "(4, '8', 'Y', '1', 'F0301')"));
        seed.commit();
    }
    // Read-only follows the automatic setting, not whether a book was found: operator 9 has none
    // and gets "0" twice, still read-only. With typed numbers the open books of operator 7 are
    // left alone.
    const struct {
        const char* name;
        bool autoNumbers;
        bool slipFromBook;
        qint64 op;
        const char* slip;
        const char* receipt;
        bool readOnly;
    } cases[] = {
        {"typed numbers", false, true, 7, "0", "0", false},
        {"both books", true, true, 7, "G0101", "F0201", true},
        {"no slip printed", true, false, 7, "0", "F0201", true},
        {"only a receipt book", true, true, 8, "0", "F0301", true},
        {"no open book", true, true, 9, "0", "0", true},
    };
    for (const auto& c : cases) {
        const ReceiptNumbers n = LoadReceiptNumbers(db(), c.autoNumbers, c.slipFromBook, c.op);
        EXPECT_EQ(n.slipNo, S(c.slip)) << c.name;
        EXPECT_EQ(n.receiptNo, S(c.receipt)) << c.name;
        EXPECT_EQ(n.readOnly, c.readOnly) << c.name;
    }
}

TEST_F(RegistrationServicesTest, ANewRecordNumberStartsWithAStar)
{
    const QString first = NewRecordNo(db());
    const QString second = NewRecordNo(db());
    ASSERT_TRUE(first.startsWith(u'*')) << first.toStdString();
    ASSERT_TRUE(second.startsWith(u'*'));
    bool numeric = false;
    const qint64 a = first.mid(1).toLongLong(&numeric);
    EXPECT_TRUE(numeric);
    // Compared as numbers, because as text "*10" would sort before "*9".
    EXPECT_GT(second.mid(1).toLongLong(), a);
}

TEST_F(RegistrationServicesTest, TheInsuranceCodesOfTheChosenDoctor)
{
    {
        db::SaveScope seed(db());
        db().exec(S("UPDATE BM_YGBM00 SET YSZJHM = 'ZJ101' WHERE YGBH00 = 101"));
        // Department 99 is not seeded, which shows that the two codes are found independently: the
        // certificate survives a failed department look-up.
        db().exec(S("UPDATE BM_YGBM00 SET YSZJHM = 'ZJ102', BMBH00 = 99 WHERE YGBH00 = 102"));
        db().exec(S("UPDATE BM_BMBM00 SET YYKSBM = 'A03' WHERE BMBH00 = 11"));
        seed.commit();
    }
    // The employee number arrives as text, so spaces around it are accepted and anything unusable
    // yields two empty codes instead of an error.
    const struct {
        const char* employee;
        const char* dept;
        const char* cert;
    } cases[] = {
        {"101", "A03", "ZJ101"}, // doctor and department known
        {" 102 ", "", "ZJ102"},  // his department has no row
        {"999", "", ""},         // no such doctor
        {"  ", "", ""},          // blank
        {"1 OR 1=1", "", ""},    // not a number: no doctor
    };
    for (const auto& c : cases) {
        const InsuranceDoctorCodes codes = LoadInsuranceDoctorCodes(db(), S(c.employee));
        EXPECT_EQ(codes.deptCode, S(c.dept)) << c.employee;
        EXPECT_EQ(codes.certNo, S(c.cert)) << c.employee;
    }
}

} // namespace
} // namespace his::registration
