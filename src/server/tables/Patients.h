#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <optional>

namespace his::tables {

// BM_BRXXB0: patients, one row per person, with their fee and insurance classes.
struct Patients {
    static constexpr QLatin1String Table{"BM_BRXXB0"};
    static constexpr QLatin1String Id{"BRID00"};
    static constexpr QLatin1String CaseNo{"BRBLH0"};
    static constexpr QLatin1String Name{"BRXM00"};
    static constexpr QLatin1String Sex{"BRXB00"};
    static constexpr QLatin1String BirthDate{"BRCSRQ"};
    static constexpr QLatin1String FeeClass{"FBBH00"};
    static constexpr QLatin1String InsuranceCategory{"YBLB00"};
    static constexpr QLatin1String InsuranceId{"YBID00"};
    static constexpr QLatin1String InsuranceCardNo{"YBKH00"};
    static constexpr QLatin1String InsuredClass{"YBBRLB"};
    static constexpr QLatin1String InpatientState{"ZYZT00"};  // '1' in hospital

    struct Row {
        qint64 id = 0, feeClass = 0;
        QString caseNo, name, sex, insuranceCategory, insuranceId, insuranceCardNo, insuredClass, inpatientState;
        QDate birthDate;

        bool inHospital() const { return inpatientState == u"1"; }
    };
    static Row read(const db::Row& r);
    static std::optional<Row> find(db::Connection& db, qint64 id);
    static bool exists(db::Connection& db, qint64 id);
    // The patient's row locked until the open save ends; false when there is none. Whatever must
    // hold for the patient as a whole (one valid card) is checked after it.
    static bool lock(db::Connection& db, qint64 id);

    static Fragment byId(qint64 id, QStringView alias = {});

    // Every change of a patient's fee class leaves its row in the patient operation log
    // (BM_BRCZRZ, "门诊费别修改"), with the old and the new class by name.
    static void logFeeClassChange(db::Connection& db, qint64 patientId, qint64 oldFeeClass, qint64 newFeeClass,
                                  qint64 operatorId, const QString& operatorName);
};

} // namespace his::tables
