#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace his::ini {
class IniFile;
}

// The registration window's field rules: where Enter leads, what the system parameters show and
// allow, what a typed field must hold and the texts the fee edits take. The window reads its
// controls, asks these and shows the answer.
namespace his::registration {

// The parameters the window reads as the session holds them, each where the window reads it
// (when it shows or at the event), as stored.
struct RegistrationWindowOptions {
    QString useVisitCard = QStringLiteral("Y");     // SF_SFSYJZK
    QString insuredRegistration = QStringLiteral("Y"); // XT_YBFSJK
    QString countAndRecordBook = QStringLiteral("Y"); // SF_GHSSFSBLDGGH
    QString cardWithRegistration = QStringLiteral("N"); // SF_XJGHSK
    QString slipOnCardPage = QStringLiteral("Y");   // SF_CKBRSYGHD
    QString ageToDoctor = QStringLiteral("N");      // SF_GHCKNLDYS
    QString activeDoctors = QStringLiteral("0");    // SF_GHAXJYSXZLB
    QString invoiceType;                            // SF_FPLXBZ0
    QString autoRecordNo;                           // SF_BLHSFZDSC
    qint64 cardlessFeeClass = 0;                    // XT_BRBYKFB

    static RegistrationWindowOptions fromSession();

    // The window opens on the card page, else on the other patients' page.
    bool opensOnCardPage() const;
    // The insured registration (its kind and the insurance-card button) is offered.
    bool insuredOffered() const;
    // The registration count, its button and the record-book box are shown.
    bool countShown() const;
    // "补卡" is ticked and shown, with its card number, whenever a mode is set.
    bool cardReissueOffered() const;
    // The card page takes its slip number from the clerk's slip book.
    bool cardPageSlipFromBook() const;
    // Patients of the cardless fee class are found on the card page by a typed record number.
    bool cardPageRecordNoTyped() const;
    // Enter in the age goes on to the doctor, else to the certificate number.
    bool ageGoesToDoctor() const;
    // The free doctor entry lists the doctors at work only.
    bool freeEntryOfActiveDoctors() const;
    // "建卡(&A)" opens the regional card issue: regional invoices, from the card page only.
    bool cardIssueOpens(bool cardPage) const;
    // The other page's record number asks for a new one ("*", or blank where numbers are made).
    bool wantsNewRecordNo(const QString& typed) const;
};

// Mode "1" is the special registration; any other the normal one.
bool isSpecialRegistration(const QString& mode);

// The facts of the window Enter's way depends on, as they stand at the key.
struct EnterFacts {
    bool cardPage = true;
    bool insuranceClassEnabled = true; // the other page's insurance-class list
    bool cardVisitTimed = false;       // CheckBox1
    bool otherVisitTimed = false;      // CheckBox2
    bool cardReissueTicked = false;    // ckBRBGK0
    bool ageGoesToDoctor = false;
};

// Where Enter leads from a field of the window (by the controls' names). A plain step the key
// takes at once; a checked one the field's own handler takes once its check or look-up lets it
// go on. `stays` keeps the focus while the field is blank.
struct EnterStep {
    QString to;
    bool stays = false;
    bool checked = false;
};
std::optional<EnterStep> enterStep(const QString& from, const EnterFacts& facts);

// A key in the other page's age: digits, Backspace, Esc and the keys that type nothing pass.
bool ageKeyPasses(int key, const QString& typed);

// The age typed on the other page: blank (nothing follows), no whole number (it is selected
// again), or the birth date it gives from the picker's month and day.
struct AgeEntry {
    enum class Kind { Blank, NotANumber, Age } kind = Kind::Blank;
    QDate birthDate;
};
AgeEntry typedAge(const QString& text, const QDate& picker, const QDate& today);

// The other page's visit kind is "初诊" or "复诊" and nothing else.
bool visitKindValid(const QString& kind);

// A priority of "预约" ticks the page's visit-time box; any other unticks it.
bool visitTimed(const QString& priority);

// A page's fee is reckoned once its patient says enough: the card page's visit kind, the other
// page's fee class.
bool feeReckonable(bool cardPage, const QString& visitKind, const QString& feeClass);

// A class chosen on a page: its fee reckoned, left until the page can reckon it, or (the other
// page, a name typed but no fee class) the fee class asked for first.
enum class ClassChange { Reckon, Wait, AskFeeClass };
ClassChange classChange(bool cardPage, const QString& visitKind, const QString& feeClass, const QString& name);

// The department or class must be chosen before Enter goes on, unless the fee is the fixed one.
bool choiceMissing(const QString& choice, bool fixedFee);

// The number-table picker takes the typed letter in its department search (the card page under
// the province mode "Y"), else in its doctor search.
bool pickerSearchesDepartment(bool cardPage, const QString& provinceMode);

// The fee edit with the record-book fee added (ticked) or taken off; none while the edit is blank.
std::optional<QString> feeWithRecordBook(const QString& feeText, bool ticked, Money recordBookFee);
// The other page's fee with a re-issued card's fee added (ticked) or taken off; a blank fee
// counts as "0.00".
QString feeWithReissuedCard(const QString& feeText, bool ticked, Money cardFee);

// The account balance as the bottom strip shows it: a found card patient's ("0" for none), a
// chosen class's ("0.00" without an account of it).
QString cardPatientBalanceText(Money balance);
QString classBalanceText(bool hasAccount, Money balance);

// A field as the required-fields check sees it: its control's name and its text.
struct NamedField {
    QString name;
    QString text;
};
// The required fields left empty, in the fields' order: those with a caption under
// "OBJECT-CAPTION_1" and "N" under "EMPTY" in the site's rules (mzjksetfocus.INI, keyed by the
// name in upper case). `captions` reads " 姓名, 费别"; empty when nothing is missing.
struct EmptyRequired {
    QString captions;
    QString firstName;
};
EmptyRequired emptyRequiredFields(const ini::IniFile& rules, const std::vector<NamedField>& fields);

} // namespace his::registration
