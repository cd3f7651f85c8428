/*
 * Runs the look-up queries of the charge windows against a small set of rows: balances, deposit
 * totals, insurance classes, receipt serials, queue texts and public medical serials. The fixture
 * seeds two patients with accounts and deposits, and each test adds the other rows it needs.
 * Several results also depend on global session values, which the tests set between calls to
 * compare the outcomes. Much of the checking is about what comes back when nothing is found,
 * because the functions differ in that.
 */
#include "CommonFixture.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

class Lookups : public test::CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (11, 'R001', '王一'), (12, 'R002', '李二')"));
        // Patient 11 has two accounts so that the tests can tell that the one with JFLBID 1 is
        // read: 250.5, not 9 or the sum. Patient 12 has no such account.
        exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000) VALUES (11, 1, 250.5), (11, 0, 9), (12, 0, 3)"));
        exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00) VALUES "
                            "(1, 11, 1, 100, '20240301', '08:00:00'), (2, 11, 1, -30.5, '20240302', '09:00:00'), "
                            "(3, 11, 1, 50, '20240305', '10:00:00'), (4, 11, 0, 70, '20240301', '08:00:00')"));
    }
};

TEST_F(Lookups, Balances)
{
    // The amount set aside is taken off: 250.5 - 10 = 240.5.
    EXPECT_EQ(GetBalanceByRecordNo(QStringLiteral("R001"), Money::fromYuan(10)), "240.5");
    EXPECT_EQ(GetBalanceByRecordNo(QStringLiteral("R001")), "250.5") << "nothing set aside: the whole balance";
    // A known patient without the account gives a single blank, while an unknown record number
    // gives "0". GetAccountBalance gives "0" in both situations.
    EXPECT_EQ(GetBalanceByRecordNo(QStringLiteral("R002")), " ");
    EXPECT_EQ(GetBalanceByRecordNo(QStringLiteral("R404")), "0");
    EXPECT_EQ(GetBalanceByRecordNo(QStringLiteral("R001' OR '1'='1")), "0");
    EXPECT_EQ(GetAccountBalance(QStringLiteral("11")), "250.5");
    EXPECT_EQ(GetAccountBalance(QStringLiteral("12")), "0");
    EXPECT_EQ(GetAccountBalance(QStringLiteral(" ")), "0");
    // The patient id must be a number: a blank one counts as no account, but other text throws.
    EXPECT_THROW(GetAccountBalance(QStringLiteral("11 OR 1=1")), std::invalid_argument);
    EXPECT_EQ(GetInvoiceAccountBalance(QString()), "0");
    EXPECT_EQ(GetInvoiceAccountBalance(QStringLiteral("11")), "250.5");
}

TEST_F(Lookups, DepositTotalUpToAMoment)
{
    // The moment is date and time run together, and a deposit made exactly then still counts: 100
    // - 30.5 = 69.5. The later 50 is added by the next call, which gives 119.5.
    EXPECT_EQ(GetDepositTotalUntil(QStringLiteral("11"), QStringLiteral("20240302") + QStringLiteral("09:00:00")), "69.5");
    EXPECT_EQ(GetDepositTotalUntil(QStringLiteral("11"), QStringLiteral("2024123123:59:59")), "119.5");
    // With this setting the negative entry is left out, so the total becomes 100 + 50 = 150.
    session::chargeParameters.common.qsjdyjjzelb = 1;
    EXPECT_EQ(GetDepositTotalUntil(QStringLiteral("11"), QStringLiteral("2024123123:59:59")), "150");
    EXPECT_EQ(GetDepositTotalUntil(QStringLiteral("12"), QStringLiteral("2024123123:59:59")), "0");
    // An empty patient gives "0" even though the moment is no valid one.
    EXPECT_EQ(GetDepositTotalUntil(QString(), QStringLiteral("x")), "0");
}

TEST_F(Lookups, InsuranceClassAndRuralFlagBySchemeOrSubCentre)
{
    // The trailing blanks in 'A ' and '1 ' are there on purpose, as the results must come back
    // trimmed. The sub-centre has no class name of its own and is resolved through its YBLB00 to
    // the row 'N'.
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, SFXNH0) VALUES ('A ', 3, '市医保', '0'), ('N', 5, '新农合', '1 ')"));
    exec(QStringLiteral("INSERT INTO BM_FZXDY0 (FZXMC0, YBLB00, FBBH00) VALUES ('番禺分中心', 'N', 5)"));
    struct Case { const char* name; const char* cls; const char* rural; };
    const Case cases[] = {{" 市医保 ", "A", "0"}, {"番禺分中心", "N", "1"}, {"不存在", "", ""}, {"' OR ''='", "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetInsuranceClassCode(QString::fromUtf8(c.name)), QString::fromUtf8(c.cls)) << c.name;
        EXPECT_EQ(GetRuralCoopFlag(QString::fromUtf8(c.name)), QString::fromUtf8(c.rural)) << c.name;
    }
}

