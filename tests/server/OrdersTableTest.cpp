/*
 * Checks that one stored column, CXDJH0, is read the same way by the typed order row, the SQL
 * conditions, a view and three stored procedures. Most tests walk the same table of stored values,
 * seed the database afresh for each value, and then compare both the answer and the row left
 * behind with the expected reading. The procedures go through one helper that turns a raised error
 * or a returned message into a single refusal text. A last test reads a patient and a bill as
 * typed rows and checks the bill's SQL conditions against them.
 */
#include "support/EngineFixtures.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/FeeBills.h"
#include "server/tables/Orders.h"
#include "server/tables/Patients.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::tables;

namespace {

constexpr qint64 Patient = 51;
constexpr qint64 Charged = 7000;  // a charged order a reversal may name
// Carries bill number 0, which leaves it uncharged, so whether it counts as open depends on CXDJH0
// alone.
constexpr qint64 Slip = 7001;     // the order under test
constexpr qint64 Other = 7002;    // an open order of the same visit
constexpr qint64 Line = 81;

// What CXDJH0 may hold: NULL and 0 (however bound) name no order; an order number makes the row
// a reversal of that order.
struct Stored {
    const char* what;
    db::Value value;
    bool reversal;
};
// The first four values must all behave as an ordinary order; only the last, 7000, turns the order
// under test into a reversal. A new way of storing "no order" belongs here, and the tests that
// loop over the table then cover it.
const Stored Cases[] = {
    {"NULL", db::Value(), false},
    {"empty text", db::Value(QString()), false},
    {"text '0'", db::Value(QStringLiteral("0")), false},
    {"number 0", db::Value(qint64(0)), false},
    {"the order it reverses", db::Value(Charged), true},
};

// There is no seeding in a SetUp: each test calls seed() itself, once per stored value, before
// anything else.
class OrdersTable : public test::EngineDbTest {
protected:
    // The patient, a charged order, and the order under test with CXDJH0 as stored and one
    // wholly self-paid estimate line of 10.00.
    void seed(const db::Value& reverses)
    {
        db::SaveScope save(db());
        // seed() commits and runs several times within one test, so the rows of the previous case
        // must go before the same numbers are inserted again. This also removes an order added by
        // addOtherOpenOrder().
        for (const char* table : {"YJ_YWJJ00", "YJ_YW0000", "BM_BRXXB0", "BM_YYSFXM", "SF_YHBRJL"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRCSRQ, FBBH00, YBLB00, ZYZT00) "
                                 "VALUES (:id, '王芳', '19800214', 1, '0', '0')"),
                  {{QStringLiteral("id"), Patient}});
        db().exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (901, '静脉输液', 10)"));
        // One statement serves both orders, which differ in bill number and CXDJH0: 7000 has bill
        // 880001 and reverses nothing, 7001 has bill 0 and the value under test.
        const QString order = QStringLiteral(
            "INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, SFDJH0, CXDJH0, XMZT00, SL0000, KDRQ00) "
            "VALUES (:no, :patient, 61, 'R0061', '0', 5101, :bill, :reverses, '1', 1, '20261214')");
        db().exec(order, {{QStringLiteral("no"), Charged}, {QStringLiteral("patient"), Patient},
                          {QStringLiteral("bill"), qint64(880001)}, {QStringLiteral("reverses"), db::Value()}});
        db().exec(order, {{QStringLiteral("no"), Slip}, {QStringLiteral("patient"), Patient},
                          {QStringLiteral("bill"), qint64(0)}, {QStringLiteral("reverses"), reverses}});
        // ZFBL00 starts at 1 with the full 10 in ZFJE00, so a repricing to 0 is visible.
        db().exec(QStringLiteral("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, SFXMID, SFCS00, JJJE00, ZFBL00, ZFJE00, JZJE00, GFJE00, "
                                 "QZFJE0, JMJE00) VALUES (:id, :no, 901, 1, 10, 1, 10, 0, 0, 0, 0)"),
                  {{QStringLiteral("id"), Line}, {QStringLiteral("no"), Slip}});
        save.commit();
    }

