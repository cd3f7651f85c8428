// Public-medical accounting: slip classes and certificate heads saved whole, invoices grouped into
// numbered slips (limits, months, the open slip, two stations), the slip print and statistics
// batches against the test's sums.
#include "accounts/engine/PublicMedicalSlips.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

namespace his::accounts {
namespace {

Money slipYuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }

class PublicMedicalSlipsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, GYYB00) VALUES ('G1', 2, '省公医', '0'), ('G2', 2, '市公医', '0'), "
                    "('Z', 1, '自费', NULL)"));
        db().exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (2, '检查费', '02'), (3, '诊察费', '03')"));
        db().exec(S("INSERT INTO BM_GYFPHZ (HZDLB0, HZDMC0, BRLB00, FBBH00, SFYX00) VALUES (101, '省公医', 'G1', 2, 'Y'), "
                    "(102, '市公医', 'G2', 2, 'Y')"));
        // 甲 and 乙 provincial, 丙 city, 丁 self-paying.
        const struct {
            qint64 id;
            const char* name;
            const char* cls;
            int fee;
            const char* certificate;
        } patients[] = {{801, "甲", "G1", 2, "12301"}, {802, "乙", "G1", 2, "12402"}, {803, "丙", "G2", 2, "55501"}, {804, "丁", "Z", 1, ""}};
        for (const auto& p : patients)
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, YBLB00, FBBH00, BRGFZH) VALUES (:id, :bl, :xm, '男', :lb, :fb, :gf)"),
                      {{S("id"), p.id}, {S("bl"), S("B%1").arg(p.id)}, {S("xm"), S(p.name)}, {S("lb"), S(p.cls)}, {S("fb"), p.fee},
                       {S("gf"), S(p.certificate)}});
        save.commit();
    }
    // An invoice of the patient printed on the 14th: 西药费 `drug` (self-pay ratio 0.1) and 检查费 `check`.
    qint64 invoice(qint64 patient, const char* drug, const char* check = "0", const char* date = "20261214")
    {
        const qint64 id = ++m_invoices;
        db::SaveScope save(db());
        const Money total = slipYuan(drug) + slipYuan(check);
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, BRZJE0, JZRQ00, JZSJ00, CZYXM0) "
                    "VALUES (:id, :id, :br, :id, :je, :rq, '09:00:00', '张收费')"),
                  {{S("id"), id}, {S("br"), patient}, {S("je"), total}, {S("rq"), S(date)}});
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, BRID00) "
                    "VALUES (:id, :id, :no, '0', '1', :rq, '09:00:00', :br)"),
                  {{S("id"), id}, {S("no"), S("%1").arg(id, 7, 10, QLatin1Char('0'))}, {S("rq"), S(date)}, {S("br"), patient}});
        db().exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 1, '西药费', :je, 0.1)"),
                  {{S("id"), id}, {S("je"), slipYuan(drug)}});
        if (!slipYuan(check).isZero())
            db().exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 2, '检查费', :je, 0)"),
                      {{S("id"), id}, {S("je"), slipYuan(check)}});
        save.commit();
        return id;
    }
    std::vector<GroupInvoice> group(std::initializer_list<qint64> serials)
    {
        std::vector<GroupInvoice> out;
        for (qint64 s : serials)
            out.push_back(*ReadGroupInvoice(db(), s));
        return out;
    }
    qint64 count(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    void write(const char* sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(S(sql), params);
        save.commit();
    }
    qint64 m_invoices = 7000;
};

