/*
 * Covers the railway scheme in three groups, each with its own fixture. The first works through a
 * scripted bridge: login, person query, disease picker, and the diagnosis and doctor sent with a
 * visit. The second checks the disease mapping, the visit search and the choice of number in a
 * person query, and the third how a priced line is split. Where the bridge is used, the script
 * sets the centre's answers, the log counts the logins and the ledger holds the requests, so a
 * test must script an answer before it makes the call.
 */
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/RailwayDiseaseMapping.h"
#include "schemes/engine/RailwayPersonQuery.h"
#include "schemes/engine/RailwayVisit.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "session/RailwayInsurance.h"
#include "support/EngineFixtures.h"
#include "support/RailwayBridgeStandIn.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// Starts each test with the bridge installed and a person script in place, but not connected; a
// test that queries a person connects first.
class RailwaySchemeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::resetRailwayInsurance();
        ASSERT_TRUE(test::installRailwayBridge(test::railwayPersonScript()));
    }
    void TearDown() override
    {
        // Bridge and insurance session are shared beyond the fixture, so they are reset here, lest
        // the next test find a login already made.
        interfaces::resetRailwayBridge();
        session::resetRailwayInsurance();
        EngineDbTest::TearDown();
    }
    // Commits each statement on its own, so the rows are in place before the code under test reads
    // them.
    void exec(const QString& sql)
    {
        db::SaveScope save(db());
        save.exec(sql);
        save.commit();
    }
};

TEST_F(RailwaySchemeTest, TheFeeSearchConnectsOncePerRunAndTheRailwayWindowsAtEveryUse)
{
    ASSERT_TRUE(PrepareRailwayBridgeOnce(ask));
    ASSERT_TRUE(PrepareRailwayBridgeOnce(ask));
    // Two calls but one login: the second finds the bridge ready. The two direct connects below
    // add one login each, which makes 3.
    EXPECT_EQ(test::railwayBridgeLog(S("login|")).size(), 1);
    EXPECT_TRUE(session::railwayInsurance().gHgIntfReady);
    ASSERT_TRUE(ConnectRailwayBridge(ask));
    ASSERT_TRUE(ConnectRailwayBridge(ask));
    EXPECT_EQ(test::railwayBridgeLog(S("login|")).size(), 3);

    // A refused login leaves the fee search not ready.
    session::resetRailwayInsurance();
    test::scriptRailwayBridge(S("[LOGIN]\nAnswer=0\n"));
    // Queued for the box that a refused login brings up.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(PrepareRailwayBridgeOnce(ask));
    EXPECT_FALSE(session::railwayInsurance().gHgIntfReady);
}

