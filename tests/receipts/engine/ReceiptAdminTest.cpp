// Receipt administration: the type dictionary's cached save, requisitions and the start-up
// check, write-offs, the finance office's queries, the e-bill field mapping and the upload of
// the bills issued offline.
#include "common/engine/Lookups.h"
#include "invoice/engine/EBillService.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "receipts/engine/BillMapping.h"
#include "receipts/engine/ReceiptQueries.h"
#include "receipts/engine/ReceiptTypes.h"
#include "receipts/engine/Requisitions.h"
#include "receipts/engine/WriteOffs.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "support/BooksFromBeforeTheRule.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::receipts {
namespace {

// Every filter and print text below takes its day from this constant, so expected strings such as
// 2026-12-14 hold on any date. The sending-log test also expects a row dated by the service itself
// to carry this day, so changing it means keeping it in step with the date the engine works with.
const QDate Today(2026, 12, 14);

// Each test starts from the same small world: two hospitals, a charge office in each, three
// employees and six receipt types, with no books, requisitions or settlements. Tests add their own
// rows, act through the engine and then read the tables back with plain SQL. Many expectations are
// bare counts over this seed, such as six types, so a row added here changes results in several
// tests at once.
class ReceiptAdminTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('100001', '一院', '一院', '1'), "
                    "('100002', '二院', '二院', '1')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (101, '收费处', '101', '1', '100001'), "
                    "(201, '二院收费', '201', '1', '100002')"));
        // Cashier 1001 belongs to hospital 100001 through department 101, and 1002 to hospital
        // 100002 through 201. Keeping the two apart by name, department and hospital lets one
        // filter at a time be seen to work. Employee 2001 is the operator who saves write-offs and
        // sends batches.
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00) VALUES (1001, '1001', '张敏', '1', 101, '3'), "
                    "(1002, '1002', '李华', '1', 201, '3'), (2001, '2001', '王芳', '1', 101, '2')"));
        // The six types differ in the columns the selections read. Types 0, 1 and 7 are
        // overprinted and carry system code 4; 2 and 5 are not overprinted; 21 belongs to system 5
        // alone, and 7 to both. By MZZYBZ, 0 and 1 are outpatient, 2 and 7 shared, 21 inpatient,
        // and 5 counts as none of these.
        save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, PJSFTD, XTDM00, MZZYBZ, SFYX00, JLDW00, JLDWZH, ZXDW00, KCDW00, KCDWZH) VALUES "
                    "('0', '挂号单', 'Y', '4', '1', 'Y', '本', 100, '份', '箱', 10000), "
                    "('1', '门诊发票', 'Y', '4', '1', 'Y', '本', 100, '份', '箱', 10000), "
                    "('2', '预交金退款单', 'N', '4', '3', 'Y', '本', 50, '份', '箱', 5000), "
                    "('7', '预交金收据', 'Y', '4,5', '3', 'Y', '本', 100, '份', '箱', 10000), "
                    "('5', '缴款单', 'N', '4', '5', 'Y', '本', 100, '份', '箱', 10000), "
                    "('21', '住院发票', 'Y', '5', '2', 'Y', '本', 100, '份', '箱', 10000)"));
        save.commit();
    }
    // Each tuple gives book id, holder, type, current number, in-use flag and hospital. The
    // current number is bound to the start number as well, so each book stands at its first
    // receipt, and the end is fixed at 9999999. No stop date is set; a test that needs a finished
    // book has to update the row afterwards.
    void books(std::initializer_list<std::tuple<qint64, const char*, const char*, const char*, const char*, const char*>> rows)
    {
        db::SaveScope save(db());
        for (const auto& [id, holder, type, current, inUse, hospital] : rows)
            save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, YYID00, PJFFRQ, FSJKBZ) "
                        "VALUES (:id, :op, :sy, :lx, :dq, :dq, '9999999', :yy, '20261201', '1')"),
                      {{S("id"), id}, {S("op"), S(holder)}, {S("sy"), S(inUse)}, {S("lx"), S(type)}, {S("dq"), S(current)},
                       {S("yy"), S(hospital)}});
        save.commit();
    }
    // Reads a single value as trimmed text, so counts are compared as strings and padding in a
    // fixed-width column does not matter. For the same reason it cannot show whether trailing
    // blanks were stored.
    QString one(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
};

// ---- receipt types ----

TEST_F(ReceiptAdminTest, TypesAreAddedAndChangedInOneSaveAndANumberChangeUpdatesItsRow)
{
    ReceiptTypeCache cache;
    cache.load(db());
    ASSERT_EQ(cache.size(), 6);
    const int added = cache.append();
    // Cells are addressed by position in this list: 0 is the number, 1 the name, 2 the outpatient
    // or inpatient mark, 3 valid, 4 overprint, and 6 to 10 the units with their rates. The
    // defaults leave number, name and mark for the operator to fill in.
    EXPECT_EQ(cache.row(added).values, (QStringList{{}, {}, {}, S("Y"), S("N"), {}, S("本"), S("100"), S("份"), S("箱"), S("10000"), {}}));
    cache.setValue(added, 0, S("11"));
    cache.setValue(added, 1, S("门诊结算单"));
    cache.setValue(added, 2, S("共用"));
    // The hand-in sheet type's number 5 becomes 15: the same row, not a new one.
    int sheet = -1;
    for (int i = 0; i < cache.size(); ++i)
        if (cache.row(i).readKey == u"5")
            sheet = i;
    // The row is found by readKey, the number it had when loaded, and not by a fixed position.
    // That key has to survive the edit of column 0, because the save needs the old number to find
    // the row to update.
    ASSERT_GE(sheet, 0);
    EXPECT_EQ(cache.value(sheet, 2), S("无")) << "code 5 is shown as none";
    cache.setValue(sheet, 0, S("15"));
    ASSERT_FALSE(cache.CheckRows());
    const auto saved = cache.apply(db());
    ASSERT_TRUE(saved.ok) << saved.detail.toStdString();
    // Six seeded types and one appended make seven. Had the renumbered sheet been inserted as a
    // new row, the count would be eight and number 5 would still be there.
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0")), S("7"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0 WHERE PLBH00 = '5'")), S("0"));
    // This row was stored with mark 5, and only its number was edited. The cache shows the mark as
    // 无 and writes that word back as 0, so saving an edited row can change a stored code that
    // nobody touched.
    EXPECT_EQ(one(S("SELECT PLMC00 || '|' || MZZYBZ FROM BM_PJLXB0 WHERE PLBH00 = '15'")), S("缴款单|0")) << "none is saved as 0";
    // The mark was entered as the word 共用 and is stored as code 3. PY0000 was not entered at all:
    // the save derives it from the name, the pinyin initials of 门诊结算单 giving MZJSD.
    EXPECT_EQ(one(S("SELECT MZZYBZ || '|' || JLDWZH || '|' || KCDWZH || '|' || PY0000 FROM BM_PJLXB0 WHERE PLBH00 = '11'")),
              S("3|100|10000|MZJSD"));
    EXPECT_FALSE(cache.pending());
}

