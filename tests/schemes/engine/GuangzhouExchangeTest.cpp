// The Guangzhou exchange: a registration matched, the items submitted and withdrawn, the upload
// limits, the insurer's latest settlement checked, claimed for a save, given back or kept, and a
// claim a stopped run left settled at the next login.
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schemes/engine/GuangzhouExchange.h"
#include "session/ChargeParameters.h"
#include "PlacedBill.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace his;
using namespace his::schemes;

namespace {

const GuangzhouScheme Gz = GuangzhouScheme::Outpatient;
const GuangzhouScheme Mt = GuangzhouScheme::Special;

// Fixture whose single test database plays both sides of the exchange: the insurer's HIS_ tables
// and the workstation's SF_ tables, so calls that take two connections get db() twice. The column
// the tests watch is DRBZ: 0 is free, 1 is taken and 2 is given back or voided. For a registration
// or a settlement batch, 2 counts as free again.
class GuangzhouExchangeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The four rows differ in what a search for 张三 from 10 to 14 December must decide: GZ001
        // is free, GZ002 was given back and is free too, GZ003 lies before the range, and GZ004
        // has another name and is already taken. The insert into SF_BRXXB0 below gives GZ004 its
        // holder, G002, while G001 starts unmatched with '0'.
        test::commitRows(db(), S("INSERT INTO HIS_MZDJ (JYDJH, XM, XB, RYRQ, JZLB, DRBZ) VALUES "
                                 "('GZ001', '张三', '男', '20261214', ' 11 ', 0), ('GZ002', '张三', '男', '20261213', '11', 2), "
                                 "('GZ003', '张三', '男', '20261201', '11', 0), ('GZ004', '李四', '女', '20261214', '11', 1)"));
        test::commitRows(db(), S("INSERT INTO HIS_ZYDJ (JYDJH, XM, RYRQ, DRBZ) VALUES ('MT001', '张三', '20261214', 0)"));
        test::commitRows(db(), S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, YBGHH0) VALUES (1, 'G001', 11, '0'), (2, 'G002', 12, 'GZ004')"));
        // This setting lives outside the database, so it is put in place before each test instead
        // of being taken as an earlier test left it.
        session::chargeParameters.rounding.rxAmountRounding = 0;
    }
    void exec(const QString& sql) { test::commitRows(db(), sql); }
    // The text in extra is appended to the WHERE clause as it stands, so it must begin with AND.
    // The function reads one value, so where a visit has several rows with different states the
    // caller has to narrow it, as the claim test does with FYPC.
    int state(const char* table, const char* jydjh, const char* extra = "")
    {
        return int(db().queryValue(S("SELECT DRBZ FROM %1 WHERE JYDJH = :j %2").arg(QString::fromLatin1(table), QString::fromLatin1(extra)),
                                   {{S("j"), QString::fromLatin1(jydjh)}})
                       .toInt());
    }
    QString ybghh(const char* ghh)
    {
        return db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHH000 = :g"), {{S("g"), QString::fromLatin1(ghh)}}).toString();
    }
    // The closing lambda stands in for the dialog that picks a registration by name: it ignores
    // what it is given and returns picked, whose empty default means that nothing was chosen. The
    // argument current is the match the registration holds now, "0" for none.
    bool match(const char* ghh, const char* name, const char* current, const QString& picked = {})
    {
        return MatchRegistration(ask, db(), db(), Gz, {QString::fromLatin1(ghh), QString::fromUtf8(name), QString::fromLatin1(current)},
                                 QDate(2026, 12, 10), QDate(2026, 12, 14), S("收费员甲"),
                                 [&](const QString&, const QDate&, const QDate&) { return picked; });
    }
    // Quantity and price are whole numbers, the price in yuan, so the amount is their exact
    // product and no test depends on rounding here.
    static charge::FeeLine line(const char* name, const char* item, const char* kind, qint64 qty, qint64 price)
    {
        charge::FeeLine l;
        l.name = QString::fromUtf8(name);
        l.itemId = QString::fromLatin1(item);
        l.rowKind = QString::fromLatin1(kind);
        l.execDeptId = S("301");
        l.spec = S("规格");
        l.quantity = charge::Fixed4::whole(qty);
        l.price = Money::fromYuan(price);
        l.amount = Money::fromYuan(price * qty);
        return l;
    }
    static charge::FeeBill bill(const std::vector<charge::FeeLine>& lines) { return test::placedBill(lines); }
    // The three shares are fixed and add up to 100.00 (60.01 + 30.02 + 9.97) whatever total is
    // passed; a batch of another total serves for choosing and refusing, not for its shares. JSRQ
    // carries a time of day so that a test can see it cut down to the date.
    void settle(const char* table, const char* jydjh, int batch, const char* total, int drbz = 0)
    {
        exec(S("INSERT INTO %1 (JYDJH, FYPC, ZYZJE, SBZFJE, GRZFJE3, YYFDJE, JSRQ, DRBZ) VALUES ('%2', %3, %4, 60.01, 30.02, 9.97, "
               "'20261214 10:11:12', %5)")
                 .arg(QString::fromLatin1(table), QString::fromLatin1(jydjh))
                 .arg(batch)
                 .arg(QString::fromLatin1(total))
                 .arg(drbz));
    }
};

