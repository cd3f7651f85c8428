// The day lists handed to the patient: the query and its restriction, the layout choice, the
// totals and ratios, the two-up fills, the barcode, the prescription list's batch and the
// treatment slips' serials, and the special prints' queries.
#include "slips/engine/DayLists.h"
#include "slips/engine/PatientSlips.h"

#include "platform/core/Text.h"
#include "slips/DayListSeed.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>

namespace his::slips {
namespace {

// Gives each test the day-list seed. The helper lists() shortens every found row to list number
// and record number, so one string list checks which rows came back and in what order.
class DayListsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because the seed writes through the db() that the base class
        // provides.
        EngineDbTest::SetUp();
        test::day_list_seed::seedDayLists(db());
    }
    QStringList lists(const DayListCriteria& c)
    {
        QStringList out;
        for (const db::Row& r : QueryDayLists(db(), DayListConditionOf(c)))
            out << r.str(u"QDH000") + S("/") + r.str(u"BRBLH0");
        return out;
    }
    // The default range covers both seeded charge days. The texts must be in ISO form, since any
    // other form parses to an invalid date.
    DayListCriteria range(const char* from = "2026-12-12", const char* to = "2026-12-14")
    {
        DayListCriteria c;
        c.from = QDate::fromString(S(from), Qt::ISODate);
        c.to = QDate::fromString(S(to), Qt::ISODate);
        return c;
    }
};

TEST_F(DayListsTest, ListsAreFoundByPrefixOrExactlyWithTheWholeLastDay)
{
    // All blank: every settled list of the range, by list number and patient.
    EXPECT_EQ(lists(range()), (QStringList{S("20261212/BL801"), S("20261214/BL801"), S("20261214/BL8020")}));
    // An empty text leaves that condition out; exact switches the typed texts from prefix to whole
    // comparison.
    struct Case {
        const char *listNo, *name, *record, *card;
        bool exact;
        QStringList expected;
    };
    // The prefix BL80 fits both BL801 and BL8020, while the exact BL80 fits neither. List numbers
    // are the charge day, so 202612 finds all three lists. Patient 803 appears in none of the rows
    // because the charge has no settlement.
    const Case cases[] = {
        {"", "", "BL80", "", false, {S("20261212/BL801"), S("20261214/BL801"), S("20261214/BL8020")}},
        {"", "", "BL80", "", true, {}},   // exact: padded to 30, compared whole
        {"", "", "BL801", "", true, {S("20261212/BL801"), S("20261214/BL801")}},
        {"202612", "", "", "", false, {S("20261212/BL801"), S("20261214/BL801"), S("20261214/BL8020")}},
        {"", "赵", "", "", false, {S("20261214/BL8020")}},
        {"", "赵", "", "", true, {}},
        {"", "", "", "C801", false, {S("20261212/BL801"), S("20261214/BL801")}},
        {"", "", "", "C802", false, {}},   // a card not in use finds nothing
        {"", "", "", "' OR '1'='1", false, {}},
        {"%", "", "", "", false, {}},      // a typed wildcard is a character
    };
    for (const Case& k : cases) {
        // The trace leaves out the exact flag, so the two BL80 rows, and likewise the two 赵 rows,
        // print the same text on failure.
        SCOPED_TRACE(std::string(k.listNo) + "|" + k.name + "|" + k.record + "|" + k.card);
        DayListCriteria c = range();
        c.listNo = S(k.listNo);
        c.name = S(k.name);
        c.recordNo = S(k.record);
        c.cardNo = S(k.card);
        c.exact = k.exact;
        EXPECT_EQ(lists(c), k.expected);
    }
    // Both ends count: a range of one day returns that day's two lists. A range that ends before
    // it starts is simply empty, not an error.
    EXPECT_EQ(lists(range("2026-12-14", "2026-12-14")), (QStringList{S("20261214/BL801"), S("20261214/BL8020")}));
    EXPECT_TRUE(lists(range("2026-12-14", "2026-12-13")).isEmpty());
}

