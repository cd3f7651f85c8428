// The saves of the medical-technology order windows: a new order with its details and estimate,
// a change, deletions, groups, a priced line and a prescription quantity; each all or nothing.
#include "support/ChargeEngineDbTest.h"

#include "charge/engine/OrderDesk.h"
#include "platform/core/Text.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// Runs the order desk's saves against a seeded database and reads the tables back with SQL, so the
// checks rest on what was stored as well as on what the calls return. SetUp commits the seed rows.
// A test then usually takes the form from bloodOrder, alters the fields it cares about, hands it
// to a new desk and inspects the result through count and order. Refused saves are checked for
// leaving the earlier rows as they were, and the repeated inSave checks require that no save stays
// open after success or failure.
class OrderDeskTest : public test::ChargeEngineDbTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the seeding below works through db(). The save scope
        // ends with SetUp, so a later inSave check sees only saves opened by the code under test.
        ChargeEngineDbTest::SetUp();
        db::SaveScope save(db());
        test::seedOrderWindowRows(db());
        save.commit();
    }

    OrderDesk desk() { return OrderDesk(db(), {1001, S("张敏"), 209, 201}); }

    // Leaves the doctor and requesting department unset, and uses the ordered item itself as the
    // single detail. Tests override the fields they need before saving.
    OrderForm bloodOrder(qint64 groupWith = 0)
    {
        OrderForm f;
        f.slip = groupWith;
        f.patientId = YjPatient;
        f.visitId = YjVisit;
        f.itemId = YjBloodItem;
        f.execDeptId = 206;
        f.quantity = 1;
        f.details = {{YjBloodItem, 1}};
        return f;
    }

    // Binds the slip only when the statement contains ":no"; otherwise the parameter list is empty
    // and the slip argument is ignored. A new statement that filters by slip must therefore use
    // exactly that placeholder.
    qint64 count(const char* sql, qint64 slip = 0)
    {
        const QString text = QString::fromUtf8(sql);
        return db().queryValue(text, text.contains(u":no") ? db::Params{{QStringLiteral("no"), slip}} : db::Params{}).toInt();
    }
    // Takes the first row without checking that there is one, so call it only for an order that
    // exists. Checks that an order is gone use count instead.
    db::Row order(qint64 slip)
    {
        return db().query(QStringLiteral("SELECT * FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}}).first();
    }
};

TEST_F(OrderDeskTest, ANewOrderKeepsItsDetailsAndEstimateAndTheOperatorStandsInForAMissingDoctorOrDepartment)
{
    // The second case passes 0 for both fields and expects the operator's own 1001 and 201; the
    // first expects the given 3001 and 202 to be kept.
    struct Case {
        qint64 doctor, dept, expectedDoctor, expectedDept;
    } cases[] = {{3001, 202, 3001, 202}, {0, 0, 1001, 201}};
    for (const Case& c : cases) {
        OrderForm f = bloodOrder();
        f.doctorId = c.doctor;
        f.requestingDeptId = c.dept;
        f.emergency = true;
        const OrderDesk::Added added = desk().addOrder(f);
        EXPECT_FALSE(db().inSave());
        ASSERT_GT(added.slip, 0);
        EXPECT_TRUE(added.priced);
        const db::Row o = order(added.slip);
        EXPECT_EQ(o.integer(u"KDYS00"), c.expectedDoctor);
        EXPECT_EQ(o.integer(u"KDKSBH"), c.expectedDept);
        // The recorded name is the operator's in both cases, even when another doctor is given.
        EXPECT_EQ(o.str(u"LRXM00"), S("张敏"));
        EXPECT_EQ(o.str(u"JZBZ00"), S("Y"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no", added.slip), 1);
        EXPECT_GT(count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", added.slip), 0);
    }
}

TEST_F(OrderDeskTest, ARefusedOrderLeavesNothingAndAFailedEstimateKeepsTheOrderWithoutIt)
{
    OrderForm unknown = bloodOrder();
    unknown.itemId = 4242;
    EXPECT_THROW(desk().addOrder(unknown), db::DbError);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE BRID00 = 900061"), 0);
    // This counts the whole table, so it must run before the test saves its first successful
    // order.
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00"), 0);

    // With this value at 0 the estimate fails but the order does not: addOrder returns normally,
    // reports the reason in pricingError, and keeps the detail without any estimate lines.
    exec(QStringLiteral("UPDATE BM_ZLXMSF SET SFCS00 = 0 WHERE ZLXMID = :id"), {{QStringLiteral("id"), YjBloodItem}});
    const OrderDesk::Added added = desk().addOrder(bloodOrder());
    EXPECT_FALSE(added.priced);
    EXPECT_FALSE(added.pricingError.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no", added.slip), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", added.slip), 0);
}

TEST_F(OrderDeskTest, AChangeReplacesTheDetailsAndRepricesAndARefusedOneKeepsTheOrder)
{
    OrderForm f = bloodOrder();
    f.itemId = YjLiverKidneyItem;
    f.details = {{YjLiverSubItem, 1}};
    const qint64 slip = desk().addOrder(f).slip;
    const qint64 before = count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", slip);

    // The slip tells changeOrder which stored order to replace.
    f.slip = slip;
    f.doctorId = 3001;
    f.requestingDeptId = 201;
    f.details = {{YjLiverSubItem, 2}, {YjKidneySubItem, 1}};
    desk().changeOrder(f);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no", slip), 2);
    // Quantities 2 and 1 add up to 3 over two rows. Had the original detail survived, there would
    // be three rows and a sum of 4.
    EXPECT_EQ(count("SELECT CAST(SUM(SL0000) AS INTEGER) FROM YJ_YWMX00 WHERE YJDJH0 = :no", slip), 3);
    EXPECT_GT(count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", slip), before);

    OrderForm unknown = f;
    unknown.itemId = 4242;
    EXPECT_THROW(desk().changeOrder(unknown), db::DbError);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(order(slip).integer(u"ZLXMID"), YjLiverKidneyItem);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no", slip), 2);
}

TEST_F(OrderDeskTest, DeletesADetailOrTheOrderAndRefusesOrdersRequestedElsewhere)
{
    OrderForm f = bloodOrder();
    f.itemId = YjLiverKidneyItem;
    f.details = {{YjLiverSubItem, 1}, {YjKidneySubItem, 1}};
    const qint64 slip = desk().addOrder(f).slip;
    EXPECT_FALSE(desk().deleteRefusal(slip));
    const qint64 detail = db().queryValue(QStringLiteral("SELECT MIN(ID0000) FROM YJ_YWMX00 WHERE YJDJH0 = :no"),
                                          {{QStringLiteral("no"), slip}})
                              .toInt();
    // A nonzero second argument removes just that detail and leaves the order; the later call with
    // 0 there removes the whole order and its estimate.
    desk().deleteOrder(slip, detail, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no", slip), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE YJDJH0 = :no", slip), 1);
    desk().deleteOrder(slip, 0, 0);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE YJDJH0 = :no", slip), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", slip), 0);

    const qint64 other = desk().addOrder(bloodOrder()).slip;
    exec(QStringLiteral("UPDATE YJ_YW0000 SET YJLRBZ = 'N' WHERE YJDJH0 = :no"), {{QStringLiteral("no"), other}});
    // An empty optional means deletion is allowed. Turning it into an empty string makes a missing
    // refusal fail the comparison.
    EXPECT_EQ(desk().deleteRefusal(other).value_or(QString()), S("该项目由其他科室申请,不能删除!"));
}

TEST_F(OrderDeskTest, GroupsOnlyOnePatientsOrdersOfOneQuantityAllOrNone)
{
    // Orders a and b match, c differs from them in quantity, and d belongs to another patient.
    const qint64 a = desk().addOrder(bloodOrder()).slip, b = desk().addOrder(bloodOrder()).slip;
    OrderForm twice = bloodOrder();
    twice.quantity = 2;
    const qint64 c = desk().addOrder(twice).slip;
    OrderForm someoneElse = bloodOrder();
    someoneElse.patientId = YjRefusedPatient;
    someoneElse.visitId = YjRefusedVisit;
    const qint64 d = desk().addOrder(someoneElse).slip;

    // An empty text stands for no refusal, which also holds for a single order.
    struct Case {
        std::vector<qint64> slips;
        const char* refusal;
    } cases[] = {{{a, b}, ""}, {{a, c}, "数量不相等的项目不能同组！"}, {{a, d}, "不同的病人不能同组"}, {{a}, ""}};
    for (const Case& k : cases) {
        std::vector<db::Row> rows;
        for (qint64 s : k.slips)
            rows.push_back(db().query(QStringLiteral("SELECT BRXM00, SL0000 FROM VW_YJ_YW0000_WZX WHERE YJDJH0 = :no"),
                                      {{QStringLiteral("no"), s}})
                               .first());
        EXPECT_EQ(OrderDesk::groupRefusal(rows).value_or(QString()), S(k.refusal)) << k.slips.size();
    }

    // The listed orders join the group of the first argument; passing 0 there, as below, takes
    // them out of their group.
    desk().regroup(a, {b});
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(order(b).integer(u"YJFZH0"), order(a).integer(u"YJFZH0"));
    EXPECT_GT(order(a).integer(u"YJFZH0"), 0);

    // One order that may not leave stops them all.
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 1 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), b}});
    EXPECT_THROW(desk().regroup(0, {a, b}), db::DbError);
    EXPECT_FALSE(db().inSave());
    // Order a could have left on its own, so its remaining group number shows that the refusal of
    // b undid or prevented the whole change.
    EXPECT_GT(order(a).integer(u"YJFZH0"), 0);
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 0 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), b}});
    desk().regroup(0, {a, b});
    // Leaving a group stores NULL, not 0.
    EXPECT_TRUE(order(a).isNull(u"YJFZH0"));
    EXPECT_TRUE(order(b).isNull(u"YJFZH0"));
}