// ---- matching ----

TEST_F(GuangzhouExchangeTest, ATypedFreeNumberIsMatchedAndAChangedMatchGivesTheOldRowBack)
{
    // The scripted replies are used in the order of the boxes: first the number typed, then OK on
    // the success message.
    ask.type(S("GZ001")).answer(Answer::Ok);
    ASSERT_TRUE(match("G001", "张三", "0"));
    EXPECT_EQ(ask.last().text, S("医保挂号对应操作成功！"));
    EXPECT_EQ(ybghh("G001"), S("GZ001"));
    EXPECT_EQ(state("HIS_MZDJ", "GZ001"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT BZ2 FROM HIS_MZDJ WHERE JYDJH = 'GZ001'")).toString(), S("收费员甲"));

    // 修改挂号对应: the row given back before (2) is taken, the old one freed.
    ask.type(S("GZ002")).answer(Answer::Ok);
    // Passing GZ001 as the current match is what names the row to be released. It ends at 2 and
    // not at its first state 0, so a released row can be told from one never matched.
    ASSERT_TRUE(match("G001", "张三", "GZ001"));
    EXPECT_EQ(ybghh("G001"), S("GZ002"));
    EXPECT_EQ(state("HIS_MZDJ", "GZ002"), 1);
    EXPECT_EQ(state("HIS_MZDJ", "GZ001"), 2);
}

// Four ways for a match to stop, all of which must leave YBGHH0 at '0'. The empty number in the
// last case leads on to the picker, which returns nothing.
TEST_F(GuangzhouExchangeTest, ARowMatchedElsewhereAnUnknownNumberAnotherNameAndNothingPickedStoreNothing)
{
    struct Case {
        const char* typed;
        const char* name;
        const char* message; // the last box; nullptr where the name question was answered No
    };
    const Case cases[] = {
        {"GZ004", "李四", "医保挂号对应操作失败！该就医登记号已对应其他挂号，不能重复对应。"},
        {"GZ999", "张三", "医保未找到对应信息，请检查输入的就医登记号"},
        {"GZ001", "王五", nullptr},
        {"", "张三", "没有选择对应就医登记号！"},
    };
    for (const Case& c : cases) {
        ask.type(QString::fromLatin1(c.typed));
        // A case with a message ends in a box closed by OK. The case without one ends at the name
        // question, since GZ001 belongs to 张三 and not to 王五, and No stops it there.
        ask.answer(c.message ? Answer::Ok : Answer::No);
        EXPECT_FALSE(match("G001", c.name, "0")) << c.typed;
        if (c.message)
            EXPECT_EQ(ask.last().text, QString::fromUtf8(c.message)) << c.typed;
        else
            EXPECT_EQ(ask.last().caption, S("姓名校验"));
        EXPECT_EQ(ybghh("G001"), S("0")) << c.typed;
    }
    // A refused match must not disturb the insurer's rows either: GZ004 still belongs to G002, and
    // GZ001 was not claimed before the name question was answered.
    EXPECT_EQ(state("HIS_MZDJ", "GZ004"), 1);
    EXPECT_EQ(state("HIS_MZDJ", "GZ001"), 0);
}

TEST_F(GuangzhouExchangeTest, TheNameSearchOffersFreeRowsInTheDateRangeAndAFailedStoreGivesBackOnlyItsRow)
{
    // The two rows are GZ001 of the 14th, the last day of the range and so included, and GZ002 of
    // the 13th, which is offered although its state is 2.
    const db::ResultSet free = freeExchangeRegistrations(db(), Gz, S("张三"), QDate(2026, 12, 10), QDate(2026, 12, 14), true);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(free.first().str(u"JYDJH"), S("GZ001"));
    // The special scheme searches HIS_ZYDJ, where MT001 is the one row, so the outpatient
    // registrations of the same name do not show up.
    EXPECT_TRUE(freeExchangeRegistrations(db(), Mt, S("张三"), QDate(2026, 12, 10), QDate(2026, 12, 14)).size() == 1);

    // No registration G404 on the workstation: the claimed row goes back to 2, nothing else moves.
    ask.cancelInput().answer(Answer::Ok);
    // Cancelling the number box leads to the picker, which here returns GZ001. That row is claimed
    // before the store on the workstation fails, which is why it has to be given back.
    EXPECT_FALSE(MatchRegistration(ask, db(), db(), Gz, {S("G404"), S("张三"), S("0")}, QDate(2026, 12, 10), QDate(2026, 12, 14),
                                   S("甲"), [](const QString&, const QDate&, const QDate&) { return S("GZ001"); }));
    EXPECT_TRUE(ask.last().text.startsWith(S("医保挂号对应操作失败！")));
    EXPECT_EQ(state("HIS_MZDJ", "GZ001"), 2);
    EXPECT_EQ(state("HIS_MZDJ", "GZ004"), 1);

    // Nobody of that name in the range.
    ask.cancelInput().answer(Answer::Ok);
    // The picker would return nothing here as well, so the message shows that an empty search is
    // reported before a choice is offered; otherwise the text would be the one about no selection.
    EXPECT_FALSE(match("G001", "赵六", "0"));
    EXPECT_EQ(ask.last().text, S("医保未找到对应信息，请先进行医保登记"));
}

// ---- items ----

TEST_F(GuangzhouExchangeTest, ItemsAreNumberedAfterVoidedRowsPackagesSkipANumberAndAWithdrawalKeepsTakenRows)
{
    // The code of 502 is a single blank, which counts as no code: 尿常规 is the item reported below.
    exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, WBSM00) VALUES (501, '血常规', 'X501'), (502, '尿常规', ' ')"));
    exec(S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, K2J000, LSJ000) VALUES "
           "(6201, '复方套装', '套', 'D6201', 10, 50), (6301, '组分甲', '20片', 'D6301', 20, 12), (6302, '组分乙', '支', 'D6302', 1, 3.5)"));
    // The package 6201 and its parts 6301 and 6302 are tied together by GZBH00 'G1', with FLAG00
    // '1' on the package row and '0' on the parts. The parts are what the insurer is sent, in
    // place of the package.
    exec(S("INSERT INTO YF_YPCF00 (YFBMBH, GZBH00, YPNM00, FLAG00, SFSCYB, SL0000, LSJ000) VALUES "
           "(301, 'G1', 6201, '1', '1', 2, NULL), (301, 'G1', 6301, '0', NULL, 1, NULL), (301, 'G1', 6302, '0', NULL, 4, NULL)"));
    exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, ZHL000) VALUES (88001, 'RX1', 6201, 5)"));
    // Rows of an earlier failed submission (2) and one the insurer took (1).
    exec(S("INSERT INTO HIS_MZXM (JYDJH, XMXH, XMMC, DRBZ) VALUES ('GZ001', 1, 'a', 2), ('GZ001', 2, 'b', 2), ('GZ001', 3, 'c', 1)"));

    // Row kind "0" and a detail id equal to the CFID00 of the prescription row above make this the
    // line that is split into parts; the other two lines have neither.
    charge::FeeLine rx = line("复方套装", "6201", "0", 4, 50);
    rx.detailId = S("88001");
    const charge::FeeBill b = bill({line("血常规", "501", "", 1, 20), rx, line("尿常规", "502", "", 2, 5)});
    EXPECT_EQ(itemsWithoutExchangeCode(db(), b), QStringList{S("尿常规")});

    // Numbering goes on from the highest number present, 3, whatever the state of the rows,
    // because a voided or taken number is still in the table. The special scheme has no rows for
    // this visit and starts at 1.
    ASSERT_EQ(nextExchangeItemNo(db(), Gz, S("GZ001")), 4);
    EXPECT_EQ(nextExchangeItemNo(db(), Mt, S("GZ001")), 1);
    const std::vector<ExchangeItem> items = exchangeItemsOf(db(), b, 4, 0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].no, 4);
    EXPECT_EQ(items[0].code, S("X501"));
    // The package's two parts take 5 and 6, 7 is left out.
    EXPECT_EQ(items[1].no, 5);
    EXPECT_EQ(items[1].code, S("D6301"));
    EXPECT_EQ(items[1].spec, S("20片"));
    EXPECT_EQ(items[1].quantity.plainText(), S("20"));
    // 0.6 is the price 12 of 组分甲 divided by its K2J000 of 20, not the package's 50.
    EXPECT_EQ(items[1].price.plainText(), S("0.6"));
    EXPECT_EQ(items[2].no, 6);
    // 尿常规 is numbered and passed on even though it has no code: exchangeItemsOf does not filter,
    // so a caller that wants to stop such a bill has to ask itemsWithoutExchangeCode first.
    EXPECT_EQ(items[3].no, 8);

    // GZ001 is registered but its state is 0, so it yields no category; GZ004 is at 1 and does.
    EXPECT_EQ(matchedVisitCategory(db(), Gz, S("GZ001")), std::nullopt);
    EXPECT_EQ(matchedVisitCategory(db(), Gz, S("GZ004")), std::optional<QString>(S("11")));

    writeExchangeItems(db(), Gz, S("GZ001"), items);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM HIS_MZXM WHERE JYDJH = 'GZ001' AND DRBZ = 0")).toInt(), 4);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM HIS_CFXM")).toInt(), 0);
    EXPECT_EQ(db().queryValue(S("SELECT JE FROM HIS_MZXM WHERE XMXH = 4")).toMoney(), Money::fromYuan(20));

    // A second write of the same numbers fails half-way: every untaken row of the visit is voided.
    EXPECT_THROW(writeExchangeItems(db(), Gz, S("GZ001"), {{9, S("X"), S("n"), {}, {}, {}, {}}, items[0]}), db::DbError);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM HIS_MZXM WHERE JYDJH = 'GZ001' AND DRBZ = 0")).toInt(), 0);
    // Seven is the two rows voided at the start, the four written above and number 9 from the
    // failed write. Number 3, taken by the insurer, stays at 1. As number 9 remains in the table,
    // the next number is 10.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM HIS_MZXM WHERE JYDJH = 'GZ001' AND DRBZ = 2")).toInt(), 7);
    EXPECT_EQ(nextExchangeItemNo(db(), Gz, S("GZ001")), 10);

    // The withdrawal removes the seven voided rows and returns their count. The row left is number
    // 3, so the state read below is unambiguous.
    EXPECT_EQ(withdrawExchangeItems(db(), Gz, S("GZ001")), 7);
    EXPECT_EQ(state("HIS_MZXM", "GZ001"), 1);
}