TEST_F(ReceiptAdminTest, CheckRowsStopsAtTheFirstBlankRequiredColumnFromTheTop)
{
    // Columns 5 and 11 are left out of the table because they may be blank, which is tried after
    // the loop.
    const struct {
        int column;
        const char* message;
    } cases[] = {{0, "票据类型号不能为空！"}, {1, "票据类型名称不能为空！"}, {2, "门诊住院备注不能为空！"},
                 {3, "是否有效不能为空！"},   {4, "票据是否套打不能为空！"}, {6, "计量单位不能为空！"},
                 {7, "计量单位转换率不能为空！"}, {8, "最小单位不能为空！"}, {9, "库存单位不能为空！"},
                 {10, "库存单位转换不能为空！"}};
    for (const auto& c : cases) {
        // A fresh cache per case keeps the blank of the previous case from being found first.
        // Nothing is applied, so the table itself stays intact throughout.
        ReceiptTypeCache cache;
        cache.load(db());
        // Row 1 (type 1) is broken; the edited row is the last one: the check walks every row.
        cache.setValue(1, c.column, S("  "));
        cache.setValue(5, 1, S("改名"));
        // The broken cell holds two spaces, so a value of blanks only counts as empty. The answer
        // names the first failing row and column, although the last row was changed as well.
        const auto blank = cache.CheckRows();
        ASSERT_TRUE(blank) << c.message;
        EXPECT_EQ(blank->message, S(c.message));
        EXPECT_EQ(blank->row, 1);
        EXPECT_EQ(blank->column, c.column);
    }
    // The unit counts of a row and the sheet count may stay blank.
    ReceiptTypeCache cache;
    cache.load(db());
    cache.setValue(0, 5, QString());
    cache.setValue(0, 11, QString());
    EXPECT_FALSE(cache.CheckRows());
    // A new row with only the defaults fails on its number first.
    const int added = cache.append();
    EXPECT_EQ(cache.CheckRows()->message, S("票据类型号不能为空！"));
    cache.setValue(added, 0, S("12"));
    cache.setValue(added, 1, S("新票据"));
    // Columns are checked from left to right. With number and name filled in, the mark in column 2
    // is the one required cell left blank, since the defaults already cover 3, 4 and 6 to 10.
    EXPECT_EQ(cache.CheckRows()->message, S("门诊住院备注不能为空！"));
}

TEST_F(ReceiptAdminTest, ADuplicateNumberIsReportedAsSuchAndKeepsTheCache)
{
    ReceiptTypeCache cache;
    cache.load(db());
    const int added = cache.append();
    for (const auto& [col, text] : {std::pair{0, "1"}, {1, "重复"}, {2, "门诊"}})
        cache.setValue(added, col, S(text));
    const auto saved = cache.apply(db());
    // CheckRows looks for blanks, and this row has none in a required column; the clash with the
    // seeded type 1 comes to light when the row is applied. It comes back as a result with a short
    // message for the operator and a separate detail text, not as an exception.
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, S("重复出错！"));
    EXPECT_FALSE(saved.detail.isEmpty());
    EXPECT_TRUE(cache.pending()) << "the cache stays for the operator to correct";
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0")), S("6"));
    // Cancelling drops the appended row, taking the cache from seven rows back to the six that
    // were loaded.
    cache.cancel();
    EXPECT_FALSE(cache.pending());
    EXPECT_EQ(cache.size(), 6);
}

TEST_F(ReceiptAdminTest, ATypeInUseIsNotDeleted)
{
    // One book of type 7 is enough to block its deletion. Type 21 has no book and can go.
    books({{1, "1001", "7", "0001", "Y", "100001"}});
    const TypeDelete used = deleteReceiptType(db(), S("7"));
    EXPECT_FALSE(used.ok);
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0 WHERE PLBH00 = '7'")), S("1"));
    EXPECT_TRUE(deleteReceiptType(db(), S("21")).ok);
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0 WHERE PLBH00 = '21'")), S("0"));
    // A name with a quote is a value, never SQL.
    EXPECT_TRUE(deleteReceiptType(db(), S("x' OR '1'='1")).ok);
    // Six types less 21 leave five. The quoted text matched no number, which still counts as
    // success, so an ok result does not prove that a row was removed. Spliced into the statement,
    // the same text would have emptied the table.
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLXB0")), S("5"));
}

// ---- requisitions and the start-up check ----

TEST_F(ReceiptAdminTest, ARequisitionCountsSingleReceiptsByTheChosenUnit)
{
    Requisitions desk(db(), 1001, S("100001"));
    EXPECT_EQ(desk.typeNames(), (QStringList{S("挂号单"), S("门诊发票"), S("预交金收据")})) << "overprint types of this system";
    // The units run from the largest to the smallest: stock unit, book, single receipt. They come
    // from the type's own row, so another type may offer other words.
    EXPECT_EQ(desk.unitsOf(S("门诊发票")), (QStringList{S("箱"), S("本"), S("份")}));
    const struct {
        const char* quantity;
        const char* unit;
        qint64 receipts;
    } cases[] = {{"2", "本", 200}, {"1", "箱", 10000}, {"5", "份", 5}};
    // The quantity is multiplied by the rate of the chosen unit: 2 本 at 100 each give 200
    // receipts, 1 箱 gives 10000, and 5 份 stay 5. The detail row stores that product, so readers of
    // FS0000 need no unit.
    for (const auto& c : cases) {
        const auto done = desk.add(S("门诊发票"), S(c.quantity), S(c.unit));
        ASSERT_TRUE(done.ok) << done.message.toStdString();
        EXPECT_EQ(one(S("SELECT FS0000 FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), done.number}}), QString::number(c.receipts));
        // The header starts in state 0, requested, and carries the hospital the desk was opened
        // for. It shares the number SLPJID with its detail row.
        EXPECT_EQ(one(S("SELECT SLZY00 || '|' || SQZT00 || '|' || QLYYID || '|' || SLRBZ0 FROM PJ_SLB000 WHERE SLPJID = :no"),
                      {{S("no"), done.number}}),
                  S("门诊发票领用申请|0|100001|0"));
    }
    // Zero in any spelling, a negative number and text are refused before anything is written. The
    // counts below prove it: three headers and three details, exactly those of the three good
    // cases.
    for (const char* zero : {"0", "00", "-1", "x"})
        EXPECT_FALSE(desk.add(S("门诊发票"), S(zero), S("本")).ok) << zero;
    EXPECT_FALSE(desk.add(S("住院发票"), S("1"), S("本")).ok) << "not offered here";
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLB000")), S("3"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLMXB0")), S("3"));
    const db::ResultSet list = desk.list();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].str(u"SQZT01"), S("申领"));
    EXPECT_EQ(list[0].str(u"ZWXM00"), S("张敏"));
    EXPECT_EQ(list[0].str(u"YYJC00"), S("一院"));
    // All three were added within moments of each other, so the descending number is what gives a
    // dependable order here.
    EXPECT_GT(list[0].integer(u"SLPJID"), list[1].integer(u"SLPJID")) << "newest first";
    EXPECT_EQ(Requisitions(db(), 1002, S("100002")).list().size(), 0) << "only one's own";
}

