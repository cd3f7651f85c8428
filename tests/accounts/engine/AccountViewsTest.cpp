// The read-only lists of the accounts: one patient's accounts, payments and fee documents, and the
// balance query over every outpatient account.
#include "accounts/engine/AccountViews.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// The parse result is dereferenced without a check, so pass only literals that form a valid
// amount, in Latin-1 text such as "19.75".
Money viewMoney(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Each test starts from the rows written in SetUp, and the totals they expect are worked out from
// those rows. Changing one amount or date here usually moves several expectations at once. Patient
// 801 holds an account of both classes, patient 802 only one of class 1.
class AccountViewsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // All the inserts below share this one scope and become permanent together at the commit
        // at the end of SetUp.
        db::SaveScope save(db());
        w(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')"));
        w(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('21', 3, '市医保')"));
        // Class 1 has SFMZ00 'Y' and class 2 'N'. That flag separates the accounts the balance
        // query returns from those only the patient's own page lists.
        w(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y'), (2, '住院预交金', '1', 'N')"));
        w(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (1001, '1001', '王收费')"));
        w(S("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (1, '人民币', 1)"));
        w(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, BRBLH0, BRZJBH, YBKH00) VALUES "
            "(801, '李明', '男', 1, 'V801', '440801', NULL), (802, '李明华', '女', 3, 'V802', '440802', 'YB802')"));
        // The two cards differ in ZT0000: '1' for the card of 802 and '4' for that of 801. A
        // search by card number finds the first and not the second.
        w(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKLB0) VALUES ('66980201', 802, '1', '0'), ('66980202', 801, '4', '0')"));
        // The opening days 1 and 10 December lie on either side of the 5 December lower bound used
        // by the opening date case, and the negative balance of 802 checks that debts are listed
        // and summed.
        w(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00, KHRQ00) VALUES "
            "(801, 1, 70, 60, 10, 0, '0', 5, 2, '20261201'), (801, 2, 9, 9, 0, 0, '0', 0, 0, '20261201'), "
            "(802, 1, -15, -15, 0, 20, '0', 0, 0, '20261210')"));
        // Payments of 801: a deposit, a refund, a void, a row of 0 and one of an unknown kind by
        // an operator and in a currency no longer in their tables.
        w(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFSMC, JFCZY0, CZYXM0, JFBZ00, WBHLID) VALUES "
            "(1, 801, 1, 100, '20261201', '08:00:00', '现金', 1001, '王收费', '0', 1), "
            "(2, 801, 1, -30, '20261202', '08:00:00', '现金', 1001, '王收费', '1', 1), "
            "(3, 801, 1, 50, '20261202', '09:00:00', '转账', 1001, '王收费', '2', 1), "
            "(4, 801, 1, 0, '20261203', '09:00:00', '现金', 1001, '王收费', '0', 1), "
            "(5, 801, 2, 9, '20261204', '09:00:00', '现金', 9999, '离职员', '7', 9), "
            "(6, 802, 1, 5, '20261130', '09:00:00', '现金', 1001, '王收费', '0', 1)"));
        // Fee documents of 801: two open, one settled; and one open of 802.
        w(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, JFLBID, MZH000, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00, CZSJ00) VALUES "
            "(11, 0, 801, 1, 'R1', 12.5, 2.5, 10, 0, '20261203', '10:00:00'), (12, 0, 801, 1, 'R1', 7.25, 0, 7.25, 0, '20261204', '10:00:00'), "
            "(13, 77, 801, 1, 'R0', 40, 10, 20, 10, '20261202', '10:00:00'), (14, 0, 802, 1, 'R2', 20, 0, 20, 0, '20261210', '10:00:00')"));
        // The lines add up to their documents: 5 + 2.25 = 7.25 for document 12, and 12.5 for
        // document 11. Keep them in step when an amount changes.
        w(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00) VALUES "
            "(12, 1, '血常规', 5, 0, 5, 0), (12, 2, '尿常规', 2.25, 0, 2.25, 0), (11, 3, '挂号费', 12.5, 2.5, 10, 0)"));
        save.commit();
    }
    // Opens no scope of its own, so callers hold a SaveScope around it and commit that.
    void w(const QString& sql) { db().exec(sql); }
};