// ---- the residents' upload limits ----

TEST_F(GuangzhouExchangeTest, TheUploadLimitsCountDaysAsDatesAndTheMonthFromItsFirstDay)
{
    ResidentUploadLimits l;
    l.minDays = 1;
    l.maxAmount = Money::fromYuan(300);
    l.maxCount = 1;
    l.maxYearTotal = Money::fromYuan(1000);
    const QString id = S("440100");
    // The default total of 100 is well under the limit of 300, so a refusal in the cases below
    // comes from the earlier uploads and not from the amount.
    const auto refusal = [&](QDate today, qint64 total = 100) { return residentUploadRefusal(db(), id, today, Money::fromYuan(total), l); };

    // A first upload passes every limit.
    EXPECT_EQ(refusal(QDate(2026, 1, 5)), std::nullopt);
    EXPECT_EQ(refusal(QDate(2026, 1, 5), 301), std::optional<QString>(S("居民医保上传金额不能大于300")));
    // The amount limit is inclusive: 300 passes where 301 was refused.
    EXPECT_EQ(refusal(QDate(2026, 1, 5), 300), std::nullopt);

    struct Case {
        const char* uploads; // SFRQ00 values
        QDate today;
        const char* message;
    };
    // The count is refused when the uploads already in the month exceed 1: the single one of 31
    // January passes, the two of 26 and 27 November do not. In the count cases the last upload is
    // at least a day old, so the interval check cannot answer first.
    const Case cases[] = {
        // 20240131 to 20240201 is one day: not below a one-day interval.
        {"20240131", QDate(2024, 2, 1), nullptr},
        {"20240201", QDate(2024, 2, 1), "居民医保上传时间间隔不能小于1"},
        // On day S the upload month is this month's from the 26th: the 25th is last month's.
        {"20241125", QDate(2024, 11, 26), nullptr},
        {"20241126,20241127", QDate(2024, 11, 28), "居民医保上传次数不能大于1"},
        // Before day S the month began on the 26th of last month; in January that is December's.
        {"20231226,20231228", QDate(2024, 1, 10), "居民医保上传次数不能大于1"},
        {"20231225,20231224", QDate(2024, 1, 10), nullptr},
    };
    for (const Case& c : cases) {
        // The limits are worked out from the stored uploads of the person, so those of the
        // previous case must go first. At 10 yuan apiece the new ones stay far below the year's
        // limit.
        exec(S("DELETE FROM SF_JMYBB0"));
        int n = 0;
        for (const QString& day : QString::fromLatin1(c.uploads).split(u','))
            exec(S("INSERT INTO SF_JMYBB0 (JZDH00, BRSFBH, SFRQ00, ZJE000) VALUES (%1, '440100', '%2', 10)").arg(++n).arg(day));
        EXPECT_EQ(refusal(c.today), c.message ? std::optional<QString>(QString::fromUtf8(c.message)) : std::nullopt) << c.uploads;
    }
    // The year's uploads above the limit.
    exec(S("DELETE FROM SF_JMYBB0"));
    // The upload is months old, out of reach of the interval and the month's count, and at 1000.01
    // it exceeds the year's limit by itself.
    exec(S("INSERT INTO SF_JMYBB0 (JZDH00, BRSFBH, SFRQ00, ZJE000) VALUES (1, '440100', '20240105', 1000.01)"));
    EXPECT_EQ(refusal(QDate(2024, 6, 10)), std::optional<QString>(S("居民医保年份上传金额不能大于1000")));
}

