/*
 * Checks how a scheme that settles the bill itself changes pricing, first on a bare FeeBill and
 * then through FeeEntry with a database. On the bare bill the flag sits in the context, priceLine
 * splits a line by it and recalcTotals brings the totals up to date. With the database,
 * setSchemePolicy derives that same flag from the visit's insurance name, and mapSchemeLine fills
 * a line's insurance codes from mapping rows. So the context has to be set before pricing, and the
 * policy, the centre and the rows before mapping.
 */
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// The ratio counts units of 0.0001, so 1000 means 0.1. Both amount texts are dereferenced
// unchecked and must be valid numbers. The other amount is per unit: 1.00 at quantity 2 prices to
// 2.00.
FeeLine schemeLine(const char* price, int quantity, std::int64_t ratioTenThousandths, const char* otherPerUnit)
{
    FeeLine l;
    l.name = S("检查");
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = Fixed4::whole(quantity);
    l.selfPayRatio = Fixed4::fromUnits(ratioTenThousandths);
    l.otherAmount = *Money::parse(QString::fromLatin1(otherPerUnit));
    return l;
}

// What a scheme that settles the bill itself changes of the pricing: every line wholly cash and
// self-paid; without it the base split stands.
TEST(FeeSchemePolicy, ASchemeThatSettlesItselfPricesEveryLineAsCash)
{
    // 12.34 times 2 is 24.68. Without the flag the parts 2.37, 20.31 and 2.00 add up to it; with
    // the flag all 24.68 is cash. The last two rows differ only in fee class, so the flag must
    // decide and not the class number.
    struct Case {
        bool scheme;
        const char* feeClass;
        const char *cash, *account, *other, *selfPaid;
    } const cases[] = {
        {false, "81", "2.37", "20.31", "2.00", "0.00"},
        {true, "81", "24.68", "0.00", "0.00", "24.68"},
        {true, "1", "24.68", "0.00", "0.00", "24.68"},
    };
    for (const Case& c : cases) {
        FeeBill b;
        b.context.feeClassNo = QString::fromLatin1(c.feeClass);
        b.context.schemeWhollyCash = c.scheme;
        b.line(0) = schemeLine("12.34", 2, 1000, "1.00");
        b.priceLine(0);
        b.recalcTotals();
        const FeeLine& l = b.line(0);
        EXPECT_EQ(l.amount.toString(2), S("24.68"));
        EXPECT_EQ(l.cash.toString(2), QString::fromLatin1(c.cash)) << c.scheme;
        EXPECT_EQ(l.account.toString(2), QString::fromLatin1(c.account)) << c.scheme;
        EXPECT_EQ(l.other.toString(2), QString::fromLatin1(c.other)) << c.scheme;
        EXPECT_EQ(l.selfPaid.toString(2), QString::fromLatin1(c.selfPaid)) << c.scheme;
        EXPECT_EQ(b.totals().account.isZero(), c.scheme) << "the ceiling never acts on a scheme's bill";
    }

    // Imported lines keep the document's split until the scheme's rule is applied to them.
    FeeBill imported;
    // Ten yuan already split into 1 cash and 9 account. No priceLine runs here, so applyWhollyCash
    // itself has to move the 9 to cash, and it does so without the context flag being set.
    FeeLine l = schemeLine("10.00", 1, 1000, "0");
    l.amount = Money::fromYuan(10);
    l.cash = Money::fromYuan(1);
    l.account = Money::fromYuan(9);
    imported.line(0) = l;
    imported.applyWhollyCash();
    imported.recalcTotals();
    EXPECT_EQ(imported.line(0).cash, Money::fromYuan(10));
    EXPECT_EQ(imported.line(0).selfPaid, Money::fromYuan(10));
    EXPECT_TRUE(imported.totals().account.isZero());
}

class FeeSchemePolicyEntry : public test::EngineDbTest {};