TEST_F(DayListsTest, TheRestrictionRefusesQueriesWithoutAPatient)
{
    // An operator alone is enough as long as the query is not exact. Once it is, the second
    // argument decides which message comes back and which entries lift the refusal.
    DayListCriteria c = range();
    c.operatorName = S("收费甲");
    EXPECT_TRUE(DayListQueryRefusal(c, false).isEmpty());
    c.exact = true;
    EXPECT_EQ(DayListQueryRefusal(c, false), S("不能直接点查询，请输入姓名或单号，病历号再查询"));
    EXPECT_EQ(DayListQueryRefusal(c, true), S("不能直接选择操作员查询，先读卡或输入姓名病历号等"));
    // A card number satisfies the check made with true but not the one made with false; that one
    // gives way only when the record number is added.
    c.cardNo = S("C801");
    EXPECT_TRUE(DayListQueryRefusal(c, true).isEmpty());
    EXPECT_EQ(DayListQueryRefusal(c, false), S("不能直接点查询，请输入姓名或单号，病历号再查询"));
    c.recordNo = S("BL801");
    EXPECT_TRUE(DayListQueryRefusal(c, false).isEmpty());
}

TEST_F(DayListsTest, TheDetailAndTheTotalsOfAList)
{
    const db::ResultSet found = QueryDayLists(db(), DayListConditionOf(range("2026-12-14", "2026-12-14")));
    ASSERT_EQ(found.size(), 2);
    // The first list is patient 801's for 12-14. Its detail holds only the line of charge 4002,
    // although charge 4001 of 12-12 belongs to the same settlement.
    const db::ResultSet items = DayListDetail(db(), found[0]);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].str(u"XMMC00"), S("阿莫西林"));
    EXPECT_EQ(items[0].str(u"FPXMMC"), S("西药费"));
    // 12.35 at a ratio of 0.20 pays 2.47 and prints 20 in the "%" column.
    const DayListTotals t = DayListTotalsOf(items);
    EXPECT_EQ(t.total.toString(2), S("12.35"));
    EXPECT_EQ(t.selfPay.toString(2), S("2.47"));
    EXPECT_EQ(RatioPercentText(items[0].money(u"ZFBL00")), S("20"));
    // The list row carries the amount of its day, 12.35, and not the 42.35 of the settlement.
    EXPECT_EQ(found[0].money(u"HJJE00").toString(2), S("12.35"));
    EXPECT_EQ(found[1].integer(u"FBBH00"), 3);
    // Of the three fee classes tried, only class 2 shows the self-paid part.
    EXPECT_TRUE(DayListShowsSelfPay(2));
    EXPECT_FALSE(DayListShowsSelfPay(1));
    EXPECT_FALSE(DayListShowsSelfPay(3));
    EXPECT_EQ(DayListRangeText(S("20240301"), S("20240303")), S("2024年03月01日 至 2024年03月03日"));
    EXPECT_EQ(DayListTotalText(Money::fromYuan(0)), S("0.00 元"));
}

// The special prints show PRICE_TEXT in the price column and leave every other column, and the
// lines' order, as they were.
TEST(DayListPriceText, ThePriceColumnShowsThePriceWithItsRatio)
{
    db::ResultSet lines({S("XMMC00"), S("XMDJ00"), S("ZFBL00"), S("PRICE_TEXT")});
    lines.append({db::Value(S("血常规")), db::Value(S("12.5")), db::Value(S("0.1")), db::Value(S("12.5000[0.10]"))});
    // With no ratio the brackets stay empty. The ratio column itself must still be null
    // afterwards, not an empty text or zero.
    lines.append({db::Value(S("挂号费")), db::Value(S("3")), db::Value(), db::Value(S("3.0000[]"))});
    const db::ResultSet shown = PriceTextShown(lines);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.columns(), lines.columns());
    EXPECT_EQ(shown[0].str(u"XMDJ00"), S("12.5000[0.10]"));
    EXPECT_EQ(shown[0].str(u"XMMC00"), S("血常规"));
    EXPECT_EQ(shown[0].str(u"ZFBL00"), S("0.1"));
    EXPECT_EQ(shown[1].str(u"XMDJ00"), S("3.0000[]"));
    EXPECT_TRUE(shown[1].isNull(u"ZFBL00"));
}

