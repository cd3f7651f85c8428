/*
 * Runs the same fee-entry steps with and without the employee scheme's policy and compares the
 * short text each run returns. A case holds a title, a function that loads a visit, acts on the
 * entry and sums up the outcome, and then two expected texts, the base window's first and the
 * scheme's second. Where the two texts are equal, the case pins a base rule that the policy must
 * leave alone. Options and table rows a case depends on are set inside its function, before the
 * step that reads them.
 */
#include "support/FeePolicyCases.h"
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "schemes/engine/EmployeeVisit.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// The quota-item window's entry against the base window's on the charge tests' visits: what the
// employee scheme's policy changes, and the base rules it leaves as they are.
class EmployeeFeePolicyTest : public test::FeePolicyDbTest {
public:
    // Under the scheme's policy, a "番禺医保" visit.
    EmployeeFeePolicyTest() : FeePolicyDbTest([](FeeEntry& e) { e.setSchemePolicy(schemes::employeeFeePolicy(), S("番禺医保")); }) {}
};

TEST_F(EmployeeFeePolicyTest, WhatTheSchemeChangesOfTheBaseEntryAndWhatItKeeps)
{
    runCases({
        keyedLineWhollyCash(),
        {"an herbal prescription's three decoctions are the one decoction item, no first item or surcharge",
         [](FeePolicyDbTest& t, bool scheme) {
             FeeEntry& e = t.load(900001, 0, scheme);
             // Both options are set in either run. The base entry uses them for the first
             // decoction and for the surcharge line, while the policy ignores them and gives three
             // lines of 190001.
             e.options.firstDecoctionItem = S("190002");
             e.options.decoctionSurcharge = S("190003");
             int row = 0;
             EXPECT_EQ(e.importDocument(row, rx(RxHerbal), ImportKindRx).status, ImportStatus::Added);
             QStringList items;
             for (const FeeLine& l : e.bill().lines())
                 if (l.hasItem() && l.docNo.trimmed().isEmpty())
                     items << l.itemId.trimmed() + u'@' + l.doctorName;
             return items.join(u',');
         },
         "190002@郑强,190001@郑强,190001@郑强,190003@郑强", "190001@郑强,190001@郑强,190001@郑强"},
        {"the account class change re-prices the listed prescription wholly cash",
         [](FeePolicyDbTest& t, bool scheme) {
             // A self-paid share of 0.2 splits the base's 25.20 into 5.04 and 20.16. Under the
             // scheme the class change makes it 25.20 and 0.00. The share is written before the
             // import, which reads the prescription.
             t.exec(S("UPDATE YF_MZCFMX SET ZFBL00 = 0.2 WHERE CFLSH0 = :rx"), {{S("rx"), rx(RxDrugs)}});
             FeeEntry& e = t.load(900001, 0, scheme);
             int row = 0;
             EXPECT_EQ(e.importDocument(row, rx(RxDrugs), ImportKindRx).status, ImportStatus::Added);
             EXPECT_FALSE(e.changeAccountClass(S("门诊预交金"), row).refusal);
             return split(e.bill().line(0));
         },
         "5.04/20.16", "25.20/0.00"},
        {"an insured visit's order keeps its document's item when the scheme's mapping has no row",
         [](FeePolicyDbTest& t, bool scheme) {
             FeeEntry& e = t.load(900002, 0, scheme);
             int row = 0;
             EXPECT_EQ(e.importDocument(row, QString::number(OrderInsured), ImportKindOrder).status, ImportStatus::Added);
             const FeeLine& l = e.bill().line(0);
             // The insurance code stays empty under the scheme, so the bar ends the text; the base
             // puts the mapped code in both places.
             return l.itemId.trimmed() + u'|' + l.insItemCode.trimmed();
         },
         "YB101100|YB101100", "101100|"},
        skinTestChecked(),
        prescriptionsAtOpening(),
        {"Enter walks from the quantity to the self-paid cell",
         [](FeePolicyDbTest& t, bool scheme) {
             FeeEntry& e = t.load(900001, 0, scheme);
             e.options.quantityWalksToDept = true;
             return QString::number(e.enterStep(0, FeeColumns::Quantity).column);
         },
         "11", "10"},
        // The base rules the scheme keeps.
        {"the registration lines come with the cash class once",
         [](FeePolicyDbTest& t, bool scheme) {
             t.exec(S("UPDATE BM_BRXXB0 SET YBKH00 = YBID00 WHERE BRID00 = 900002"));
             FeeEntry& e = t.load(900002, 1, scheme);
             e.options.regFeesAsCash = true;
             int row = 0;
             QStringList counts;
             // Cash, deposit, cash, cash: the lines come, go and come back, and the repeated last
             // choice must leave two lines and not add another pair.
             for (const char* name : {"现金结算", "门诊预交金", "现金结算", "现金结算"}) {
                 EXPECT_FALSE(e.changeAccountClass(QString::fromUtf8(name), row).refusal);
                 int n = 0;
                 for (const FeeLine& l : e.bill().lines())
                     n += l.rowKind == RowKindRegAccount ? 1 : 0;
                 counts << QString::number(n);
             }
             return counts.join(u',');
         },
         "2,0,2,2", "2,0,2,2"},
        orderGroupDeletedWhole(),
        {"the 301st line is refused at Enter",
         [](FeePolicyDbTest& t, bool scheme) {
             FeeEntry& e = t.load(900001, 0, scheme);
             while (!e.bill().isFull())
                 e.bill().appendLine();
             // The list is full, so its last index is MaxLines - 1. The line gets a name and a
             // doctor, and Enter on the doctor cell would then ask for one line more.
             FeeLine& last = e.bill().line(MaxLines - 1);
             last.name = S("血常规");
             last.doctorName = S("陈立");
             return e.enterStep(MaxLines - 1, FeeColumns::Doctor).refusal.value_or(S("(none)"));
         },
         "您所输入的网格的行数已超出!", "您所输入的网格的行数已超出!"},
        {"the card path finds the patient by his card",
         [](FeePolicyDbTest& t, bool scheme) {
             t.load(900001, 0, scheme);
             // Inserted only if absent, so that the second run of the case does not add the card
             // again.
             t.exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00) SELECT 'PY-CARD-1', 900001 WHERE NOT EXISTS "
                      "(SELECT 1 FROM IC_YHXX00 WHERE ICKH00 = 'PY-CARD-1')"));
             // The blanks around the number are deliberate: the lookup has to find the card in
             // spite of them.
             const CardPatient p = patientByCard(t.db(), S(" PY-CARD-1 "));
             return p.name + u'|' + p.sex + u'|' + p.recordNo;
         },
         "王小明|男|BL900001", "王小明|男|BL900001"},
    }, "scheme");
}

} // namespace
