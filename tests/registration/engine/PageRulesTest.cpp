#include "registration/engine/PatientRegistration.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

Money pageYuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(RegistrationPageRules, TheOpeningFeeCountsTheFixedFeeOnlyWhileAFixedClassIsSet)
{
    RegistrationSettings s;
    s.fixedRegFee = pageYuan("7.00");
    s.recordBookFee = pageYuan("1.50");
    const struct {
        const char* fixedClass;
        bool recordBook;
        const char* fee;
    } cases[] = {
        {"3", true, "8.50"},
        {"3", false, "7.00"},
        // A price left over from another class setting is no fee of this one.
        {"-100000", true, "1.50"},
        {"-100000", false, "0.00"},
    };
    for (const auto& c : cases) {
        s.fixedFeeClass = S(c.fixedClass);
        EXPECT_EQ(s.openingFee(c.recordBook), pageYuan(c.fee)) << c.fixedClass << " book " << c.recordBook;
    }
}

TEST(RegistrationPageRules, TheRecordBookFollowsTheVisitKind)
{
    const struct {
        const char* kind;
        bool chargedOnFirstVisit;
        std::optional<bool> ticked;
    } cases[] = {
        {"初诊", true, true},
        {"初诊", false, std::nullopt},
        {"复诊", true, false},
        {"复诊", false, false},
        {"", true, std::nullopt},
        {"急诊", true, std::nullopt},
    };
    RegistrationSettings s;
    for (const auto& c : cases) {
        s.recordBookOnFirstVisit = c.chargedOnFirstVisit;
        EXPECT_EQ(s.recordBookFor(S(c.kind)), c.ticked) << c.kind << " charged " << c.chargedOnFirstVisit;
    }
}

TEST(RegistrationPageRules, TheDoctorFieldOffersTheNumbersOfThePriorityAndTime)
{
    const struct {
        bool card, timed;
        const char* priority;
        const char* mode;
    } cases[] = {
        {true, true, "预约", "1"},
        {false, true, "预约", "1"},
        {true, false, "预约", "0"},
        {true, true, "提前", "2"},
        // Numbers ahead of time are the card page's only.
        {false, true, "提前", "0"},
        {true, false, "提前", "0"},
        {true, true, "普通", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberTablePickerMode(c.card, c.timed, S(c.priority)), S(c.mode))
            << "card " << c.card << " timed " << c.timed << " " << c.priority;
}

} // namespace
} // namespace his::registration
