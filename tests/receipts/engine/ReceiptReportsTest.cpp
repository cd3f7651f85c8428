// The receipt reports: invoice usage per cashier, the daily usage report and its detail, the
// recovered receipts and the use and cancellation sheet, against the test's own receipt rows.
#include "platform/core/GbkCut.h"
#include "platform/core/Text.h"
#include "receipts/engine/ReceiptReports.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <tuple>

namespace his::receipts {
namespace {

// Loads two hospitals, their departments, staff, receipt books and eleven receipts into a test
// database, then runs the report functions and compares their rows with figures worked out by
// hand. SetUp builds the common rows before each test; a test that needs other receipts or
// parameters adds them through the helpers first. The seeded receipts all fall on 14 December
// 2026, so an added row on that day changes the expected counts, while one on another day stays
// outside the day filter. Results are read back by column name, in row order where the order
// itself is under test.
class ReceiptReportsTest : public test::EngineDbTest {
protected:
    // The base fixture goes first because db() is used straight after it. The staff rows must also
    // be in place before receipts() runs, since that helper looks up each operator's name.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('100001', '一院', '一院', '1'), "
                    "('100002', '二院', '二院', '1')"));
        // Each department belongs to one hospital, which is what the branch filters depend on: 101
        // to 100001 and 201 to 100002. Moving a cashier or a receipt between them changes the
        // branch cases in several tests.
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (101, '收费处', '101', '1', '100001'), "
                    "(201, '二院收费', '201', '1', '100002')"));
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00) VALUES (1001, '1001', '张敏', '1', 101, '3'), "
                    "(1002, '1002', '李华', '1', 201, '3'), (2001, '2001', '王芳', '1', 101, '2')"));
        save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, SFYX00) VALUES ('0', '挂号单', 'Y'), ('1', '门诊发票', 'Y'), "
                    "('7', '预交金收据', 'Y')"));
        // Books: the cashier's invoices of prefixes A and C, the other cashier's of prefix B, a
        // deposit receipt book.
        for (const auto& [id, holder, type, prefix, first, last] :
             {std::tuple{11, "1001", "1", "A", "90", "120"}, std::tuple{12, "1002", "1", "B", "5001", "5100"},
              std::tuple{13, "1001", "1", "C", "7001", "7100"}, std::tuple{14, "1001", "7", "D", "9001", "9100"},
              std::tuple{15, "1001", "0", "E", "3001", "3100"}})
            save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ) "
                        "VALUES (:id, :holder, 'N', :type, :prefix, :first, :last, :first, '20261201')"),
                      {{S("id"), id}, {S("holder"), S(holder)}, {S("type"), S(type)}, {S("prefix"), S(prefix)},
                       {S("first"), S(first)}, {S("last"), S(last)}});
        // Committed here because receipts() opens a save scope of its own and its subselect reads
        // the staff rows written above.
        save.commit();
        // pjh, book, serial, state, type, printed, name, cash, transfer, operator, time, department
        receipts({{1, 11, "98", "0", "1", "Y", "甲", "10", "0", 1001, "08:10:00", 101},
                  {2, 11, "99", "1", "1", "Y", "乙", "20", "0", 1001, "08:20:00", 101},
                  {3, 11, "100", "0", "1", "Y", "丙", "30", "5", 1001, "08:30:00", 101},
                  {4, 11, "101", "1", "1", "N", "票据作废", "0", "0", 1001, "08:40:00", 101},
                  {5, 11, "102", "0", "1", "Y", "丁", "40", "0", 1001, "08:50:00", 101},
                  {6, 11, "-99", "1", "1", "Y", "乙", "-20", "0", 1001, "08:55:00", 101},
                  {7, 12, "5001", "0", "1", "Y", "戊", "15", "0", 1002, "09:00:00", 201},
                  {8, 12, "5002", "1", "1", "Y", "己", "25", "0", 1002, "09:10:00", 201},
                  {9, 13, "7001", "0", "1", "Y", "庚", "12", "0", 1001, "09:20:00", 101},
                  {10, 13, "70X2", "0", "1", "Y", "辛", "8", "0", 1001, "09:30:00", 101},
                  {11, 14, "9001", "0", "7", "Y", "壬", "100", "0", 1001, "10:00:00", 101}});
    }
    using Receipt = std::tuple<int, int, const char*, const char*, const char*, const char*, const char*, const char*, const char*, int,
                               const char*, int>;
    // Inserts one row for each tuple, all on the same day and in one save. The operator's name
    // comes from the staff table, so an id without a staff row would store a null name. The
    // amounts are dereferenced straight from Money::parse and must therefore be valid numbers. The
    // tuples hold bare character pointers, so the texts have to outlive the call.
    void receipts(std::initializer_list<Receipt> rows, const char* day = "20261214")
    {
        db::SaveScope save(db());
        for (const auto& [pjh, book, serial, state, type, printed, name, cash, transfer, op, time, dept] : rows)
            save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJLYID, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, XJJE00, ZZJE00, CZY000, CZYXM0, "
                        "DYRQ00, DYSJ00, CZYKS0) VALUES (:pjh, :book, :xh, :zt, :lx, :dy, :xm, :xj, :zz, :czy, "
                        "(SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :czy), :rq, :sj, :ks)"),
                      {{S("pjh"), pjh}, {S("book"), book}, {S("xh"), S(serial)}, {S("zt"), S(state)}, {S("lx"), S(type)},
                       {S("dy"), S(printed)}, {S("xm"), S(name)}, {S("xj"), *Money::parse(S(cash))},
                       {S("zz"), *Money::parse(S(transfer))}, {S("czy"), op}, {S("rq"), S(day)}, {S("sj"), S(time)}, {S("ks"), dept}});
        save.commit();
    }
    // A plain insert: an existing parameter of the same name is not replaced, so set each name
    // once in a test.
    void parameter(const char* name, const char* value)
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), {{S("n"), S(name)}, {S("v"), S(value)}});
        save.commit();
    }
    // Gives the first match, or nullptr when no row has the value, so callers assert the pointer
    // before using it. It points into the result set passed in, which has to stay alive as long as
    // the row is read. Only the stored text is trimmed, not the value sought.
    static const db::Row* rowWhere(const db::ResultSet& rows, const char* column, const QString& value)
    {
        for (const db::Row& r : rows)
            if (r.str(QString::fromLatin1(column)).trimmed() == value)
                return &r;
        return nullptr;
    }
    // Keeps the row order, so one comparison with an expected list checks the number of rows,
    // their values and their sequence together.
    static QStringList column(const db::ResultSet& rows, const char* name)
    {
        QStringList out;
        for (const db::Row& r : rows)
            out << r.str(QString::fromLatin1(name)).trimmed();
        return out;
    }
    // The seeded receipts run from 08:10 to 10:00 and so lie within these hours. The other filter
    // fields keep their defaults, and a test changes just the one it is about.
    UsageReportFilter dayReport() const
    {
        UsageReportFilter f;
        f.period = {QDate(2026, 12, 14), QDate(2026, 12, 14), S("08:00:00"), S("17:00:00")};
        return f;
    }
    // Counts come back as text too, which is why they are compared with "0" or "3" and not with
    // numbers.
    QString one(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
};

