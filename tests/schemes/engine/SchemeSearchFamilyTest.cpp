#include "charge/engine/VisitSearchFilters.h"
#include "platform/db/Connection.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

QStringList numbers(const db::ResultSet& rs)
{
    QStringList out;
    for (const db::Row& r : rs)
        out << r.str(u"GHH000");
    return out;
}

// One card holder's visits around 2026-12-14 (validity 3 days, check-up class 9) and one other
// patient's, with a waiting prescription on 1201 and an invoice of each kind.
class SchemeSearchFamilyTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '番禺医保')"));
        exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (601, 'Li', 3)"));
        exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (602, 'Wang', 3)"));
        exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C601', 601, '1')"));
        exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C602', 602, '0')"));
        visit(7101, "1201", 601, 1, "20261214", "Y1201");
        visit(7102, "1202", 601, 1, "20261101");  // out of the range and expired
        visit(7103, "1203", 601, 9, "20260101");  // the latest check-up, any date
        visit(7090, "1204", 601, 9, "20251201");  // an older check-up: never listed
        visit(7105, "1205", 601, 1, "20261210");  // in the range, expired
        visit(7089, "1206", 601, 9, "20261212", "Y1206"); // a check-up in the range, not the latest
        visit(7107, "1207", 601, 1, "20261214", "0", "20261214"); // returned
        visit(7108, "1%08", 602, 1, "20261214");
        exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, GHH000, BRID00) VALUES ('RX1', 7101, '1201', 601)"));
        exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000) VALUES (501, 880001), (502, 880002)"));
        exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, BRID00) VALUES (401, 501, '1201', 601), (402, 502, '0', 602)"));
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
    void visit(qint64 id, const char* no, qint64 patient, int cls, const char* date, const char* insured = "0",
               const char* returned = nullptr)
    {
        exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, SFYY00, GHYXTS, YBGHH0, THRQ00, LBBH00, THBZ00) "
               "VALUES (:id, :no, :p, :cls, :date, 'N', 3, :yb, :th, 0, '1')"),
             {{S("id"), id}, {S("no"), QString::fromUtf8(no)}, {S("p"), patient}, {S("cls"), cls},
              {S("date"), QString::fromUtf8(date)}, {S("yb"), QString::fromLatin1(insured)},
              {S("th"), returned ? QString::fromLatin1(returned) : QString()}});
    }
    SchemeSearchKey key(SchemeSearchFamily family, const QString& mode)
    {
        SchemeSearchKey k;
        k.family = family;
        k.mode = mode;
        k.byCard = true;
        k.cardNo = S("C601");
        k.from = QDate(2026, 12, 1);
        k.to = QDate(2026, 12, 14);
        k.checkupRegType = S("9");
        return k;
    }
    const QDateTime now{QDate(2026, 12, 14), QTime(9, 30)};
};

TEST_F(SchemeSearchFamilyTest, EachFamilyAndModeListsItsVisits)
{
    using F = SchemeSearchFamily;
    struct Case {
        F family;
        QString mode;
        bool showExpired;
        QStringList listed;
    };
    const Case cases[] = {
        // Panyu charging: the latest check-up whatever its date, no other check-up, only valid visits.
        {F::Panyu, SchemeChargeMode, false, {S("1203"), S("1201")}},
        {F::Panyu, SchemeChargeMode, true, {S("1205"), S("1203"), S("1201")}},
        {F::Panyu, SchemeAgencyMode, false, {S("1201")}},
        {F::Panyu, SchemeAgencyMode, true, {S("1205"), S("1201")}},
        // Correction and refund: every class, expired or not, within the range.
        {F::Panyu, SchemeCorrectionMode, false, {S("1206"), S("1205"), S("1201")}},
        {F::Panyu, SchemeRefundMode, false, {S("1206"), S("1205"), S("1201")}},
        // Guangzhou: no check-up half, no class left out, validity always when charging; the
        // expired switch is not theirs.
        {F::Guangzhou, SchemeChargeMode, false, {S("1206"), S("1201")}},
        {F::Guangzhou, SchemeChargeMode, true, {S("1206"), S("1201")}},
        {F::Guangzhou, SchemeAgencyMode, true, {S("1206"), S("1201")}},
        {F::Guangzhou, SchemeCorrectionMode, false, {S("1206"), S("1205"), S("1201")}},
    };
    for (const Case& c : cases) {
        SchemeSearchKey k = key(c.family, c.mode);
        k.showExpired = c.showExpired;
        EXPECT_EQ(numbers(searchSchemeVisits(db(), k, now)), c.listed)
            << int(c.family) << " " << c.mode.toStdString() << " " << c.showExpired;
        // The registration page finds the same by a number's start.
        k.byCard = false;
        k.registrationNo = S(" 12");
        EXPECT_EQ(numbers(searchSchemeVisits(db(), k, now)), c.listed) << c.mode.toStdString();
    }
}

