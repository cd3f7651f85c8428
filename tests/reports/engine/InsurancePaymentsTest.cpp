// The insurance payments of a period: the list keeps the insurance modes' non-zero payments of the
// period whose type is an insurance type (ZPZH00 trimmed), the typed type and mode narrow it with
// their texts bound, and the sums by mode equal the test's own sums of the fixture's payments.
#include "InsuredFixture.h"
#include "reports/engine/InsurancePayments.h"
#include <map>
#include <set>

namespace his::test {
namespace {

using reports::ReportInputs;

// Holds the insurance payments report against figures worked out again from the fixture's
// payments. inputs() builds one set of filters, and check() gives it both to expected(), which
// filters the fixture in C++, and to the report's list and its sums by mode, then compares numbers
// and amounts. The ChartPoints tests need no database: they turn small hand-made result sets into
// points.
class InsurancePaymentsTest : public InsuredMonthTest {
protected:
    static ReportInputs inputs(const QString& type, const QString& mode, QDate from = QDate(2026, 11, 1), QDate to = QDate(2026, 11, 30))
    {
        ReportInputs in;
        in.fromDate = from;
        in.toDate = to;
        in.texts.insert(S("edTJLB00"), type);
        in.texts.insert(S("edZFFSMC"), mode);
        return in;
    }
    // The fixture's own answer: the payments the list keeps, by number, and their sums by mode.
    struct Expected {
        // Held as a set, so the comparison does not depend on the order in which the report lists
        // its rows.
        std::set<qint64> numbers;
        std::map<QString, Money> byMode;
    };
    static Expected expected(const ReportInputs& in)
    {
        // Only these codes count as insurance types; another code gets an empty name and its
        // payment is skipped below.
        static const std::map<QString, QString> typeNames = {{S("31"), S("市医保")}, {S("32"), S("市医保慢病")}, {S("41"), S("新农合")},
                                                             {S("Z1"), S("铁路医保")}};
        Expected e;
        for (const InsuredMonth::InsurancePayment& p : InsuredMonth::insurancePayments()) {
            const QString date = S(p.date);
            const QString type = typeNames.count(S(p.type).trimmed()) ? typeNames.at(S(p.type).trimmed()) : QString();
            // Modes 3 to 6 pass. Dates are compared as yyyyMMdd text, whose order is that of the
            // days, with both ends included.
            if (p.mode < 3 || p.mode > 6 || p.fen == 0 || date < in.fromDate.toString(S("yyyyMMdd"))
                || date > in.toDate.toString(S("yyyyMMdd")) || type.isEmpty())
                continue;
            // A blank choice keeps every type. The whole name must match, so 市医保 does not keep the
            // payments of 市医保慢病.
            if (!in.text(S("edTJLB00")).trimmed().isEmpty() && type != in.text(S("edTJLB00")).trimmed())
                continue;
            if (!in.text(S("edZFFSMC")).trimmed().isEmpty() && InsuredMonth::modeName(p.mode) != in.text(S("edZFFSMC")).trimmed())
                continue;
            e.numbers.insert(p.number);
            // A mode gets an entry only through a kept payment, so a mode the report lists without
            // one makes the maps differ.
            e.byMode[InsuredMonth::modeName(p.mode)] += Money::fromFen(p.fen);
        }
        return e;
    }
    void check(const ReportInputs& in)
    {
        const Expected e = expected(in);
        reports::StatisticRun run(db(), reports::insurancePayments());
        const reports::StatisticResult r = run.run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
        std::set<qint64> numbers;
        for (const db::Row& row : r.rows)
            numbers.insert(row.integer(u"DJH000"));
        EXPECT_EQ(numbers, e.numbers);
        std::map<QString, Money> sums;
        // Assigned, not added: the sums are expected to hold one row per mode.
        for (const db::Row& row : reports::insurancePaymentSums(db(), in))
            sums[row.str(u"ZFFSMC").trimmed()] = row.money(u"JFJE00");
        EXPECT_EQ(sums, e.byMode);
    }
};

TEST_F(InsurancePaymentsTest, ListAndModeSumsFollowTheTypeAndModeTyped)
{
    // The last two texts carry a quote and an OR. Bound as values they are names no payment has,
    // so both sides must come out empty, as for 无此类别.
    const struct {
        const char* type;
        const char* mode;
    } cases[] = {{"", ""}, {"  市医保 ", ""}, {"市医保慢病", ""}, {"", "医保卡"}, {"市医保", "医保卡"}, {"铁路医保", "补助支付"},
                 {"无此类别", ""}, {"市医保' or '1'='1", ""}, {"", "医保卡' or '1'='1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.mode);
        check(inputs(S(c.type), S(c.mode)));
    }
    // check() would also pass with both sides empty; this count shows that the blank choice really
    // keeps payments.
    EXPECT_EQ(expected(inputs({}, {})).numbers.size(), 6u) << "the fixture's six payments the blank choice keeps";
}

TEST_F(InsurancePaymentsTest, ThePeriodsEdgesAreItsFirstAndLastDay)
{
    check(inputs({}, {}, QDate(2026, 11, 5), QDate(2026, 11, 10)));
    check(inputs({}, {}, QDate(2026, 11, 30), QDate(2026, 12, 1)));
    check(inputs({}, {}, QDate(2026, 10, 1), QDate(2026, 10, 31)));
}

TEST_F(InsurancePaymentsTest, TheStatusTextNamesEachModeWithItsSum)
{
    db::ResultSet sums = reports::insurancePaymentSums(db(), inputs({}, {}));
    // Amounts lose their trailing zeros, 2.5 and not 2.50, and a blank follows each one, the last
    // included.
    EXPECT_EQ(reports::modeSumText(sums), S("医保卡:18 统筹支付:30 商保支付:2.5 补助支付:5 "));
    EXPECT_EQ(reports::modeSumText(reports::insurancePaymentSums(db(), inputs({}, {}, QDate(2026, 10, 1), QDate(2026, 10, 31)))),
              QString());
}

TEST(ChartPoints, OnePointPerRowWithItsLabelAndValues)
{
    db::ResultSet rows(QStringList{S("ZFFSMC"), S("JFJE00")});
    rows.append({db::Value(S(" 医保卡 ")), db::Value(Money::fromFen(1800))});
    rows.append({db::Value(S("统筹支付")), db::Value(Money::fromFen(3000))});
    // The amount column serves as both x and y, so 1800 fen gives 18.0 on either axis; the label
    // comes back trimmed.
    const auto points = reports::chartPoints(rows, S("ZFFSMC"), S("JFJE00"), S("JFJE00"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].label, S("医保卡"));
    EXPECT_DOUBLE_EQ(points[0].x, 18.0);
    EXPECT_DOUBLE_EQ(points[1].y, 30.0);
    // -1 and 8 lie just outside the range and 5 is the gap in it, which leaves seven kinds.
    for (int kind = -1; kind <= 8; ++kind)
        EXPECT_EQ(reports::isSeriesKind(kind), kind >= 0 && kind <= 7 && kind != 5) << kind;
}

TEST(ChartPoints, DatesAreReadAsDatesAndARowWithoutOneIsLeftOut)
{
    db::ResultSet rows(QStringList{S("JFRQ00"), S("JFJE00")});
    rows.append({db::Value(S("20261103")), db::Value(Money::fromFen(1800))});
    rows.append({db::Value(S("2026-11-20 08:30:00")), db::Value(Money::fromFen(3000))});
    // Month 13 makes this no date, so three rows give two points.
    rows.append({db::Value(S("20261399")), db::Value(Money::fromFen(100))});
    const auto points = reports::chartPoints(rows, S("JFRQ00"), S("JFRQ00"), S("JFJE00"), true, false);
    ASSERT_EQ(points.size(), 2u);
    // Both sides turn local time into milliseconds, so the machine's time zone does not matter.
    EXPECT_DOUBLE_EQ(points[0].x, double(QDateTime(QDate(2026, 11, 3), QTime(0, 0)).toMSecsSinceEpoch()));
    EXPECT_DOUBLE_EQ(points[1].x, double(QDateTime(QDate(2026, 11, 20), QTime(8, 30)).toMSecsSinceEpoch()));
    EXPECT_DOUBLE_EQ(points[1].y, 30.0);
    EXPECT_EQ(reports::chartDateTime(S("20261103 ")), reports::chartDateTime(S("2026-11-03")));
    EXPECT_FALSE(reports::chartDateTime(S("18")));
}

} // namespace
} // namespace his::test