TEST_F(ReceiptAdminTest, OnlyARequisitionStillRequestedIsWithdrawn)
{
    Requisitions desk(db(), 1001, S("100001"));
    const qint64 open = desk.add(S("门诊发票"), S("1"), S("本")).number;
    const qint64 issued = desk.add(S("门诊发票"), S("2"), S("本")).number;
    {
        db::SaveScope save(db());
        // The state is set directly in the table, standing for a requisition that has moved past
        // the requested state 0.
        save.exec(S("UPDATE PJ_SLB000 SET SQZT00 = '1' WHERE SLPJID = :no"), {{S("no"), issued}});
        save.commit();
    }
    const auto refused = desk.withdraw(issued);
    EXPECT_FALSE(refused.ok);
    // A refused withdrawal must leave the detail as well as the header. Deleting details first and
    // checking the state afterwards would fail here.
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), issued}}), S("1"));
    // The requisition is still open, so the refusal can only come from the ownership check.
    // Knowing a number is not enough to withdraw it.
    EXPECT_FALSE(Requisitions(db(), 1002, S("100002")).withdraw(open).ok) << "not another's";
    ASSERT_TRUE(desk.withdraw(open).ok);
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLB000 WHERE SLPJID = :no"), {{S("no"), open}}), S("0"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM PJ_SLMXB0 WHERE SLPJID = :no"), {{S("no"), open}}), S("0"));
}

