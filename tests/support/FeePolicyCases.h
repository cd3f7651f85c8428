#pragma once

#include "charge/engine/FeeEntry.h"
#include "platform/core/Money.h"
#include "support/ChargeEngineDbTest.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace his::test {

// A scheme window's fee entry against the base window's on the charge tests' visits. Each case runs
// on the base window's entry and then on the scheme's (a case's own rows serve both runs); what it
// came to is compared with its column of the table. Equal columns are the base rules the scheme
// keeps. The cases every scheme window is held to stand here once.
class FeePolicyDbTest : public FeeEntryDbTest {
public:
    // What the tables' cases use.
    using FeeEntryDbTest::db;
    using FeeEntryDbTest::exec;

    // The visit loaded as the fee window loads it, under the scheme's policy or not.
    charge::FeeEntry& load(qint64 patientId, qint64 openerAccountClass, bool scheme)
    {
        return loadVisit(patientId, openerAccountClass, [this, scheme](charge::FeeEntry& e) {
            if (scheme)
                m_policy(e);
        });
    }

    using Run = std::function<QString(FeePolicyDbTest&, bool scheme)>;
    struct Case {
        const char* what;
        Run run;
        const char *base, *scheme;
    };

    // Each case on the base entry, then on the scheme's; `label` names the scheme's run.
    void runCases(const std::vector<Case>& cases, const char* label)
    {
        for (const Case& c : cases) {
            for (const bool scheme : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (scheme ? " (" + std::string(label) + ")" : std::string(" (base)")));
                EXPECT_EQ(c.run(*this, scheme).toStdString(), std::string(scheme ? c.scheme : c.base));
            }
        }
    }

    // 血常规 at 18.00, self-paid ratio 0.2.
    static charge::PricedItem bloodCount()
    {
        charge::PricedItem item;
        item.itemId = QStringLiteral("100300");
        item.name = QStringLiteral("血常规");
        item.price = item.cashAmount = Money::fromYuan(18);
        item.selfPayRatio = charge::Fixed4::fromUnits(2000);
        return item;
    }

    // A keyed line is wholly cash and self-paid under a scheme.
    static Case keyedLineWhollyCash()
    {
        return {"a keyed line of ratio 0.2 is wholly cash and self-paid",
                [](FeePolicyDbTest& t, bool scheme) {
                    charge::FeeEntry& e = t.load(900001, 0, scheme);
                    EXPECT_TRUE(e.enterItem(0, bloodCount(), {}));
                    return split(e.bill().line(0)) + u'/' + e.bill().line(0).selfPaid.toString(2);
                },
                "3.60/14.40/0.00", "18.00/0.00/18.00"};
    }
    // A scheme checks the skin test whatever the parameter says.
    static Case skinTestChecked()
    {
        return {"the skin test is checked whatever the parameter says",
                [](FeePolicyDbTest& t, bool scheme) {
                    charge::FeeEntry& e = t.load(900002, 0, scheme);
                    e.options.skinTestNotChecked = QStringLiteral("Y");
                    int row = 0;
                    return QString::number(
                        int(e.importDocument(row, rx(charge::RxNoTest), charge::ImportKindRx).status));
                },
                "0", "3"};
    }
    // A scheme takes the visit's prescriptions at the opening.
    static Case prescriptionsAtOpening()
    {
        return {"the visit's prescriptions come at the opening even when they would wait for the button",
                [](FeePolicyDbTest& t, bool scheme) {
                    charge::FeeEntry& e = t.load(900001, 0, scheme);
                    e.options.rxWaitForButton = true;
                    return QString::fromLatin1(e.planVisitImport(0, false, {}).rxAtOnce ? "at once" : "waiting");
                },
                "waiting", "at once"};
    }
    // A base rule every scheme keeps.
    static Case orderGroupDeletedWhole()
    {
        return {"deleting a line of an order group removes the group; an order's line takes its prescription",
                [](FeePolicyDbTest& t, bool scheme) {
                    charge::FeeEntry& e = t.load(900001, 0, scheme);
                    int row = 0;
                    for (const auto& [no, kind] : {std::pair{QString::number(charge::OrderGroupA), charge::ImportKindOrder},
                                                   std::pair{QString::number(charge::OrderInfusion), charge::ImportKindOrder},
                                                   std::pair{rx(charge::RxInjection), charge::ImportKindRx}})
                        EXPECT_EQ(e.importDocument(row, no, kind).status, charge::ImportStatus::Added);
                    QStringList after{docs(e.bill())};
                    for (const int order : {charge::OrderGroupB, charge::OrderInfusion}) {
                        for (int i = 0; i < e.bill().lineCount(); ++i)
                            if (e.bill().line(i).docNo.trimmed() == QString::number(order)) {
                                EXPECT_TRUE(e.bill().deleteKey(i));
                                break;
                            }
                        after << docs(e.bill());
                    }
                    return after.join(u';');
                },
                "700001,700002,700003,700003,20261214003;700003,700003,20261214003;",
                "700001,700002,700003,700003,20261214003;700003,700003,20261214003;"};
    }

protected:
    // `policy` puts the scheme's policy on the entry before the load.
    explicit FeePolicyDbTest(std::function<void(charge::FeeEntry&)> policy) : m_policy(std::move(policy)) {}

private:
    std::function<void(charge::FeeEntry&)> m_policy;
};

} // namespace his::test