TEST_F(RailwaySchemeTest, ThePersonQuerySendsTheKindAndReadsByItsAnswer)
{
    ASSERT_TRUE(ConnectRailwayBridge(ask));
    const std::optional<RailwayPerson> p = QueryRailwayPerson(ask, *railwayKindRule(RailwayOrdinary));
    // Fatal, since the lines below dereference the result.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cardNo, S("GT0001"));
    EXPECT_EQ(p->indiId, S("8800123"));
    EXPECT_EQ(p->lastBalance, S("856.40"));
    EXPECT_EQ(p->idCard, S("440102196505051234"));
    EXPECT_EQ(p->insrCode, S("GTB0001"));
    EXPECT_EQ(p->corpName, S("Railway Works"));
    // The card number in the request was read by the bridge and not passed in by the caller, and
    // the kind rule supplies the business type, 11 for the ordinary kind.
    EXPECT_EQ(test::railwayBridgeLedger(S("1010|")),
              QStringList{S("1010|iccardno=GT0001|hospital_id=440100601|busi_type=11|rows=0")});

    // The run's answer decides: below "1" stops with no word of the dispatch's own (a failed run
    // is told by the bridge's box), "2" reads the other layout.
    struct Case {
        const char* answer;
        bool opens;
        int boxes;
    };
    // "0" ends quietly, "-1" ends with one box, and "2" succeeds. The number of boxes is given per
    // case because it does not follow from the failure alone.
    for (const Case c : {Case{"0", false, 0}, Case{"-1", false, 1}, Case{"2", true, 0}}) {
        ask.clear();
        for (int i = 0; i < c.boxes; ++i)
            ask.answer(Answer::Ok);
        // Puts a second data set, with its own indi_id, ahead of the changed answer. The person's
        // usual rows stay in the script, so reading OTHER proves that the answer chose the layout.
        test::scriptRailwayBridge(test::railwayPersonScript().replace(
            S("[FUNC:1010]\nAnswer=1"), S("[FUNC:1010]\npersonother.Rows=1\npersonother.Row1=indi_id=OTHER\nAnswer=") +
                                            QString::fromLatin1(c.answer)));
        const std::optional<RailwayPerson> r = QueryRailwayPerson(ask, *railwayKindRule(RailwayOrdinary));
        EXPECT_EQ(r.has_value(), c.opens) << c.answer;
        if (r) {
            EXPECT_EQ(r->indiId, S("OTHER")) << c.answer;
        }
        // The count is checked first and is fatal, so last() is not reached without a box.
        ASSERT_EQ(int(ask.shown().size()), c.boxes) << c.answer;
        if (c.boxes) {
            EXPECT_EQ(ask.last().text, S("操作失败!,运行实例时错误,详细信息:中心处理失败")) << c.answer;
        }
    }
    // One query before the loop and three in it: a request is recorded even when its answer stops
    // the query.
    EXPECT_EQ(test::railwayBridgeLedger(S("1010|")).size(), 4);
    // An empty indi_id stops silently.
    test::scriptRailwayBridge(test::railwayPersonScript(S("GT0001"), QString()));
    EXPECT_FALSE(QueryRailwayPerson(ask, *railwayKindRule(RailwayOrdinary)));
    // The last round of the loop cleared the boxes and showed none, so a box found here would come
    // from the query just made.
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(RailwaySchemeTest, TheChronicKindReadsItsDiseasesAndThePickerTakesAtMostOne)
{
    ASSERT_TRUE(ConnectRailwayBridge(ask));
    const std::optional<RailwayPerson> p = QueryRailwayPerson(ask, *railwayKindRule(RailwayChronic));
    ASSERT_TRUE(p);
    // The chronic kind goes to function 1310 with business type 13, where the ordinary one used
    // 1010 and 11.
    EXPECT_EQ(test::railwayBridgeLedger(S("1310|")),
              QStringList{S("1310|iccardno=GT0001|hospital_id=440100601|busi_type=13|rows=0")});
    ASSERT_EQ(p->diseases.size(), 2u);
    RailwayDiseasePicker picker(p->diseases);
    const QStringList lines = picker.lines();
    // The header and one line per disease, 1 + 2 = 3.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], railwayDiseaseHeader());
    // Each value with ten blanks, cut to 10 bytes (30 for the name); serial_apply is not shown.
    EXPECT_EQ(lines[1], S("|M001      |高血压          |门慢      |20260101  |20261231  "));

    ask.answer(Answer::Ok);
    // Two picks are refused with a message and nothing to confirm, hence a plain Ok as the answer.
    EXPECT_FALSE(picker.select({0, 1}, ask));
    EXPECT_EQ(ask.last().text, S("只能选择一个特殊病种！"));
    ask.answer(Answer::Yes);
    // Indexes count the diseases from 0 and leave out the header line, so 1 is the second disease,
    // M002.
    EXPECT_TRUE(picker.select({1}, ask));
    EXPECT_EQ(ask.last().text, S("您确认所选择的特殊病种为\"糖尿病\",确认吗?"));
    EXPECT_EQ(picker.DiseaseCode, S("M002"));
    ask.answer(Answer::Yes);
    // Picking none is allowed once confirmed, and it must also clear the M002 of the previous
    // choice.
    EXPECT_TRUE(picker.select({}, ask));
    EXPECT_EQ(ask.last().text, S("您未选择一个特殊病种 ,确认吗?"));
    EXPECT_TRUE(picker.DiseaseCode.isEmpty());
    ask.answer(Answer::No);
    // With true the answer No keeps the picker open. With false no answer is queued and the cancel
    // goes through.
    EXPECT_FALSE(RailwayDiseasePicker::cancel(true, ask));
    EXPECT_TRUE(RailwayDiseasePicker::cancel(false, ask));
}

TEST_F(RailwaySchemeTest, TheDiagnosisIsMappedOrEmptiedAndAnUnknownDoctorIs12345)
{
    exec(S("INSERT INTO XT_ICD900 (ICD900, JBMC00, GTICD9) VALUES ('I10', '原发性高血压', 'GT-I10')"));
    exec(S("INSERT INTO XT_ICD900 (ICD900, JBMC00, GTICD9) VALUES ('K29', '胃炎', NULL)"));
    exec(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, ICD900) VALUES (1, 7001, 'I10')"));
    exec(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, ICD900) VALUES (2, 7002, 'K29')"));
    // The way leads from the visit to its diagnosis row, from there to the disease, and from the
    // disease to its railway code.
    const RailwayDiagnosis mapped = railwayDiagnosis(db(), 7001);
    EXPECT_TRUE(mapped.found);
    EXPECT_EQ(mapped.code, S("GT-I10"));
    EXPECT_EQ(mapped.name, S("原发性高血压"));
    const RailwayDiagnosis unmapped = railwayDiagnosis(db(), 7002);
    // A diagnosis without a railway code still counts as found, with an empty code. A caller must
    // tell this from visit 7003, which has no diagnosis row at all.
    EXPECT_TRUE(unmapped.found);
    EXPECT_TRUE(unmapped.code.isEmpty());
    EXPECT_FALSE(railwayDiagnosis(db(), 7003).found);

    // Stands in for both values of the pair, whether the doctor's id is 0, empty or not on file.
    const std::pair<QString, QString> unknown{S("12345"), S("12345")};
    EXPECT_EQ(railwayDoctor(db(), S("0")), unknown);
    EXPECT_EQ(railwayDoctor(db(), QString()), unknown);
    EXPECT_EQ(railwayDoctor(db(), S("999999")), unknown);
}

} // namespace