TEST_F(ReceiptAdminTest, TheStartUpCheckListsTheBooksOfTheLoginHospitalAndComparesExactly)
{
    // The seeded books break the rule of one in-use invoice book per holder: 30 and 32 are both
    // type 1 for cashier 1001. This object has to exist before those rows are inserted, and as a
    // named variable it lasts until the test ends.
    test::BooksFromBeforeTheRule twoInUse;   // two invoice books in use at two hospitals
    books({{30, "1001", "1", "0001005", "Y", "100001"},
           {31, "1001", "0", "8001003 ", "Y", "100001"},
           {32, "1001", "1", "0009001", "Y", "100002"},   // another hospital
           {33, "1001", "7", "7100001", "Y", "100001"},   // codes "4,5": not this system's alone
           {34, "1001", "2", "2001", "Y", "100001"},      // not overprint
           {35, "1001", "1", "0001500", "N", "100001"}}); // not in use
    // Whether a check is due depends on the employee alone: 1001 holds books in use, 1002 holds
    // none. The hospital comes in only when the books are listed.
    EXPECT_TRUE(currentReceiptCheckDue(db(), 1001));
    EXPECT_FALSE(currentReceiptCheckDue(db(), 1002));
    const auto list = booksToCheck(db(), 1001, S("100001"));
    // Books 30 and 31 pass every condition. Each of the other four fails just one, so dropping a
    // condition from the query would show up as an extra row.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].typeName, S("门诊发票"));
    EXPECT_EQ(list[0].current, S("0001005"));
    EXPECT_EQ(list[1].current, S("8001003 ")) << "as stored";
    EXPECT_TRUE(booksToCheck(db(), 1001, S("100003")).empty());
    // Answers are matched to books by position, and the result is the index of the first that
    // differs. The comparison is on exact text: 8001003 without its trailing blank fails at index
    // 1, and 1005 fails against 0001005 at index 0 although the numbers are equal. A missing
    // answer counts as a mismatch too.
    const struct {
        QStringList typed;
        std::optional<int> mismatch;
    } cases[] = {{{S("0001005"), S("8001003 ")}, std::nullopt},
                 {{S("0001005"), S("8001003")}, 1},
                 {{S("1005"), S("8001003 ")}, 0},
                 {{S("0001005")}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(firstMismatch(list, c.typed), c.mismatch) << c.typed.join(u'/').toStdString();
}

TEST_F(ReceiptAdminTest, WithTwoInvoiceBooksInUseTheFirstBookIsTheCurrentOne)
{
    // The later book was handed out first: the read must not follow the table's order.
    test::BooksFromBeforeTheRule twoInUse;
    books({{42, "1001", "1", "0002001", "Y", "100001"}, {41, "1001", "1", "0001007 ", "Y", "100001"}});
    // Book 41 wins over 42 by its lower id, although 42 was inserted first. The lookup also trims
    // the stored number, which ends in a blank here.
    EXPECT_EQ(common::GetCurrentReceiptNo(db(), S("1"), 1001), S("0001007"));
    const auto book = tables::ReceiptBooks::currentBook(db(), S("1"), 1001);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->number.trimmed(), S("0001007"));
    // A cashier without a book gets the text 0, not an empty string, so callers have to test for
    // that value.
    EXPECT_EQ(common::GetCurrentReceiptNo(db(), S("1"), 1002), S("0"));
}

// ---- write-offs ----

WriteOffEntry entry(const char* start, const char* end, const char* count, const char* valid, const char* voided)
{
    // Builds an entry that is consistent in everything the caller does not pass: 990.50 valid and
    // 10.00 voided add up to the total of 1000.50, and the period runs from ten days before Today.
    // The operation is left at its default, which saves a new write-off.
    WriteOffEntry e;
    e.typeNo = S("1");
    e.typeName = S("门诊发票");
    e.cashier = 1001;
    e.prefix = S("MZ");
    e.start = S(start);
    e.end = S(end);
    e.count = S(count);
    e.total = S("1000.50");
    e.validCount = S(valid);
    e.validAmount = S("990.50");
    e.voidCount = S(voided);
    e.voidAmount = S("10.00");
    e.firstDay = Today.addDays(-10);
    e.lastDay = Today;
    return e;
}

TEST_F(ReceiptAdminTest, AWriteOffRunIsCountedFromItsNumbersAndChecked)
{
    // The count includes both ends: 1100 - 1001 + 1 = 100. A reversed run gives 1001 - 1100 + 1 =
    // -98 and is not cut off at zero, so it stays recognisable. A blank end of the run gives a
    // blank count.
    EXPECT_EQ(runCount(S("1001"), S("1100")), S("100"));
    EXPECT_EQ(runCount(S("1100"), S("1001")), S("-98"));
    EXPECT_EQ(runCount(S(""), S("1100")), QString());
    // Each case breaks one thing in a good entry, and the order of the checks matters. The
    // reversed run also fails the sum, since 0 + 0 is not -98, yet the message about the end
    // number is expected, so that check has to come before the sum.
    const struct {
        WriteOffEntry e;
        const char* message;
    } cases[] = {
        {[] { auto e = entry("1001", "1100", "100", "98", "2"); e.typeNo.clear(); return e; }(), "请选择票据类型!"},
        {[] { auto e = entry("1001", "1100", "100", "98", "2"); e.cashier = 0; return e; }(), "请选择\"收费员\"!"},
        {entry("", "1100", "100", "98", "2"), "\"票据的起始号\"不能为空!"},
        {entry("1001", "", "100", "98", "2"), "\"票据的起始号\"不能为空!"},
        {entry("1001", "1100", "0", "98", "2"), "\"票据张数\"及\"总金额\"不能为空!"},
        {[] { auto e = entry("1001", "1100", "100", "98", "2"); e.total.clear(); return e; }(), "\"票据张数\"及\"总金额\"不能为空!"},
        {entry("1001", "1100", "100", "98", ""), "\"作废票据数\"及\"作废金额\"不能为空!"},
        {entry("1100", "1001", "-98", "0", "0"), "\"票据终止号\"不能小于\"起始号\"!"},
        {entry("1001", "1100", "100", "90", "2"), "\"有效票据数\"与\"作废票据数\"之和必须等于\"票据张数\"!"},
    };
    for (const auto& c : cases) {
        const auto refusal = checkWriteOff(c.e);
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(*refusal, S(c.message));
    }
    EXPECT_FALSE(checkWriteOff(entry("1001", "1100", "100", "98", "2")));
    EXPECT_FALSE(checkWriteOff(entry("1001", "1001", "1", "1", "0"))) << "a run of one";
    // Blank is not treated alike in both counts: a blank valid count reads as 0, so 0 + 100
    // matches the run, while a blank void count was refused above.
    EXPECT_FALSE(checkWriteOff(entry("1001", "1100", "100", "", "100"))) << "a blank valid count is 0";
}

TEST_F(ReceiptAdminTest, AWriteOffIsAddedChangedAndDeletedThroughTheProcedure)
{
    const auto added = saveWriteOff(db(), entry("1001", "1100", "100", "98", "2"), 2001);
    ASSERT_TRUE(added.ok) << added.message.toStdString();
    EXPECT_EQ(added.message, S("核销成功!"));
    // An empty type and cashier 0 mean no restriction, so only the days select here.
    WriteOffFilter f{Today, Today, {}, 0};
    db::ResultSet rows = listWriteOffs(db(), f);
    ASSERT_EQ(rows.size(), 1);
    const qint64 id = rows[0].integer(u"PJHXID");
    EXPECT_GT(id, 0);
    EXPECT_EQ(rows[0].integer(u"PJLYID"), 0);
    EXPECT_EQ(rows[0].str(u"SYRXM0"), S("张敏"));
    EXPECT_EQ(rows[0].str(u"CZRXM0"), S("王芳"));
    EXPECT_EQ(rows[0].money(u"ZJE000"), *Money::parse(u"1000.50"));
    EXPECT_EQ(rows[0].str(u"SYKSRQ"), S("20261204"));

    WriteOffEntry change = entry("1001", "1050", "50", "50", "0");
    // Operation 1 changes and 2 deletes the record named by writeOffId; the default adds. The new
    // run must still add up: 1050 - 1001 + 1 = 50, made of 50 valid and 0 voided.
    change.operation = S("1");
    change.writeOffId = id;
    const auto changed = saveWriteOff(db(), change, 2001);
    ASSERT_TRUE(changed.ok) << changed.message.toStdString();
    EXPECT_EQ(changed.message, S("修改成功!"));
    EXPECT_EQ(one(S("SELECT PJZS00 || '|' || PJZZH0 FROM BM_PJHXMX WHERE PJHXID = :id"), {{S("id"), id}}), S("50|1050"));
    // Filters: the type, the cashier, the days.
    EXPECT_EQ(listWriteOffs(db(), {Today, Today, S("7"), 0}).size(), 0);
    EXPECT_EQ(listWriteOffs(db(), {Today, Today, S("1"), 1002}).size(), 0);
    EXPECT_EQ(listWriteOffs(db(), {Today, Today, S("1"), 1001}).size(), 1);
    EXPECT_EQ(listWriteOffs(db(), {Today.addDays(1), Today.addDays(1), {}, 0}).size(), 0);
    ASSERT_TRUE(loadWriteOff(db(), id));

    WriteOffEntry gone = change;
    gone.operation = S("2");
    const auto deleted = saveWriteOff(db(), gone, 2001);
    ASSERT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, S("删除成功!"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJHXMX")), S("0"));
    // A write-off that is not there cannot be changed.
    const auto missing = saveWriteOff(db(), change, 2001);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains(S("核销记录不存在"))) << missing.message.toStdString();
    EXPECT_EQ(writeOffTypes(db()).size(), 4) << "outpatient and shared types";
}

// ---- the queries ----

TEST_F(ReceiptAdminTest, TheBookQueryFiltersByStateTypeHospitalHolderAndNumber)
{
    books({{50, "1001", "1", "0000150", "Y", "100001"},
           {51, "1001", "1", "0000090", "N", "100001"},
           {52, "1002", "0", "80A1", "Y", "100002"},
           {53, "1001", "7", "0000300", "N", "100001"},
           {54, "1001", "21", "0000150", "Y", "100001"}});
    {
        db::SaveScope save(db());
        // Book 53 gets a stop date, which is what sets it apart from 51; both have the in-use flag
        // N.
        save.exec(S("UPDATE BM_PJLYQK SET PJTZRQ = '20261210' WHERE PJLYID = 53"));
        save.commit();
    }
    // The ids are sorted as text before joining, so these expectations say which books are found
    // and nothing about the order of the query.
    const auto ids = [&](BookFilter f) {
        const BookResult r = queryBooks(db(), f);
        EXPECT_FALSE(r.refusal);
        QStringList out;
        for (const db::Row& row : r.rows)
            out << row.str(u"PJLYID");
        out.sort();
        return out.join(u',');
    };
    const auto with = [](auto edit) {
        BookFilter f;
        edit(f);
        return f;
    };
    // Book 54 is missing even without a filter, because its type 21 is an inpatient type and the
    // query covers outpatient and shared types.
    EXPECT_EQ(ids(BookFilter{}), S("50,51,52,53"));
    // The state is worked out from two columns: flag Y is 在用, flag N without a stop date is 未用,
    // and flag N with one is 已用.
    EXPECT_EQ(ids(with([](BookFilter& f) { f.state = S("在用"); })), S("50,52"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.state = S("未用"); })), S("51"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.state = S("已用"); })), S("53"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.typeNo = S("0"); })), S("52"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.hospitalId = S("100002"); })), S("52"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.holderName = S(" 张敏 "); })), S("50,51,53"));
    EXPECT_EQ(ids(with([](BookFilter& f) { f.start = S("100"); f.end = S("200"); })), S("50")) << "as numbers; 80A1 is no number";
    // Zero at both ends switches the number filter off, and so book 52, whose number 80A1 cannot
    // be read as a number, is back in the list.
    EXPECT_EQ(ids(with([](BookFilter& f) { f.start = S("0"); f.end = S("0"); })), S("50,51,52,53"));
    // A blank bound reads as 0. With a blank start the range is 0 to 100 and finds book 51 at 90;
    // with a blank end it is 200 to 0, which is refused below and not taken as open-ended.
    EXPECT_EQ(ids(with([](BookFilter& f) { f.start = S(""); f.end = S("100"); })), S("51"));
    const BookResult refused = queryBooks(db(), with([](BookFilter& f) { f.start = S("200"); f.end = S(""); }));
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(*refused.refusal, S("票据终止号不能小于起始号,请重新输入"));
    const db::ResultSet shown = queryBooks(db(), with([](BookFilter& f) { f.state = S("在用"); f.typeNo = S("1"); })).rows;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].str(u"PJZT00"), S("在用"));
    EXPECT_EQ(shown[0].str(u"SYRXM0"), S("张敏"));

    // The flag says whether all hospitals were chosen. If so, the title takes the login hospital
    // with (全部) after it; otherwise it takes the chosen hospital's name, trimmed, as the second
    // call shows.
    const PrintTexts all = bookPrintTexts(S("全 部"), true, S("一院"), S("全 部"), S("张敏"), S("在用"), S("王芳"), Today);
    EXPECT_EQ(all.title, S("一院(全部)门诊票据领用查询报表"));
    EXPECT_EQ(all.subtitle, S("     票据类型:全 部      领用人:张敏         状态:在用"));
    EXPECT_EQ(all.footer, S("审核人:_________    制表人: 王芳   制表时间:2026-12-14"));
    EXPECT_EQ(bookPrintTexts(S("二院 "), false, S("一院"), {}, {}, {}, {}, Today).title, S("二院门诊票据领用查询报表"));
}