// ---- invoice usage per cashier ----

TEST_F(ReceiptReportsTest, InvoiceUsageCountsEachCashiersValidAndVoidedInvoicesAndOrdersByNumber)
{
    // First number, last number, prefix, branch. An empty prefix and branch "0" narrow nothing, so
    // cashiers of both hospitals appear.
    const db::ResultSet rows = invoiceUsage(db(), {S("1"), S("9999"), {}, S("0")});
    // The serial 98 comes before 5001: serials compare as numbers, not as texts.
    ASSERT_EQ(column(rows, "CZYXM0"), (QStringList{S("张敏"), S("李华")}));
    const db::Row& z = rows[0];
    EXPECT_EQ(z.str(u"QYPJXH"), S("98"));
    EXPECT_EQ(z.str(u"ZZPJXH"), S("70X2")) << "a serial that is not a number is listed, not an error";
    EXPECT_EQ(z.str(u"QYSJ00"), S("20261214 08:10:00"));
    EXPECT_EQ(z.str(u"ZZSJ00"), S("20261214 09:30:00"));
    // Valid 98, 100, 102, 7001, 70X2; voided 99 and 101 (voided before printing); the counter row
    // -99 and the deposit receipt do not count.
    EXPECT_EQ(z.integer(u"YXPJS0"), 5);
    // An amount is cash plus transfer: serial 100 has 30 + 5 = 35, and the five valid invoices
    // give 10 + 35 + 40 + 12 + 8 = 105.
    EXPECT_EQ(z.money(u"YXPJJE"), Money::fromYuan(10 + 35 + 40 + 12 + 8));
    EXPECT_EQ(z.integer(u"ZFPJS0"), 2);
    // The 20 is from serial 99 alone. Serial 101 was voided with amount 0, so it raises the count
    // to 2 but not the sum.
    EXPECT_EQ(z.money(u"ZFPJJE"), Money::fromYuan(20));
    EXPECT_EQ(z.str(u"ZFPJXH"), S("99,101"));
    const db::Row& l = rows[1];
    EXPECT_EQ(l.integer(u"YXPJS0"), 1);
    EXPECT_EQ(l.money(u"YXPJJE"), Money::fromYuan(15));
    EXPECT_EQ(l.str(u"ZFPJXH"), S("5002"));
}

