#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::charge {

// Demo data of the special pricing procedures: two discount diseases whose discounted items stand
// on the demo prescriptions and orders, a few public-medical certificates, and the insured
// patient's registration fee still on his deposit account (the bill SP_SF_YJJGHZXJ_EDIT00 finds).
// Runs inside the caller's save, after seedChargeDemoData.
void seedRepricingDemoData(db::Connection& c);

// The ids the demo and the tests rely on.
inline constexpr int DemoDiscountBronchitis = 1;           // 慢性支气管炎: amoxicillin, licorice tablets, blood count
inline constexpr int DemoDiscountDiabetes = 2;             // 2型糖尿病: urine test, CT, infusion
inline constexpr qint64 DemoRegistrationAccountBill = 860002; // visit 800002 (900002), deposit account
inline constexpr const char* DemoCertValid = "GY440001";   // 赵建国, valid
inline constexpr const char* DemoCertInvalid = "GY440002"; // 孙丽, no longer valid
inline constexpr const char* DemoCertAnyHolder = "GY440003"; // valid, holder not recorded

} // namespace his::charge
