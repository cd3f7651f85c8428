#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceShare.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A settlement row as the settlement procedure or the registration save leaves it, and the
// patient's accounts after it took its part.
struct Booked {
    const char* name;
    int accountClass;      // class of the settlement row (0: a cash registration)
    const char* selfPart;  // ZFJE00 before the insurer
    const char* cashPart;  // XJFKJE
    const char* fromAcct;  // ZHKKJE
    const char* share;     // the patient's share after the insurer
    const char* cashAfter; // XJFKJE after
    const char* acctAfter; // ZHKKJE after
    const char* balance;   // cash balance of the credited account after (was 300.00)
};

class InsuranceStoreTest : public test::EngineDbTest, public ::testing::WithParamInterface<Booked> {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        for (int lb : {1, 2})
            db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00) VALUES (21, :lb, 300, 300, 40)"),
                      {{S("lb"), lb}});
        save.commit();
    }
    void TearDown() override
    {
        EngineDbTest::TearDown();
    }
    void settlement(qint64 no, int accountClass, Money self, Money cash, Money fromAccount)
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JFLBID, HJJE00, ZFJE00, XJFKJE, ZHKKJE) "
                    "VALUES (:jz, 21, :lb, :zf, :zf, :xj, :zh)"),
                  {{S("jz"), no}, {S("lb"), accountClass}, {S("zf"), self}, {S("xj"), cash}, {S("zh"), fromAccount}});
        save.commit();
    }
    // Each store in its own save, committed whatever it answers.
    db::StoredProc store(qint64 no, const QString& doc, Money share)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_YBJSDJ"));
        p.set(S("AS_YBDJH0"), doc);
        p.set(S("AD_JZDH00"), no);
        p.set(S("AS_YBLB00"), S("1"));
        p.set(S("AD_ZFJE00"), share);
        p.set(S("AD_TCJJZF"), m("100.00"));
        p.set(S("AD_GRZHZF"), m("20.00"));
        p.set(S("AS_YBZHYE"), m("880.50"));
        p.set(S("ad_YBSM06"), S("sy"));
        p.execProc();
        save.commit();
        return p;
    }
    Money money(const QString& sql, qint64 key) { return db().queryValue(sql, {{S("k"), key}}).toMoney(); }
};