TEST(DayListLayoutChoice, EachCodeButtonAndSite)
{
    // Each expectation names either a form with its report or a template file; the other fields
    // must come back empty.
    struct Case {
        const char* setup;
        DayListButton button;
        const char *hospital, *site, *form, *report, *file;
    };
    // For the summary button the place outranks the code: FYQD alone gives a template file, but
    // hospital 940261 or site 970683 or 970958 turns it into a form. Site 970958 does the same for
    // code N. For the invoice button, 970683 is given as the hospital, not as the site. Codes
    // without a rule for the button, such as y or YNY with All, fall back to the standard form.
    const Case cases[] = {
        {"Y", DayListButton::Current, "", "", "TfrmZYSF_PreviewZYRQD_DL", "QuickRep", ""},
        {"Y", DayListButton::All, "", "", "TfrmBQ_PreviewRQD_QL", "QuickRep", ""},
        {"Y", DayListButton::Summary, "", "", "TfrmMZSF_HZFYMX_Preview", "QuickRep", ""},
        {"NY", DayListButton::Current, "", "", "TfrmZYSF_PreviewZYRQD_DL_small", "QuickRep", ""},
        {"NY", DayListButton::All, "", "", "TfrmBQ_PreviewRQD1", "QuickRep", ""},
        {"NY", DayListButton::Summary, "", "", "TfrmMZSF_HZFYMX_Preview_small", "QuickRep", ""},
        {"YN", DayListButton::All, "", "", "TfrmBQ_PreviewRQD_NEW", "QuickRep", ""},
        {"YN", DayListButton::Summary, "", "", "TfrmMZSF_PreviewRQD_new", "QuickRep", ""},
        {"RASKEN", DayListButton::Current, "", "", "TfrmMZSF_PreviewRQD_new", "QuickRep1", ""},
        {"RASKEN", DayListButton::All, "", "", "TfrmBQ_PreviewRQD_NEW", "QuickRep1", ""},
        {"FYQD", DayListButton::Current, "", "", "", "", "MZFYRQD.fr3"},
        {"FYQD", DayListButton::All, "", "", "", "", "MZFYRQD.fr3"},
        {"FYQD", DayListButton::Summary, "", "", "", "", "门诊汇总清单.fr3"},
        {"FYQD", DayListButton::Summary, "940261", "", "TfrmMZSF_PreviewRQD_new", "QuickRep", ""},
        {"FYQD", DayListButton::Summary, "", "970683", "TfrmMZSF_HZFYMX_Preview", "QuickRep", ""},
        {"FYQD", DayListButton::Summary, "", "970958", "TfrmMZSF_HZFYMX_Preview", "QuickRep_xp", ""},
        {"N", DayListButton::Summary, "", "970958", "TfrmMZSF_HZFYMX_Preview", "QuickRep_xp", ""},
        {"N", DayListButton::Current, "", "", "TfrmMZSF_PreviewRQD", "QuickRep", ""},
        {"y", DayListButton::All, "", "", "TfrmBQ_PreviewRQD", "QuickRep", ""},   // compared exactly
        {"YNY", DayListButton::All, "", "", "TfrmBQ_PreviewRQD", "QuickRep", ""},
        // The invoice windows' own choice: "YNY" is theirs, "NY" is not, "FYQD" at 970683 is standard.
        {"Y", DayListButton::Invoice, "", "", "TfrmZYSF_PreviewZYRQD_DL", "QuickRep", ""},
        {"YN", DayListButton::Invoice, "", "", "TfrmMZSF_PreviewRQD_new", "QuickRep", ""},
        {"RASKEN", DayListButton::Invoice, "", "", "TfrmMZSF_PreviewRQD_new", "QuickRep1", ""},
        {"YNY", DayListButton::Invoice, "", "", "TfrmMZSF_PreviewRQD_KOVA", "QuickRep", ""},
        {"FYQD", DayListButton::Invoice, "", "", "", "", "门诊发票日清单.fr3"},
        {"FYQD", DayListButton::Invoice, "970683", "", "TfrmMZSF_PreviewRQD", "QuickRep", ""},
        {"NY", DayListButton::Invoice, "", "", "TfrmMZSF_PreviewRQD", "QuickRep", ""},
        {"N", DayListButton::Invoice, "", "", "TfrmMZSF_PreviewRQD", "QuickRep", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " " + std::to_string(int(c.button)) + " " + c.hospital + c.site);
        const DayListLayout l = ChooseDayListLayout(S(c.setup), c.button, S(c.hospital), S(c.site));
        EXPECT_EQ(l.form, S(c.form));
        EXPECT_EQ(l.report, S(c.report));
        EXPECT_EQ(l.templateFile, S(c.file));
    }
}