TEST_F(ReceiptAdminTest, TheVoidLogTakesBothChosenDaysAndTheTypeByName)
{
    {
        db::SaveScope save(db());
        const std::tuple<int, const char*, const char*, const char*, const char*> voids[] = {
            {1, "1", "0001001", "20261212", "张敏"}, {2, "1", "0001002", "20261213", "张敏"},
            {3, "7", "7100001", "20261214", "李华"}, {4, "1", "0001003", "20261215", "张敏"}};
        for (const auto& [id, type, serial, day, who] : voids)
            save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, XM0000, DYRQ00, DYSJ00, CZYXM0) "
                        "VALUES (:id, :xh, '1', :lx, '票据作废', :rq, '10:00:00', :czy)"),
                      {{S("id"), id}, {S("xh"), S(serial)}, {S("lx"), S(type)}, {S("rq"), S(day)}, {S("czy"), S(who)}});
        // This row has state 0, so it is a receipt that was not voided. Its day lies inside the
        // ranges tried below, so it would appear if the query forgot the state.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, XM0000, DYRQ00) VALUES (9, '0001009', '0', '1', '陈立', '20261213')"));
        save.commit();
    }
    const auto ids = [&](VoidFilter f) {
        QStringList out;
        for (const db::Row& r : queryVoids(db(), f))
            out << r.str(u"PJH000");
        return out.join(u',');
    };
    EXPECT_EQ(ids({}), S("4,3,2,1")) << "newest first";
    // The first member switches the day range on. When it is false the dates are ignored, which is
    // why the other cases can leave them invalid.
    EXPECT_EQ(ids({true, QDate(2026, 12, 13), QDate(2026, 12, 14), {}, {}, {}}), S("3,2")) << "both days included";
    EXPECT_EQ(ids({true, QDate(2026, 12, 13), QDate(2026, 12, 13), {}, {}, {}}), S("2")) << "one day chosen twice";
    EXPECT_EQ(ids({false, {}, {}, S("李华"), {}, {}}), S("3"));
    EXPECT_EQ(ids({false, {}, {}, {}, S("0001002"), {}}), S("2"));
    EXPECT_EQ(ids({false, {}, {}, {}, {}, S("预交金收据")}), S("3"));
    EXPECT_EQ(ids({false, {}, {}, {}, {}, S("7")}), QString()) << "the name, not the number";
    EXPECT_EQ(ids({false, {}, {}, S("x' OR '1'='1"), {}, {}}), QString());
    EXPECT_EQ(voidTypes(db()).size(), 4);
}