TEST_F(OrderDeskTest, ARegistrationOfARefusingClassMayNotOrder)
{
    for (const auto& [visit, refuses] : {std::pair{YjVisit, false}, std::pair{YjRefusedVisit, true}}) {
        // The desk asks by GHH000 while the fixtures identify a visit by GHID00, so the number is
        // looked up first.
        const QString number = db().queryValue(QStringLiteral("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :no"),
                                               {{QStringLiteral("no"), visit}})
                                   .toString();
        EXPECT_EQ(desk().registrationRefusesOrders(number), refuses) << visit;
    }
}

TEST_F(OrderDeskTest, APricedLineIsParsedThenSavedOrRefusedWithTheProceduresWords)
{
    const qint64 slip = desk().addOrder(bloodOrder()).slip;
    const QString item = db().queryValue(QStringLiteral("SELECT MIN(SFXMID) FROM BM_YYSFXM")).toString();
    // The new order already has estimate lines, so the final check compares with this starting
    // count.
    const qint64 lines = count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", slip);

    OrderLineEdit edit{0, QString::number(slip), item, S("12.50"), S("2"), QString(), QString(), S("1")};
    OrderLineEdit badPrice = edit;
    // The text starts with a valid number, but the trailing character must still make it refused
    // as a whole.
    badPrice.price = S("12.5元");
    const OrderLineOutcome refused = editOrderLine(db(), badPrice);
    EXPECT_FALSE(refused.done);
    EXPECT_TRUE(refused.dbError);
    EXPECT_EQ(refused.detail, S("非法数值"));

    OrderLineEdit gone = edit;
    // This number parses but matches no order, so the refusal arrives as a caption and message
    // with dbError false, unlike the bad price above.
    gone.slip = S("99999999");
    const OrderLineOutcome missing = editOrderLine(db(), gone);
    EXPECT_FALSE(missing.done);
    EXPECT_FALSE(missing.dbError);
    EXPECT_EQ(missing.caption, S("操作失败"));
    EXPECT_EQ(missing.message, S("医技单不存在!"));
    EXPECT_FALSE(db().inSave());

    // The valid edit comes last, so a total of exactly one more line also shows that the refused
    // bad price added nothing to this order.
    EXPECT_TRUE(editOrderLine(db(), edit).done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no", slip), lines + 1);
}

TEST_F(OrderDeskTest, APrescriptionQuantityIsANumberFromZeroUp)
{
    const qint64 line = db().queryValue(QStringLiteral("SELECT MIN(CFID00) FROM YF_MZCFMX")).toInt();
    // MIN over an empty table yields NULL, which would read as 0 here; stop before testing against
    // no line.
    ASSERT_GT(line, 0);
    // The cases share one row and depend on their order: 2.5 is stored as 25000 ten-thousandths,
    // empty text then sets 0, and the refused "-1" and "两" must leave the 0 from the case before.
    // Comparing scaled integers avoids differences in how decimals are printed.
    struct Case {
        const char* text;
        bool taken;
        const char* stored; // ten-thousandths
    } cases[] = {{"2.5", true, "25000"}, {"", true, "0"}, {"0", true, "0"}, {"-1", false, "0"}, {"两", false, "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(changePrescriptionQuantity(db(), line, S(c.text)), c.taken) << c.text;
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT CAST(ROUND(YPZSL0 * 10000) AS INTEGER) FROM YF_MZCFMX WHERE CFID00 = :id"),
                                  {{QStringLiteral("id"), line}})
                      .toString(),
                  S(c.stored))
            << c.text;
    }
    EXPECT_FALSE(db().inSave());
}

} // namespace
