/*
 * Tables of cases for the registration rules that need no database: the opening fee, the
 * record-book tick, the picker mode, the keys of the doctor field and the window caption. Each
 * rule is called with plain values and its result is compared row by row. The last part works on
 * RegistrationState, where the card page and the other page hold their patients side by side, and
 * checks the values of both pages after one of them takes or forgets a patient.
 */
#include "registration/engine/PatientRegistration.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>
#include <functional>

namespace his::registration {
namespace {

// The result is dereferenced unchecked, so a text that doesn't parse would leave nothing to
// dereference.
Money pageYuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(RegistrationPageRules, TheOpeningFeeCountsTheFixedFeeOnlyWhileAFixedClassIsSet)
{
    RegistrationSettings s;
    // Both prices stay set through all four cases while the class changes. Class 3 with a record
    // book gives 7.00 + 1.50 = 8.50; with -100000 no fixed class is set, the 7.00 drops out and
    // 1.50 is left.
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
        // Three outcomes: true ticks the box, false clears it, nullopt leaves it as it is. A first
        // visit without the charge is therefore no untick, while a return visit is one whether or
        // not first visits are charged.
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
    // Mode 1 needs 预约 and a time but not the card page; mode 2 needs 提前, a time and the card page
    // together. A case that falls short of both gives 0, so 预约 without a time ends like 普通.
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

TEST(RegistrationPageRules, EachKeyInTheDoctorFieldDoesItsOwnThing)
{
    // Key and text both matter. Esc and Tab bring a control character and must be passed on,
    // Backspace brings one and must be swallowed, so the text alone can't decide. Letters, digits
    // and the space open the picker, even over a doctor already entered, as the digit row shows.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        const char* doctor;
        // True in one row, where Enter with an empty doctor goes on instead of reporting it
        // missing.
        bool blankAllowed;
        DoctorKey action;
    } cases[] = {
        {"Enter with a doctor", Qt::Key_Return, Qt::NoModifier, "\r", "张医生", false, DoctorKey::GoOn},
        {"keypad Enter with a doctor", Qt::Key_Enter, Qt::KeypadModifier, "\r", "张医生", false, DoctorKey::GoOn},
        {"Enter without a doctor", Qt::Key_Return, Qt::NoModifier, "\r", "  ", false, DoctorKey::DoctorMissing},
        {"Enter without a doctor where blank is allowed", Qt::Key_Return, Qt::NoModifier, "\r", "", true, DoctorKey::GoOn},
        {"a star", Qt::Key_Asterisk, Qt::ShiftModifier, "*", "", false, DoctorKey::FreeRegistration},
        {"a letter", Qt::Key_Z, Qt::NoModifier, "z", "", false, DoctorKey::NumberTablePicker},
        {"a digit", Qt::Key_3, Qt::NoModifier, "3", "张医生", false, DoctorKey::NumberTablePicker},
        {"a space", Qt::Key_Space, Qt::NoModifier, " ", "", false, DoctorKey::NumberTablePicker},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "", false, DoctorKey::Passed},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", "", false, DoctorKey::Passed},
        {"Alt+K", Qt::Key_K, Qt::AltModifier, "", "", false, DoctorKey::Passed},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", "", false, DoctorKey::Passed},
        {"F12", Qt::Key_F12, Qt::NoModifier, "", "", false, DoctorKey::Passed},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b", "", false, DoctorKey::Passed},
        {"a sign", Qt::Key_Minus, Qt::NoModifier, "-", "", false, DoctorKey::Swallowed},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "张医生", false, DoctorKey::Swallowed},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", "张医生", false, DoctorKey::Swallowed},
        {"an arrow", Qt::Key_Left, Qt::NoModifier, "", "", false, DoctorKey::Swallowed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doctorFieldKey(c.key, c.modifiers, S(c.typed), S(c.doctor), c.blankAllowed), c.action) << c.what;
}

TEST(RegistrationPageRules, TheSpecialModeHasItsOwnCaption)
{
    EXPECT_EQ(RegistrationCaption(S("1")), S("门诊病人特殊挂号"));
    EXPECT_EQ(RegistrationCaption(S("0")), S("门诊病人挂号登记"));
    // A null mode, as before a mode is set, gets the ordinary caption just like 0.
    EXPECT_EQ(RegistrationCaption(QString()), S("门诊病人挂号登记"));
}

} // namespace
} // namespace his::registration