// ---- the settlement ----

TEST_F(GuangzhouExchangeTest, TheLatestFreeBatchIsCheckedWithinFiveFen)
{
    EXPECT_EQ(settlementRefusal(latestSettlement(db(), Gz, S("GZ001")), Money::fromYuan(100), S("100.00")),
              std::optional<QString>(S("医保没有对应费用结算信息\n\r请先在医保客户端进行费用结算！")));
    settle("HIS_MZJS", "GZ001", 1, "80");
    settle("HIS_MZJS", "GZ001", 2, "100");
    settle("HIS_MZJS", "GZ001", 3, "55", 1); // taken: not offered
    const auto latest = latestSettlement(db(), Gz, S("GZ001"));
    ASSERT_TRUE(latest);
    // The highest batch not taken wins: 3 is at state 1 and is passed over, and 2 comes before 1.
    EXPECT_EQ(latest->batch, 2);
    EXPECT_EQ(latest->self, Money::fromFen(3002));
    EXPECT_EQ(latest->fund, Money::fromFen(6001));
    EXPECT_EQ(latest->hospital, Money::fromFen(997));
    EXPECT_EQ(latest->date, S("20261214"));
    EXPECT_EQ(latestSettlement(db(), Mt, S("GZ001")), std::nullopt);

    struct Case {
        qint64 windowFen;
        bool passes;
    };
    // The difference must be less than five fen either way: 100.03 and 99.96 pass against 100.00,
    // while 100.05 and 99.95, exactly five fen off, are refused.
    for (const Case c : {Case{10003, true}, Case{9996, true}, Case{10005, false}, Case{9995, false}, Case{10010, false}})
        EXPECT_EQ(!settlementRefusal(latest, Money::fromFen(c.windowFen), Money::fromFen(c.windowFen).plainText()), c.passes) << c.windowFen;
    // The window's amount is shown as the text passed in, "100.10", while the insurer's total is
    // printed without trailing zeros.
    EXPECT_EQ(*settlementRefusal(latest, Money::fromFen(10010), S("100.10")),
              S("广州医保返回的总费用：100 与本次收费金额：100.10 不一致，系统操作终止！具体情况请与系统管理员联系"));

    // A refund batch as the latest: refused as a total of 0.
    settle("HIS_MZJS", "GZ001", 4, "-100", 2);
    // Batch 4 is at state 2 and so counts as free, which makes it the latest. The check does not
    // fall back to batch 2, whose total would have matched, and a negative total gets the message
    // for 0.
    EXPECT_EQ(*settlementRefusal(latestSettlement(db(), Gz, S("GZ001")), Money::fromYuan(100), S("100.00")),
              S("广州医保返回总金额为0,操作终止！具体情况请与系统管理员联系"));
}

