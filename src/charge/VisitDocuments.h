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
std::vector<UnbilledDocument> unbilledVisitDocuments(db::Connection& c, double patientId, const QString& registrationNo,
                                                     const QString& kind, int type, const QString& chosenDisease);

} // namespace his::charge