namespace his::registration {
namespace {

// Every value of both pages set apart from its fresh one, so a value written to the wrong page shows.
RegistrationState bothPagesHeld()
{
    RegistrationState s;
    s.CardPatientId = 11;
    s.InsCardNo = S("CK1");
    s.InsPersonId = S("CP1");
    s.FeeClassCode = S("CF1");
    s.InsClassCode = S("CC1");
    s.InsPatientClass = S("CL1");
    s.RuralCoopFlag = S("CR1");
    s.OtherPatientId = 22;
    s.InsCardNo2 = S("OK2");
    s.InsPersonId2 = S("OP2");
    s.InsClassCode2 = S("OC2");
    s.InsPatientClass2 = S("OL2");
    s.RuralCoopFlag2 = S("OR2");
    s.InsRegNo = S("REG9");
    return s;
}

QStringList pageValues(const RegistrationState& s)
{
    // The order is a contract with the expected lists below: seven values of the card page, six of
    // the other page, then InsRegNo, which has no second copy. A field added here needs a place in
    // each of those lists.
    return {QString::number(s.CardPatientId), s.InsCardNo, s.InsPersonId, s.FeeClassCode, s.InsClassCode, s.InsPatientClass,
            s.RuralCoopFlag, QString::number(s.OtherPatientId), s.InsCardNo2, s.InsPersonId2, s.InsClassCode2,
            s.InsPatientClass2, s.RuralCoopFlag2, s.InsRegNo};
}

TEST(RegistrationPageState, EachPageTakesAndForgetsOnlyItsOwnPatient)
{
    PatientFields p;
    p.id = 33;
    p.insCardNo = S("NK");
    p.insPersonId = S("NP");
    // The other page has no field for the fee class, so NF may turn up only where the card page
    // takes the patient.
    p.feeClassCode = S("NF");
    p.insClassCode = S("NC");
    p.insPatientClass = S("NL");
    p.ruralCoopFlag = S("NR");
    // The pages are not mirror images. TakeOtherPatient leaves InsPatientClass2 at OL2 although
    // the patient brings NL. ForgetOtherPatient(false) sets id, numbers and class to 0 and blanks
    // the rural flag but keeps OL2 and REG9; with true these two go as well, to blank and to 0.
    const struct {
        const char* what;
        std::function<void(RegistrationState&)> run;
        QStringList values;
    } cases[] = {
        {"card page takes", [&](RegistrationState& s) { s.TakeCardPatient(p); },
         {"33", "NK", "NP", "NF", "NC", "NL", "NR", "22", "OK2", "OP2", "OC2", "OL2", "OR2", "REG9"}},
        {"other page takes", [&](RegistrationState& s) { s.TakeOtherPatient(p); },
         {"11", "CK1", "CP1", "CF1", "CC1", "CL1", "CR1", "33", "NK", "NP", "NC", "OL2", "NR", "REG9"}},
        {"other page forgets before a look-up", [](RegistrationState& s) { s.ForgetOtherPatient(false); },
         {"11", "CK1", "CP1", "CF1", "CC1", "CL1", "CR1", "0", "0", "0", "0", "OL2", "", "REG9"}},
        {"other page forgets on a new kind", [](RegistrationState& s) { s.ForgetOtherPatient(true); },
         {"11", "CK1", "CP1", "CF1", "CC1", "CL1", "CR1", "0", "0", "0", "0", "", "", "0"}},
    };
    for (const auto& c : cases) {
        // Filled anew for each case, since values changed by the case before would hide a write to
        // the wrong page.
        RegistrationState s = bothPagesHeld();
        c.run(s);
        EXPECT_EQ(pageValues(s), c.values) << c.what;
    }
}

} // namespace
} // namespace his::registration