TEST(DayListSlots, TwoUpAndTwoColumnKeepTheRowOrder)
{
    using P = std::vector<std::pair<int, int>>;
    // The numbers are row indexes and -1 marks an empty slot. Both layouts share the pairs in
    // lines; only the foot slots are expected separately.
    struct Case {
        int n;
        P lines;
        int upLeft, upRight, colLeft, colRight;
    };
    // Up to two rows stay in the pairs, and even no rows give one blank pair. From three rows on,
    // the last row of an odd count or the last two of an even count move to the foot. With 4 rows,
    // the pair is 0 and 1, and the foot is 3 and 2 in the two-up layout but 2 and 3 in the
    // two-column one.
    const Case cases[] = {
        {0, {{-1, -1}}, -1, -1, -1, -1},
        {1, {{0, -1}}, -1, -1, -1, -1},
        {2, {{0, 1}}, -1, -1, -1, -1},
        {3, {{0, 1}}, 2, -1, 2, -1},
        {4, {{0, 1}}, 3, 2, 2, 3},
        {5, {{0, 1}, {2, 3}}, 4, -1, 4, -1},
        {6, {{0, 1}, {2, 3}}, 5, 4, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const SlotLines up = TwoUpSlots(c.n);
        EXPECT_EQ(up.lines, c.lines);
        EXPECT_EQ(up.footLeft, c.upLeft);
        EXPECT_EQ(up.footRight, c.upRight);
        const SlotLines col = TwoColumnSlots(c.n);
        EXPECT_EQ(col.lines, c.lines);
        EXPECT_EQ(col.footLeft, c.colLeft);
        EXPECT_EQ(col.footRight, c.colRight);
    }
}

TEST(DayListTexts, LongTextsBreakFromTheEnd)
{
    // A space follows each full group counted from the start of the text: 23 letters break after
    // 11 and 22. A text of exactly 11 therefore ends in a space. The width counts characters, not
    // bytes, as the Chinese name shows.
    EXPECT_EQ(BreakEvery(S("ABCDEFGHIJKLMNOPQRSTUVW"), 11), S("ABCDEFGHIJK LMNOPQRSTUV W"));
    EXPECT_EQ(BreakEvery(S("ABCDEFGHIJK"), 11), S("ABCDEFGHIJK "));
    EXPECT_EQ(BreakEvery(S("阿莫西林胶囊"), 4), S("阿莫西林 胶囊"));
    EXPECT_EQ(BreakEvery(QString(), 12), QString());
}

TEST(PrescriptionBarcode, Code128COfARegistrationNumber)
{
    // Start C (211232), 12 (112232), 34 (131123), check (105 + 12 + 2*34) % 103 = 82 (121241), stop.
    const std::vector<int> expected = {2, 1, 1, 2, 3, 2, 1, 1, 2, 2, 3, 2, 1, 3, 1, 1, 2, 3,
                                       1, 2, 1, 2, 4, 1, 2, 3, 3, 1, 1, 1, 2};
    EXPECT_EQ(Code128CWidths(S("1234")), expected);
    // Code set C encodes digits in pairs, so an odd count is filled up with a leading zero. A text
    // with a letter, or an empty one, yields no bars at all.
    EXPECT_EQ(Code128CWidths(S("234")), Code128CWidths(S("0234")));
    EXPECT_TRUE(Code128CWidths(S("12A4")).empty());
    EXPECT_TRUE(Code128CWidths(QString()).empty());
    // Every symbol character is 11 modules with an even bar total.
    const std::vector<int> w = Code128CWidths(S("202612120061"));
    // Twelve digits make six pairs; with the start and check characters that is eight symbols of
    // six widths, plus seven widths for the stop, 55 in all.
    ASSERT_EQ(w.size(), size_t(6 * 8 + 7));
    // The last pass, at 48, covers the first six widths of the stop pattern (2, 3, 3, 1, 1, 1),
    // which also sum to 11. The seventh is the closing bar and is left out.
    for (size_t at = 0; at + 6 < w.size(); at += 6) {
        EXPECT_EQ(w[at] + w[at + 1] + w[at + 2] + w[at + 3] + w[at + 4] + w[at + 5], 11);
        EXPECT_EQ((w[at] + w[at + 2] + w[at + 4]) % 2, 0);
    }
}

TEST(PrescriptionListBar, TenUnitsPerByteUpToTheFirstSpace)
{
    // In GBK a Chinese character takes two bytes, so three of them and the space are 7 bytes, or
    // 70 units. The space itself counts: A1 with its space gives 30. Text without a space gives 0,
    // and so does blank text, although its first character is a space.
    EXPECT_EQ(PrescriptionWindowBarUnits(S("西药费 ")), 70);
    EXPECT_EQ(PrescriptionWindowBarUnits(S("A1 窗口")), 30);
    EXPECT_EQ(PrescriptionWindowBarUnits(S("西药房窗口")), 0);
    EXPECT_EQ(PrescriptionWindowBarUnits(S("   ")), 0);
    EXPECT_EQ(PrescriptionWindowBarUnits(QString()), 0);
}

TEST(PrescriptionListKeys, ReprintMarkAndEmptyNumber)
{
    // The leading 补 marks a reprint and is cut off the number. When nothing is left, the key
    // becomes 0 instead of an empty text.
    EXPECT_EQ(PrescriptionListKeyOf(S("补202612120061")).registrationNo, S("202612120061"));
    EXPECT_TRUE(PrescriptionListKeyOf(S("补202612120061")).reprint);
    EXPECT_FALSE(PrescriptionListKeyOf(S("202612120061")).reprint);
    EXPECT_EQ(PrescriptionListKeyOf(QString()).registrationNo, S("0"));
    EXPECT_EQ(PrescriptionListKeyOf(S("补")).registrationNo, S("0"));
}

TEST(RecordCoverMargins, TheSettingGivesTopAndLeft)
{
    // An empty setting falls back to 10 and 10, whereas a setting with one number or a non-number
    // gives no value, so the caller can tell a missing entry from a wrong one.
    EXPECT_EQ(CoverMarginsOf(QString()), (std::pair{10.0, 10.0}));
    EXPECT_EQ(CoverMarginsOf(S("15,20")), (std::pair{15.0, 20.0}));
    EXPECT_EQ(CoverMarginsOf(S("15, 20")), (std::pair{15.0, 20.0}));
    EXPECT_FALSE(CoverMarginsOf(S("15")).has_value());
    EXPECT_FALSE(CoverMarginsOf(S("a,20")).has_value());
}

TEST_F(DayListsTest, ThePrescriptionListBatchIsReadAndLeavesNoRows)
{
    // The settlement alone selects the lines, so the charges of both days appear in one batch.
    const PrescriptionListLines p = CollectPrescriptionList(db(), S("5001"), S("202612120061"));
    ASSERT_TRUE(p.userMessage.isEmpty()) << p.userMessage.toStdString();
    QStringList shown;
    for (const db::Row& r : p.lines)
        shown << r.str(u"FYCK00") + S("|") + r.str(u"MC0000") + S("|") + r.str(u"JE0000");
    // Each bill item opens with a heading row, its name followed by a space, and the item rows
    // below leave that column empty. The medicine comes first although it was charged two days
    // later, so the order does not follow the charge date.
    EXPECT_EQ(shown, (QStringList{S("西药费 ||"), S("|阿莫西林 0.25g|12.35"), S("治疗费 ||"), S("|换药 小|30.00")}));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZCFQD_TEMP00")).toInt(), 0);
    // An unknown settlement is reported through the message, and the work table must be empty on
    // this path too.
    const PrescriptionListLines missing = CollectPrescriptionList(db(), S("9999"), S("0"));
    EXPECT_EQ(missing.userMessage, S("该结算单不存在!"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZCFQD_TEMP00")).toInt(), 0);
}

// Adds two slip kinds on top of the day-list seed: Z1 starts at serial 41 and takes item 302, Z2
// starts at 7 and takes item 303. Item 301 belongs to neither, so a charge with that item alone
// has no slip.
class TreatmentSlipTest : public DayListsTest {
protected:
    void SetUp() override
    {
        DayListsTest::SetUp();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('Z1', '换药室', 41), ('Z2', '注射室', 7)"));
        db().exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (302, 'Z1'), (303, 'Z2')"));
        s.commit();
    }
};

TEST_F(TreatmentSlipTest, SlipsOfTwoChargesCarryConsecutiveSerials)
{
    EXPECT_EQ(TreatmentSlipCodes(db(), 801, 4001), QStringList{S("Z1")});
    EXPECT_TRUE(TreatmentSlipCodes(db(), 801, 4002).isEmpty());   // no slip items
    // XMXLH0 holds the next serial to hand out: the first slip prints 41, the second 42, and 43 is
    // left in the table. Taking the same slip of the same charge again uses up a new serial.
    const auto first = TakeTreatmentSlip(db(), 801, 4001, S("Z1"), S("2026-12-14"), S("G01"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->lines, (QStringList{S("序列号:41"), S("日期： 2026-12-14"), S("挂号号:202612120061"), S("姓名： 王五"),
                                         S("项目:  换药室"), S("金额:  30.00"), S("操作员:G01")}));
    const auto second = TakeTreatmentSlip(db(), 801, 4001, S("Z1"), S("2026-12-14"), S("G01"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->serial, 42);
    EXPECT_EQ(db().queryValue(S("SELECT XMXLH0 FROM BM_YYHSXM WHERE BH0000 = 'Z1'")).toInt(), 43);
    // Charge 4001 has no item of kind Z2, so there is no slip to take.
    EXPECT_FALSE(TakeTreatmentSlip(db(), 801, 4001, S("Z2"), S("2026-12-14"), S("G01")).has_value());
}

// A charge's slips take the items of the charge documents attached to its prescriptions too, each
// document once, even when a prescription names the charge itself.
TEST_F(TreatmentSlipTest, AttachedChargeDocumentsPrintWithTheCharge)
{
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZID00, BRID00, MZH000, HJJE00, ZFJE00, CZYXM0, CZRQ00, CZSJ00) "
                    "VALUES (4009, 5001, 61, 801, 'MZ61', 5, 0, '收费甲', '20261214', '09:20:00')"));
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, ZFBL00) "
                    "VALUES (4009, 9, 303, '注射', '次', 5, 1, 5, 0, 0)"));
        // Two prescriptions of charge 4002 name the same document 4009, one of charge 4001 names
        // the charge itself, and one names nothing. Counting per prescription would double the
        // amounts to 10.00 and 60.00.
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, DJH000, FJFDJH) VALUES "
                    "('A1', '1', 801, 4002, 4009), ('A2', '1', 801, 4002, 4009), ('A3', '1', 801, 4001, 4001), "
                    "('A4', '1', 801, 4001, NULL)"));
        s.commit();
    }
    // Item 301 of charge 4002 has no slip kind; Z2 comes from the attached document 4009 alone.
    EXPECT_EQ(TreatmentSlipCodes(db(), 801, 4002), QStringList{S("Z2")});
    const auto attached = TakeTreatmentSlip(db(), 801, 4002, S("Z2"), S("2026-12-14"), S("G01"));
    ASSERT_TRUE(attached.has_value());
    EXPECT_EQ(attached->lines.at(5), S("金额:  5.00"));
    const auto own = TakeTreatmentSlip(db(), 801, 4001, S("Z1"), S("2026-12-14"), S("G01"));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->lines.at(5), S("金额:  30.00"));
}

