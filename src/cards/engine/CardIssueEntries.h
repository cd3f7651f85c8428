#pragma once

#include "CardIssue.h"
#include "interfaces/engine/IdentityCards.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

// What the card issue windows work out from their entries before the save: the age and the birth
// date of each other, the record number typed, the address dictionary's defaults and look-up, the
// fee class's insurance category and the identity card's entries.
namespace his::cards {

// The age in whole months (30.4375 days each) from the birth date to today, as years and months.
struct YearsMonths {
    int years = 0;
    int months = 0;
};
YearsMonths MonthsOfAge(const QDate& birth, const QDate& today);
// The birth date of a typed age: the shown birth date's day moved into today's month, that many
// years and months back (texts that are no number count 0); invalid when that date does not exist.
QDate BirthDateOfAge(const QDate& shownBirth, const QString& years, const QString& months, const QDate& today);

// The record number field asks for a new number: "*" typed, or left blank where numbers are made.
bool WantsNewRecordNo(const QString& typed, bool autoRecordNo);
// "分配新卡" and "使用医保卡" exclude each other: a patient takes a new card unless he uses his
// insurance card. The cardless fee class's patients are found by record number and take no card:
// neither box moves the other for them, and no new card is offered.
bool NewCardOffered(qint64 feeClassId, qint64 cardlessFeeClass);
// The other box's tick after one was clicked to `ticked`; none for the cardless fee class.
std::optional<bool> PairedCardBox(bool ticked, qint64 feeClassId, qint64 cardlessFeeClass);
// The self-paying patient's sex by default (SF_ZFBRXB): "0" 男, "1" 女, none for any other value.
std::optional<QString> SelfPaySexDefault(const QString& setting);
// The record book's fee is ticked at the issue where SF_SYDJSBBGBF is "Y", and always while the
// operator's right locks it on.
bool RecordBookFeeTicked(const QString& setting, bool locked);
// The patient's insurance card serves as his visit card (SF_SFSYYBYKT "Y").
bool InsuranceCardIsVisitCard(const QString& setting);

// How a typed record number is compared with the stored ones.
enum class StoredRecordNo { AsStored, Trimmed };
// Another patient already holds this record number.
bool RecordNoTaken(db::Connection& db, const QString& recordNo, StoredRecordNo compare = StoredRecordNo::AsStored);

// The address dictionary's default entry of a level (1 province, 2 city, 3 town, 4 village), the
// lowest id first.
struct AddressEntry {
    QString name;
    QString id;
};
std::optional<AddressEntry> DefaultAddress(db::Connection& db, int level);
// The address look-up's condition for a level: its valid entries, below the parent chosen one
// level up ("0": none chosen, so entries of no parent only).
QString AddressLookupFilter(int level, const QString& parentId);

// The record book's fee box stays ticked and locked for an operator with that right, unless he is
// of staff kind 5.
bool RecordBookFeeLocked(db::Connection& db, bool hasRight, qint64 operatorId);

// A fee class's insurance category: its name and fee class number, the highest category first.
struct FeeClassInsurance {
    QString name;
    qint64 feeClassId = 0;
};
std::optional<FeeClassInsurance> InsuranceOfFeeClass(db::Connection& db, const QString& feeClassName);

// The identity card's holder as the card windows take him: "女" for a female sex or code 2, else
// "男"; the nation named with its "族"; the birth date of the first eight digits (invalid without).
struct IdCardEntries {
    QString name, sex, nation, idNo, address;
    QDate birth;
};
IdCardEntries EntriesOfIdCard(const interfaces::TIcdInfo& card);

// The captions of what "确定(&Q)" still waits for: name, sex, record number, fee class and
// receipt serial, each blank.
QStringList MissingBeforeConfirm(const CardIssueForm& form);

// The box that waives the card fee is offered on the self-paying kind (1) only, where
// SF_JKSFMSKF is "Y" at the one site that waives it.
bool CardFeeWaiverOffered(const QString& setting, const QString& site, int kind);

// Which insurance exchange an insured patient's card issue talks to: the railway's or the plain
// one when only one is set up, the cashier's answer when both are and the railway category
// exists, none when neither is; with both and no railway category the one in use stays.
enum class ExchangeChoice { Ask, Railway, Plain, None, Keep };
ExchangeChoice ChooseInsuranceExchange(bool railwayDir, bool plainDir, bool railwayCategory);

// Where unit patients pay no deposit (SF_TYDWBRSFJYJJJK "N"), a self-paying patient of a unit
// opens his account without one: the deposit is zero and locked while a unit is named, open
// again without one; elsewhere the deposit is left as it is.
enum class UnitDeposit { Untouched, Waived, Open };
UnitDeposit UnitPatientDeposit(const QString& unitPatientsDeposit, const QString& feeClass, const QString& unitName);

// The insured patient's sex from the insurance reply: the railway's code "2" is "女"; the other
// exchanges name the male code of the scheme (the rural cooperative's own or the insurance's).
QString InsuredPatientSex(const QString& replySex, bool railway, const QString& maleCode);

// The other place's social card as the card library gives it: fields split on "#" and numbered
// from 1; a field stays unset when the reply is shorter.
struct OtherPlaceCard {
    std::optional<QString> insuranceCardNo; // 4
    std::optional<QString> insuredId;       // 6, the certificate number comes from it
    std::optional<QString> name;            // 7
    std::optional<QString> sex;             // 8: "1" is "男", else "女"
    std::optional<QDate> birth;             // 9, yyyyMMdd; unset when it is no date
    std::optional<QString> unitName;        // 10
    std::optional<QString> contactAddress;  // 11
    std::optional<QString> phone;           // 12
};
OtherPlaceCard ParseOtherPlaceCard(const QString& data);

} // namespace his::cards
