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

// The account link to a read self-pay patient: the warning when refused, else linked in a save of
// its own (valid from now on). A failure of the insert gives its own box's text.
std::optional<QString> LinkSelfPayAccount(db::Connection& db, qint64 patientId, qint64 linkedId, const QString& linkedFeeClass);

// What the save lends from the windows: the auditor, the citizen-card upload (after the commit)
// and the blacklist entry.
struct PatientSaveHooks {
    std::function<bool()> checkAuditor = [] { return true; };
    std::function<void(const QString& cardNo)> submitCitizenInfo = [](const QString&) {};
    std::function<void(const QString& patientId, const QString& name, const QString& sex, const QString& flag)> saveBlacklist =
        [](const QString&, const QString&, const QString&, const QString&) {};
};

struct PatientSaveOutcome {
    bool saved = false;
    QString caption, message, detail; // a refusal's box, or the procedure's error form ("操作失败")
    QString focus;                    // the control the clerk goes back to
};

// The save of the editor: the checks, the inpatient question, the record through
// SP_SF_BRXXB0_EDIT00 and a pending photo in one save; the citizen data and the blacklist after
// the commit.
PatientSaveOutcome SavePatientRecord(db::Connection& db, Ask& ask, PatientEditForm form, qint64 insuranceFeeClassNo,
                                     const QString& loadedName, const QString& replyName, qint64 operatorId,
                                     const QString& operatorName, bool blacklistInUse, const PatientSaveHooks& hooks);

} // namespace his::cards