TEST_F(Lookups, ReversedReceiptSerial)
{
    // Settlement 100 (receipt 900, serial 0000123) is reversed by settlement 101 (receipt 901).
    exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH) VALUES (100, 900, 0), (101, 901, 100)"));
    exec(QStringLiteral("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00) VALUES (900, 900, ' 0000123 '), (901, 901, '0000124')"));
    // The path runs from receipt 901 to settlement 101, through its CXJZDH to settlement 100, and
    // on to receipt 900, whose serial is returned trimmed. Receipt 900 has 0 in CXJZDH and so
    // reverses nothing.
    EXPECT_EQ(GetReversedReceiptSerial(901), "0000123");
    EXPECT_EQ(GetReversedReceiptSerial(900), QString());
    EXPECT_EQ(GetReversedReceiptSerial(999), QString());
}

TEST(TimePeriods, Boundaries)
{
    struct Case { const char* time; const char* name; };
    // The pairs sit on both sides of the limits: a period includes its first minute and ends just
    // before the next one begins. Before 07:00 and from 21:00 on the name is empty.
    const Case cases[] = {{"06:59", ""}, {"07:00", "上午"}, {"11:59", "上午"}, {"12:00", "午间"}, {"14:29", "午间"},
                          {"14:30", "下午"}, {"17:30", "夜诊"}, {"20:59", "夜诊"}, {"21:00", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTimePeriodName(QString::fromLatin1(c.time)), QString::fromUtf8(c.name)) << c.time;
}

TEST_F(Lookups, RegistrationQueueText)
{
    // G1 holds a slot made of date, start, a run of tildes and end, from which the two times are
    // taken. The others have no slot, so their slot text is empty.
    exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, HZSJD0, HZLB00, GHLB00, GHSJ00) VALUES "
                        "(1, 'G1', '2024031008:30~~~~~~~~~~~~09:00', '2', 1, '08:25:00'), "
                        "(2, 'G2', NULL, '1', 11, '14:40:00'), (3, 'G3', NULL, '1', 12, '14:40:00')"));
    exec(QStringLiteral("INSERT INTO SF_HZBR00 (GHH000, HZXHMC) VALUES ('G1', 'A-00012号'), ('G2', 'B-00007号'), ('G3', 'C-00001号')"));
    RegistrationQueue q = GetRegistrationQueue(QStringLiteral("G1"));
    EXPECT_EQ(q.slot, "08:30至09:00");
    // The period comes from the registration time 08:25 and the number from the digits of
    // 'A-00012号'. The mark 优 appears for G1 with HZLB00 '2' and not for G2 with '1'.
    EXPECT_EQ(q.queue, "(上午优00012)");
    session::chargeParameters.regSlip.regSlipType = QStringLiteral("9");
    q = GetRegistrationQueue(QStringLiteral("G2"));
    EXPECT_EQ(q.slot, QString());
    EXPECT_EQ(q.queue, "(下午00007)");
    // G3 differs from G2 in GHLB00, 12 instead of 11, and for this slip type that leaves the queue
    // text empty although a queue row exists.
    q = GetRegistrationQueue(QStringLiteral("G3"));
    EXPECT_EQ(q.slot, QString());
    EXPECT_EQ(q.queue, QString());
    q = GetRegistrationQueue(QStringLiteral("G404"));
    EXPECT_EQ(q.slot, QString());
    EXPECT_EQ(q.queue, QString());
}

TEST_F(Lookups, PublicMedicalSerial)
{
    fixedClock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    session::gSiteHospitalId = QStringLiteral("100001");  // numeric sites keep no list
    PublicMedicalSerial s = PreparePublicMedicalSerial(11);
    EXPECT_EQ(s.serial, QString());
    EXPECT_EQ(s.isNew, "0");

    session::gSiteHospitalId = QStringLiteral("A00001");
    s = PreparePublicMedicalSerial(11);
    // The serial is the day, the login name and a three-digit count, which starts at 001 when no
    // row matches.
    EXPECT_EQ(s.serial, "20240310USER01001");
    EXPECT_EQ(s.isNew, "1");

    // Just the rows of this day and this login name count, whichever patient they belong to. The
    // highest is 041, so 042 follows; 077 is of the day before and 099 of another user.
    exec(QStringLiteral("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00) VALUES "
                        "('20240310USER01041', 12, 9, 5), ('20240310USER01009', 11, 7, 5), ('20240309USER01077', 12, 9, 5), ('20240310USER02099', 12, 9, 5)"));
    session::gLoginUserName = QStringLiteral("USER01");
    EXPECT_EQ(PreparePublicMedicalSerial(11).serial, "20240310USER01042");

    // This row of patient 11 has JKDH00 0, so its serial is handed out again, even from an earlier
    // day, and isNew says that no new one was made.
    exec(QStringLiteral("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00) VALUES ('20240309USER01007', 11, 7, 0)"));
    s = PreparePublicMedicalSerial(11);
    EXPECT_EQ(s.serial, "20240309USER01007");
    EXPECT_EQ(s.isNew, "0");
}

} // namespace