TEST_F(PublicMedicalSlipsTest, TheInvoiceLimitAndTheMergeMonthAreCheckedAsTold)
{
    EXPECT_EQ(SlipInvoiceLimit(db()), 50);
    for (const auto& [value, limit] : std::vector<std::pair<const char*, int>>{{"", 50}, {"abc", 50}, {"3", 3}}) {
        test::setSystemParameter(db(), "SF_JZDFPS", value);
        EXPECT_EQ(SlipInvoiceLimit(db()), limit) << value;
    }
    const QDate today(2026, 12, 14);
    EXPECT_EQ(CheckMergeMonth(S("2004-13"), today), S("月份无效"));
    EXPECT_EQ(CheckMergeMonth(S("2027-01"), today), S("合并年月不能是未来时间"));
    EXPECT_EQ(CheckMergeMonth(S("2026-12"), today), QString());
    EXPECT_EQ(MergeMonthDigits(S("2026-12")), S("202612"));
}

// A class is saved whole: a refused call leaves the class as it was, the delete of an edit included.
TEST_F(PublicMedicalSlipsTest, ASlipClassIsSavedInOneSaveOrNotAtAll)
{
    EXPECT_EQ(SaveSlipClass(db(), {S("1"), 0, S("公医"), S("GY"), S("AT"), {}}).box, S("该记帐单所包含的病人类别不能为空,请重新选择！"));
    const SlipClassSave added = SaveSlipClass(db(), {S("1"), 0, S("自费单"), S("ZFD"), S("THU"), {{S("Z"), 1, S("自费")}}});
    ASSERT_TRUE(added.saved);
    EXPECT_EQ(SlipClassMembers(db(), added.id).size(), 1u);
    // Editing 省公医 to hold 市公医's class instead is refused by the call: 省公医 keeps its row, the
    // edit's delete of it included.
    const SlipClassSave refused = SaveSlipClass(db(), {S("2"), 101, S("省公医"), S("SGY"), S("ISA"), {{S("G2"), 2, S("市公医")}}});
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message, S("该病人类别已属于记账单\"市公医\"!"));
    EXPECT_EQ(SlipClassMembers(db(), 101), (std::vector<std::pair<QString, int>>{{S("G1"), 2}}));
    EXPECT_FALSE(db().inSave());
    // Deleting makes the rows invalid; the class leaves the list.
    EXPECT_TRUE(SaveSlipClass(db(), {S("3"), added.id, S("自费单"), {}, {}, {{S("Z"), 1, S("自费")}}}).saved);
    EXPECT_EQ(SlipClassList(db()).size(), 2);
}

TEST_F(PublicMedicalSlipsTest, CertificateHeadsAreCheckedWrittenOnceAndRemoved)
{
    EXPECT_EQ(AddCertificateHead(db(), QString(), -1, S("123"), 1001).refusal, S("请先选择病人类别!"));
    EXPECT_EQ(AddCertificateHead(db(), S("G1"), 2, QString(), 1001).refusal, S("请输入病人的证头号!"));
    EXPECT_EQ(AddCertificateHead(db(), S("G1"), 2, S("123456"), 1001).refusal, S("病人的证头号不能超过5位!请重新输入病人的证头号"));
    EXPECT_TRUE(AddCertificateHead(db(), S("G1"), 2, S("12345"), 1001).written);
    const HeadSave again = AddCertificateHead(db(), S("G1"), 2, S("12345"), 1001);
    EXPECT_FALSE(again.written);
    EXPECT_TRUE(again.refusal.isEmpty());
    EXPECT_EQ(CertificateHeads(db()).size(), 1);
    RemoveCertificateHead(db(), S("G1"), 2, S("12345"));
    EXPECT_EQ(CertificateHeads(db()).size(), 0);
}