TEST_P(InsuranceStoreTest, GivesBackWhatTheInsurerPaidOfTheAccountPart)
{
    const Booked& c = GetParam();
    settlement(501, c.accountClass, m(c.selfPart), m(c.cashPart), m(c.fromAcct));
    const db::StoredProc p = store(501, S(" 9001 "), m(c.share));
    ASSERT_TRUE(p.str(S("AS_YHMSG0")).isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
    const int credited = c.accountClass > 0 ? c.accountClass : 1;
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = :k"), credited), m(c.balance));
    EXPECT_EQ(money(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = :k"), credited), m(c.balance));
    EXPECT_EQ(p.money(S("AD_XJYE00")), m(c.balance));
    EXPECT_EQ(p.money(S("AD_ZZYE00")), m("40.00"));
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :k"), 501), m(c.share));
    EXPECT_EQ(money(S("SELECT XJFKJE FROM SF_JZB000 WHERE JZDH00 = :k"), 501), m(c.cashAfter));
    EXPECT_EQ(money(S("SELECT ZHKKJE FROM SF_JZB000 WHERE JZDH00 = :k"), 501), m(c.acctAfter));
    EXPECT_EQ(money(S("SELECT TCJJZF FROM SF_JZB000 WHERE JZDH00 = :k"), 501), m("100.00"));
    const db::Row row = db().query(S("SELECT YBDJH0, ZFJE00, YBZHYE, YBSM06 FROM BM_YBJS00 WHERE JZDH00 = 501")).first();
    EXPECT_EQ(row.str(u"YBDJH0"), S("9001"));
    EXPECT_EQ(row.money(u"ZFJE00"), m(c.share));
    EXPECT_EQ(row.money(u"YBZHYE"), m("880.50"));
    EXPECT_EQ(row.str(u"YBSM06"), S("sy"));
    // The other account is untouched.
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = :k"), credited == 1 ? 2 : 1),
              m("300.00"));
}

INSTANTIATE_TEST_SUITE_P(
    Settlements, InsuranceStoreTest,
    ::testing::Values(
        // The settlement window books the whole self part on the account: the insurer's part comes back.
        Booked{"account_settlement", 2, "200.00", "200.00", "200.00", "80.00", "80.00", "80.00", "420.00"},
        // A cash registration paid partly from the deposit: the deposit part comes back first.
        Booked{"registration_deposit_first", 0, "30.00", "20.00", "10.00", "5.00", "5.00", "0.00", "310.00"},
        // A registration on the deposit account: what is left of the share stays on the account.
        Booked{"registration_on_deposit", 1, "30.00", "0.00", "30.00", "5.00", "0.00", "5.00", "325.00"},
        // Paid in cash only: nothing to give back.
        Booked{"cash_only", 0, "30.00", "30.00", "0.00", "5.00", "5.00", "0.00", "300.00"},
        // A share above the booked part gives nothing back and takes nothing more.
        Booked{"share_above_booked", 2, "50.00", "50.00", "50.00", "60.00", "60.00", "50.00", "300.00"}),
    [](const ::testing::TestParamInfo<Booked>& i) { return std::string(i.param.name); });

TEST_F(InsuranceStoreTest, OneDocumentSettlesOnceAndAnEmptyDocumentIsRefused)
{
    settlement(601, 2, m("200.00"), m("200.00"), m("200.00"));
    settlement(602, 2, m("100.00"), m("100.00"), m("100.00"));
    EXPECT_FALSE(store(601, S("0"), m("80.00")).str(S("AS_YHMSG0")).isEmpty());
    EXPECT_TRUE(store(601, S("9002"), m("80.00")).str(S("AS_YHMSG0")).isEmpty());
    EXPECT_EQ(store(602, S("9002"), m("10.00")).str(S("AS_YHMSG0")), S("医保单据[9002]已经结算过!"));
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = :k"), 2), m("420.00"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBJS00")).toInt(), 1);
}

TEST_F(InsuranceStoreTest, PreSettlementFiguresLandOnTheDepositAccount)
{
    InsuranceReply reply;
    reply.reimbursed = m("150.00");
    reply.fundPaid = m("90.00");
    reply.accountPaid = m("25.50");
    db::SaveScope save(db());
    UpdateAccountInsuranceAmounts(db(), reply, 21);
    save.commit();
    const db::Row row = db().query(S("SELECT YBYJS0, YBYZF0 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = 1")).first();
    EXPECT_EQ(row.money(u"YBYJS0"), m("150.00"));
    EXPECT_EQ(row.money(u"YBYZF0"), m("34.50"));
    EXPECT_TRUE(db().query(S("SELECT YBYJS0 FROM SF_BRZHXX WHERE BRID00 = 21 AND JFLBID = 2 AND YBYJS0 IS NOT NULL")).empty());
    EXPECT_EQ(InsuranceShareOf(reply, m("150.00"), 21, 1, 1), m("34.50"));
}

// One procedure serves the charge (a prescription) and the settlement (its settled lines).
TEST_F(InsuranceStoreTest, SpecialDiseaseDrugsOutsideTheCatalogueOfAPrescription)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TSBZYP (TSBZBH, YPNM00) VALUES ('A01', 11)"));
        db().exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00) VALUES (1, 'RX1', 11, '二甲双胍'), "
                    "(2, 'RX1', 12, '阿莫西林')"));
        save.commit();
    }
    auto outside = [this](const char* rx, const char* disease) {
        db::StoredProc p(db(), S("SP_SF_TSBZWMLTS"));
        p.set(S("PBRID00"), 21);
        p.set(S("PTSBZBH"), S(disease));
        p.set(S("PJZDH00"), 0);
        p.set(S("as_CFLSH0"), S(rx));
        p.execProc();
        return p.str(S("PYPMCS0"));
    };
    EXPECT_TRUE(outside("RX1", "A01").contains(S("阿莫西林")));
    EXPECT_FALSE(outside("RX1", "A01").contains(S("二甲双胍")));
    EXPECT_TRUE(outside("RX1", "B02").isEmpty());
    EXPECT_TRUE(outside("", "A01").isEmpty());
}

} // namespace
