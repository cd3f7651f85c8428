// The report and receipt windows share one period control; each keeps the date entry it had: a
// calendar that drops down, or typed dates.
#include "platform/registry/Registry.h"
#include "support/Fixtures.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <memory>

namespace his::test {
namespace {

using PeriodPickers = AppTest;

TEST_F(PeriodPickers, EachWindowKeepsItsDateEntryAndItsNames)
{
    // The last two windows take typed dates and the others drop down a calendar. Both kinds use
    // the same control, so a changed default there would show up here.
    const struct {
        const char* window;
        bool calendar;
    } cases[] = {
        {"TfrmZYSF_SFY000_Cir000", true},  {"TfrmZYSF_BRJKQR_EDIT00", true}, {"TfrmMZSF_SFYJKB_RBB000", true},
        {"TfrmMZSF_SFYJKHZB", true},       {"TfrmMZSF_SFYJKTJ", true},       {"TfrmMZSF_MZSFY0_TJ0000", true},
        {"TfrmMZSF_SFYXJRJZ", true},       {"TfrmMZSF_SFYGZL_TJ0000", true}, {"TfrmMZSF_KSGZL0_TJ0000", true},
        {"TfrmMZSF_GHQK00_BB", true},      {"TfrmZYSF_ZYPJQK_RBB000", true}, {"TfrmZYSF_ZYPJHS_RBB000", true},
        {"TfrmMZSF_GHFYQKTJ", true},       {"TfrmMZSF_PJ0000_JH0000", false}, {"TfrmMZSF_MZPJCXZR", false},
    };
    for (const auto& c : cases) {
        const Registry::WindowFactory* make = registry().findWindow(QString::fromLatin1(c.window));
        ASSERT_NE(make, nullptr) << c.window;
        // The window is made without a parent, so nothing else deletes it and the pointer has to
        // own it.
        const std::unique_ptr<QWidget> w((*make)(nullptr));
        for (const char* name : {"edFromDate", "edToDate"}) {
            // The search goes by object name and type together. Renaming the field or swapping its
            // class gives null, and the assertion stops before it is used.
            const auto* date = w->findChild<QDateEdit*>(QString::fromLatin1(name));
            ASSERT_NE(date, nullptr) << c.window << ' ' << name;
            EXPECT_EQ(date->calendarPopup(), c.calendar) << c.window << ' ' << name;
            EXPECT_EQ(date->displayFormat(), QStringLiteral("yyyy-MM-dd")) << c.window;
        }
        for (const char* name : {"edFromTime", "edToTime"}) {
            const auto* time = w->findChild<QTimeEdit*>(QString::fromLatin1(name));
            ASSERT_NE(time, nullptr) << c.window << ' ' << name;
            // Seconds must stay visible, as a period's bounds are entered to the second.
            EXPECT_EQ(time->displayFormat(), QStringLiteral("HH:mm:ss")) << c.window;
        }
    }
}

} // namespace
} // namespace his::test
