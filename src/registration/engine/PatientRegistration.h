#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::registration {

// The parameters the registration window works with, taken from the charging parameters once
// when the window shows (tests fill them directly).
struct RegistrationSettings {
    QString regSlipType;               // SF_GHDLX0: "9" server check and cash only, "4" surcharges by item name
    qint64 cardlessFeeClass = 0;       // XT_BRBYKFB
    QString fixedFeeClass = QStringLiteral("-100000"); // SF_GHLBBH
    bool recordBookOnFirstVisit = true;   // SF_GHCZSBBGBF
    bool feeClassChangeable = false;      // SF_GFBRSFKAZFGH
    int publicMedicalLimit = 0;           // SF_GYBRDTGHXDCS
    bool cardWithRegistration = false;    // SF_XJGHSK
    QString depositFeeClasses;            // MZSF_YJJGHFB as ",a,b,"
    bool alwaysDeposit = false;           // SF_BRGHDJDKYJJ
    bool cashOnly = false;                // SF_XJGHSFSYYJJ
    bool slipOnCardPage = true;           // SF_CKBRSYGHD "Y": card-page registrations take a slip
    bool slipNumbersFromBook = false;     // SF_PJHSC0 "1": slip numbers come from the clerk's slip book
    bool itemInsuranceChecks = false;     // SF_SFXMYBJK
    qint64 insuredExcludedItem = 0;       // SF_XMYBZLFID
    bool departmentFromTableEditable = true; // SF_YSXDHGHKSSFYXXG
    bool webAppointments = false;         // SF_SFQYAKYYGH
    // SF_YBGHFJF "Y": an insured registration's fees go through the insurer and its slip shows the
    // class fee; else the slip marks "(医保)" and the patient's own part.
    bool insuredFeesSettled = true;
    Money recordBookFee;                  // price of SF_BLGBFSFXMBH's item
    Money fixedRegFee;                    // price of SF_GHXMBH's item while SF_GHLBBH is set

    bool fixedFee() const { return fixedFeeClass != QLatin1String("-100000"); }
    // The fee a page opens with before a class is chosen: the fixed fee where one is set, and the
    // record book's price when it is ticked.
    Money openingFee(bool recordBook) const;
    // The record book's tick once the visit kind is known: a first visit takes it where the site
    // charges it then, a return visit never; otherwise the tick stays as the clerk left it.
    std::optional<bool> recordBookFor(const QString& visitKind) const;
    // From the charging parameters of the session and the prices of the two fee items.
    static RegistrationSettings load(db::Connection& db);
};

// The number tables a doctor's field offers: "1" the appointment numbers of a timed appointment,
// "2" the numbers taken ahead of time (the card page only), "0" the day's numbers.
QString NumberTablePickerMode(bool cardPage, bool timed, const QString& priority);

// A key in a page's doctor field. Enter goes on to the department once a doctor is chosen (or a
// blank doctor is allowed); "*" starts the free registration; a letter, digit or space opens the
// number table picker; any other key is swallowed but Tab, Alt, the function keys and Esc.
enum class DoctorKey { GoOn, DoctorMissing, FreeRegistration, NumberTablePicker, Swallowed, Passed };
DoctorKey doctorFieldKey(int key, Qt::KeyboardModifiers modifiers, const QString& typed, const QString& doctor,
                         bool blankDoctorAllowed);

// The window's caption in a mode: "1" is the special registration.
QString RegistrationCaption(const QString& mode);

// Neither blank nor "0": an insurance card, person id or class that counts.
bool isSet(const QString& value);

// Where the card page's look-up leaves the focus.
enum class CardFocus { Card, RecordNo, Preferential, FeeClass };

// The account box of the card page: enabled or not, its balance, class and item (0 cash, 1
// deposit account); `text` replaces the item's text on the record-number road.
struct AccountChoice {
    bool enabled = false;
    Money balance;
    int accountClass = 0;
    int item = 0;
    QString text;
};

// A patient as the card page or the other page shows him (VW_BM_BRXXB0, VW_BM_BRXXB1, VW_SF_BRXX00).
struct PatientFields {
    qint64 id = 0;
    QString cardKindLabel;    // GRSFEN + "卡病人"; empty hides the label
    QString patientType;      // "医保病人" or "自费病人"
    QString recordNo, name, sex;
    QDate birthDate;
    int age = 0;              // other page: this year minus the birth year
    QString feeClass, state, insuranceClassName, certNo, certKind, nation, occupation, unit, address;
    QString visitKind, publicAccount, phone, marital;
    bool preferential = false;   // "是"
    bool specialPriority = false; // "优特" when the list has it, else the first item
    QString insCardNo, insPersonId, feeClassCode, insClassCode, insPatientClass, ruralCoopFlag;
};