namespace {

// Works on tables alone; the one test here that needs the bridge installs and resets it itself.
class RailwayTablesTest : public test::EngineDbTest {
protected:
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
    // Reads by column name, in the order of the result, so the comparisons below also check the
    // sorting.
    QStringList column(const db::ResultSet& rs, const char* name) const
    {
        QStringList out;
        for (const db::Row& r : rs)
            out << r.str(QString::fromLatin1(name));
        return out;
    }
};

TEST_F(RailwayTablesTest, TheMappingListsByFilterAndSavesOnlyTheRailwayCode)
{
    exec(S("INSERT INTO SF_GTICD9 (GTICD9, JBMC00, PYSM00) VALUES ('G1', '铁路高血压', 'TLGXY')"));
    exec(S("INSERT INTO XT_ICD900 (ICD900, JBMC00, GTICD9) VALUES ('A01', '高血压', 'G1')"));
    exec(S("INSERT INTO XT_ICD900 (ICD900, JBMC00, GTICD9) VALUES ('A02', '胃炎', NULL)"));
    // GX is not in SF_GTICD9, which makes A03 the case of a code without a catalogue entry.
    exec(S("INSERT INTO XT_ICD900 (ICD900, JBMC00, GTICD9) VALUES ('A03', '旧码', 'GX')"));
    EXPECT_EQ(column(loadRailwayDiseaseMapping(db(), RailwayMappingFilter::All), "ICD900"),
              (QStringList{S("A01"), S("A02"), S("A03")}));
    const db::ResultSet mapped = loadRailwayDiseaseMapping(db(), RailwayMappingFilter::Mapped);
    EXPECT_EQ(column(mapped, "ICD900"), (QStringList{S("A01"), S("A03")}));
    // A code gone from the railway catalogue still counts as mapped, with no railway name.
    EXPECT_EQ(column(mapped, "GTJBMC"), (QStringList{S("铁路高血压"), QString()}));
    EXPECT_EQ(column(loadRailwayDiseaseMapping(db(), RailwayMappingFilter::Unmapped), "ICD900"), QStringList{S("A02")});

    // One save sets a code and removes another: A02 gains G1 and the empty text takes GX away from
    // A03. A false result means that there is nothing to report.
    EXPECT_FALSE(saveRailwayDiseaseMapping(db(), {{S("A02"), S("G1")}, {S("A03"), QString()}}));
    // The two have changed places, so an emptied code must be stored in a form that the filter
    // takes as unmapped.
    EXPECT_EQ(column(loadRailwayDiseaseMapping(db(), RailwayMappingFilter::Unmapped), "ICD900"), QStringList{S("A03")});
    // The names are read back because the save may touch nothing but the railway code.
    EXPECT_EQ(column(loadRailwayDiseaseMapping(db(), RailwayMappingFilter::All), "JBMC00"),
              (QStringList{S("高血压"), S("胃炎"), S("旧码")}));
}

TEST_F(RailwayTablesTest, TheSchemeSearchFindsByCardOrLiteralPrefixWithTheLatestCheckUp)
{
    exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (61, '广铁医保')"));
    exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (601, 'Li Tie', 61)"));
    exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (602, 'Wang', 61)"));
    exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C601', 601, '1')"));
    // Adds a visit with a validity of 3 in GHYXTS; number, patient, class and date are what the
    // searches below tell apart.
    const auto visit = [&](qint64 id, const char* no, qint64 patient, int cls, const char* date) {
        exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, SFYY00, GHYXTS) "
               "VALUES (:id, :no, :p, :cls, :date, 'N', 3)"),
             {{S("id"), id}, {S("no"), QString::fromUtf8(no)}, {S("p"), patient}, {S("cls"), cls},
              {S("date"), QString::fromUtf8(date)}});
    };
    visit(7101, "1201", 601, 1, "20261214");
    visit(7102, "1202", 601, 1, "20261101"); // out of the range and expired
    visit(7103, "1203", 601, 9, "20260101"); // the latest check-up, any date
    visit(7104, "1%04", 602, 1, "20261214");
    // The time is passed to the search, so the expected visits do not depend on the day of the
    // run.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));
    SchemeSearchKey key;
    key.from = QDate(2026, 12, 12);
    key.to = QDate(2026, 12, 14);
    // Matches the class 9 of visit 7103, which lets it in although its January date is far outside
    // the range.
    key.checkupRegType = S("9");
    key.byCard = true;
    key.cardNo = S("C601");
    // The check-up comes first and then the visit in range. 7102 has the same patient but is left
    // out, and 7104 belongs to someone else.
    EXPECT_EQ(column(searchSchemeVisits(db(), key, now), "GHH000"), (QStringList{S("1203"), S("1201")}));
    key.byCard = false;
    key.registrationNo = S("12");
    // The card number is still in the key but no longer counts. The prefix 12 fits 1201, 1202 and
    // 1203, and 1202 is again dropped by its date.
    EXPECT_EQ(column(searchSchemeVisits(db(), key, now), "GHH000"), (QStringList{S("1203"), S("1201")}));
    // "%" is a character of the number, no wildcard.
    key.registrationNo = S("1%");
    // Taken as a wildcard, 1% would have brought in 1201 and 1203 too.
    EXPECT_EQ(column(searchSchemeVisits(db(), key, now), "GHH000"), QStringList{S("1%04")});
    key.registrationNo = S("1%2");
    // As a pattern this could match the number 1201 with more characters allowed after it; taken
    // literally, no number starts with it.
    EXPECT_TRUE(searchSchemeVisits(db(), key, now).empty());
}