    // Call it after seed(), which empties the order table. The row has bill number 0 and leaves
    // CXDJH0 unset, so it is no reversal.
    void addOtherOpenOrder()
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, SFDJH0, XMZT00, SL0000) "
                                 "VALUES (:no, :patient, 61, 'R0061', '0', 5101, 0, '1', 1)"),
                  {{QStringLiteral("no"), Other}, {QStringLiteral("patient"), Patient}});
        save.commit();
    }

    // Runs a procedure in a save committed whatever it answers; gives its refusal, raised or in AS_YHMSG0.
    QString run(const QString& name, const db::Params& params)
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), name);
        for (const auto& [key, value] : params)
            sp.set(key, value);
        try {
            sp.execProc();
        } catch (const db::DbError& e) {
            // This return comes before the commit, so a raised refusal leaves the save
            // uncommitted, while one given in AS_YHMSG0 is still committed below.
            return e.message();
        }
        save.commit();
        // SP_YJ_YWTZ is not asked for AS_YHMSG0; its refusal can reach the caller only as a raised
        // error.
        return name == u"SP_YJ_YWTZ" ? QString() : sp.str(QStringLiteral("AS_YHMSG0"));
    }
};

// The same fact is read from both ends: the order under test says whether it is a reversal, and
// the charged order whether it has been reversed.
TEST_F(OrdersTable, TheMappersReadingAndTheTypedRowAgree)
{
    for (const Stored& k : Cases) {
        SCOPED_TRACE(k.what);
        seed(k.value);
        const auto order = Orders::find(db(), Slip);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(order->isReversal(), k.reversal);
        EXPECT_EQ(order->isOpen(), !k.reversal);
        // The condition is appended to a query on the alias it was given, so the count is 1 when
        // it lets the order through and 0 when it does not.
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 o WHERE o.YJDJH0 = :no AND ") +
                                      Orders::notAReversal(u"o"),
                                  {{QStringLiteral("no"), Slip}})
                      .toInt(),
                  k.reversal ? 0 : 1);
        EXPECT_EQ(Orders::isReversed(db(), Charged), k.reversal);
    }
}

TEST_F(OrdersTable, TheChargeDesksUnbilledDocumentsListTheOrderUnlessItIsAReversal)
{
    for (const Stored& k : Cases) {
        SCOPED_TRACE(k.what);
        seed(k.value);
        // Narrowed to the one order number, passed as text, because the patient also has the
        // charged order 7000.
        const int listed = db().queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_SF_WJZCF WHERE BRID00 = :brid AND CFYJBZ = '1' "
                                                          "AND DJLSH0 = :no"),
                                           {{QStringLiteral("brid"), Patient}, {QStringLiteral("no"), QString::number(Slip)}})
                               .toInt();
        EXPECT_EQ(listed, k.reversal ? 0 : 1);
    }
}

TEST_F(OrdersTable, HardshipRepricingTakesTheOrderUnlessItIsAReversal)
{
    for (const Stored& k : Cases) {
        SCOPED_TRACE(k.what);
        seed(k.value);
        const QString refusal = run(QStringLiteral("SP_SF_YJD000_TKTSCL"), {{QStringLiteral("AS_BRID00"), double(Patient)},
                                                                           {QStringLiteral("AD_CZY000"), 1001.0},
                                                                           {QStringLiteral("AS_CZYXM0"), QStringLiteral("张敏")},
                                                                           {QStringLiteral("AS_FBMC00"), QStringLiteral("特困")}});
        // Order 7000 is already billed, so once 7001 is a reversal the patient has nothing left to
        // reprice and the procedure refuses.
        EXPECT_EQ(refusal, k.reversal ? QStringLiteral("该病人没有未收费的处方单或医技单!") : QString());
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZFBL00 FROM YJ_YWJJ00 WHERE ID0000 = :id"), {{QStringLiteral("id"), Line}})
                      .toDouble(),
                  k.reversal ? 1.0 : 0.0);
    }
}