TEST_F(GuangzhouExchangeTest, TheClaimMovesTheRowAsTheSaveEnds)
{
    // Each step of the protocol, and the state of batch 2 after it (batch 1 never moves).
    settle("HIS_MZJS", "GZ001", 1, "100");
    settle("HIS_MZJS", "GZ001", 2, "100");
    const auto batch = [&] { return state("HIS_MZJS", "GZ001", "AND FYPC = 2"); };
    const auto marks = [&] { return db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBZY")).toInt(); };

    // A claim does two things: it sets the batch to 1 and writes a mark in SF_GDYBZY under the
    // bill number, here 7001, and the cashier, here 5. The mark is what lets a later login find a
    // claim whose save never reported its end.
    ASSERT_TRUE(claimSettlement(db(), db(), Gz, S("GZ001"), 2, 7001, 5));
    EXPECT_EQ(batch(), 1);
    EXPECT_EQ(marks(), 1);
    // A second save of the same batch finds it taken.
    EXPECT_FALSE(claimSettlement(db(), db(), Gz, S("GZ001"), 2, 7002, 6));
    EXPECT_EQ(marks(), 1);
    // The save failed: given back, and available again.
    giveBackSettlement(db(), db(), Gz, S("GZ001"), 2, 7001);
    EXPECT_EQ(batch(), 2);
    EXPECT_EQ(marks(), 0);
    ASSERT_EQ(latestSettlement(db(), Gz, S("GZ001"))->batch, 2);
    // The save committed: the row stays taken and the older batch free.
    ASSERT_TRUE(claimSettlement(db(), db(), Gz, S("GZ001"), 2, 7003, 5));
    // Keeping removes the mark and leaves the batch alone, since the claim has already set it to
    // 1.
    keepSettlement(db(), 7003);
    EXPECT_EQ(batch(), 1);
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(state("HIS_MZJS", "GZ001", "AND FYPC = 1"), 0);
    EXPECT_EQ(latestSettlement(db(), Gz, S("GZ001"))->batch, 1);
}

TEST_F(GuangzhouExchangeTest, ClaimsAStoppedRunLeftAreSettledAtTheNextLogin)
{
    settle("HIS_MZJS", "GZ001", 1, "100");
    settle("HIS_FYJS", "MT001", 1, "50");
    ASSERT_TRUE(claimSettlement(db(), db(), Gz, S("GZ001"), 1, 7101, 5));
    ASSERT_TRUE(claimSettlement(db(), db(), Mt, S("MT001"), 1, 7102, 5));
    // Bill 7101 was committed before the stop, 7102 not.
    exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00) VALUES (7101, 1)"));

    // Marks are looked up by cashier: 6 has none, so nothing is settled and the two claims of 5
    // remain for the next call.
    EXPECT_TRUE(reconcileSettlementClaims(db(), [&] { return &db(); }, 6).isEmpty()); // another cashier's marks stay
    // Whether the bill exists in SF_BRFY00 decides each claim: 7101 does, so its batch stays
    // taken; 7102 does not, so its batch goes back to 2. Both marks are then removed.
    const QStringList found = reconcileSettlementClaims(db(), [&] { return &db(); }, 5);
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].contains(S("已收费登记")));
    EXPECT_TRUE(found[1].contains(S("已退回医保端")));
    EXPECT_EQ(state("HIS_MZJS", "GZ001"), 1);
    EXPECT_EQ(state("HIS_FYJS", "MT001"), 2);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBZY")).toInt(), 0);

    // No exchange connection: the marks stay and the cashier is told.
    ASSERT_TRUE(claimSettlement(db(), db(), Mt, S("MT001"), 1, 7103, 5));
    // Without the exchange the batch cannot be given back, so removing the mark would leave it
    // taken with nothing to find it by. One line is still returned for the cashier.
    EXPECT_EQ(reconcileSettlementClaims(db(), [] { return nullptr; }, 5).size(), 1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBZY")).toInt(), 1);
}