TEST_F(RailwayTablesTest, ThePersonQueryAsksByIdentityElseInsuranceNumberElseTheCard)
{
    ASSERT_TRUE(test::installRailwayBridge(test::railwayPersonScript()));
    // Both numbers: only the identity number goes.
    ASSERT_TRUE(askRailwayPerson(ask, S(" 440102196505051234 "), S("GTB0001")));
    ASSERT_TRUE(askRailwayPerson(ask, QString(), S("GTB0001")));
    ASSERT_TRUE(askRailwayPersonByCard(ask));
    EXPECT_EQ(test::railwayBridgeLedger(S("1010|")),
              (QStringList{S("1010|idcard=440102196505051234|hospital_id=440100601|busi_type=11|rows=0"),
                           S("1010|insr_code=GTB0001|hospital_id=440100601|busi_type=11|rows=0"),
                           S("1010|iccardno=GT0001|hospital_id=440100601|busi_type=11|rows=0")}));
    // The special diseases by the card when no number is given; an empty card sends an empty pair.
    test::scriptRailwayBridge(test::railwayPersonScript(QString()));
    // With both numbers empty the query falls back to the card, which the script has just made
    // empty. The request is sent all the same.
    const auto diseases = askRailwayDiseases(ask, QString(), QString());
    ASSERT_TRUE(diseases);
    EXPECT_EQ(diseases->size(), 2u);
    EXPECT_EQ(test::railwayBridgeLedger(S("1310|")),
              QStringList{S("1310|iccardno=|hospital_id=440100601|busi_type=13|rows=0")});
    // Every query connects afresh.
    EXPECT_EQ(test::railwayBridgeLog(S("login|")).size(), 4);
    // This fixture has no TearDown of its own, so the test puts the bridge back itself.
    interfaces::resetRailwayBridge();
}

} // namespace