// The available list: the class's valid invoices off any slip; the certificate filter by its beginning,
// "123*" for exactly "123..." typed whole, and its wildcards taken literally.
TEST_F(PublicMedicalSlipsTest, TheAvailableInvoicesFollowTheClassAndTheCertificateFilter)
{
    const qint64 a = invoice(801, "10"), b = invoice(802, "20"), c = invoice(803, "30");
    invoice(804, "40");
    AvailableFilter f{101, S("20261201"), S("20261231"), {}, {}, -1, {}};
    const struct {
        const char* filter;
        std::set<qint64> expected;
    } cases[] = {{"", {a, b}}, {"12", {a, b}}, {"123", {a}}, {"12301*", {a}}, {"123*", {}}, {"1%", {}}, {"_2", {}}};
    for (const auto& k : cases) {
        f.certificate = S(k.filter);
        std::set<qint64> got;
        for (const db::Row& r : AvailableInvoices(db(), f))
            got.insert(r.integer(u"PJH000"));
        EXPECT_EQ(got, k.expected) << k.filter;
    }
    f.certificate.clear();
    f.listed = {a};
    EXPECT_EQ(AvailableInvoices(db(), f).size(), 1);
    f.classId = 102;
    f.listed.clear();
    ASSERT_EQ(AvailableInvoices(db(), f).size(), 1);
    EXPECT_EQ(AvailableInvoices(db(), f)[0].integer(u"PJH000"), c);
}

// Merging: a new slip numbered 1 holds the invoices and their lines; merged again with one more it
// keeps its identifier and number; a full slip is no longer open and the next merge is number 2.
TEST_F(PublicMedicalSlipsTest, MergingMakesReplacesAndNumbersSlips)
{
    test::setSystemParameter(db(), "SF_JZDFPS", "3");
    const qint64 a = invoice(801, "10", "5"), b = invoice(802, "20"), c = invoice(801, "1.25"), d = invoice(802, "2");
    const QString month = S("202612");
    const qint64 slip = SaveSlipGroup(db(), -1, 101, month, 1001, group({a, b}));
    EXPECT_EQ(LastGroupNumber(db(), 101, month), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_PJSYQK WHERE GYJZD0 <> 0"), 2);
    // 西药费 30 (self-paid 3), 检查费 5.
    std::map<QString, std::pair<Money, Money>> lines;
    for (const db::Row& r : SlipItemLines(db(), slip))
        lines[r.str(u"XMMC00")] = {r.money(u"XMJE00"), r.money(u"XMZFJE")};
    EXPECT_EQ(lines, (std::map<QString, std::pair<Money, Money>>{{S("西药费"), {slipYuan("30"), slipYuan("3")}},
                                                                  {S("检查费"), {slipYuan("5"), Money()}}}));

    OpenSlip open = LoadOpenSlip(db(), 101, month, 3);
    ASSERT_EQ(open.id, slip);
    ASSERT_EQ(open.invoices.size(), 2u);
    // b leaves the slip, c joins: same slip, same number.
    std::vector<GroupInvoice> next{open.invoices[0]};
    next.push_back(*ReadGroupInvoice(db(), c));
    next.push_back(*ReadGroupInvoice(db(), d));
    EXPECT_EQ(SaveSlipGroup(db(), open.id, 101, month, 1001, next), slip);
    EXPECT_EQ(LastGroupNumber(db(), 101, month), 1);
    EXPECT_EQ(db().queryValue(S("SELECT GYJZD0 FROM SF_PJSYQK WHERE PJH000 = :b"), {{S("b"), b}}).toInt(), 0);
    EXPECT_EQ(db().queryValue(S("SELECT FPZS00 FROM SF_GYJZDH WHERE GYJZD0 = :s"), {{S("s"), slip}}).toInt(), 3);
    // Full (3 of 3): no open slip, the next merge makes group 2.
    EXPECT_EQ(LoadOpenSlip(db(), 101, month, 3).id, -1);
    EXPECT_EQ(LoadOpenSlip(db(), 101, month, 4).id, slip);
    const qint64 second = SaveSlipGroup(db(), -1, 101, month, 1001, group({b}));
    EXPECT_NE(second, slip);
    EXPECT_EQ(LastGroupNumber(db(), 101, month), 2);
    // Removing the only invoice of a merged group: the invoice is offered again.
    AvailableFilter f{101, S("20261201"), S("20261231"), {}, {}, second, {}};
    EXPECT_EQ(AvailableInvoices(db(), f).size(), 1);
}

// With the default limit of 50 a slip of 49 invoices stays open for one more; at 50 the next merge
// makes the next group.
TEST_F(PublicMedicalSlipsTest, ASlipOf49StaysOpenAndOneOf50IsFull)
{
    std::vector<qint64> serials;
    for (int i = 0; i < 51; ++i)
        serials.push_back(invoice(801 + i % 2, "1"));
    std::vector<GroupInvoice> first;
    for (int i = 0; i < 49; ++i)
        first.push_back(*ReadGroupInvoice(db(), serials[size_t(i)]));
    const int limit = SlipInvoiceLimit(db());
    const qint64 slip = SaveSlipGroup(db(), -1, 101, S("202612"), 1001, first);
    OpenSlip open = LoadOpenSlip(db(), 101, S("202612"), limit);
    ASSERT_EQ(open.id, slip);
    ASSERT_EQ(open.invoices.size(), 49u);
    open.invoices.push_back(*ReadGroupInvoice(db(), serials[49]));
    EXPECT_EQ(SaveSlipGroup(db(), open.id, 101, S("202612"), 1001, open.invoices), slip);
    EXPECT_EQ(LoadOpenSlip(db(), 101, S("202612"), limit).id, -1);
    SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({serials[50]}));
    EXPECT_EQ(LastGroupNumber(db(), 101, S("202612")), 2);
}