// Stations printing slips of one item at once, each on its own connection, never print one serial.
TEST_F(TreatmentSlipTest, StationsAtOnceNeverShareASerial)
{
    // Guards serials, which all threads append to. The failure counter is atomic because it is
    // raised outside the lock.
    std::mutex m;
    std::vector<qint64> serials;
    std::atomic<int> failed{0};
    std::vector<std::thread> stations;
    // 6 stations with 20 takes each use up 120 serials, from 7 to 126, and leave 127 as the next.
    constexpr int Stations = 6, Takes = 20;
    for (int d = 0; d < Stations; ++d)
        stations.emplace_back([&, d] {
            auto conn = test::database().connect(S("Station%1").arg(d));
            for (int i = 0; i < Takes; ++i) {
                // An exception that left the thread function would end the whole test program, so
                // it is counted here and checked after the join.
                try {
                    const auto slip = TakeTreatmentSlip(*conn, 802, 4003, S("Z2"), S("2026-12-14"), S("G0%1").arg(d));
                    // The lock is taken only after the slip has been fetched. Held any earlier, it
                    // would make the stations take turns and the test could no longer show a
                    // shared serial.
                    const std::lock_guard lock(m);
                    // A missing slip is recorded as -1, which the comparison with the expected set
                    // then exposes.
                    serials.push_back(slip ? slip->serial : -1);
                } catch (...) {
                    failed++;
                }
            }
        });
    // All threads must have ended before the results are read, since the checks below take no
    // lock.
    for (std::thread& t : stations)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    std::set<qint64> expected;
    for (int k = 0; k < Stations * Takes; ++k)
        expected.insert(7 + k);
    // The set alone would hide duplicates; only together with the count of 120 does it prove that
    // each serial was given out once.
    EXPECT_EQ(serials.size(), size_t(Stations * Takes));
    EXPECT_EQ(std::set<qint64>(serials.begin(), serials.end()), expected);
    EXPECT_EQ(db().queryValue(S("SELECT XMXLH0 FROM BM_YYHSXM WHERE BH0000 = 'Z2'")).toInt(), 7 + Stations * Takes);
}

