/*
 * Checks the fee entry under the railway policy against the base entry by a table of cases. A case
 * loads a visit, works on its bill and returns what matters as one text, which is held against two
 * expected ones: the first for the base entry, the second for the railway. Equal texts therefore
 * stand for a base rule that is kept, different ones for a rule that the policy changes. Some
 * cases come ready-made from functions shared with other policies, and the rest are written out as
 * lambdas whose flag chooses the entry to load.
 */
#include "support/FeePolicyCases.h"
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "schemes/engine/SchemeWindowPolicies.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// The railway window's entry against the base window's on the charge tests' visits: what the
// railway policy changes (waiting prescriptions, decoctions, the class change, the ceiling and its
// summary) and the base rules it keeps (order groups).
class RailwayFeePolicyTest : public test::FeePolicyDbTest {
public:
    // Hands the base fixture the step that turns a plain entry into a railway one. The insurance
    // name goes with the policy, as the wholly cash rule depends on it.
    RailwayFeePolicyTest()
        : FeePolicyDbTest([](FeeEntry& e) { e.setSchemePolicy(schemes::schemeWindowPolicy(schemes::SchemeWindow::gtyb), S("广铁医保")); })
    {
    }
};

TEST_F(RailwayFeePolicyTest, WhatTheRailwayPolicyChangesOfTheBaseEntryAndWhatItKeeps)
{
    runCases({
        keyedLineWhollyCash(),
        prescriptionsAtOpening(),
        {"an herbal prescription's decoctions are one decoction item each, no first item or surcharge",
         [](FeePolicyDbTest& t, bool railway) {
             // Both options are set for either entry, so a difference in the result is due to the
             // policy. The base adds 190002 and the surcharge 190003 around the two decoctions;
             // the railway lists 190001 twice at 15.00 and nothing else.
             FeeEntry& e = t.load(900001, 0, railway);
             e.options.firstDecoctionItem = S("190002");
             e.options.decoctionSurcharge = S("190003");
             int row = 0;
             EXPECT_EQ(e.importDocument(row, rx(RxHerbal), ImportKindRx).status, ImportStatus::Added);
             QStringList items;
             // Lines of the imported prescription carry its document number and are passed over;
             // what remains are the items that the import added by itself.
             for (const FeeLine& l : e.bill().lines())
                 if (l.hasItem() && l.docNo.trimmed().isEmpty())
                     items << l.itemId.trimmed() + u'@' + l.doctorName + u'@' + split(l);
             return items.join(u',');
         },
         "190002@郑强@20.00/0.00,190001@郑强@15.00/0.00,190001@郑强@15.00/0.00,190003@郑强@2.00/0.00",
         "190001@郑强@15.00/0.00,190001@郑强@15.00/0.00,190001@郑强@15.00/0.00"},
        skinTestChecked(),
        {"the account class change re-prices the listed prescription wholly cash",
         [](FeePolicyDbTest& t, bool railway) {
             // A ratio of 0.2 makes the split visible: 25.20 x 0.2 = 5.04 cash and 20.16 on the
             // account in the base entry, against 25.20 all cash at the railway.
             t.exec(S("UPDATE YF_MZCFMX SET ZFBL00 = 0.2 WHERE CFLSH0 = :rx"), {{S("rx"), rx(RxDrugs)}});
             FeeEntry& e = t.load(900001, 0, railway);
             int row = 0;
             EXPECT_EQ(e.importDocument(row, rx(RxDrugs), ImportKindRx).status, ImportStatus::Added);
             EXPECT_FALSE(e.changeAccountClass(S("门诊预交金"), row).refusal);
             const QString there = split(e.bill().line(0));
             EXPECT_FALSE(e.changeAccountClass(S("现金结算"), row).refusal);
             // Both splits are returned, one after each change of class. In each expected text
             // they are equal, so changing back must price the line the same way.
             return there + u';' + split(e.bill().line(0));
         },
         "5.04/20.16;5.04/20.16", "25.20/0.00;25.20/0.00"},
        {"the ceiling of 10 lowers an account part of 14.40; a wholly cash line has none to lower",
         [](FeePolicyDbTest& t, bool railway) {
             FeeEntry& e = t.load(900003, 0, railway);
             e.options.visitSequence = true;
             EXPECT_TRUE(e.enterItem(0, bloodCount(), {}));
             // The base line of 18.00 gives up 4.40 of its account part, leaving 10.00 there and
             // 8.00 in cash. With nothing to lower the call returns no list at all, which is
             // written as "left".
             const std::optional<QStringList> notices = e.applyAccountCeiling(Money::fromYuan(10));
             return QString::fromLatin1(notices ? "applied " : "left ") + split(e.bill().line(0));
         },
         "applied 8.00/10.00", "left 18.00/0.00"},
        {"the ceiling summary writes the fully self-paid drugs in fen",
         [](FeePolicyDbTest& t, bool railway) {
             FeeEntry& e = t.load(900001, 0, railway);
             // The line is filled in by hand through a reference into the bill, so it has to be
             // priced before the summary reads it.
             FeeLine& l = e.bill().line(0);
             l.name = S("阿莫西林");
             l.invoiceItemName = S("西药费");
             l.price = Money::parse(S("12.5")).value();
             l.quantity = Fixed4::whole(1);
             l.selfPayRatio = Fixed4::whole(1);
             e.bill().priceLine(0);
             VisitSequenceInput in;
             // Taken from the policy and not from the test's flag, so the case also covers that
             // the railway counts as a scheme: 12.5 against 12.50.
             in.drugTotalsInFen = e.schemePolicy().isScheme();
             return e.bill().visitSequenceSummary(in);
         },
         "西药费:0.00全自费药:12.5", "西药费:0.00全自费药:12.50"},
        // The base rules the railway keeps.
        orderGroupDeletedWhole(),
    }, "railway");
}

} // namespace