// An invoice already on a slip is refused by the procedure and the whole merge is undone.
TEST_F(PublicMedicalSlipsTest, AnInvoiceGoesOnOneSlipOnly)
{
    const qint64 a = invoice(801, "10"), b = invoice(802, "20");
    SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({a}));
    EXPECT_THROW(SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({b, a})), std::exception);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_GYJZDH"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_PJSYQK WHERE GYJZD0 <> 0"), 1);
}

// Two stations merging the same class and month at once get groups 1 and 2.
TEST_F(PublicMedicalSlipsTest, TwoStationsMergingOneClassAndMonthGetDistinctNumbers)
{
    const qint64 a = invoice(801, "10"), b = invoice(802, "20");
    const std::vector<std::vector<GroupInvoice>> groups{group({a}), group({b})};
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                  SaveSlipGroup(c, -1, 101, S("202612"), 1001, groups[size_t(station)]);
              }),
              0);
    std::set<qint64> numbers;
    for (const db::Row& r : db().query(S("SELECT ZH0000 FROM SF_GYJZDH WHERE JZDLB0 = 101")))
        numbers.insert(r.integer(u"ZH0000"));
    EXPECT_EQ(numbers, (std::set<qint64>{1, 2}));
}

// The printed slip: its row named by class and group, the total row, the amounts of its invoices;
// the batch is scratch and does not stay.
TEST_F(PublicMedicalSlipsTest, TheGroupSlipListsItsTotalsAndLeavesNoBatch)
{
    const qint64 a = invoice(801, "10", "5"), b = invoice(802, "20");
    const qint64 slip = SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({a, b}));
    const slips::BatchRun run = slips::PublicMedicalGroupSlipRows(db(), slip);
    ASSERT_TRUE(run.done) << run.message.toStdString();
    ASSERT_EQ(run.rows.size(), 2);
    EXPECT_EQ(run.rows[0].str(u"FZHMC0"), S("省公医(第1组)"));
    EXPECT_EQ(run.rows[1].str(u"FZHMC0"), S("合  计"));
    for (const db::Row& r : run.rows) {
        EXPECT_EQ(r.integer(u"SFXM50"), 2);
        EXPECT_EQ(r.money(u"XMHJ00"), slipYuan("35"));
        EXPECT_EQ(r.money(u"YPHJ00"), slipYuan("3"));
        EXPECT_EQ(r.money(u"SJJZ00"), slipYuan("32"));
        EXPECT_EQ(r.money(u"SFXM01"), slipYuan("30"));
        EXPECT_EQ(r.money(u"SFXM02"), slipYuan("5"));
        EXPECT_TRUE(r.isNull(u"SFXM03"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YYSFTJ"), 0);
    EXPECT_FALSE(slips::PublicMedicalGroupSlipRows(db(), 999).done);
    // An item number without an invoice item is hidden.
    const auto columns = slips::SlipStatColumns(db(), run.rows.columns(), S("组  号"), S("SFXM"), S("YPHJ00"));
    EXPECT_EQ(columns[5].caption, S("西药费"));
    EXPECT_FALSE(columns[5].hidden);
    EXPECT_TRUE(columns[9].hidden);   // SFXM05
    EXPECT_EQ(columns[3].caption, S("自付金额"));
}

// Statistics by head (none ticked: every head and the sum of all; two ticked: theirs) and by group
// (three slips: three cards of the items each has).
TEST_F(PublicMedicalSlipsTest, SlipStatisticsSumTheChosenHeadsAndGroups)
{
    write("INSERT INTO BM_GYZTWH (BRLB00, ZTBH00, SFYX00, FBBH00) VALUES ('G1', '123', 'Y', 2), ('G1', '124', 'Y', 2), "
          "('G2', '555', 'Y', 2)");
    const qint64 a = invoice(801, "10", "5"), b = invoice(802, "20"), c = invoice(803, "7");
    SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({a}));
    SaveSlipGroup(db(), -1, 101, S("202612"), 1001, group({b}));
    SaveSlipGroup(db(), -1, 102, S("202612"), 1001, group({c}));
    const StatPeriod today{S("20261214"), S("00:00:01"), S("20261214"), S("23:59:59")};
    const slips::BatchRun all = SlipHeadStatistics(db(), today, {});
    ASSERT_TRUE(all.done);
    ASSERT_EQ(all.rows.size(), 4);
    EXPECT_EQ(all.rows[3].str(u"FZHMC0"), S("合  计"));
    EXPECT_EQ(all.rows[3].money(u"XMHJ00"), slipYuan("42"));
    EXPECT_EQ(all.rows[3].integer(u"GHKS50"), 3);
    const slips::BatchRun two = SlipHeadStatistics(db(), today, {S("123"), S("555")});
    ASSERT_EQ(two.rows.size(), 3);
    EXPECT_EQ(two.rows[2].money(u"XMHJ00"), slipYuan("22"));
    EXPECT_EQ(two.rows[2].money(u"GHKS51"), slipYuan("1.7"));

    const slips::BatchRun groups = SlipGroupStatistics(db(), today, {});
    ASSERT_TRUE(groups.done);
    ASSERT_EQ(groups.rows.size(), 4);
    const auto columns = slips::SlipStatColumns(db(), groups.rows.columns(), S("组  号"), S("SFXM"), S("YPHJ00"));
    const SlipCards cards = GroupCards(groups.rows, columns);
    ASSERT_EQ(cards.cards.size(), 4u);
    EXPECT_EQ(cards.columns, 2);
    EXPECT_EQ(cards.cards[0].heading, S("组号:1    记帐单数量：1    单位:元"));
    EXPECT_EQ(cards.cards[0].items.size(), 2u);
    // Group 2 of class 1 has no examination: its card shows one item.
    ASSERT_EQ(cards.cards[1].items.size(), 1u);
    EXPECT_EQ(cards.cards[1].items[0], std::make_pair(S("西药费"), S("20.00")));
    EXPECT_EQ(cards.cards[3].totals, S("总金额:42.00 自付金额：3.70 实际记帐：38.30"));
    const slips::BatchRun city = SlipGroupStatistics(db(), today, {102});
    ASSERT_EQ(city.rows.size(), 2);
    EXPECT_EQ(city.rows[1].money(u"XMHJ00"), slipYuan("7"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_GHKSTJ") + count("SELECT COUNT(*) FROM BM_YYSFTJ"), 0);
}

// The reimbursement table of the provincial and the city patients against the invoices' sums.
TEST_F(PublicMedicalSlipsTest, TheReimbursementTableSumsEachPatientsInvoices)
{
    invoice(801, "10", "5");
    invoice(801, "2");
    invoice(803, "7");
    invoice(802, "99", "0", "20261101");
    const slips::BatchRun prov = ReimbursementTable(db(), S("20261201"), S("20261231"), true);
    ASSERT_TRUE(prov.done);
    ASSERT_EQ(prov.rows.size(), 2);
    EXPECT_EQ(prov.rows[0].str(u"BRXM00"), S("甲"));
    EXPECT_EQ(prov.rows[0].str(u"GFZH00"), S("12301"));
    EXPECT_EQ(prov.rows[0].integer(u"SFXM78"), 2);
    EXPECT_EQ(prov.rows[0].money(u"YPHJ00"), slipYuan("12"));
    EXPECT_EQ(prov.rows[0].money(u"SFXM01"), slipYuan("5"));
    EXPECT_EQ(prov.rows[0].money(u"XMHJ00"), slipYuan("17"));
    EXPECT_EQ(prov.rows[0].money(u"SFXM79"), slipYuan("1.2"));
    EXPECT_EQ(prov.rows[0].money(u"SFXM80"), slipYuan("15.8"));
    EXPECT_EQ(prov.rows[1].str(u"BRXM00"), S("合计"));
    const slips::BatchRun city = ReimbursementTable(db(), S("20261201"), S("20261231"), false);
    ASSERT_EQ(city.rows.size(), 2);
    EXPECT_EQ(city.rows[1].money(u"XMHJ00"), slipYuan("7"));
}

// The unit summary by invoice item: a unit's patient's settlements, account and self-paid parts;
// its item columns captioned by level.
TEST_F(PublicMedicalSlipsTest, TheUnitSummarySumsUnitPatientsSettlements)
{
    write("INSERT INTO BM_TYDWB0 (DWID00, DWMC00, SFYX00) VALUES (61, '港务', 'Y')");
    write("UPDATE BM_BRXXB0 SET TYDWID = 61 WHERE BRID00 = 801");
    const qint64 a = invoice(801, "10", "5");
    invoice(802, "20");
    write("UPDATE SF_JZB000 SET JZJE00 = 12 WHERE JZDH00 = :a", {{S("a"), a}});
    write("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:a, 1, '西药费', 10), (:a, 2, '检查费', 5)", {{S("a"), a}});
    const slips::BatchRun run = UnitSlipSummary(db(), S("20261214"), S("20261214"), 0);
    ASSERT_TRUE(run.done);
    ASSERT_EQ(run.rows.size(), 2);
    EXPECT_EQ(run.rows[0].str(u"BRXM00"), S("甲"));
    EXPECT_EQ(run.rows[0].integer(u"SFXM78"), 1);
    EXPECT_EQ(run.rows[0].money(u"SFXM79"), slipYuan("12"));
    EXPECT_EQ(run.rows[0].money(u"SFXM80"), slipYuan("3"));
    EXPECT_EQ(run.rows[0].money(u"SFXM02"), slipYuan("5"));
    EXPECT_EQ(run.rows[1].str(u"BRXM00"), S("合计"));
    write("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('02', '医技', 5), ('0201', '放射', 1)");
    EXPECT_EQ(UnitSummaryCaption(db(), S("SFXM02"), 0), S("检查费"));
    EXPECT_EQ(UnitSummaryCaption(db(), S("SFXM02"), 1), S("医技"));
    EXPECT_EQ(UnitSummaryCaption(db(), S("SFXM01"), 2), S("放射"));
    EXPECT_EQ(UnitSummaryCaption(db(), S("SFXM09"), 0), QString());
    EXPECT_EQ(UnitSummaryCaption(db(), S("SFXM100"), 0), QString());
}

} // namespace
} // namespace his::accounts