namespace {

class RailwayPricingTest : public test::EngineDbTest {};

// A railway category's lines are all cash; any other splits by ratio and other amount, the
// self-paid total summing each row's amount times its ratio rounded to the cent.
TEST_F(RailwayPricingTest, RailwayLinesAreAllCashAndOthersSplitByRatio)
{
    // In the first row 10 x 2 = 20.00 is shared out as 3.80 + 14.20 + 2.00, the other amount
    // counting 1 per unit. The last column is 20.00 x 0.2 = 4.00 and stays the same for a railway
    // category, even though the line itself is then self-paid in full. A price of 0 must give
    // zeros throughout, in spite of its other amount of 1.
    struct Case {
        const char* insName;
        const char *price, *ratio, *other;
        int quantity;
        const char *amount, *cash, *account, *otherPart, *selfPaid, *ratioTotal;
    } const cases[] = {
        {"市职工医保", "10", "0.2", "1", 2, "20.00", "3.80", "14.20", "2.00", "0.00", "4.00"},
        {"广铁医保", "10", "0.2", "1", 2, "20.00", "20.00", "0.00", "0.00", "20.00", "4.00"},
        // 0.25 x 0.5 = 0.125 counts 0.12 in the self-paid total, a half cent to the even cent.
        {"广铁医保(门慢)", "0.25", "0.5", "0", 1, "0.25", "0.25", "0.00", "0.00", "0.25", "0.12"},
        {"广铁医保", "0", "0.2", "1", 3, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
    };
    charge::FeeSchemePolicy railway;
    // The category with the suffix (门慢) is wholly cash as well, so the mark need not be the full
    // insurance name.
    railway.whollyCashMark = S("广铁医保");
    for (const Case& c : cases) {
        charge::FeeEntry e(db());
        // Policy and name are set before the line is priced, since pricing is where the split is
        // decided.
        e.setSchemePolicy(railway, QString::fromUtf8(c.insName));
        charge::FeeBill& b = e.bill();
        charge::FeeLine& l = b.line(0);
        l.name = S("检查");
        l.price = *Money::parse(QString::fromLatin1(c.price));
        l.quantity = charge::Fixed4::whole(c.quantity);
        l.selfPayRatio = *charge::Fixed4::parse(QString::fromLatin1(c.ratio));
        l.otherAmount = *Money::parse(QString::fromLatin1(c.other));
        // The line comes first and the totals second, because the totals are summed from the
        // priced lines.
        b.priceLine(0);
        b.recalcTotals();
        const QString why = QString::fromUtf8(c.insName) + QLatin1Char(' ') + QString::fromLatin1(c.price);
        EXPECT_EQ(l.amount.toString(2), QString::fromLatin1(c.amount)) << why.toStdString();
        EXPECT_EQ(l.cash.toString(2), QString::fromLatin1(c.cash)) << why.toStdString();
        EXPECT_EQ(l.account.toString(2), QString::fromLatin1(c.account)) << why.toStdString();
        EXPECT_EQ(l.other.toString(2), QString::fromLatin1(c.otherPart)) << why.toStdString();
        EXPECT_EQ(l.selfPaid.toString(2), QString::fromLatin1(c.selfPaid)) << why.toStdString();
        // This total follows the ratio and not the cash part, so for a railway line it differs
        // from the self-paid amount checked just above.
        EXPECT_EQ(b.totals().selfPay.toString(2), QString::fromLatin1(c.ratioTotal)) << why.toStdString();
    }
}

} // namespace
