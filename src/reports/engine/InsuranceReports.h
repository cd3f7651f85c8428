#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"

#include <optional>

namespace his::db {
class Connection;
}

namespace his::reports {

// "医保收费分收费员统计": the insured settlements per cashier by invoice item and payment part.
const ReportDescription& insuredByCashier();
// "门诊医保收入报表": the insured income of ordinary and special-disease outpatients.
const ReportDescription& insuredIncome();
// "厦门医保平均数统计": the Xiamen scheme's prescriptions by department and doctor, card A or not.
const ReportDescription& xiamenAverages();
// "门诊医保特殊病种统计": the special-disease settlements with their payment parts.
const ReportDescription& specialDiseases();

// The special-disease window's read of its batch: the reversed settlements kept or left out,
// the centre's name (bound) and the scheme group's fixed condition.
QString specialDiseaseQuery(bool withReversed, const QString& centre, const QString& group, QHash<QString, QString>& binds);

// "省医保门诊医疗费汇总申报表": per patient of fee class 3 the visits, fees and account payments.
const ReportDescription& declarationSummary();
// "医疗费用申报登记表": the outpatient and the inpatient row of the insured settlements by fund part.
const ReportDescription& declarationRegister();

// The summary's read: each patient's visits and fees in the period, and his insurance-account
// payments (mode 8) in the period once; the row " 合计" first.
QString declarationSummaryQuery(const QDate& from, const QDate& to, QHash<QString, QString>& binds);
// The register's read: the row "门诊支出" over SF_JZB000 and "住院支出" over ZY_JZB000. With the
// item-level insurance checks only settlements with an insurance registration count, their cash
// being the insurer's cash part and commercial insurance; otherwise every insured settlement, its
// cash the self-paid amount less the non-insured amount. A cashier (BM_YGBM00.YGBH00) narrows both.
QString declarationRegisterQuery(bool itemChecks, const QDate& from, const QDate& to, const QString& cashier,
                                 QHash<QString, QString>& binds);
// The family-ward fee settled by insured inpatient settlements of the period (each line times the
// share its settlement settled); nothing when there is none.
std::optional<Money> familyWardFee(db::Connection& db, const QDate& from, const QDate& to);

} // namespace his::reports
