#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace his::cards {

// The patient editor's fields as the clerk left them.
struct PatientEditForm {
    qint64 patientId = 0;
    QString name, sex, recordNo, mrn, feeClass, centre, insCardNo, insPersonId, publicNo, certKind, certNo, marital, blood,
        occupation, nation, nationality, nativePlace, region, phone, address, province, city, town, village, postCode, unitId,
        unitName, contactName, contactRelation, contactPhone, contactAddress, workState, health, visitKind, specialCategory;
    QDate birthDate;
    bool privileged = false, priority = false, maternity = false, blacklisted = false;
    // The identity card's photo read in this editor for this patient (JPEG); it never reaches
    // another patient's record.
    QByteArray photo;
};

// LoadInsuranceInfo: the centre of the patient's insurance class and fee class; fee class number
// 0 when no row matches (3 marks an insured patient).
struct InsuranceInfo {
    QString centreName;
    qint64 feeClassNo = 0;
};
InsuranceInfo LoadPatientInsuranceInfo(db::Connection& db, const QString& classCode, const QString& feeClassName);
// The centres of a fee class, for the centre list.
QStringList CentresOfFeeClass(db::Connection& db, const QString& feeClassName);
// The card panel's module "4I6", held by the operator's groups (operator 0 holds nothing more).
bool HoldsCardPanelModule(db::Connection& db, qint64 operatorId);

// The birth date an age typed into the editor gives: the day of the current birth date, the
// year today's less the years, the month today's less the months (a month of 0 or below borrows
// a year, unless the year came out 0); a day the month lacks becomes the 28th.
QDate BirthDateFromAge(const QDate& today, const QDate& birth, int years, int months);

// The sex an insurance reply's code stands for: with the railway client "2" is "女"; otherwise
// the code meaning male is the insurer's (SF_YBBRXB) for a patient whose card number differs from
// his person id outside the rural scheme, else the hospital's own (ZY_NBBRXB).
QString InsuranceReplySex(const QString& code, bool railway, bool ownCard, bool rural, const QString& insurerMaleCode,
                          const QString& hospitalMaleCode);

// LockInsuredFields: an insured patient's (fee class number 3) name, sex, birth date, age and unit
// are locked with SF_SFYXXGXM "N", with "P" outside the rural scheme and with "M" inside it.
bool InsuredFieldsLocked(qint64 insuranceFeeClassNo, const QString& setting, const QString& ruralFlag);

// The account link to a read self-pay patient: the warning when refused, else linked in a save of
// its own (valid from now on). A failure of the insert gives its own box's text.
std::optional<QString> LinkSelfPayAccount(db::Connection& db, qint64 patientId, qint64 linkedId, const QString& linkedFeeClass);

// What the save lends from the windows: the auditor and the citizen-card upload (after the commit).
struct PatientSaveHooks {
    std::function<bool()> checkAuditor = [] { return true; };
    std::function<void(const QString& cardNo)> submitCitizenInfo = [](const QString&) {};
};

struct PatientSaveOutcome {
    bool saved = false;
    QString caption, message, detail; // a refusal's box, or the procedure's error form ("操作失败")
    QString focus;                    // the control the clerk goes back to
};

// The save of the editor: the checks, the inpatient question, then the record through
// SP_SF_BRXXB0_EDIT00, the blacklist entry (when the blacklist is in use) and a pending photo in
// one save; the citizen data after the commit.
PatientSaveOutcome SavePatientRecord(db::Connection& db, Ask& ask, PatientEditForm form, qint64 insuranceFeeClassNo,
                                     const QString& loadedName, const QString& replyName, qint64 operatorId,
                                     const QString& operatorName, bool blacklistInUse, const PatientSaveHooks& hooks);

} // namespace his::cards