// The card page's look-up: what was found, what the page shows and what the window does next.
struct CardLookup {
    enum class Result { NotFound, Stopped, Found, InsuranceClassMissing } result = Result::NotFound;
    PatientFields patient;
    bool recordNoWritable = false;
    bool sexWritable = true;
    AccountChoice account;
    QString insuranceName;          // YBMC00 of the patient's insurance class
    std::optional<bool> recordBook; // the record-book box, when the visit kind says
    CardFocus focus = CardFocus::Card;
    int publicMedicalRegsToday = 0;
};

// The other page's look-up by public-fee account (1), certificate number (2) or record number.
struct OtherLookup {
    enum class Result { New, InsuredRefused, Stopped, Known } result = Result::New;
    PatientFields patient;
    bool patientHasCard = false; // PatientHasCard: the patient already holds a card
    int publicMedicalRegsToday = 0;
};

// The same-day check: stop (the window clears itself) and the public-medical count of the day.
struct SameDayCheck {
    bool stop = false;
    int publicMedicalRegs = 0;
};
SameDayCheck CheckSameDayRegistrations(db::Connection& db, Ask& ask, const RegistrationSettings& settings, const QDate& day,
                                       const QDate& today, qint64 patientId);

// Finding the patient of a registration; `today` is the program's server-aligned date.
class RegistrationLookups {
public:
    RegistrationLookups(db::Connection& db, Ask& ask, const RegistrationSettings& settings, const QDate& today)
        : m_db(db), m_ask(ask), m_settings(settings), m_today(today)
    {
    }
    // By the card number as read, swiped or typed (bound, never in the statement).
    CardLookup LoadPatientByCard(const QString& cardNo);
    // The cardless fee class's patient by record number.
    CardLookup LoadCardPatientByRecordNo(const QString& recordNo);
    // kind 1 public-fee account, 2 certificate number, any other record number.
    OtherLookup LoadOtherPatient(int kind, const QString& text);

private:
    PatientFields fields(const db::Row& r) const;
    AccountChoice account(qint64 patientId, const QString& feeClassCode) const;
    // The patient's insurance class must be known (its name kept); a blank visit kind is a first visit.
    bool insuranceClassFound(CardLookup& out) const;
    db::Connection& m_db;
    Ask& m_ask;
    const RegistrationSettings& m_settings;
    QDate m_today;
};

// What one page's fee is computed from.
struct FeeInput {
    QString className;
    QString departmentNo;     // blank: not chosen yet
    QString visitKind;        // "初诊" or "复诊"
    bool preferential = false;
    bool recordBook = false;  // the record-book box ticked
    bool specialMode = false; // mode "1": a blank department is allowed
    bool excludeInsuredItem = false; // item-level insurance checks apply to this patient
    bool insuredPerson = false;      // the record-book fee counts as a surcharge
    bool addCardFee = false;         // other page: "补卡" for a patient who holds a card
    Money cardFee;
};

// A page's fee parts (ClassFee, Surcharge, ClassFeeText, SurchargeText).
struct PageFee {
    Money classFee;
    Money surcharge;
    QString classFeeText;
    QString surchargeText;
    QString totalText() const { return (classFee + surcharge).toString(2); }
    QString text() const { return surchargeText + classFeeText; }
};

// The class fee then the surcharges, as the page shows them; parts whose inputs are blank keep
// the previous values.
PageFee RecomputeFee(db::Connection& db, const RegistrationSettings& settings, const FeeInput& input, const PageFee& previous);

// The quota and the page's fields of a chosen dated number table (a row of VW_SF_YSGHHB).
struct NumberTableChoice {
    QString className, departmentName, departmentNo, doctorName, doctorNo;
    qint64 NumberTableId = 0;
    double NumbersLeft = 0;
    double AppointmentNumbersLeft = 0;
    double NumbersOverQuota = 0;
    QString ExtraNumbersAllowed;
    QString DoctorCertNo;
    bool departmentEnabled = true;
};
NumberTableChoice TakeNumberTable(const db::Row& row, const RegistrationSettings& settings);

// The special registration's defaults (Login.INI "特殊挂号"); they apply only when both the fee
// class and the doctor are configured.
struct SpecialRegistration {
    QString feeClass, insuranceClass, maritalStatus, visitKind, preferential, priority, doctorName, deptName, type;
    bool configured() const { return !feeClass.isEmpty() && !doctorName.isEmpty(); }
    static SpecialRegistration fromLogin();
};

// The first open number table (by start time) of the special registration's doctor, department
// and class that still has ordinary numbers, as the picker lists them at `now` (the program's
// server-aligned clock) for a visit from `visitTime` on; none when no such table is open.
std::optional<NumberTableChoice> findSpecialNumberTable(db::Connection& db, const RegistrationSettings& settings,
                                                        const SpecialRegistration& special, const QDateTime& now,
                                                        const QTime& visitTime);