TEST_F(ReceiptAdminTest, TheHandInQueryFiltersByStateCashierAndHospital)
{
    {
        db::SaveScope save(db());
        const std::tuple<int, const char*, const char*, const char*, const char*> sheets[] = {
            {701, "20261214", "08:00:00", "张敏", "100001"}, {702, "20261214", "12:00:00", "李华", "100002"},
            {703, "20261214", "16:00:00", "张敏", "100001"}, {704, "20261213", "16:00:00", "张敏", "100001"}};
        for (const auto& [no, day, time, who, hospital] : sheets)
            save.exec(S("INSERT INTO BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFYXM0, YYID00, PJBH00, JKJE00, QRBZ00) "
                        "VALUES (:no, :rq, :sj, :xm, :yy, '1', 10, :qr)"),
                      {{S("no"), no}, {S("rq"), S(day)}, {S("sj"), S(time)}, {S("xm"), S(who)}, {S("yy"), S(hospital)},
                       {S("qr"), no == 703 ? S("2") : S("0")}});
        // Sheet 701 counts as confirmed because this row exists, although its own QRBZ00 is 0.
        // Sheet 703 counts as cancelled through QRBZ00 = 2, and a sheet with neither is
        // unconfirmed.
        save.exec(S("INSERT INTO BM_JKQR00 (JKDH00, QRRQ00, QRSJ00, QRRY00, QRRYXM) VALUES (701, '20261214', '09:00:00', 2001, '王芳')"));
        save.commit();
    }
    const auto ids = [&](HandInFilter f) {
        QStringList out;
        for (const db::Row& r : queryHandIns(db(), f))
            out << r.str(u"JKDH00") + u':' + r.str(u"QRZT00");
        return out.join(u',');
    };
    HandInFilter f;
    // The times are left at their defaults, which cover the whole day from 00:00:00 to 23:59:59.
    // The same filter object is changed step by step from here on, so each expectation depends on
    // the assignments before it.
    f.from = f.to = Today;
    EXPECT_EQ(ids(f), S("701:已确认,702:未确认,703:已取消"));
    f.fromTime = S("10:00:00");
    EXPECT_EQ(ids(f), S("702:未确认,703:已取消"));
    f.fromTime = S("00:00:00");
    f.state = S("未确认");
    EXPECT_EQ(ids(f), S("702:未确认"));
    f.state = S("全部");
    f.cashierName = S("张敏");
    EXPECT_EQ(ids(f), S("701:已确认,703:已取消"));
    f.cashierName.clear();
    f.siteHospitalId = S("A00001");
    f.deptHospitalId = S("100002");
    EXPECT_EQ(ids(f), S("702:未确认")) << "a lettered site sees its department's hospital";
    // A numeric site does not narrow the list: 702 of hospital 100002 is shown again, even though
    // deptHospitalId is still set.
    f.siteHospitalId = S("100001");
    EXPECT_EQ(ids(f), S("701:已确认,702:未确认,703:已取消"));
    const PrintTexts t = handInPrintTexts(f, S("一院"), S("王芳"), Today);
    EXPECT_EQ(t.title, S("一院收费员缴款记录单"));
    EXPECT_EQ(t.subtitle, S("统计时间:2026-12-14 00:00:00 至 2026-12-14 23:59:59"));
}

TEST_F(ReceiptAdminTest, ThePosJournalChoicesMapToTypeAndState)
{
    {
        db::SaveScope save(db());
        // The five rows cover each pairing of kind 00 or 02 with state 1 or 0, plus one row in
        // state 2, so each named choice picks out exactly one row. The id also becomes the minute,
        // 09:01 to 09:05.
        const std::tuple<int, const char*, const char*, const char*> rows[] = {
            {1, "00", "1", "20.00"}, {2, "00", "0", "30.00"}, {3, "02", "1", "-5.00"}, {4, "02", "0", "-6.00"}, {5, "00", "2", "7.00"}};
        for (const auto& [id, kind, state, amount] : rows)
            save.exec(S("INSERT INTO SF_POSLSZ (XTGZH0, CZYXM0, JYLX00, ZT0000, JYJE00, CZRQ00, CZSJ00) "
                        "VALUES (:id, '张敏', :lx, :zt, :je, '20261214', :sj)"),
                      {{S("id"), id}, {S("lx"), S(kind)}, {S("zt"), S(state)}, {S("je"), *Money::parse(QString::fromLatin1(amount))},
                       {S("sj"), QStringLiteral("09:0%1:00").arg(id)}});
        save.commit();
    }
    PosFilter f{Today, Today, S("08:00:00"), S("17:00:00"), S("张敏"), {}};
    // The last case is a word that is not on offer. It has to give an empty list, because falling
    // back to every row would pass off a full journal as a filtered one.
    const struct {
        const char* choice;
        const char* ids;
    } cases[] = {{"全部", "5,4,3,2,1"}, {"已交款", "1"}, {"未交款", "2"}, {"已退款", "3"}, {"未退款", "4"}, {"已撤销", "5"}, {"别的", ""}};
    for (const auto& c : cases) {
        f.choice = S(c.choice);
        QStringList ids;
        for (const db::Row& r : queryPosJournal(db(), f))
            ids << r.str(u"XTGZH0");
        EXPECT_EQ(ids.join(u','), S(c.ids)) << c.choice;
    }
    f.choice = S("全部");
    // Refunds are stored as negative amounts, so a plain sum is enough: 20 + 30 - 5 - 6 + 7 = 46.
    EXPECT_EQ(posTotal(queryPosJournal(db(), f)), *Money::parse(u"46.00"));
    f.cashierName = S("李华");
    EXPECT_EQ(queryPosJournal(db(), f).size(), 0);
    f.cashierName.clear();
    f.fromTime = S("09:03:00");
    EXPECT_EQ(queryPosJournal(db(), f).size(), 3);
    EXPECT_EQ(posChoices().size(), 6);
    const PrintTexts t = posPrintTexts(f, S("一院"), S("王芳"), Today);
    EXPECT_EQ(t.title, S("一院收费员预交金交款POS流水帐"));
    EXPECT_EQ(t.subtitle, S("交费时间:2026-12-14 09:03:00 至 2026-12-14 17:00:00收费员:"));
    EXPECT_EQ(t.footer, S("审核人:                制表人: 王芳                       制表时间:2026-12-14"));
}

