/*
 * Turns session parameters and field texts into the answers the registration window acts on. The
 * parameters are copied into RegistrationWindowOptions as stored, and its small tests interpret
 * them when called, some exactly and some after trimming. The other functions are free ones that
 * keep nothing between calls: each gets the page, the texts and the amounts it needs as arguments,
 * so the caller must pass the state of that moment. Answers that may not exist come back as an
 * empty optional or a default-built struct, not as an error.
 */
#include "RegistrationFields.h"

#include "PatientRegistration.h"
#include "cards/engine/CardIssueEntries.h"
#include "platform/core/Text.h"
#include "platform/ini/IniFile.h"
#include "platform/core/TypedAmount.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

#include <Qt>

namespace his::registration {

// Overwrites all the members, so the defaults in the struct only hold for options built without
// this call. Values are taken over untrimmed; a test that must tolerate padding trims for itself.
RegistrationWindowOptions RegistrationWindowOptions::fromSession()
{
    using namespace session;
    RegistrationWindowOptions o;
    o.useVisitCard = session::chargeParameters.patients.useVisitCard;
    o.insuredRegistration = session::chargeParameters.insurance.paramXtYbfsjk;
    o.countAndRecordBook = chargeParameters.registration.ghssfsbldggh;
    o.cardWithRegistration = chargeParameters.registration.xjghsk;
    o.slipOnCardPage = chargeParameters.registration.ckbrsyghd;
    o.ageToDoctor = parameterValue(S("SF_GHCKNLDYS"));
    o.activeDoctors = parameterValue(S("SF_GHAXJYSXZLB"), S("0"));
    o.invoiceType = session::chargeParameters.invoicePaper.invoiceTypeFlag;
    o.autoRecordNo = session::chargeParameters.regSlip.autoRecordNo;
    o.cardlessFeeClass = session::chargeParameters.patients.paramXtBrbykfb;
    return o;
}

bool RegistrationWindowOptions::opensOnCardPage() const { return useVisitCard == QLatin1String("Y"); }
bool RegistrationWindowOptions::insuredOffered() const { return insuredRegistration == QLatin1String("Y"); }
// Anything but exactly "N" shows the count, a blank parameter included, whereas the tests for "Y"
// treat a blank as off.
bool RegistrationWindowOptions::countShown() const { return countAndRecordBook != QLatin1String("N"); }
bool RegistrationWindowOptions::cardReissueOffered() const { return cardWithRegistration.trimmed() == QLatin1String("Y"); }
bool RegistrationWindowOptions::cardPageSlipFromBook() const { return slipOnCardPage == QLatin1String("Y"); }
bool RegistrationWindowOptions::cardPageRecordNoTyped() const { return cardlessFeeClass != 0; }
bool RegistrationWindowOptions::ageGoesToDoctor() const { return ageToDoctor.trimmed() == QLatin1String("Y"); }
// Only "0" after trimming turns this off; a blank parameter counts as on.
bool RegistrationWindowOptions::freeEntryOfActiveDoctors() const { return activeDoctors.trimmed() != QLatin1String("0"); }
bool RegistrationWindowOptions::cardIssueOpens(bool cardPage) const { return cardPage && invoiceType.trimmed() == u"2"; }

bool RegistrationWindowOptions::wantsNewRecordNo(const QString& typed) const
{
    return cards::WantsNewRecordNo(typed, autoRecordNo.trimmed() == QLatin1String("Y"));
}

bool isSpecialRegistration(const QString& mode) { return mode == QLatin1String("1"); }

// The table is built again at each call because some targets depend on the facts. With
// ageGoesToDoctor false, for example, "edBRLL00_2" leads to "edBRZJBH_2", with it true to
// "edYSXM00_2". The names must match the window's controls letter for letter, since the comparison
// is case-sensitive.
std::optional<EnterStep> enterStep(const QString& from, const EnterFacts& facts)
{
    const auto plain = [](const char* to, bool stays = false) { return EnterStep{S(to), stays, false}; };
    const auto checked = [](const char* to, bool stays = false) { return EnterStep{S(to), stays, true}; };
    const struct {
        const char* from;
        EnterStep step;
    } steps[] = {
        {"rbFYBGH0", plain("edBRBLH0_2")},
        {"edBRXM00_2", plain("edBRXB00_2", true)},
        {"edBRLL00_2", plain(facts.ageGoesToDoctor ? "edYSXM00_2" : "edBRZJBH_2")},
        {"edBRZJLX_2", plain("edBRMZ00_2")},
        {"edBRMZ00_2", plain(facts.insuranceClassEnabled ? "edYBZXMC_2" : "edBRJTDZ_2")},
        {"edBRZY00_2", plain("edBRMZ00_2")},
        {"edTYDWMC_2", plain("edBRHYZK_2")},
        {"edBRJTDZ_2", plain("edBRDH00_2")},
        {"edBRDH00_2", plain("edGFZH00_2")},
        {"edBRHYZK_2", plain("edSFCZ00_2")},
        {"edYBZXMC_2", plain("edBRJTDZ_2", true)},
        {"edLNYD00", plain("edYXJB00", true)},
        {"edLNYD00_2", plain("edYXJB00_2", true)},
        {"edYXJB00", plain("CheckBox1", true)},
        {"edYXJB00_2", plain("CheckBox2", true)},
        {"CheckBox1", plain(facts.cardVisitTimed ? "JZSJ01" : "edYSXM00")},
        {"CheckBox2", plain(facts.otherVisitTimed ? "JZSJ02" : "edYSXM00_2")},
        {"JZSJ01", plain("edYSXM00")},
        {"JZSJ02", plain("edYSXM00_2")},
        {"edGHDXH0", plain(facts.cardPage ? "edGHLBMC" : "edBRBLH0_2")},
        // The record number may ask for a new one first; the two numbers look the patient up.
        {"edBRBLH0_2", checked("edBRXM00_2", true)},
        {"edGFZH00_2", checked("edTYDWMC_2")},
        {"edBRZJBH_2", checked("edBRFBMC_2")},
        // Look-ups take their own Enter first.
        {"edBRFBMC_2", checked("edBRZY00_2", true)},
        {"edYSXM00", checked("edGHKSMC")},
        {"edYSXM00_2", checked("edGHKSMC_2")},
        {"edGHKSMC", checked("edGHLBMC")},
        {"edGHKSMC_2", checked("edGHLBMC_2")},
        {"edGHLBMC_2", checked(facts.cardReissueTicked ? "edICKH00_2" : "BitBtn2")},
        {"edYSXM00_2_1", checked("edGHLBMC")},
        {"edYSXM00_2_4", checked("edGHLBMC")},
        {"edYSXM00_2_2", checked("edGHLBMC_2")},
        {"edYSXM00_2_3", checked("edGHLBMC_2")},
        {"EditZCMC", checked("edBRDH00")},
        {"Edit_DZMC", checked("edBRDH00_2")},
    };
    for (const auto& s : steps)
        if (from == QLatin1String(s.from))
            return s.step;
    // A control without a row gets no step, so the caller has to decide what Enter does there.
    return std::nullopt;
}

bool ageKeyPasses(int key, const QString& typed)
{
    // Keys that give no text, such as the arrows, and input of several characters at once pass
    // unchecked; only a single character is judged below.
    if (typed.size() != 1 || key == Qt::Key_Escape)
        return true;
    const QChar c = typed[0];
    // Everything below 0x20 passes, so Enter and Tab still work in the field. A space is 0x20
    // itself and is refused, as are letters, the minus sign and the decimal point.
    return c.isDigit() || c == u'\b' || c.unicode() < 0x20;
}

// The text is trimmed before it is judged, so spaces alone give Blank, not NotANumber. " 35 " is
// read as 35, while "3.5" and "35a" fail toInt and give NotANumber with no birth date.
AgeEntry typedAge(const QString& text, const QDate& picker, const QDate& today)
{
    const QString age = text.trimmed();
    if (age.isEmpty())
        return {};
    bool number = false;
    const int years = age.toInt(&number);
    if (!number)
        return {AgeEntry::Kind::NotANumber, {}};
    return {AgeEntry::Kind::Age, birthDateFromAge(years, picker, today)};
}

// Compared without trimming, so a kind with a space around it is not valid.
bool visitKindValid(const QString& kind) { return kind == QStringLiteral("初诊") || kind == QStringLiteral("复诊"); }

bool visitTimed(const QString& priority) { return priority == QStringLiteral("预约"); }

bool feeReckonable(bool cardPage, const QString& visitKind, const QString& feeClass)
{
    return !(cardPage ? visitKind : feeClass).trimmed().isEmpty();
}

// Wait can only come from the card page and AskFeeClass only from the other page. There, a blank
// fee class leads to the question only when a name is typed; with both blank the answer is Reckon.
ClassChange classChange(bool cardPage, const QString& visitKind, const QString& feeClass, const QString& name)
{
    if (cardPage)
        return feeReckonable(true, visitKind, feeClass) ? ClassChange::Reckon : ClassChange::Wait;
    if (!feeReckonable(false, visitKind, feeClass) && !name.trimmed().isEmpty())
        return ClassChange::AskFeeClass;
    return ClassChange::Reckon;
}

// A choice of spaces counts as missing, but a fixed fee lets Enter go on whatever the choice
// holds.
bool choiceMissing(const QString& choice, bool fixedFee) { return choice.trimmed().isEmpty() && !fixedFee; }

bool pickerSearchesDepartment(bool cardPage, const QString& provinceMode)
{
    return cardPage && provinceMode == QLatin1String("Y");
}

// Works on the amount now shown, not on a stored base fee, so it must be called once per change of
// the tick. With a book fee of 1.50, ticking turns 5.00 into 6.50 and unticking brings it back to
// 5.00; a second call with the same tick would count the book twice.
std::optional<QString> feeWithRecordBook(const QString& feeText, bool ticked, Money recordBookFee)
{
    if (feeText.trimmed().isEmpty())
        return std::nullopt;
    // Text that is no amount is reckoned as zero instead of being refused.
    const Money now = typedAmount(feeText.trimmed()).value_or(Money());
    return (ticked ? now + recordBookFee : now - recordBookFee).plainText();
}

// Differs from the record book in that a blank edit still gets a result: ticking a card fee of
// 10.00 on a blank fee gives 10. It too changes the shown amount, so one call belongs to one
// change of the tick.
QString feeWithReissuedCard(const QString& feeText, bool ticked, Money cardFee)
{
    const QString shown = feeText.trimmed().isEmpty() ? S("0.00") : feeText.trimmed();
    const Money now = typedAmount(shown).value_or(Money());
    return (ticked ? now + cardFee : now - cardFee).plainText();
}

QString cardPatientBalanceText(Money balance) { return balance.isZero() ? S("0") : balance.toString(2); }

QString classBalanceText(bool hasAccount, Money balance) { return hasAccount ? balance.toString(2) : S("0.00"); }

EmptyRequired emptyRequiredFields(const ini::IniFile& rules, const std::vector<NamedField>& fields)
{
    EmptyRequired out;
    for (const NamedField& f : fields) {
        const QString key = f.name.toUpper();
        const QString caption = rules.readString(S("OBJECT-CAPTION_1"), key).trimmed();
        // A field without a caption in the rules is never required, and a missing "EMPTY" entry
        // reads as "Y", so a field becomes required only when the site sets both. The text is not
        // trimmed here: a field holding only spaces counts as filled.
        if (caption.isEmpty() || rules.readString(S("EMPTY"), key, S("Y")).trimmed() != QLatin1String("N") || !f.text.isEmpty())
            continue;
        out.captions += S(" ") + caption + S(",");
        // Only the first missing field is kept by name, as given and not in upper case, so that
        // the caller can find its control.
        if (out.firstName.isEmpty())
            out.firstName = f.name;
    }
    if (out.captions.trimmed().isEmpty())
        return {};
    // Each caption was added with a comma after it, so two missing fields give " 姓名, 费别," and the
    // last comma is cut off here.
    out.captions.chop(1);
    return out;
}

} // namespace his::registration
