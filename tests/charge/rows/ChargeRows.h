#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

// The charge tests' rows (charge.sql): departments, doctors, fee and insurance classes, invoice
// items, priced charge items with their insurance mappings, packages, and five patients with their
// visits of 20261214 (900001 self-pay, 900002 insured, 900003 public, 900004 contract, 900005
// self-pay), their accounts, documents, discount diseases and certificates. Each runs inside the
// caller's save; the fee search's and the order windows' rows come after the charge rows.
namespace his::test {

void seedChargeRows(db::Connection& c);
// Registration classes, clinics and cards of the visits, a settled bill and a walk-in bill.
void seedFeeSearchRows(db::Connection& c);
// Medical-technology items with sub-items and executing departments, and two visits that order.
void seedOrderWindowRows(db::Connection& c);

} // namespace his::test

// The ids the tests name.
namespace his::charge {

inline constexpr int FeeClassSelfPay = 1;
inline constexpr int FeeClassPublic = 2;
inline constexpr int FeeClassInsured = 3;
inline constexpr int FeeClassContract = 4;

// Prescription numbers are the day's date + these suffixes.
inline constexpr const char* RxDrugs = "001";     // patient 900001: western drugs
inline constexpr const char* RxHerbal = "002";    // 900001: herbal, three decoctions
inline constexpr const char* RxInjection = "003"; // 900001: treatment prescription of order 700003, skin test negative
inline constexpr const char* RxNoTest = "004";    // 900002: skin test not done
inline constexpr const char* RxAllergic = "005";  // 900003: skin test allergic
inline constexpr int OrderGroupA = 700001;        // 900001: with 700002 in one group
inline constexpr int OrderGroupB = 700002;
inline constexpr int OrderInfusion = 700003;      // 900001: linked to the injection prescription
inline constexpr int OrderInsured = 700004;       // 900002: CT, under the special disease below
inline constexpr const char* SpecialDisease = "M00301";
inline constexpr int DecoctionItem = 190001;
inline constexpr int DecoctionSurchargeItem = 190003;

inline constexpr int DiscountBronchitis = 1;           // 慢性支气管炎: amoxicillin, licorice tablets, blood count
inline constexpr int DiscountDiabetes = 2;             // 2型糖尿病: urine test, CT, infusion
inline constexpr qint64 RegistrationAccountBill = 860002; // visit 800002 (900002), deposit account
inline constexpr const char* CertValid = "GY440001";   // 赵建国, valid
inline constexpr const char* CertInvalid = "GY440002"; // 孙丽, no longer valid
inline constexpr const char* CertAnyHolder = "GY440003"; // valid, holder not recorded

inline constexpr qint64 InvoiceOfVisit = 7000001;
inline constexpr qint64 InvoiceWalkIn = 7000002;

inline constexpr int YjPatient = 900061;          // 钱立新, self-pay, visit 800061
inline constexpr int YjVisit = 800061;            // registration 20261214 + "0061", department 201, doctor 3001
inline constexpr int YjRefusedPatient = 900062;   // 吴晓梅, visit 800062 of a class that may not order
inline constexpr int YjRefusedVisit = 800062;
inline constexpr const char* YjVisitSuffix = "0061";
inline constexpr const char* YjRefusedVisitSuffix = "0062";
inline constexpr int YjBloodItem = 5101;          // fixed executing department 206, no sub-items, 18.00
inline constexpr int YjLiverKidneyItem = 5102;    // sub-items 5111 (fixed, 45.00) and 5112 (36.00); 201 -> 206
inline constexpr int YjLiverSubItem = 5111;
inline constexpr int YjKidneySubItem = 5112;
inline constexpr int YjUltrasoundItem = 5103;     // executed by 207 or 208, 80.00
inline constexpr int YjEcgItem = 5104;            // the ordering department executes it, 20.00

} // namespace his::charge
