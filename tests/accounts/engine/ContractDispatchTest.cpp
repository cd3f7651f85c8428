// The contract-patient search: only patients of a unit whose account period covers today, the
// registrations still valid, every typed value bound.
#include "accounts/engine/ContractDispatch.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// Checks the contract-patient search and the two small functions that judge a found row and name
// the dialog. SetUp stores one unit, three patients with an account period and a card each, and
// five visits dated 20261214 or the day before, which the tests take as today and yesterday.
// found() runs a search and keeps the GHH000 column, so a table of typed inputs can be compared
// with the expected visit numbers. The settings are globals and have to be in place before a
// search runs.
class ContractDispatchTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // With 0 valid days yesterday's visit G911Y drops out of the charge and settle searches.
        // Only the 退费 case still expects it.
        session::chargeParameters.patients.registrationValidDays = 0;
        session::chargeParameters.accounts.paramsGhyxts = S("Y");
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) VALUES (1, 'TY01', '岚舟港务集团', 'Y')"));
        // 911 in the unit and its period; 912 whose period ended yesterday; 913 of no unit.
        const struct {
            qint64 id;
            // A null unit is stored as a NULL TYDWID; any other text stands for unit 1.
            const char* unit;
            const char* end;
        } patients[] = {{911, "1", "20261231"}, {912, "1", "20261213"}, {913, nullptr, "20261231"}};
        for (const auto& p : patients) {
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, TYDWID, BRGFZH) VALUES (:id, :bl, '记账', '男', :unit, :gf)"),
                      {{S("id"), p.id},
                       {S("bl"), S("BL%1").arg(p.id)},
                       {S("unit"), p.unit ? db::Value(qint64(1)) : db::Value()},
                       {S("gf"), S("GF%1").arg(p.id)}});
            // The account row names unit 1 for 913 as well, and its period is still open. So the
            // "no unit" case rests on the NULL TYDWID in BM_BRXXB0 alone.
            db().exec(S("INSERT INTO BM_JZBRB0 (JZBRID, BRID00, TYDWID, BRGFZH, KSRQ00, JSRQ00, JZSX00, SFYX00) "
                        "VALUES (:id, :id2, 1, :gf, '20260101', :end, 1000, 'Y')"),
                      {{S("id"), p.id}, {S("id2"), p.id}, {S("gf"), S("GF%1").arg(p.id)}, {S("end"), S(p.end)}});
            db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES (:card, :id, '1')"),
                      {{S("card"), S("66%1").arg(p.id)}, {S("id"), p.id}});
        }
        // Today's visits of each, yesterday's of 911, and 911's refunded visit.
        db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, SFYY00, THRQ00) VALUES "
                    "(1, 'G911', 911, '20261214', 'N', NULL), (2, 'G912', 912, '20261214', 'N', NULL), "
                    "(3, 'G913', 913, '20261214', 'N', NULL), (4, 'G911Y', 911, '20261213', 'N', NULL), "
                    "(5, 'G911T', 911, '20261214', 'N', '20261214')"));
        save.commit();
    }
    // Keeps the order of the result, so the expected lists fix the order too: G911Y of 20261213
    // comes before G911 of 20261214.
    QStringList found(ContractSearch s)
    {
        QStringList out;
        for (const db::Row& r : SearchContractPatients(db(), s))
            out << r.str(u"GHH000");
        return out;
    }
};

TEST_F(ContractDispatchTest, OnlyPatientsInTheirAccountPeriodAreFound)
{
    const struct {
        const char* name;
        // Filled by position: the page, five texts, the mode. The cases put a card first, a visit
        // pattern second, a unit name fourth and an account number fifth; the third text stays
        // empty throughout.
        ContractSearch search;
        QStringList expected;
    } cases[] = {
        {"by card", {ContractSearch::Page::Card, S("66911"), {}, {}, {}, {}, ContractChargeMode}, {S("G911"), S("G911T")}},
        {"period ended", {ContractSearch::Page::Card, S("66912"), {}, {}, {}, {}, ContractChargeMode}, {}},
        {"no unit", {ContractSearch::Page::Card, S("66913"), {}, {}, {}, {}, ContractChargeMode}, {}},
        {"like without wildcard", {ContractSearch::Page::Visit, {}, S("G91"), {}, {}, {}, ContractChargeMode}, {}},
        {"typed wildcard", {ContractSearch::Page::Visit, {}, S("G911%"), {}, {}, {}, ContractChargeMode}, {S("G911"), S("G911T")}},
        {"refund modes keep old visits", {ContractSearch::Page::Visit, {}, S("G911%"), {}, {}, {}, S("退费")},
         {S("G911Y"), S("G911"), S("G911T")}},
        {"by unit", {ContractSearch::Page::Unit, {}, {}, {}, S("岚舟港务集团"), {}, ContractSettleMode}, {S("G911"), S("G911T")}},
        {"by account number", {ContractSearch::Page::Unit, {}, {}, {}, {}, S("GF911"), ContractSettleMode}, {S("G911"), S("G911T")}},
        {"quotes stay values", {ContractSearch::Page::Unit, {}, {}, {}, S("x' OR '1'='1"), {}, ContractSettleMode}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.search), c.expected);
    }
}

TEST_F(ContractDispatchTest, ARefundedRegistrationIsRefusedAndTheCaptionsFollowTheMode)
{
    const db::ResultSet rows = SearchContractPatients(db(), {ContractSearch::Page::Card, S("66911"), {}, {}, {}, {}, ContractChargeMode});
    // Stops here on a wrong count, because both rows are indexed below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(ContractRowRefusal(rows[0]), QString());
    // Row 1 is G911T, the visit with THRQ00 set. The search still lists it, and the refusal is
    // what keeps it from being used.
    EXPECT_EQ(ContractRowRefusal(rows[1]), S("该挂号号已退号,不能再对该挂号号进行操作!"));
    EXPECT_EQ(ContractSearchCaption(ContractChargeMode), S("查找特约病人 -> 费用处理"));
    EXPECT_EQ(ContractSearchCaption(ContractSettleMode), QString());
}

} // namespace
} // namespace his::accounts