// The registration-slip and receipt numbers of the bottom edits: "0" and editable unless the
// numbers come from the operator's open books; the slip number from its book only with `slipFromBook`.
struct ReceiptNumbers {
    QString slipNo = QStringLiteral("0");
    QString receiptNo = QStringLiteral("0");
    bool readOnly = false;
};
ReceiptNumbers LoadReceiptNumbers(db::Connection& db, bool autoNumbers, bool slipFromBook, qint64 operatorId);

// The insurance classes of a fee class (by its name, bound), trimmed, in the table's order.
QStringList insuranceClassesOfFeeClass(db::Connection& db, const QString& feeClassName);

// A new record number: "*" and the next number, which the registration's save knows as new.
QString NewRecordNo(db::Connection& db);

// The codes the insurance client is sent for the chosen doctor: his department's insurance code and
// his certificate number; both empty for a blank or unknown employee number.
struct InsuranceDoctorCodes {
    QString deptCode;
    QString certNo;
};
InsuranceDoctorCodes LoadInsuranceDoctorCodes(db::Connection& db, const QString& employeeNo);

// A card in stock (state "0") that "补卡" may issue, with the deposit it carries; none for any
// other number. Its deposit is cleared by the registration's save, not here.
std::optional<Money> stockCardDeposit(db::Connection& db, const QString& cardNo);

// The contracted-unit picker's list: active units whose number (or pinyin or wubi initials)
// start with the typed code; the typed text is bound.
enum class UnitSearch { Number, Pinyin, Wubi };
db::ResultSet listContractedUnits(db::Connection& db, UnitSearch kind, const QString& typed);

// Age in years: this year minus the birth year.
int ageFromBirthDate(const QDate& birth, const QDate& today);
// The birth date for a typed age: the picker's month and day in (this year − age); 29 February
// of a year without it becomes 28 February.
QDate birthDateFromAge(int age, const QDate& picker, const QDate& today);

// The registration values of one window that outlive a look-up (Part of the window's state);
// ClearForNextPatient brings them back to a fresh window's.
struct RegistrationState {
    QString Mode;
    qint64 AppointmentRegId = 0;
    qint64 CardPatientId = 0;
    qint64 OtherPatientId = 0;
    QString InsCardNo = QStringLiteral("0"), InsPersonId = QStringLiteral("0"), FeeClassCode, InsClassCode = QStringLiteral("0"),
            InsPatientClass, RuralCoopFlag;
    QString InsCardNo2 = QStringLiteral("0"), InsPersonId2 = QStringLiteral("0"), InsClassCode2, RuralCoopFlag2, InsPatientClass2;
    QString InsuranceName;
    QString InsRegNo = QStringLiteral("0");
    PageFee cardFee;   // ClassFee, Surcharge, ClassFeeText, SurchargeText
    PageFee otherFee;  // ClassFee2, Surcharge2, ClassFeeText2, SurchargeText2
    Money CardFee;
    qint64 CardChargeCode = 0;
    double PatientHasCard = 0;
    NumberTableChoice numberTable; // NumberTableId, NumbersLeft, AppointmentNumbersLeft, NumbersOverQuota ...
    bool KeepDoctor = false;       // the picker is filling the department: its doctor stays
    int FreeDoctorEntry = 0;       // 1 while a doctor is typed freely: he survives department and class changes
    int PublicMedicalRegsToday = 0;
    QString SavedFlag = QStringLiteral("0");
    QString RegNo = QStringLiteral("0");
    qint64 BillNo = 0;
    QString FirstVisitFlag, FirstVisitFlag2;
    // The F4 in progress: the numbers saved ("0,n1,n2"), what each save gave back, the self-paid
    // amount of one registration and the count asked for.
    QString RegNoList = QStringLiteral("0");
    QList<qint64> SavedSettlements;
    QList<qint64> SavedPaymentDocs;
    qint64 SelfPayDocNo = 0;
    Money SelfPayAmount;
    int Count = 1;
    QString InvoiceToPrint = QStringLiteral("0");
    QString SavedFeeText, SavedPatientName, SavedClassName;
    // The last registration's name and department, for the duplicate warning of the next one.
    QString LastPatientName, LastDeptName;

    // Back to a fresh window's values after a registration or a declined same-day question.
    void ClearForNextPatient();
    // A department or class change: the number table no longer holds; true when the doctor must
    // be cleared too (not after a free entry, nor while the picker fills the department).
    bool ChoiceChanged();
    // A chosen number table: its quota and table; a free entry ends.
    void TakeTable(const NumberTableChoice& choice);
    // A patient found on the card page: his id and insurance values, the card page's own.
    void TakeCardPatient(const PatientFields& p);
    // A patient found on the other page: his id and insurance values, the other page's own.
    void TakeOtherPatient(const PatientFields& p);
    // The other page's patient and insurance values forgotten before another look-up; a new
    // registration kind forgets the insurer's registration and patient class too.
    void ForgetOtherPatient(bool insurerRegistrationToo);
};

} // namespace his::registration