TEST_F(AccountViewsTest, APatientsPagesListEverythingHeldAndOwed)
{
    const db::ResultSet accounts = PatientAccountRows(db(), 801);
    // ASSERT rather than EXPECT, because the lines below index into the rows and must not run when
    // there are fewer.
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].str(u"BRXM00"), S("李明"));
    EXPECT_EQ(accounts[0].str(u"JFLBMC"), S("门诊预交金"));
    EXPECT_EQ(accounts[1].str(u"JFLBMC"), S("住院预交金"));

    // Newest first; the row of 0 left out; an unknown kind and a lost operator still listed.
    const db::ResultSet payments = PatientPaymentRows(db(), 801);
    // Number and kind are joined so that one comparison checks order, selection and wording.
    // Payment 3 comes before payment 2 although both are of 2 December, since 09:00 is later than
    // 08:00.
    QStringList kinds;
    for (const db::Row& r : payments)
        kinds << r.str(u"DJH000") + u':' + r.str(u"JFBZMC");
    EXPECT_EQ(kinds, (QStringList{S("5:未知"), S("3:作废"), S("2:退费"), S("1:交费")}));
    // 100 - 30 + 50 + 9 = 129: the voided payment still counts with its 50, and both account
    // classes are included.
    EXPECT_EQ(ColumnSum(payments, S("JFJE00")), viewMoney("129"));

    // With false the list holds the documents whose JZDH00 is 0, newest first, so 12 precedes 11.
    // The sums are 12.5 + 7.25 = 19.75 and 10 + 7.25 = 17.25.
    const db::ResultSet open = PatientDocumentRows(db(), 801, false);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].integer(u"DJH000"), 12);
    EXPECT_EQ(open[0].str(u"MZZHMC"), S("门诊预交金"));
    EXPECT_EQ(ColumnSum(open, S("HJJE00")), viewMoney("19.75"));
    EXPECT_EQ(ColumnSum(open, S("JZJE00")), viewMoney("17.25"));
    const db::ResultSet settled = PatientDocumentRows(db(), 801, true);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].integer(u"JZDH00"), 77);
    const db::ResultSet lines = DocumentLineRows(db(), 12);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ColumnSum(lines, S("HJJE00")), viewMoney("7.25"));

    // A patient with nothing: four empty pages.
    EXPECT_TRUE(PatientAccountRows(db(), 899).empty());
    EXPECT_TRUE(PatientPaymentRows(db(), 899).empty());
    EXPECT_TRUE(PatientDocumentRows(db(), 899, true).empty());
    EXPECT_TRUE(DocumentLineRows(db(), 0).empty());
}

TEST_F(AccountViewsTest, TheBalanceQueryFiltersAndSumsTheOutpatientAccounts)
{
    struct Case {
        const char* name;
        BalanceFilter filter;
        // Expected BRID00 values in row order; an empty list means the filter must find nobody.
        QStringList patients;
    };
    // The name must match as a whole: this finds 801 but not 802, whose longer name begins with
    // the same two characters.
    BalanceFilter byName;
    byName.name = S("李明");
    BalanceFilter partName;
    partName.name = S("李");
    BalanceFilter byCard;
    byCard.cardNo = S("66980201");
    BalanceFilter returnedCard;
    returnedCard.cardNo = S("66980202");
    BalanceFilter opened;
    opened.byOpenDate = true;
    opened.openedFrom = QDate(2026, 12, 5);
    opened.openedTo = QDate(2026, 12, 31);
    BalanceFilter feeClass;
    // This is the YBMC00 text of IC_YBBRLB, reached by 802 through FBBH00 3, and not the FBMC00
    // name of the same class.
    feeClass.feeClass = S("市医保");
    BalanceFilter record;
    record.recordNo = S("V801");
    for (const Case& c : {Case{"everything", {}, {S("801"), S("802")}}, Case{"whole name", byName, {S("801")}},
                          Case{"part of a name", partName, {}}, Case{"card", byCard, {S("802")}},
                          Case{"returned card", returnedCard, {}}, Case{"opening date", opened, {S("802")}},
                          Case{"fee class", feeClass, {S("802")}}, Case{"record", record, {S("801")}}}) {
        SCOPED_TRACE(c.name);
        QStringList found;
        for (const db::Row& r : AccountBalanceRows(db(), c.filter))
            found << r.str(u"BRID00");
        // The order counts as well, and 801 must appear once although that patient has two
        // accounts, because the class 2 account is left out.
        EXPECT_EQ(found, c.patients);
    }
    // Outpatient accounts only; the figures per account.
    const db::ResultSet rows = AccountBalanceRows(db(), {});
    ASSERT_EQ(rows.size(), 2u);
    const db::Row& a = rows[0];
    EXPECT_EQ(a.money(u"BRJYJJ"), viewMoney("120"));   // 100 - 30 + 50 + 0 on the outpatient class
    EXPECT_EQ(a.money(u"ZYE000"), viewMoney("70"));
    EXPECT_EQ(a.money(u"BRZFLJ"), viewMoney("50"));
    // The fee figures take in settled and open documents: 12.5 + 7.25 + 40 = 59.75, of which 19.75
    // is open. Taking off the ZFJE00 shares of 2.5 + 10 leaves 47.25, and 120 + 47.25 gives
    // 167.25.
    EXPECT_EQ(a.money(u"FYLJ00"), viewMoney("59.75"));
    EXPECT_EQ(a.money(u"WJSJE0"), viewMoney("19.75"));
    EXPECT_EQ(a.money(u"YBZF00"), viewMoney("47.25"));
    EXPECT_EQ(a.money(u"YJZJE0"), viewMoney("167.25"));
    // YBKH00 is NULL for 801, and the query shows it as "0".
    EXPECT_EQ(a.str(u"YBKH00"), S("0"));
    EXPECT_EQ(rows[1].str(u"YBKH00"), S("YB802"));
    EXPECT_EQ(rows[1].str(u"YBMC00"), S("市医保"));
    EXPECT_EQ(rows[1].money(u"ZYE000"), viewMoney("-15"));
    // The balance label sums the balances.
    EXPECT_EQ(ColumnSum(rows, S("ZYE000")), viewMoney("55"));
    // The earliest payment is the one of 802 on 30 November, so the day is taken across patients.
    EXPECT_EQ(FirstPaymentDay(db()), QDate(2026, 11, 30));
}