TEST_F(SchemeSearchFamilyTest, TypedValuesAreBoundAndTakenLiterally)
{
    SchemeSearchKey k = key(SchemeSearchFamily::Panyu, SchemeChargeMode);
    // A card not in state "1", and a card with a quote, find nothing and break nothing.
    for (const char* card : {"C602", "C601' OR '1'='1", "C60_"}) {
        k.cardNo = QString::fromLatin1(card);
        EXPECT_TRUE(searchSchemeVisits(db(), k, now).empty()) << card;
    }
    k.byCard = false;
    k.registrationNo = S("1%");
    EXPECT_EQ(numbers(searchSchemeVisits(db(), k, now)), QStringList{S("1%08")});
    k.registrationNo = S("1_0");
    EXPECT_TRUE(searchSchemeVisits(db(), k, now).empty());
    k.registrationNo.clear();
    k.recordNo = S("'");
    EXPECT_TRUE(searchSchemeVisits(db(), k, now).empty());
}

TEST_F(SchemeSearchFamilyTest, AnInvoiceNumberIsANumberFirstAndNamesItsVisit)
{
    EXPECT_THROW(charge::findInvoiceBill(db(), S("88000x")), std::runtime_error);
    EXPECT_THROW(charge::findInvoiceBill(db(), S("1 OR 1=1")), std::runtime_error);
    EXPECT_FALSE(charge::findInvoiceBill(db(), S("880009")));
    const std::optional<db::Row> walkIn = charge::findInvoiceBill(db(), S(" 880002 "));
    ASSERT_TRUE(walkIn);
    EXPECT_EQ(walkIn->str(u"MZH000"), S("0"));
    const std::optional<db::Row> bill = charge::findInvoiceBill(db(), S("880001"));
    ASSERT_TRUE(bill);
    SchemeSearchKey k = key(SchemeSearchFamily::Panyu, SchemeRefundMode);
    k.byCard = false;
    k.invoiceRegistrationNo = bill->str(u"MZH000");
    EXPECT_EQ(numbers(searchSchemeVisits(db(), k, now)), QStringList{S("1201")});
}

TEST_F(SchemeSearchFamilyTest, CorrectionKeepsVisitsWithoutDocumentsWhenFiltered)
{
    SchemeSearchKey k = key(SchemeSearchFamily::Panyu, SchemeCorrectionMode);
    k.correctedVisitsOnly = true;
    // 1201's prescription was neither charged nor reversed.
    EXPECT_EQ(numbers(searchSchemeVisits(db(), k, now)), (QStringList{S("1206"), S("1205")}));
}

TEST_F(SchemeSearchFamilyTest, ColoursAreReadWithTheList)
{
    using C = SchemeRowColour;
    SchemeSearchKey k = key(SchemeSearchFamily::Guangzhou, SchemeChargeMode);
    const db::ResultSet two = searchSchemeVisits(db(), k, now); // 1206 insured, 1201 insured with a waiting prescription
    ASSERT_EQ(numbers(two), (QStringList{S("1206"), S("1201")}));
    EXPECT_EQ(two[0].integer(u"WJZCF0"), 0);
    EXPECT_EQ(two[1].integer(u"WJZCF0"), 1);
    // Panyu: red for an insured visit without waiting documents, even alone; fuchsia (switch on,
    // two rows) for a visit with documents, over red.
    EXPECT_EQ(schemeListColours(two, SchemeListColours::Panyu, false), (std::vector<C>{C::Red, C::Plain}));
    EXPECT_EQ(schemeListColours(two, SchemeListColours::Panyu, true), (std::vector<C>{C::Red, C::Fuchsia}));
    // Guangzhou: every insured visit red from two rows on, never fuchsia.
    EXPECT_EQ(schemeListColours(two, SchemeListColours::Guangzhou, true), (std::vector<C>{C::Red, C::Red}));
    k.byCard = false;
    k.registrationNo = S("1206");
    const db::ResultSet one = searchSchemeVisits(db(), k, now);
    EXPECT_EQ(schemeListColours(one, SchemeListColours::Guangzhou, true), std::vector<C>{C::Plain});
    EXPECT_EQ(schemeListColours(one, SchemeListColours::Panyu, true), std::vector<C>{C::Red});
    // A Guangzhou row needs the insurer's visit number to be chosen.
    k.registrationNo = S("1205");
    k.mode = SchemeCorrectionMode;
    const db::ResultSet plain = searchSchemeVisits(db(), k, now);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(schemeRowSelectable(plain[0], SchemeSearchFamily::Guangzhou));
    EXPECT_TRUE(schemeRowSelectable(plain[0], SchemeSearchFamily::Panyu));
    EXPECT_TRUE(schemeRowSelectable(one[0], SchemeSearchFamily::Guangzhou));
}

} // namespace
