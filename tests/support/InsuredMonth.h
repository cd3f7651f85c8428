#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "support/ReportMonth.h"

#include <QString>
#include <map>
#include <vector>

namespace his::test {

// The report month's outpatient settlements, one set for every report fixture (ClosingMonth
// stores the same): patients of fee class 3 of six insurance types (two of one city centre, a
// rural one, a railway one, a worker's and a resident's), ordinary and special-disease visits, a
// settlement reversed the next day, one at the last second of a day, some the insurer registered
// outside the charge desk (one paid from the IC card, one in December); and settlements no
// insurance report counts: a self-paying patient's, an IC-card one and of fee classes 4 and 5 (one
// line reduced). Each settlement has its bill (fee lines with ordering department and doctor) and
// its invoice items booked by the program's own routine. The reports' tests sum `settlements`
// themselves.
struct InsuredMonth {
    static constexpr qint64 DoctorLi = 9101, DoctorWang = 9102;
    static constexpr qint64 PatientCityA = 9001, PatientCityChronic = 9002, PatientRural = 9003, PatientRailway = 9004,
                            PatientSelf = 9005;
    // Insured patients whose settlements the insurer registered outside the charge desk (no cashier).
    static constexpr qint64 PatientWorker = 9006, PatientResident = 9007;
    static constexpr qint64 PatientWalkIn = 1;   // the report month's own patient

    struct FeeLine {
        qint64 item;
        qint64 fen;
        qint64 dept, doctor;
        qint64 reducedFen = 0;   // JMJE00
    };
    struct Settlement {
        qint64 number;
        qint64 patient;
        const char* date;
        const char* time;
        qint64 cashier;            // 0: registered by the insurer, outside the charge desk
        const char* type;          // YBLB00 ("0" self-pay)
        const char* patientKind;   // YBBRLB
        const char* disease;       // TSBZBH, "" none
        // ZFJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, BJZFE0, GWYBZ0, SYBXZF in fen
        std::vector<qint64> parts;
        std::vector<FeeLine> lines;   // one bill per settlement
        // A reversal: the settlement it negates (no lines). A re-settlement of what a partial refund
        // left names the refunded settlement too, with lines of its own.
        qint64 reverses = 0;
        // Further settlement columns in fen (YBXJZF, YLZFJE, FYBJE0, YBYL11, YBYL13, JJZFE0).
        std::map<QString, qint64> more = {};
        const char* registration = nullptr;   // YBDJH0; "D" + number when not given, "0" for self-pay
        int accountClass = 0;                 // JFLBID: 1 paid from the IC card
        qint64 feeClass = 0;                  // the patient's fee class; 0: 3 insured, 1 self-pay
        Money total() const;
        bool reversal() const { return reverses != 0 && lines.empty(); }
        int sign() const { return reversal() ? -1 : 1; }
        // YBDJH0 as stored: "0" when the insurer registered nothing.
        QString insuranceRegistration() const;
    };
    std::vector<Settlement> settlements;
    // Payments (SF_BRJFB0) of a patient: mode 8 is the insurance account.
    struct AccountPayment {
        qint64 number, patient;
        const char* date;
        int mode;
        qint64 fen;
    };
    static std::vector<AccountPayment> accountPayments();
    // Payments through the insurance modes 3 to 6 (BM_BRZFFS), the insurance type in ZPZH00 (some
    // padded with blanks); a zero one, one of the next month and one in cash among them.
    struct InsurancePayment {
        qint64 number, patient;
        const char* date;
        int mode;
        const char* type;   // ZPZH00 as stored
        qint64 fen;
    };
    static std::vector<InsurancePayment> insurancePayments();
    static QString modeName(int mode);

    // Inpatient settlements (ZY_JZB000) with their columns in fen, and the inpatient fee lines
    // (ZY_FYMX00) each settled in a share (ZY_JZMXXM.BZ0000, in ten-thousandths).
    struct Inpatient {
        qint64 number, patient;
        const char* date;
        qint64 cashier;
        const char* type;
        const char* registration;
        std::map<QString, qint64> fen;
        std::vector<std::tuple<qint64, const char*, qint64, qint64>> lines;   // line id, item name, fen, share
    };
    std::vector<Inpatient> inpatients;

    static InsuredMonth standard();
    // The report month first, then the insured rows.
    void build(db::Connection& c, FixedClock& clock);
    // The insurance classes, doctors and patients, and every settlement with its bill and invoice
    // items: the month's one set of outpatient settlements, stored alike by every report fixture.
    void addSettlements(db::Connection& c) const;
    // The insurance class's name (IC_YBBRLB.YBMC00) of a settlement's type.
    static QString typeName(const char* type);
    // The settlement a reversal negates, or the settlement itself.
    const Settlement& original(const Settlement& s) const;
    // Amounts by invoice column (BM_FPXM00.BH0000 as a number), signed.
    std::map<int, Money> items(const Settlement& s) const;
    static int invoiceColumnOf(qint64 item);
    static bool insured(const Settlement& s) { return QString::fromLatin1(s.type) != u"0"; }
};

} // namespace his::test