// Each case changes one condition against the wide query of the test before, so a wrong row points
// to the filter that let it through.
TEST_F(ReceiptReportsTest, InvoiceUsageNarrowsByRangePrefixAndBranch)
{
    struct Case {
        InvoiceUsageFilter f;
        QStringList cashiers;
        qint64 valid;        // of the first row
    };
    // As texts, "100" sorts before "99" and the first range would be empty; by number it holds
    // both, and 100 is the valid one. The spaces in the second case must not matter. The third
    // counts 7001 and 70X2: the odd serial falls within 1 to 9999, yet not within 99 to 100, where
    // the first case finds a single valid invoice.
    const Case cases[] = {
        {{S("99"), S("100"), {}, S("0")}, {S("张敏")}, 1},          // 99 to 100 by number
        {{S(" 1"), S("9999 "), S("B"), S("0")}, {S("李华")}, 1},     // the prefix of the other cashier's book
        {{S("1"), S("9999"), S("C"), S("0")}, {S("张敏")}, 2},       // her C book only
        {{S("1"), S("9999"), {}, S("100002")}, {S("李华")}, 1},      // departments of the second hospital
        {{{}, {}, {}, S("0")}, {}, 0},                               // blank numbers: 0 to 0
    };
    for (const Case& c : cases) {
        const db::ResultSet rows = invoiceUsage(db(), c.f);
        EXPECT_EQ(column(rows, "CZYXM0"), c.cashiers) << c.f.first.toStdString() << "-" << c.f.last.toStdString();
        // The blank range gives no rows, so row 0 may be read only after this test.
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].integer(u"YXPJS0"), c.valid);
        }
    }
}

TEST_F(ReceiptReportsTest, TheVoidedSerialsAreCutAt250BytesOnACharacterBoundary)
{
    // The tuples keep pointers into these byte arrays. All sixty serials are therefore made before
    // the first pointer is taken, and the vector is left unchanged until the rows are in the
    // database.
    std::vector<Receipt> many;
    std::vector<QByteArray> serials;
    for (int i = 0; i < 60; ++i)
        serials.push_back(QByteArray::number(7010 + i));
    for (int i = 0; i < 60; ++i)
        many.push_back({100 + i, 13, serials[size_t(i)].constData(), "1", "1", "Y", "作", "1", "0", 1001, "11:00:00", 101});
    // receipts() takes an initializer list, which cannot be made from a vector, so the rows go in
    // one at a time.
    for (const Receipt& r : many)
        receipts({r});
    const db::ResultSet rows = invoiceUsage(db(), {S("1"), S("9999"), {}, S("0")});
    const QString list = rows[0].str(u"ZFPJXH");
    // The whole list has 306 characters, one byte each. After "99,101" there are 250 - 6 = 244
    // left, that is 48 entries of five characters and four more, so the limit falls inside the
    // 49th entry: it counts bytes, not whole serials.
    EXPECT_EQ(list.size(), 250);
    EXPECT_TRUE(list.startsWith(S("99,101,7010,7011,")));
    // The full list is a separate query by cashier name and is not cut: "99,101" is 6 characters,
    // and each of the 60 added serials brings a comma and four digits, 6 + 300 = 306.
    EXPECT_EQ(voidedInvoiceSerials(db(), S("张敏"), S("1"), S("9999")).size(), 6 + 60 * 5);

    // A cut never splits a character: GBK counts two bytes for each Chinese one.
    const std::tuple<const char*, int, const char*> cuts[] = {
        {"票据作废", 5, "票据"}, {"票据作废", 4, "票据"}, {"a票据", 2, "a"}, {"a票据", 3, "a票"}, {"12,34", 250, "12,34"}};
    // Five bytes hold two Chinese characters of two bytes, and the odd byte is dropped. In "a票据"
    // the second character would end at byte 3, so a limit of 2 leaves "a" and a limit of 3 leaves
    // "a票". A limit above the length changes nothing.
    for (const auto& [text, bytes, expected] : cuts)
        EXPECT_EQ(text::leftGbkBytes(S(text), bytes), S(expected)) << text << " " << bytes;
}

