#pragma once

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// The visit's prescriptions and medical-technology orders that no bill holds yet, as the fee
// window imports them when it opens.
namespace his::charge {

struct UnbilledDocument {
    QString docNo;    // DJLSH0
    QString linkedRx; // ZLDCCF: the prescription that goes with an order
};

inline const QString UnbilledRx = QStringLiteral("0");
inline const QString UnbilledOrder = QStringLiteral("1");

// Which documents by their special disease: 0 all; 1 and 3 those of the chosen disease (all when
// none is chosen); 2 those of the chosen disease and those without one; 4 those without one.
// Any other type finds nothing.
std::vector<UnbilledDocument> unbilledVisitDocuments(db::Connection& c, qint64 patientId, const QString& registrationNo,
                                                     const QString& kind, int type, const QString& chosenDisease);

// The import passes of a visit settled under a special disease with settlement type `settleType`
// (SF_TSBZJSLX): the type itself, after type 2 when the type sorts at or after "5". Throws when
// the type is no whole number.
std::vector<int> specialDiseaseImportTypes(const QString& settleType);

// Whether the visit's orders come onto the bill at once: with automatic submission, or for an
// insured patient (fee class 3) when insured patients' orders are shown (SF_YBBRTSBZSFXSYJXM "Y")
// and a chosen special disease has its number. Otherwise they wait behind "添加医技单".
bool ordersImportAtOnce(bool autoSubmit, qint64 feeClassNo, const QString& insuredShowsOrders, bool diseaseChosen,
                        const QString& chosenDisease);

} // namespace his::charge