// Four stations, each with its own connection, bill and cashier, claim the same batch. Losing is a
// plain false and not an exception, and a loser leaves no mark behind.
TEST_F(GuangzhouExchangeTest, TwoStationsSavingOneVisitOneWins)
{
    settle("HIS_MZJS", "GZ001", 1, "100");
    std::atomic<int> won{0};
    const int threw = test::runStations(4, [&](db::Connection& c, int station) {
        if (claimSettlement(c, c, Gz, S("GZ001"), 1, 7200 + station, station))
            ++won;
    });
    EXPECT_EQ(threw, 0);
    EXPECT_EQ(won.load(), 1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBZY")).toInt(), 1);
}

TEST_F(GuangzhouExchangeTest, TheInsurersFiguresAreRecordedExactlyAndTheSettledBillRechecked)
{
    exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, HJJE00, ZFJE00, JZJE00) VALUES (9001, 11, 100.03, 100.03, 0)"));
    GuangzhouSettlement s{2, Money::fromFen(10000), Money::fromFen(6001), Money::fromFen(3002), Money::fromFen(997), S("20261214")};
    // The recheck uses the same five fen bound against HJJE00: 100.00 is three fen from 100.03 and
    // passes, 99.98 is exactly five fen away and is refused.
    EXPECT_EQ(settledBillMismatch(db(), 9001, s.total), std::nullopt);
    EXPECT_EQ(*settledBillMismatch(db(), 9001, Money::fromFen(9998)),
              S("广州医保返回的总费用：99.98 与本次收费金额：100.03 不一致，系统操作终止！\r医保费用已撤消提交,请重新“提交医保”后再进行“费用登记”！"));
    QString message, detail;
    {
        db::SaveScope save(db());
        ASSERT_TRUE(recordInsurerSettlement(db(), s, 9001, message, detail)) << message.toStdString();
        // An unknown bill is reported through the return value and the message, without an
        // exception, so the scope can still commit what was recorded for 9001.
        EXPECT_FALSE(recordInsurerSettlement(db(), s, 9999, message, detail));
        EXPECT_EQ(message, S("结算单不存在!"));
        save.commit();
    }
    const db::Row r = db().query(S("SELECT * FROM SF_GDYBJS WHERE JZDH00 = 9001")).first();
    EXPECT_EQ(r.integer(u"YBDJH0"), 2);
    EXPECT_EQ(r.money(u"ZFJE00"), Money::fromFen(3002));
    EXPECT_EQ(r.money(u"TCJJZF"), Money::fromFen(6001));
    EXPECT_EQ(r.money(u"YYFDJE"), Money::fromFen(997));
    EXPECT_EQ(r.str(u"YBJZRQ"), S("20261214"));
    // The settlement holds a date without a time, so the time column gets midnight.
    EXPECT_EQ(r.str(u"YBJZSJ"), S("00:00:00"));
    const db::Row b = db().query(S("SELECT ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = 9001")).first();
    EXPECT_EQ(b.money(u"ZFJE00"), Money::fromFen(3002));
    // 69.98 is the fund's 60.01 plus the hospital's 9.97. With the self-paid 30.02 it makes the
    // insurer's 100.00, not the 100.03 the bill was stored with.
    EXPECT_EQ(b.money(u"JZJE00"), Money::fromFen(6998));
}

} // namespace