TEST_F(DayListsTest, TheSpecialListTakesTheOtherClassRatios)
{
    SpecialListCriteria c;
    c.from = QDate(2026, 12, 12);
    c.to = QDate(2026, 12, 14);
    // One row stands for a whole visit: visit 61 shows its first and last charge day and the 42.35
    // of both charges together.
    const db::ResultSet visits = QuerySpecialDayLists(db(), c);
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[0].str(u"MZH000"), S("MZ61"));
    EXPECT_EQ(visits[0].str(u"QSRQ00"), S("20261212"));
    EXPECT_EQ(visits[0].str(u"ZZRQ00"), S("20261214"));
    EXPECT_EQ(visits[0].money(u"HJJE00").toString(2), S("42.35"));
    // Ending a day earlier removes visit 62, whose only charge is on 12-14. The rows read before
    // stay in use below.
    c.to = QDate(2026, 12, 13);
    EXPECT_EQ(QuerySpecialDayLists(db(), c).size(), 1);

    // With false the lines keep their own ratios and the category name has no effect: the medicine
    // shows 0.20 and not the 0.10 set for 省直.
    const db::ResultSet own = SpecialListLines(db(), visits[0], false, S("省直"));
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own[1].str(u"PRICE_TEXT"), S("12.3500[0.20]"));
    EXPECT_EQ(DayListTotalsOf(own).selfPay.toString(2), S("2.47"));
    // With true the ratios of the named category replace the stored ones. For 省直 only item 301 has
    // one, so the self-paid part is 12.35 * 0.1 = 1.235, rounded to 1.24, while the total stays
    // 42.35.
    const db::ResultSet other = SpecialListLines(db(), visits[0], true, S("省直"));
    ASSERT_EQ(other.size(), 2);
    EXPECT_EQ(other[0].str(u"PRICE_TEXT"), S("10.0000[]"));   // no ratio for that class
    EXPECT_EQ(other[1].str(u"PRICE_TEXT"), S("12.3500[0.10]"));
    EXPECT_EQ(DayListTotalsOf(other).selfPay.toString(2), S("1.24"));
    EXPECT_EQ(DayListTotalsOf(other).total.toString(2), S("42.35"));
}