TEST_F(FeeSchemePolicyEntry, TheVisitsInsuranceNameDecidesWhetherThePolicyApplies)
{
    FeeSchemePolicy p;
    p.whollyCashMark = S("番禺医保");
    // The bracketed name holds more than the mark and still switches the policy on, so equality
    // would be too strict a test. std::pair deduces const char* for the names, which gives the
    // list one element type whatever their lengths.
    for (const auto& [name, on] : {std::pair{"番禺医保", true}, std::pair{"番禺医保(门特)", true}, std::pair{"市职工医保", false},
                                   std::pair{"", false}}) {
        FeeEntry e(db());
        e.setSchemePolicy(p, QString::fromUtf8(name));
        EXPECT_EQ(e.bill().context.schemeWhollyCash, on) << name;
    }
    // A policy left at its defaults has to stay off, even for a name that matched above.
    FeeEntry none(db());
    none.setSchemePolicy({}, S("番禺医保"));
    EXPECT_FALSE(none.bill().context.schemeWhollyCash);
}

// The scheme's item mapping of imported lines: by the scheme's fee class name and the visit's
// centre, drugs apart; an unmapped line keeps its document's codes.
TEST_F(FeeSchemePolicyEntry, ImportedLinesTakeTheSchemesMapping)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (81, '番禺医保'), (3, '医保')"));
    // Item 100 is mapped under both fee classes, so a lookup that ignored the class could return
    // C100 in place of Y100. Item 900 is the one marked as a drug.
    test::commitRows(db(), S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, YBFPMC, YBFPXM, SFYBXM, SFSX00, SFYP00) VALUES "
                            "(100, 81, 'P', '0', 'Y100', '检查费', '05', 'Y', 'A', 'N'), "
                            "(100, 3, 'P', '0', 'C100', '城镇检查', '99', 'N', 'B', 'N'), "
                            "(900, 81, 'P', '0', 'D900', '西药费', '01', 'Y', 'A', 'Y')"));
    FeeSchemePolicy p;
    p.whollyCashMark = S("番禺医保");
    p.mappingFeeClassName = S("番禺医保");
    FeeEntry e(db());
    e.setSchemePolicy(p, S("番禺医保"));
    e.visit().current.centreClass = S("P");
    // The codes OWN and 00 are there to survive when no mapping is found; the two flags start
    // empty for the same reason.
    const auto lineOf = [](const char* id, const QString& kind, const char* doc) {
        FeeLine l;
        l.name = S("项目");
        l.itemId = QString::fromLatin1(id);
        l.rowKind = kind;
        l.docNo = QString::fromLatin1(doc);
        l.insItemCode = S("OWN");
        l.invoiceItemCode = S("00");
        return l;
    };
    // The array is not const because mapSchemeLine changes each line in place. The registration
    // account line maps like the order but gets register flag 1 instead of 0.
    struct Case {
        FeeLine line;
        const char *code, *invoiceCode, *flag, *registerFlag;
    } cases[] = {
        {lineOf("100", RowKindOrder, "Y1"), "Y100", "05", "Y", "0"},
        {lineOf("101", RowKindOrder, "Y1"), "OWN", "00", "", ""},
        {lineOf("900", RowKindRx, "R1"), "D900", "01", "Y", "0"},
        {lineOf("100", RowKindRegAccount, ""), "Y100", "05", "Y", "1"},
    };
    for (Case& c : cases) {
        e.mapSchemeLine(c.line);
        EXPECT_EQ(c.line.insItemCode, QString::fromLatin1(c.code)) << c.line.itemId.toStdString();
        EXPECT_EQ(c.line.invoiceItemCode, QString::fromLatin1(c.invoiceCode));
        EXPECT_EQ(c.line.insItemFlag, QString::fromLatin1(c.flag));
        EXPECT_EQ(c.line.registerFlag, QString::fromLatin1(c.registerFlag));
    }
    // Another centre's visit finds no mapping.
    e.visit().current.centreClass = S("Q");
    // A fresh line is needed, as the ones above already carry mapped codes. The new centre must
    // count without another setSchemePolicy call.
    FeeLine other = lineOf("100", RowKindOrder, "Y1");
    e.mapSchemeLine(other);
    EXPECT_EQ(other.insItemCode, S("OWN"));
}

} // namespace
