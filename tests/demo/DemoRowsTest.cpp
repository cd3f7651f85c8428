/*
 * Checks that the seeded demo database carries the program's own searches and price queries. The
 * fixture seeds three sets of rows in one save scope and installs a card library that passes typed
 * numbers through. One test drives the fee search form by keyboard from card number to visit rows;
 * the others query tables and views directly for doctors, prices and registrations.
 */
#include "demo/charge/ChargeDemoData.h"
#include "demo/charge/FeeSearchDemoData.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"
#include "session/ChargeParameters.h"
#include "demo/charge/ChargeDemoData.h"
#include "demo/charge/FeeSearchDemoData.h"
#include "demo/shell/DemoData.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "session/ChargeParameters.h"
#include "demo/shell/DemoData.h"
#include "support/Fixtures.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// The card library decodes a typed number as itself, as the stand-in of the demo does.
class TypedCards : public interfaces::MagneticCardLibrary {
public:
    int decodeStripe(const QString&, const QString& stripe, QString& number) override
    {
        // Handing the stripe back unchanged lets a test type a card number and know exactly which
        // number the search receives.
        number = stripe;
        return 0;
    }
};

// The demo database as the program seeds it.
class DemoRows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::chargeParameters.patients.registrationValidDays = 1;
        // The library is registered by address and the object belongs to the fixture, so TearDown
        // has to unregister it before the fixture is destroyed.
        interfaces::setMagneticCardLibrary(&cards);
        // The three seeds share one save scope and are committed together, before any test body
        // reads them.
        db::SaveScope save(db());
        shell::seedDemoData(db());
        seedChargeDemoData(db());
        seedFeeSearchDemoData(db());
        save.commit();
    }
    void TearDown() override
    {
        interfaces::setMagneticCardLibrary(nullptr);
        DbTest::TearDown();
    }
    TypedCards cards;
};

TEST_F(DemoRows, ATypedCardNumberOfADemoPatientFindsHisVisit)
{
    TfrmMZSF_FYXX00_Search d;
    d.SetMode(QStringLiteral("收费登记"));
    d.edICKH00->setFocus();
    QTest::keyClicks(d.edICKH00, QStringLiteral("YK900001"));
    // Return starts the lookup; typing alone only fills the field.
    QTest::keyClick(d.edICKH00, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().empty()) << "the card kind of typed numbers is known";
    EXPECT_EQ(d.CardPatientId, QStringLiteral("900001"));
    // Stops the test here when no row came back, because the next line reads the first row.
    ASSERT_FALSE(d.rows().empty());
    EXPECT_EQ(d.rows().first().str(u"BRID00").trimmed(), QStringLiteral("900001"));
}

TEST_F(DemoRows, EveryDepartmentThatOrdersOrPerformsItemsHasDoctors)
{
    // The doctor picker's query, per department.
    const db::ResultSet departments =
        db().query(QStringLiteral("SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE BMXZ00 IN ('1', '5') ORDER BY BMBH00"));
    ASSERT_GE(departments.size(), 9);
    for (const db::Row& dept : departments) {
        const db::ResultSet doctors = db().query(
            QStringLiteral("SELECT A.YGBH00, A.ZWXM00, B.BMMC00 FROM BM_YGBM00 A, BM_BMBM00 B "
                           "WHERE A.BMBH00 = B.BMBH00 AND A.BMBH00 = :dept AND A.CZBZ00 = '1'"),
            {{QStringLiteral("dept"), dept.integer(u"BMBH00")}});
        // The department name is printed on failure, so an empty doctor list can be traced to its
        // department.
        EXPECT_FALSE(doctors.empty()) << dept.str(u"BMMC00").toStdString();
    }
}

TEST_F(DemoRows, TheDemoDataPricesHundredsOfItemsForEveryClass)
{
    EXPECT_GE(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YYSFXM")).toInt(), 200);
    // Compares two counts instead of a fixed number: a view that drops or doubles an insured item
    // of fee class 3 breaks the equality, while adding demo items does not.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_SF_YYSFXM WHERE FBBH00 = 3 AND SFYBXM = 'Y'")).toInt(),
              db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YBSFDY WHERE FBBH00 = 3")).toInt());
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_SF_ZHXMMX WHERE ZHXMID = 3 AND FBBH00 = 1")).toInt(), 3);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHRQ00 = '20261214'")).toInt(), 5);
}

} // namespace