// The fee query: the registration range by date and time, a registration number that narrows the
// bills to that visit and the payments to its patient, and lines whose doctor is gone.
TEST_F(AccountViewsTest, TheFeeQueryListsVisitsBillsAndPaymentsOfTheRange)
{
    {
        db::SaveScope save(db());
        w(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (10, '内科')"));
        // R1 sits exactly at midnight, one second before the range used below, and R9 names
        // department 99, which has no row in BM_BMBM00.
        w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, GHKS00) VALUES "
            "(601, 'R1', 801, '20261203', '00:00:00', 10), (602, 'R2', 801, '20261203', '10:00:00', 10), "
            "(603, 'R9', 802, '20261210', '10:00:00', 99)"));
        // All three documents of 801 are tied to visit 601, while document 14 of 802 is left as it
        // was.
        w(S("UPDATE SF_BRFY00 SET XM0000 = '李明', MZID00 = 601 WHERE BRID00 = 801"));
        w(S("UPDATE SF_FYMX00 SET KDYS00 = 1001 WHERE MXID00 = 1"));
        w(S("UPDATE SF_FYMX00 SET KDYS00 = 9999 WHERE MXID00 = 2"));
        save.commit();
    }
    FeeSearch s;
    s.fromDate = S("20261203");
    s.toDate = S("20261231");
    s.fromTime = S("00:00:01");
    s.toTime = S("23:59:59");
    // Collects one field of each row in order, so a single comparison covers both which rows came
    // back and their sequence.
    const auto column = [](const db::ResultSet& rows, const char16_t* field) {
        QStringList out;
        for (const db::Row& r : rows)
            out << r.str(field);
        return out;
    };
    FeeLists all = RunFeeQuery(db(), s);
    EXPECT_EQ(column(all.registrations, u"GHH000"), (QStringList{S("R2"), S("R9")})) << "00:00:00 of the first day is outside";
    // An unknown department leaves the name empty but must not drop the registration.
    EXPECT_EQ(column(all.registrations, u"BMMC00"), (QStringList{S("内科"), QString()}));
    // Document 13 is of 2 December and falls before the range.
    EXPECT_EQ(column(all.bills, u"DJH000"), (QStringList{S("11"), S("12"), S("14")}));
    // Payment 4 lies in the range too, but its amount is 0 and it is left out, as on the patient's
    // page.
    EXPECT_EQ(column(all.payments, u"DJH000"), (QStringList{S("5")}));

    s.registrationNo = S("R1");
    FeeLists visit = RunFeeQuery(db(), s);
    // The number does not lift the date range: R1 itself is still outside it, yet its bills and
    // its patient's payments are found.
    EXPECT_TRUE(visit.registrations.empty());
    EXPECT_EQ(column(visit.bills, u"DJH000"), (QStringList{S("11"), S("12")}));
    EXPECT_EQ(column(visit.payments, u"DJH000"), (QStringList{S("5")})) << "all of the patient's payments";
    // Cleared first so that the name is tested alone; R1 belongs to 801 and the name to 802.
    s.registrationNo.clear();
    s.name = S("李明华");
    EXPECT_EQ(column(RunFeeQuery(db(), s).registrations, u"GHH000"), (QStringList{S("R9")}));

    const db::ResultSet lines = FeeBillLines(db(), 12);
    EXPECT_EQ(column(lines, u"ZWXM00"), (QStringList{S("王收费"), QString()}));
}

} // namespace
} // namespace his::accounts