// ---- the daily usage report ----

TEST_F(ReceiptReportsTest, TheDailyReportGroupsByTypeCashierAndBookAndLeavesNoBatch)
{
    // The report passes its rows through a work table and gives them back in the result, so they
    // can still be read once that table is empty again.
    const UsageReport report = receiptUsageReport(db(), ask, dayReport());
    ASSERT_TRUE(report.ok()) << report.message.toStdString();
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_GHKSTJ")), S("0")) << "the batch is rolled back";
    // One row for each type, cashier and book: A and C for the first cashier, B for the second,
    // and the deposit book D. Merging A and C by cashier would give three.
    ASSERT_EQ(report.rows.size(), 4);
    EXPECT_EQ(column(report.rows, "GHRQ00"), (QStringList{S("门诊发票"), S("门诊发票"), S("门诊发票"), S("预交金收据")}));
    // Found by prefix, because the test fixes the order of the types but not that of the books
    // within a type.
    const db::Row* a = rowWhere(report.rows, "PJQZMC", S("A"));
    ASSERT_TRUE(a);
    // 99 before 100: the first and last serials by number.
    EXPECT_EQ(a->str(u"GHKS02"), S("98"));
    EXPECT_EQ(a->str(u"GHKS03"), S("102"));
    EXPECT_EQ(a->str(u"GHKS11"), S("20261214 08:10:00"));
    EXPECT_EQ(a->str(u"GHKS12"), S("20261214 08:50:00"));
    EXPECT_EQ(a->str(u"ZWXM00"), S("张敏"));
    // Serials 98 to 102 make five, and the counter row -99 is left out. Their amounts are 10 + 20
    // + 35 + 0 + 40 = 105, of which 20 is voided and 85 valid, so columns 04 and 05 equal the sums
    // of the two pairs after them.
    EXPECT_EQ(a->integer(u"GHKS04"), 5);
    EXPECT_EQ(a->money(u"GHKS05"), Money::fromYuan(105));
    EXPECT_EQ(a->integer(u"GHKS06"), 2);
    EXPECT_EQ(a->money(u"GHKS07"), Money::fromYuan(20));
    EXPECT_EQ(a->integer(u"GHKS08"), 3);
    EXPECT_EQ(a->money(u"GHKS09"), Money::fromYuan(85));
    const db::Row* b = rowWhere(report.rows, "PJQZMC", S("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->str(u"ZWXM00"), S("李华"));
    EXPECT_EQ(b->integer(u"GHKS06"), 1);
    EXPECT_EQ(b->money(u"GHKS09"), Money::fromYuan(15));

    // The detail of her invoices: every one, the valid ones, the voided ones, each with its total row.
    const struct {
        // State 0 lists all her invoices, 1 the valid and 2 the voided ones. The last entry of
        // each list is the number of receipts, not a serial. The totals fit together: 105 valid +
        // 20 voided = 125.
        int state;
        QStringList serials;
        const char* total;
    } details[] = {{0, {S("98"), S("99"), S("100"), S("101"), S("102"), S("7001"), S("70X2"), S("7")}, "125"},
                   {1, {S("98"), S("100"), S("102"), S("7001"), S("70X2"), S("5")}, "105"},
                   {2, {S("99"), S("101"), S("2")}, "20"}};
    for (const auto& d : details) {
        // Works from the receipts kept in the report, not from the database, where the batch no
        // longer exists. Type and cashier are picked here again, so her deposit receipt 9001 stays
        // out although the same report holds it.
        const db::ResultSet rows = receiptUsageDetail(report.receipts, S("门诊发票"), 1001, d.state);
        QStringList serials = column(rows, "BEIZH1");
        // The total row carries a count in the serial column. It is replaced by the number of rows
        // less the total row, so this comparison checks the real number of receipts; the count
        // written in the total row is checked on its own below. At least the total row must be
        // there, as removeLast needs an element.
        serials.removeLast();
        serials << QString::number(rows.size() - 1);
        EXPECT_EQ(serials, d.serials) << d.state;
        EXPECT_EQ(rows[rows.size() - 1].str(u"GHRQ00"), S("合  计"));
        EXPECT_EQ(rows[rows.size() - 1].str(u"BEIZH1"), QString::number(rows.size() - 1));
        EXPECT_EQ(rows[rows.size() - 1].money(u"GHKS05"), *Money::parse(S(d.total)));
    }
    EXPECT_EQ(receiptUsageDetail(report.receipts, S("门诊发票"), 1001, 2)[0].str(u"BEIZH2"), S("作废"));
}

// An empty range, an empty type name, cashier 0 and branch "0" each mean no narrowing, so every
// case applies a single condition.
TEST_F(ReceiptReportsTest, TheDailyReportNarrowsByRangeTypeCashierAndBranch)
{
    struct Case {
        const char* first;
        const char* last;
        const char* type;
        qint64 cashier;
        const char* branch;
        QStringList prefixes;
    };
    const Case cases[] = {
        {"99", "100", "", 0, "0", {S("A")}},
        {"", "", "预交金收据", 0, "0", {S("D")}},
        {"", "", "", 1002, "0", {S("B")}},
        {"", "", "", 0, "100002", {S("B")}},
    };
    for (const Case& c : cases) {
        // A new filter for each case, so that no condition carries over from the one before.
        UsageReportFilter f = dayReport();
        f.first = S(c.first);
        f.last = S(c.last);
        f.typeName = S(c.type);
        f.cashier = c.cashier;
        f.branch = S(c.branch);
        const UsageReport report = receiptUsageReport(db(), ask, f);
        ASSERT_TRUE(report.ok()) << report.message.toStdString();
        EXPECT_EQ(column(report.rows, "PJQZMC"), c.prefixes) << c.first << c.type << c.cashier << c.branch;
    }
    // One end of the range alone: the message, nothing counted.
    for (const auto& [first, last, text] : {std::tuple{"", "100", "终止号不为空，起始号不能为空！"}, std::tuple{"99", "", "起始号不为空，终止号不能为空！"}}) {
        UsageReportFilter f = dayReport();
        f.first = S(first);
        f.last = S(last);
        // The answer is queued before the call, because the report shows its message and takes the
        // reply while it runs.
        ask.answer(Answer::Ok);
        // With one end given, the report stops before counting; `counted` tells this apart from a
        // report that ran.
        EXPECT_FALSE(receiptUsageReport(db(), ask, f).counted);
        EXPECT_EQ(ask.last().text, S(text));
        EXPECT_EQ(ask.last().caption, S("提示"));
    }
}

TEST_F(ReceiptReportsTest, AnEmptyPeriodStopsTheReportUnlessOutsideReceiptsAreShown)
{
    // Two blocks of receipts used outside the system, told apart by the day they were recorded,
    // CZRQ00. The first was recorded on 13 December for use from 1 to 12 December. A query for the
    // 13th must find it by the recording day, as its period of use has already ended.
    db::SaveScope save(db());
    save.exec(S("INSERT INTO BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, YXPJZS, YXPJJE, "
                "ZFPJZS, ZFPJJE, XTSYBZ, CZRQ00, SYKSRQ, SYJSRQ) VALUES "
                "(1, 0, '1', '门诊发票', 1002, 'W', '8001', '8050', 50, 500, 48, 480, 2, 20, '0', '20261213', '20261201', '20261212'), "
                "(2, 0, '1', '门诊发票', 1002, 'W', '8051', '8100', 50, 500, 50, 500, 0, 0, '0', '20261101', '20261101', '20261130')"));
    save.commit();
    UsageReportFilter f = dayReport();
    // No seeded receipt lies on the 13th, so the system's own receipts give nothing for this
    // period.
    f.period.fromDate = f.period.toDate = QDate(2026, 12, 13);
    // An empty period is reported through the result's message, so no answer is queued here,
    // unlike the refusal for a half-filled range.
    const UsageReport refused = receiptUsageReport(db(), ask, f);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message.contains(S("未找到满足条件"))) << refused.message.toStdString();

    f.outsideReceipts = true;
    const UsageReport outside = receiptUsageReport(db(), ask, f);
    ASSERT_TRUE(outside.ok()) << outside.message.toStdString();
    ASSERT_EQ(outside.rows.size(), 1);
    const db::Row& w = outside.rows[0];
    EXPECT_EQ(w.str(u"ZWXM00"), S("李华"));
    EXPECT_EQ(w.str(u"GHKS02"), S("8001"));
    // A block is one row with its stored counts: 50 in all, 48 valid and 2 voided, and the valid
    // amount 480 in column 09.
    EXPECT_EQ(w.integer(u"GHKS04"), 50);
    EXPECT_EQ(w.integer(u"GHKS06"), 2);
    EXPECT_EQ(w.money(u"GHKS09"), Money::fromYuan(480));

    // Beside the day's own receipts.
    UsageReportFilter both = dayReport();
    // Only the start moves, so the period covers the 13th and 14th: four rows of the day's
    // receipts and one outside block make five.
    both.period.fromDate = QDate(2026, 12, 13);
    both.outsideReceipts = true;
    EXPECT_EQ(receiptUsageReport(db(), ask, both).rows.size(), 5);
}

// ---- recovered receipts ----

TEST_F(ReceiptReportsTest, RecoveriesPairOldAndNewReceiptsByAbsoluteAmount)
{
    // All six are dated the day before the queried period. They can appear only through their
    // recovery date, which is set below, and not through the day they were issued.
    receipts({{20, 15, "3001", "1", "0", "Y", "甲", "50", "0", 1001, "08:00:00", 101},
              {21, 15, "3002", "0", "0", "Y", "甲", "50", "0", 1001, "10:00:00", 101},
              {22, 15, "3003", "1", "0", "Y", "乙", "-30", "0", 1001, "08:00:00", 101},
              {23, 15, "3004", "0", "0", "Y", "乙", "30", "5", 2001, "11:00:00", 101},
              {24, 15, "3005", "1", "0", "Y", "丙", "12", "0", 1001, "08:00:00", 101},
              {25, 15, "3006", "1", "0", "Y", "丁", "9", "0", 1002, "08:00:00", 201}},
             "20261213");
    db::SaveScope save(db());
    // Each tuple links an old receipt to its new one. Receipt 999 does not exist, to test a broken
    // link, and the last recovery is one second after the period's end.
    for (const auto& [old, fresh, time, who] : {std::tuple{20, 21, "10:00:00", "张敏"}, std::tuple{22, 23, "11:00:00", "王芳"},
                                                std::tuple{24, 999, "12:00:00", "王芳"}, std::tuple{25, 21, "17:00:01", "王芳"}})
        save.exec(S("UPDATE SF_PJSYQK SET NEWPJH = :n, HSRQ00 = '20261214', HSSJ00 = :t, HSCZXM = :w WHERE PJH000 = :o"),
                  {{S("n"), fresh}, {S("t"), S(time)}, {S("w"), S(who)}, {S("o"), old}});
    save.commit();
    RecoveryFilter f;
    f.period = dayReport().period;
    const db::ResultSet rows = receiptRecoveries(db(), f);
    ASSERT_EQ(column(rows, "JPJXH0"), (QStringList{S("3001"), S("3003"), S("3005")})) << "17:00:01 is past the period";
    EXPECT_EQ(column(rows, "BZ0000"), (QStringList{S("作废"), S("回收"), S("回收")}));
    EXPECT_EQ(rows[0].money(u"CE0000"), Money());
    EXPECT_EQ(rows[1].money(u"JJE000"), Money::fromYuan(30)) << "the old amount by its absolute value";
    EXPECT_EQ(rows[1].money(u"XPJJE0"), Money::fromYuan(35));
    // New 30 + 5 = 35, less the old 30 without its sign, leaves 5. With the stored -30 the
    // difference would be 65.
    EXPECT_EQ(rows[1].money(u"CE0000"), Money::fromYuan(5));
    EXPECT_EQ(rows[1].str(u"PLMC00"), S("挂号单"));
    // This column names who issued the old receipt, not 王芳, who recovered it.
    EXPECT_EQ(rows[1].str(u"JCZY00"), S("张敏"));
    EXPECT_TRUE(rows[2].isNull(u"XPJXH0")) << "a missing new receipt leaves its values empty";
    EXPECT_TRUE(rows[2].isNull(u"CE0000"));
    // All three rows are counted, but the one without a new receipt has no difference to add: 0 +
    // 5 = 5.
    EXPECT_EQ(recoveryTotalCaption(rows), S("共3张、合计差额:5元"));

    f.operatorName = S("王芳");
    // The operator filter goes by who did the recovery: 3003 and 3005 were both issued by 张敏 and
    // are still found under 王芳.
    EXPECT_EQ(column(receiptRecoveries(db(), f), "JPJXH0"), (QStringList{S("3003"), S("3005")}));
    f.operatorName.clear();
    f.typeName = S("门诊发票");
    EXPECT_TRUE(receiptRecoveries(db(), f).empty());
    f.typeName.clear();
    // The end time is inclusive, so one second more lets the fourth recovery in. The branch then
    // leaves it alone, by the old receipt's side: 3006 belongs to department 201, while its new
    // receipt 3002 and the person who recovered it belong to 101.
    f.period.toTime = S("17:00:01");
    f.branch = S("100002");
    EXPECT_EQ(column(receiptRecoveries(db(), f), "JPJXH0"), (QStringList{S("3006")}));
}

// ---- the use and cancellation sheet ----

TEST_F(ReceiptReportsTest, TheSheetGeometrySplitsEachValueOnItsComma)
{
    // Spaces around a number are ignored. A missing second part, or a part that is not a number,
    // becomes 0 and leaves the other part as it is.
    const std::tuple<const char*, double, double> pairs[] = {
        {"15,8", 15, 8}, {"10,12.5", 10, 12.5}, {"194,106.1", 194, 106.1}, {" 200 , 120 ", 200, 120},
        {"106.1", 106.1, 0}, {"x,5", 0, 5}, {"", 0, 0}};
    for (const auto& [value, a, b] : pairs) {
        const auto [x, y] = geometryPair(S(value));
        EXPECT_DOUBLE_EQ(x, a) << value;
        EXPECT_DOUBLE_EQ(y, b) << value;
    }
    // No parameter has been set yet, so these are the built-in values.
    SheetGeometry g = sheetGeometry(db());
    EXPECT_DOUBLE_EQ(g.topMm, 10);
    EXPECT_DOUBLE_EQ(g.lengthMm, 106.1);
    parameter("SF_PJHXTOPLEFT", "15,8");
    parameter("SF_PJHXWIDTHHEIGH", "200,120.5");
    // Asked again after the inserts, since the first result is a copy that does not follow the
    // table. The first parameter gives top before left, the second width before length.
    g = sheetGeometry(db());
    EXPECT_DOUBLE_EQ(g.topMm, 15);
    EXPECT_DOUBLE_EQ(g.leftMm, 8);
    EXPECT_DOUBLE_EQ(g.widthMm, 200);
    EXPECT_DOUBLE_EQ(g.lengthMm, 120.5);
}

TEST_F(ReceiptReportsTest, TheSheetCountsPrintedValidReceiptsAndListsTheVoidedOnes)
{
    struct Case {
        SheetQuery q;
        const char* count;
        const char* amount;
        QStringList voided;
    };
    // Type, prefix, first and last number. In the first case 100 and 102 count, 35 + 40 = 75,
    // while the voided 101 is only listed. An empty prefix takes books of any prefix. A range
    // without receipts gives the texts "0" and "0", not empty ones.
    const Case cases[] = {
        {{S("1"), S("A"), S("100"), S("102")}, "2", "75", {S("101")}},   // voided unprinted: listed too
        {{S("1"), S("B"), S("5001"), S("5002")}, "1", "15", {S("5002")}},
        {{S("1"), {}, S("5001"), S("5002")}, "1", "15", {S("5002")}},
        {{S("1"), S("A"), S("5001"), S("5002")}, "0", "0", {}},         // another prefix's range
        {{S("7"), {}, S("9001"), S("9001")}, "1", "100", {}},
        {{S("1"), {}, S("6000"), S("6999")}, "0", "0", {}},
    };
    for (const Case& c : cases) {
        const SheetCounts counts = sheetCounts(db(), c.q);
        EXPECT_EQ(counts.usedCount, S(c.count)) << c.q.first.toStdString();
        EXPECT_EQ(counts.usedAmount, S(c.amount)) << c.q.first.toStdString();
        EXPECT_EQ(counts.voided, c.voided) << c.q.first.toStdString();
    }
}

} // namespace
} // namespace his::receipts
