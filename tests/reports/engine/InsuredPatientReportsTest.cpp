// The insured fee report by fee kind and the monthly averages over the insured month: every cell
// equals the test's own sum of the fixture's settlements (a reversal with its sign), the total
// line leaves the total row out, and a type or centre narrows the rows to its settlements.
#include "InsuredFixture.h"
#include "reports/engine/InsuredPatientReports.h"

#include <map>
#include <set>

namespace his::test {
namespace {

using reports::ReportInputs;
using reports::StatisticResult;
using Settlement = InsuredMonth::Settlement;

// Checks the fee report by kind, the monthly averages and the patient report against sums taken
// from month, which the base class stores in SetUp(). For the fee report, outpatientCells() builds
// the outpatient rows, using kindOf() to turn invoice columns into fee kinds, and rowNamed() finds
// the report's row by its label. The other two reports build their expected maps inside their
// tests. The patient report test also stores one settlement by SQL that month does not hold, so
// its amounts are added to the expected sums by hand.
class InsuredPatientReportsTest : public InsuredMonthTest {
protected:
    // The same field name carries the shown text in texts and the code in values.
    static ReportInputs feeInputs(const char* text, const char* value)
    {
        ReportInputs in = november();
        in.texts.insert(S("edYBLB00"), S(text));
        in.values.insert(S("edYBLB00"), S(value));
        return in;
    }
    // The fee kind column of each invoice column of the month's catalogue.
    static int kindOf(int invoiceColumn)
    {
        // Columns 7 and 8 share kind 13, so callers have to add amounts and not set them. at()
        // throws for any other column, so a new invoice column in the month needs an entry here.
        static const std::map<int, int> kinds = {{1, 1}, {2, 2}, {3, 3}, {4, 8}, {5, 10}, {6, 9}, {7, 13}, {8, 13}};
        return kinds.at(invoiceColumn);
    }
    // The outpatient rows (66 ordinary, 88 special) of the settlements of one type ("" every).
    std::map<int, std::map<QString, Money>> outpatientCells(const QString& type) const
    {
        std::map<int, std::map<QString, Money>> cells;
        for (const Settlement& s : month.settlements) {
            if (!InsuredMonth::insured(s) || !inNovember(s) || (!type.isEmpty() && S(s.type) != type))
                continue;
            // The disease is taken from the original settlement, so a reversal reduces the row its
            // original was counted in.
            const int row = QString::fromUtf8(month.original(s).disease).isEmpty() ? 66 : 88;
            cells[row][S("XMHJ00")] += s.total();
            // The kind and not the invoice column names the field: column 4 goes to SFXM08,
            // columns 7 and 8 both to SFXM13.
            for (const auto& [column, amount] : month.items(s))
                cells[row][QStringLiteral("SFXM%1").arg(kindOf(column), 2, 10, QLatin1Char('0'))] += amount;
            // Not every settlement has this amount; a missing one counts as zero but still creates
            // the field.
            const auto outside = s.more.find(S("FYBJE0"));
            cells[row][S("SFXM16")] += Money::fromFen(outside == s.more.end() ? 0 : outside->second);
        }
        return cells;
    }
    // The pointer leads into the result's own rows, so it is valid only while that result lives; a
    // label that is not found gives null.
    static const db::Row* rowNamed(const StatisticResult& r, const char* label)
    {
        for (const db::Row& row : r.rows)
            if (row.str(u"BMBH00").trimmed() == S(label))
                return &row;
        return nullptr;
    }
};

TEST_F(InsuredPatientReportsTest, FeeReportSplitsOutpatientSpecialAndInpatientFeesByKind)
{
    // Shown text, code handed to the report, and the type the test filters by. The code -1 goes
    // with an empty type, which keeps every settlement.
    for (const auto& [text, value, type] : {std::tuple{"全部", "-1", ""}, {"市医保", "31", "31"}, {"铁路医保", "Z1", "Z1"}}) {
        SCOPED_TRACE(text);
        const StatisticResult r = run(reports::insuredFeeReport(), feeInputs(text, value));
        // Four rows whatever the choice: two outpatient kinds, the inpatients and the total.
        ASSERT_EQ(r.rows.size(), 4);
        const auto expected = outpatientCells(S(type));
        for (const auto& [key, label] : {std::pair{66, "门诊费用"}, {88, "门诊特殊费用"}}) {
            const db::Row* row = rowNamed(r, label);
            ASSERT_TRUE(row) << label;
            const auto it = expected.find(key);
            const std::map<QString, Money> none;
            for (const auto& [field, amount] : it == expected.end() ? none : it->second)
                EXPECT_EQ(row->money(field), amount) << label << " " << field.toStdString();
            // A type without settlements of this kind still has its row, with a total of zero.
            if (it == expected.end()) {
                EXPECT_EQ(row->money(u"XMHJ00"), Money()) << label;
            }
        }
        // The inpatient row: the month's insured inpatient settlements of the type, their family-ward
        // and bed lines in their shares, the rest under "其它费用".
        Money inpatient, beds, rest, outside;
        std::set<qint64> patients;
        for (const InsuredMonth::Inpatient& z : month.inpatients) {
            if (QString::fromLatin1(z.date) > u"20261130" || (S(type) != QString() && S(z.type) != S(type)))
                continue;
            Money lines;
            for (const auto& [id, name, fen, share] : z.lines) {
                // A line counts only by its share, so half of a 100 yuan line is 50. Bed lines are
                // kept apart and every other line goes to the rest.
                const Money m = Money::fromFen(fen).timesRatio(share);
                (S(name) == u"床位费" ? beds : rest) += m;
                lines += m;
            }
            inpatient += Money::fromFen(z.fen.at(S("HJJE00")));
            // What the lines do not explain also belongs to the rest. With a total of 100, a bed
            // line of 30 and another line of 20, the rest is 20 + (100 - 50) = 70.
            rest += Money::fromFen(z.fen.at(S("HJJE00"))) - lines;
            outside += Money::fromFen(z.fen.count(S("FYBJE0")) ? z.fen.at(S("FYBJE0")) : 0);
            // A set, so a patient with two settlements is counted once.
            patients.insert(z.patient);
        }
        const db::Row* zy = rowNamed(r, "住院费用");
        ASSERT_TRUE(zy);
        EXPECT_EQ(zy->money(u"XMHJ00"), inpatient);
        EXPECT_EQ(zy->money(u"SFXM05"), beds);
        EXPECT_EQ(zy->money(u"SFXM13"), rest);
        EXPECT_EQ(zy->money(u"SFXM16"), outside);
        // A number of patients carried in a money column: 100 fen each, so three patients read as
        // 3.00.
        EXPECT_EQ(zy->money(u"SFXM36"), Money::fromFen(100 * qint64(patients.size())));
        // The total row sums the three; the total line leaves it out.
        const db::Row* all = rowNamed(r, "合计");
        ASSERT_TRUE(all);
        Money three;
        for (const char* label : {"门诊费用", "住院费用", "门诊特殊费用"})
            three += rowNamed(r, label)->money(u"XMHJ00");
        EXPECT_EQ(all->money(u"XMHJ00"), three);
        // Adding up all four rows would give twice this amount, because the total row already
        // holds the other three.
        EXPECT_EQ(reports::feeReportTotal(r), three);
    }
}

TEST_F(InsuredPatientReportsTest, FeeReportOfAPeriodWithoutSettlementsIsFourZeroRows)
{
    ReportInputs in = feeInputs("全部", "-1");
    // Both ends are the same day, one on which the month has no settlement.
    in.fromDate = in.toDate = QDate(2026, 10, 15);
    const StatisticResult r = run(reports::insuredFeeReport(), in);
    ASSERT_EQ(r.rows.size(), 4);
    EXPECT_EQ(reports::feeReportTotal(r), Money());
}

TEST_F(InsuredPatientReportsTest, MonthlyAveragesPerCentreAndItemDivideByTheVisits)
{
    ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    // -1 stands for no narrowing, for the department here and for the centre below.
    in.values.insert(S("edksmc"), S("-1"));
    in.values.insert(S("edYBLB00"), S("-1"));
    in.texts.insert(S("edYBLB00"), S("所有类别"));
    const StatisticResult r = run(reports::insuredMonthlyAverages(), in);
    // The test's own figures of November per centre: 31 (types 31 and 32), 41 and Z.
    struct Figures {
        qint64 visits = 0;
        Money fees, fund;
    };
    std::map<QString, Figures> byCentre;
    // Types 31 and 32 share one name, so their visits and amounts run together into one centre.
    // at() throws for a type that is not listed.
    static const std::map<QString, QString> centre = {{S("31"), S("市医保")}, {S("32"), S("市医保")}, {S("41"), S("新农合")},
                                                      {S("Z1"), S("铁路医保")}, {S("11"), S("职工医保")}, {S("12"), S("居民医保")}};
    for (const Settlement& s : month.settlements) {
        if (!InsuredMonth::insured(s) || !inNovember(s))
            continue;
        Figures& f = byCentre[centre.at(S(s.type))];
        // Visits are net of reversals, and the averages below divide by this net number.
        f.visits += s.sign();
        f.fees += s.total();
        f.fund += Money::fromFen(s.parts[2]);
    }
    // Each centre has five rows, one for each item told apart below.
    ASSERT_EQ(r.rows.size(), int(byCentre.size()) * 5);
    for (const db::Row& row : r.rows) {
        const Figures& f = byCentre.at(row.str(u"YBMC00"));
        const QString item = row.str(u"XMMC00");
        SCOPED_TRACE(row.str(u"YBMC00").toStdString() + " " + item.toStdString());
        const Money nov = row.money(u"SFXM11");
        // The count of visits is carried as money, 100 fen each. The averages divide first and
        // round to two decimals after: 100 yuan over 3 visits gives 33.33. The last branch is the
        // fund's share per visit.
        if (item == u"就诊人次")
            EXPECT_EQ(nov, Money::fromFen(100 * f.visits));
        else if (item == u"医疗费用")
            EXPECT_EQ(nov, f.fees);
        else if (item == u"统筹支付")
            EXPECT_EQ(nov, f.fund);
        else if (item == u"次均费用")
            EXPECT_EQ(nov, Money::fromUnits(roundedDiv(f.fees.units(), f.visits)).rounded(2));
        else
            EXPECT_EQ(nov, Money::fromUnits(roundedDiv(f.fund.units(), f.visits)).rounded(2));
        EXPECT_TRUE(row.isNull(u"SFXM10")) << "no figure in a month without visits";
    }
    // One centre: only its rows.
    in.values.insert(S("edYBLB00"), S("41"));
    in.texts.insert(S("edYBLB00"), S("新农合"));
    const StatisticResult rural = run(reports::insuredMonthlyAverages(), in);
    ASSERT_EQ(rural.rows.size(), 5);
    EXPECT_EQ(rural.rows[0].str(u"YBMC00"), S("新农合"));
    EXPECT_EQ(rural.rows[0].money(u"SFXM11"), Money::fromFen(100));
    // A department keeps the settlements with a line it ordered: the lab only saw the railway patient.
    in.values.insert(S("edYBLB00"), S("-1"));
    // The text of the centre still says 新农合 at this point; the code -1 is what decides, so the
    // railway rows are expected.
    in.values.insert(S("edksmc"), QString::number(ReportMonth::DeptLab));
    const StatisticResult lab = run(reports::insuredMonthlyAverages(), in);
    ASSERT_EQ(lab.rows.size(), 5);
    EXPECT_EQ(lab.rows[0].str(u"YBMC00"), S("铁路医保"));
}

TEST_F(InsuredPatientReportsTest, PatientReportPagesSumTheSettlementsByKindAndLeaveNoPatientRowsOutOfTheDetails)
{
    // A settlement of no patient: counted by its centre, listed under no patient.
    db::SaveScope save(db());
    // Patient number 0 marks the settlement as belonging to nobody. Its total is 7, of which 2 is
    // self-paid and 5 from the fund.
    save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, JFLBID, HJJE00, ZFJE00, TCJJZF, JZJE00, GFJE00, "
                "JZY000, FBBH00, YBLB00) VALUES (9890, 0, 0, 0, '20261115', '12:00:00', 0, 7, 2, 5, 1.5, 0.5, :czy, 3, '31')"),
              {{S("czy"), ReportMonth::CashierA}});
    save.commit();
    ReportInputs in = november();
    in.indexes.insert(S("edYYJC00"), 0);
    in.values.insert(S("edYYJC00"), S("0"));
    const StatisticResult r = run(reports::insuredPatientReport(), in);
    // Where each type's settlements go: page, BEIZHU and GHRQ00 of its sums.
    struct Place {
        int page;
        const char *category, *name;
    };
    // 32 has a page of its own, with 市医保 as its category, while 31 stands on page 2 with 市医保 as
    // its name. A type that is missing here makes at() throw.
    const std::map<QString, Place> places = {{S("31"), {2, "医保中心", "市医保"}}, {S("32"), {3, "市医保", "市医保慢病"}},
                                             {S("41"), {4, "农合", "新农合"}}, {S("Z1"), {2, "医保中心", "铁路医保"}},
                                             {S("11"), {2, "医保中心", "职工医保"}}, {S("12"), {2, "医保中心", "居民医保"}}};
    std::map<std::tuple<int, QString, QString>, std::pair<Money, Money>> expected;   // total, self-paid
    std::map<QString, Money> byPatient;
    for (const Settlement& s : month.settlements) {
        if (!InsuredMonth::insured(s) || !inNovember(s))
            continue;
        const Place& p = places.at(S(s.type));
        auto& cell = expected[{p.page, S(p.category), S(p.name)}];
        cell.first += s.total();
        cell.second += Money::fromFen(s.parts[0]);
        // The details are matched by card number, which is K followed by the patient's number.
        byPatient[S("K%1").arg(s.patient)] += s.total();
    }
    // A reference to the cell of type 31, which is raised by the stored settlement's 7 and 2.
    // byPatient gets nothing, since the settlement must not show in the details.
    auto& none = expected[{2, S("医保中心"), S("市医保")}];
    none.first += Money::fromYuan(7);
    none.second += Money::fromYuan(2);
    std::map<std::tuple<int, QString, QString>, std::pair<Money, Money>> got;
    std::map<QString, Money> listed;
    int details = 0;
    for (const db::Row& row : r.rows) {
        const int page = int(row.integer(u"PAGE"));
        if (page == 1) {
            ++details;
            EXPECT_FALSE(row.str(u"BRXM00").isEmpty()) << "a row of no patient is not listed";
            listed[row.str(u"YBKH00")] += row.money(u"XMHJ00");
            // Details stay out of got, which holds only the sums of the other pages.
            continue;
        }
        auto& cell = got[{page, row.str(u"BEIZHU").trimmed(), row.str(u"GHRQ00").trimmed()}];
        cell.first += row.money(u"XMHJ00");
        cell.second += row.money(u"ZFJE00");
        // The part not paid by the patient: for the stored settlement alone it would be 7 - 2 = 5.
        EXPECT_EQ(row.money(u"YBXJ00"), row.money(u"XMHJ00") - row.money(u"ZFJE00"));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(listed, byPatient);
    // Makes sure that the comparison of the patients was not one of two empty maps.
    EXPECT_GT(details, 0);
    // The account and reduction parts of the no-patient settlement reach the centre's sums.
    for (const db::Row& row : r.rows)
        if (row.integer(u"PAGE") == 2 && row.str(u"GHRQ00") == u"市医保") {
            // The amounts are those of the stored settlement alone, so the month's own 市医保
            // settlements must add nothing to these two columns.
            EXPECT_EQ(row.money(u"JZJE00"), Money::parse(u"1.5").value());
            EXPECT_EQ(row.money(u"GFJE00"), Money::parse(u"0.5").value());
        }
    // A centre narrows every page to its types; a typed operator to his settlements.
    in.texts.insert(S("edYBZXMC"), S("市医保"));
    // Comparing the beginning lets both 市医保 and 市医保慢病 pass, the two types of this centre. The loop
    // keeps the temporary result alive until it ends.
    for (const db::Row& row : run(reports::insuredPatientReport(), in).rows)
        EXPECT_TRUE(row.str(u"GHRQ00").startsWith(u"市医保")) << row.str(u"GHRQ00").toStdString();
    // The centre is blanked again so that only the operator narrows the next run.
    in.texts.insert(S("edYBZXMC"), QString());
    in.texts.insert(S("edCZY000"), ReportMonth::cashierName(ReportMonth::CashierB));
    for (const db::Row& row : run(reports::insuredPatientReport(), in).rows)
        if (row.integer(u"PAGE") == 1) {
            // Only the detail rows are compared by operator; the sums on the other pages are not
            // checked for a name.
            EXPECT_EQ(row.str(u"ZWXM00"), ReportMonth::cashierName(ReportMonth::CashierB));
        }
}

} // namespace
} // namespace his::test