TEST_F(ReceiptAdminTest, TheStatementIsComputedInABatchThatIsRolledBack)
{
    {
        db::SaveScope save(db());
        // Settlement 9004 at 18:00 lies after the 17:00 limit. Its 9.00 would show up in both the
        // cashier's total and the grand total if the time were ignored.
        const std::tuple<int, int, const char*, const char*> settlements[] = {
            {9001, 1001, "09:00:00", "100.00"}, {9002, 1001, "10:00:00", "50.50"}, {9003, 1002, "11:00:00", "20.00"}, {9004, 1001, "18:00:00", "9.00"}};
        for (const auto& [no, who, time, amount] : settlements)
            save.exec(S("INSERT INTO SF_JZB000 (JZDH00, JZRQ00, JZSJ00, JZY000, HJJE00, ZFJE00) VALUES (:no, '20261214', :sj, :czy, :je, :je)"),
                      {{S("no"), no}, {S("sj"), S(time)}, {S("czy"), who}, {S("je"), *Money::parse(QString::fromLatin1(amount))}});
        save.commit();
    }
    StatementFilter f{Today, Today, S("08:00:00"), S("17:00:00"), {}, S("0")};
    const StatementResult all = runStatement(db(), f);
    ASSERT_TRUE(all.ok) << all.message.toStdString();
    // Rows come in pairs of heading and figures, so figures sit at the odd indexes. Index 1 is
    // cashier 1001 with 2 settlements, 100.00 + 50.50 = 150.50, and index 5 is the whole, 150.50 +
    // 20.00 = 170.50.
    ASSERT_EQ(all.rows.size(), 6) << "two cashiers and the whole, each under its heading";
    EXPECT_TRUE(isHeadingRow(all.rows[0]));
    EXPECT_FALSE(isHeadingRow(all.rows[1]));
    EXPECT_EQ(all.rows[1].str(u"BZSM02"), S("张敏"));
    EXPECT_EQ(all.rows[1].str(u"BZSM03"), S("2"));
    EXPECT_EQ(all.rows[1].str(u"BZSM04"), S("150.50"));
    EXPECT_EQ(all.rows[5].str(u"BZSM04"), S("170.50"));
    // The computation fills this table and is then rolled back, yet the rows above are still
    // readable. They therefore have to be fetched before the rollback.
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_YYSFTJ")), S("0")) << "nothing stays behind";
    f.cashierName = S("李华");
    const StatementResult one1002 = runStatement(db(), f);
    ASSERT_TRUE(one1002.ok);
    EXPECT_EQ(one1002.rows[1].str(u"BZSM04"), S("20.00"));
    f.cashierName.clear();
    // The settlements name no hospital, so the match has to come through the cashier's own
    // department: 1002 works in 201, which belongs to 100002. The value 0 used before means all
    // hospitals.
    f.hospitalId = S("100002");
    EXPECT_EQ(runStatement(db(), f).rows[1].str(u"BZSM02"), S("李华"));
    f.hospitalId = S("0");
    f.cashierName = S("无此人");
    const StatementResult nobody = runStatement(db(), f);
    EXPECT_FALSE(nobody.ok) << "a name of nobody is not every cashier";
    EXPECT_TRUE(nobody.rows.empty());
    const PrintTexts t = statementPrintTexts(f, S("全 部"), S("一院"), S("王芳"), Today);
    EXPECT_EQ(t.title, S("一院门诊结算单查询"));
    EXPECT_EQ(t.subtitle, S("统计时间:2026-12-14 08:00:00 至 2026-12-14 17:00:00  分院简称:全 部"));
    EXPECT_EQ(t.footer, S("制表人:王芳              制表时间:2026-12-14       审核:"));
}

// ---- the e-bill field mapping and the sending log ----

TEST_F(ReceiptAdminTest, AMappingRowIsAddedChangedAndDeleted)
{
    EXPECT_EQ(billPartName(S("otherInfo")), S("辅助信息"));
    EXPECT_EQ(billPartName(S("chrgDetail")), S("收费项目明细内容"));
    EXPECT_EQ(billPartName(S("itemOtherInfo")), S("其他信息"));
    EXPECT_EQ(billPartName(S("mine")), QString());
    const char* const messages[] = {"票据编号不能为空！", "字段编号不能为空！", "字段名称不能为空！",
                                    "字段类型不能为空！", "字段来源不能为空！", "排序序号不能为空！"};
    for (int i = 0; i < 6; ++i) {
        MappingEntry e{S("otherInfo"), S("a"), S("b"), S("数字型"), S("VW_SF_FP0000"), S("1"), true};
        // The pointers follow the order of the messages, so index i blanks the field that message
        // i complains about. The entry is rebuilt on each pass, which leaves just one field blank
        // at a time.
        QString* fields[] = {&e.part, &e.fieldCode, &e.fieldName, &e.typeText, &e.source, &e.order};
        *fields[i] = S("  ");
        EXPECT_EQ(checkMapping(e), S(messages[i]));
    }
    // Id 0 adds a row and returns its new id; any other id changes that row, as the second save
    // does. An unknown part is accepted and listed without a name, and the type word 文字 is stored
    // as 0, the character type.
    const qint64 id = saveMapping(db(), {S("mine"), S("patientName"), S("姓名"), S("文字"), S("VW_SF_FP0000"), S("2"), false}, 0);
    const db::ResultSet rows = listMappings(db());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(u"PJMC00"), QString());
    EXPECT_EQ(rows[0].str(u"ZDLX00"), S("0"));
    EXPECT_EQ(rows[0].str(u"SFFS00"), S("0"));
    EXPECT_EQ(rows[0].str(u"ZDLXMC"), S("字符型"));
    saveMapping(db(), {S("chrgDetail"), S("amount"), S("金额"), S("数字型"), S("VW_SF_FP0000"), S("2"), true}, id);
    const db::ResultSet changed = listMappings(db());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].str(u"PJMC00"), S("收费项目明细内容"));
    EXPECT_EQ(changed[0].str(u"ZDLX00"), S("1"));
    EXPECT_EQ(changed[0].str(u"SFFSMC"), S("是"));
    deleteMapping(db(), id);
    EXPECT_TRUE(listMappings(db()).empty());
}

// Takes the place of the bill service: connect() answers the given mode, where 0 means reached,
// and batch() notes its operation code and key before answering the given result. Single calls are
// not noted. The list of calls belongs to the test and is held by reference, so it has to outlive
// the recorder.
class BatchRecorder : public invoice::BillServiceLibrary {
public:
    BatchRecorder(int mode, int result, QStringList& calls) : m_mode(mode), m_result(result), m_calls(calls) {}
    bool present() override { return true; }
    int connect() override { return m_mode; }
    int call(const invoice::BillCall&, QString&) override { return 0; }
    int batch(const invoice::BillCall& c) override
    {
        m_calls << QStringLiteral("batch:%1/%2").arg(c.operationCode).arg(c.key);
        return m_result;
    }

private:
    int m_mode, m_result;
    QStringList& m_calls;
};

