#pragma once

#include "ReportMonth.h"

namespace his::test {

// The report month with what the day sheet splits by besides cash, all of it InsuredMonth's one set
// of settlements: insured ones (some the insurer registered, one paid from the IC card), an
// IC-card settlement without insurance, fee classes 4 and 5 (stored out of number order) and a
// reduced line; and the insurance classes dictionary.
struct ClosingMonth {
    // Fund parts of the insured settlements: personal account, pooled fund, commercial account
    // and fund, civil-servant subsidy, own payment; and the insurance class.
    struct Insured {
        qint64 settlement;
        const char* date;
        const char* time;
        int accountClass;
        const char* insuranceClass;
        const char *personal, *pooled, *commercialAccount, *commercialFund, *civilServant, *own;
    };
    // Every settlement of InsuredMonth::standard() the insurer registered (YBDJH0 not "0"), reversals negative.
    static std::vector<Insured> insured();
    // After ReportMonth::build.
    static void add(db::Connection& c);
};

} // namespace his::test