TEST_F(DayListsTest, TheInvoiceSpecialListNeverListsVoidedInvoices)
{
    {
        // Two invoices of the same day, one for each settlement, differ in PJZT00: only 6001 with
        // '0' may be listed.
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, DYRQ00, DYSJ00) VALUES "
                    "(6001, 6001, '0000601', '0', '20261214', '09:20:00'), (6002, 6002, '0000602', '1', '20261214', '10:20:00')"));
        s.commit();
    }
    InvoiceListCriteria c;
    c.from = QDate(2026, 12, 14);
    c.to = QDate(2026, 12, 14);
    const db::ResultSet found = QueryListInvoices(db(), c);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].integer(u"JZDH00"), 5001);
    // The quote is matched as plain text, so the condition finds nothing instead of widening the
    // query.
    c.regNo = S("' OR 1=1 --");
    EXPECT_TRUE(QueryListInvoices(db(), c).empty());
    // With false the date is that of the first charge. With true it is 12-14, which in this seed
    // is both the day of the last charge and that of the settlement.
    EXPECT_EQ(SettlementFeeDate(db(), 5001, false), S("2026-12-12"));
    EXPECT_EQ(SettlementFeeDate(db(), 5001, true), S("2026-12-14"));
    EXPECT_EQ(SettlementFeeDate(db(), 9999, false), QString());   // empty, never a code
    // Here the ratio comes from the named category: 市职工 has 0.5 for item 302, although the stored
    // line has 0.
    const db::ResultSet all = InvoiceListLines(db(), 5001, false, S("市职工"));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].str(u"PRICE_TEXT"), S("10.0000[0.50]"));
    // With true, only the medicine line of charge 4002 remains of the two.
    const db::ResultSet split = InvoiceListLines(db(), 5001, true, S("市职工"));
    ASSERT_EQ(split.size(), 1);
    EXPECT_EQ(split[0].str(u"XMMC00"), S("阿莫西林"));
}

} // namespace
} // namespace his::slips