TEST_F(ReceiptAdminTest, TheSendingLogIsListedByDayAndOperatorAndItsEmergencyRowsUploadedInOneCall)
{
    {
        db::SaveScope save(db());
        const std::tuple<int, const char*, int, const char*, const char*> rows[] = {
            {1, "20261214", 1, "1", "张敏"}, {2, "20261214", 1, "1", "张敏"}, {3, "20261214", 1, "1", "李华"},
            {4, "20261214", 1, "0", "张敏"}, {5, "20261214", 12, "1", "张敏"}, {6, "20261213", 1, "1", "张敏"},
            {7, "20261214", 0, "1", "张敏"}};
        for (const auto& [id, day, code, state, who] : rows)
            save.exec(S("INSERT INTO SF_PJFSXX (ID0000, CZRQ00, CZSJ00, JKLXBH, FSZT00, CZYXM0, PJNR00) "
                        "VALUES (:id, :rq, '10:00:00', :code, :zt, :czy, '<bill/>')"),
                      {{S("id"), id}, {S("rq"), S(day)}, {S("code"), code}, {S("zt"), S(state)}, {S("czy"), S(who)}});
        // The items are inserted in reverse, so finding a first shows that they are read by PXXH00
        // and not in table order.
        save.exec(S("INSERT INTO SF_PJFSMX (ID0000, PXXH00, XMMC00) VALUES (7, 2, 'b'), (7, 1, 'a')"));
        save.commit();
    }
    const auto ids = [](const db::ResultSet& rows) {
        QStringList out;
        for (const db::Row& r : rows)
            out << r.str(u"ID0000");
        return out.join(u',');
    };
    // The plain log takes all codes and states of the day, highest id first. A name made of
    // blanks, as in the next line, means every operator.
    EXPECT_EQ(ids(querySendingLog(db(), Today, Today, S("张敏"))), S("7,5,4,2,1"));
    EXPECT_EQ(ids(querySendingLog(db(), Today, Today, S(" "))), S("7,5,4,3,2,1"));
    // The emergency list is narrower and ordered the other way, oldest day first. It keeps code 1
    // in state 1, so row 4 with state 0 and row 7 with code 0 drop out.
    EXPECT_EQ(ids(queryEmergencyLog(db(), Today.addDays(-1), Today, S("张敏"), emergencyKindOf(S("应急开票票据")))), S("6,1,2"));
    EXPECT_EQ(ids(queryEmergencyLog(db(), Today, Today, {}, emergencyKindOf(S("应急作废票据")))), S("5"));
    EXPECT_EQ(ids(queryEmergencyLog(db(), Today, Today, {}, emergencyKindOf(S("应急空白票据")))), QString());
    EXPECT_EQ(querySendingLog(db(), Today, Today, S("张敏"))[0].str(u"JKBHMC"), S("开票"));
    EXPECT_EQ(sentItems(db(), 7)[0].str(u"XMMC00"), S("a"));
    EXPECT_TRUE(showsDetails(0) && showsDetails(10) && showsDetails(1));
    EXPECT_FALSE(showsDetails(12));
    // The code a batch is sent under differs from the code its rows were logged under: rows logged
    // as 1 go out as 4, and rows logged as 12 go out as 6.
    EXPECT_EQ(uploadCode(EmergencyKind::Issued), 4);
    EXPECT_EQ(uploadCode(EmergencyKind::Voided), 6);
    EXPECT_EQ(uploadCode(EmergencyKind::Blank), 7);

    // The seeded rows took their ids by hand; the service's own rows draw on the sequence.
    for (int i = 0; i < 10; ++i)
        db().nextValue(S("SQ_SF_PJFSXX_ID0000"));
    // The ten numbers drawn above move the sequence past the seeded ids 1 to 7, so the condition
    // on ID0000 picks out just the rows the service wrote.
    const auto batchRows = [this] {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT JKLXBH, FSZT00, FHJG00, PJNR00, CZY000, CZYXM0, CZRQ00 FROM SF_PJFSXX "
                                             "WHERE ID0000 > 7 ORDER BY ID0000")))
            out << QStringList{r.str(u"JKLXBH"), r.str(u"FSZT00"), r.str(u"FHJG00"), r.str(u"PJNR00"), r.str(u"CZY000"),
                               r.str(u"CZYXM0"), r.str(u"CZRQ00")}
                       .join(u'|');
        return out;
    };

    QStringList calls;
    // This setting and the installed library are shared by the whole process and decide together
    // whether anything is sent, so each step below sets both before it uploads.
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    invoice::setBillServiceLibrary(std::make_unique<BatchRecorder>(0, 0, calls));
    invoice::EBillService service(db(), ask, session::Operator{2001, S("王芳"), 101, S("2001")});
    const Upload all = uploadEmergency(service, ask, {1, 2, 3}, EmergencyKind::Issued, true);
    EXPECT_TRUE(all.sent);
    // The three ids travel as one comma-separated key under code 4, in a single call and not one
    // per row.
    EXPECT_EQ(calls, QStringList{S("batch:4/1,2,3")});
    // The batch leaves one row of its own, with the ids it carried; the uploaded rows stay as they were.
    const QString day = Today.toString(S("yyyyMMdd"));
    EXPECT_EQ(batchRows(), QStringList{S("4|1|0|1,2,3|2001|王芳|") + day});
    EXPECT_EQ(ids(queryEmergencyLog(db(), Today, Today, {}, emergencyKindOf(S("应急开票票据")))), S("1,2,3"));
    // Not connected, or switched off: nothing is sent.
    for (const auto& [setting, reach] : {std::pair{"Y", 1}, {"N", 0}}) {
        session::chargeParameters.numberBooks.useNewBillInterface = S(setting);
        invoice::setBillServiceLibrary(std::make_unique<BatchRecorder>(reach, 0, calls));
        // The reply has to be queued before the upload, because a failure shows a message and
        // waits for it to be answered.
        ask.answer(Answer::Ok);
        EXPECT_FALSE(uploadEmergency(service, ask, {5}, EmergencyKind::Voided, false).sent) << setting;
        EXPECT_EQ(ask.last().text, S("新财政发票远程连接失败,无法上传发票信息！"));
    }
    // Still the one call from the successful upload: neither the unreachable service nor the
    // switched-off interface got as far as batch().
    EXPECT_EQ(calls.size(), 1);
    // A batch the service refuses is told, not passed over.
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    invoice::setBillServiceLibrary(std::make_unique<BatchRecorder>(0, 3, calls));
    ask.answer(Answer::Ok);
    const Upload failed = uploadEmergency(service, ask, {5}, EmergencyKind::Voided, false);
    // The service's own code 3 is handed back unchanged. The log row for it gets state 0 with
    // return code 3, where the successful batch has state 1 with 0.
    EXPECT_EQ(failed.result, 3);
    EXPECT_EQ(calls.last(), S("batch:6/5"));
    EXPECT_TRUE(ask.last().text.contains(S("上传失败"))) << ask.last().text.toStdString();
    // Refused calls are not logged; the one the service turned down is, as failed.
    EXPECT_EQ(batchRows(), (QStringList{S("4|1|0|1,2,3|2001|王芳|") + day, S("6|0|3|5|2001|王芳|") + day}));
    // The recorder still refers to the local list of calls, so it has to be uninstalled before the
    // test returns and that list is gone.
    invoice::setBillServiceLibrary(nullptr);
}

} // namespace
} // namespace his::receipts