TEST_F(OrdersTable, TheOrderLineEditorChangesTheOrderUnlessItIsAReversal)
{
    for (const Stored& k : Cases) {
        SCOPED_TRACE(k.what);
        seed(k.value);
        const QString refusal = run(QStringLiteral("SP_SF_YJJJ00_EDIT00"), {{QStringLiteral("AS_CZBZ00"), QStringLiteral("3")},
                                                                           {QStringLiteral("AD_YJDJH0"), double(Slip)},
                                                                           {QStringLiteral("AD_ID0000"), double(Line)}});
        // The accepted call removes the line, so the count below falls to 0; a refused one must
        // leave it in place.
        EXPECT_EQ(refusal, k.reversal ? QStringLiteral("医技单已收费或已冲销,不能修改!") : QString());
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE ID0000 = :id"), {{QStringLiteral("id"), Line}})
                      .toInt(),
                  k.reversal ? 1 : 0);
    }
}

TEST_F(OrdersTable, TheOrderWindowsGroupTheOrderUnlessItIsAReversal)
{
    for (const Stored& k : Cases) {
        SCOPED_TRACE(k.what);
        seed(k.value);
        // The grouping needs a second order of the same visit to join, and it has to be added
        // after seed() has cleared the table.
        addOtherOpenOrder();
        const QString refusal = run(QStringLiteral("SP_YJ_YWTZ"), {{QStringLiteral("POPFLAG"), 1.0},
                                                                   {QStringLiteral("PTZFDJH"), double(Other)},
                                                                   {QStringLiteral("PDTZDJH"), double(Slip)}});
        // Looks for the message within the refusal instead of comparing the whole text. A
        // different refusal would pass here for an ordinary order, but the group number checked
        // next would then be missing.
        EXPECT_EQ(refusal.contains(QStringLiteral("医技单%1已冲销,不能修改或删除").arg(Slip)), k.reversal) << refusal.toStdString();
        // A grouped order holds the other order's number, 7002, in YJFZH0; COALESCE makes an
        // ungrouped one read as 0.
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COALESCE(YJFZH0, 0) FROM YJ_YW0000 WHERE YJDJH0 = :no"),
                                  {{QStringLiteral("no"), Slip}})
                      .toInt(),
                  k.reversal ? 0 : Other);
    }
}

TEST_F(OrdersTable, PatientsAndFeeBillsReadTypedRows)
{
    seed(db::Value());
    const auto patient = Patients::find(db(), Patient);
    ASSERT_TRUE(patient.has_value());
    EXPECT_EQ(patient->name, QStringLiteral("王芳"));
    EXPECT_EQ(patient->birthDate, QDate(1980, 2, 14));
    EXPECT_FALSE(patient->inHospital());
    EXPECT_TRUE(Patients::exists(db(), Patient));
    // Patient 52 was never seeded: an unknown number gives false or an empty result, not an error.
    EXPECT_FALSE(Patients::exists(db(), Patient + 1));
    EXPECT_FALSE(Patients::find(db(), Patient + 1).has_value());

    {
        db::SaveScope save(db());
        // Leaves the bill inserted next as the only one, so the count at the end can be exactly 1.
        db().exec(QStringLiteral("DELETE FROM SF_BRFY00"));
        db().exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                                 "CXDJH0, CZRQ00, CZSJ00) VALUES (880002, 0, 3, 61, :patient, 12.35, 2.35, 10, 0, 0, '20261214', "
                                 "'09:30:05')"),
                  {{QStringLiteral("patient"), Patient}});
        save.commit();
    }
    const auto bill = FeeBills::find(db(), 880002);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->total, Money::fromFen(1235));
    // The parts 2.35 and 10 make up the 12.35, compared as whole fen (1235) and so without
    // rounding.
    EXPECT_EQ(bill->cash + bill->account, bill->total);
    EXPECT_FALSE(bill->isSettled());
    EXPECT_FALSE(bill->isCorrection());
    EXPECT_EQ(bill->written, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    // The visit condition brings its own bound values, so open.params must go with open.sql into
    // the query; the other two conditions are plain text. Together they must select the bill that
    // the typed row calls neither settled nor a correction.
    const tables::Fragment open = FeeBills::ofVisit(61, u"b");
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 b WHERE ") + open.sql + QStringLiteral(" AND ") +
                                  FeeBills::unsettled(u"b") + QStringLiteral(" AND ") + FeeBills::notACorrection(u"b"),
                              open.params)
                  .toInt(),
              1);
}

} // namespace
