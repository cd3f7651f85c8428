/*
 * Holds the column names of the bill table, a plain copy of one bill, and conditions for use in
 * larger statements. A caller either loads a bill with find, or runs its own query and passes each
 * row to read.
 */
#pragma once

#include "Fragment.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>
#include <optional>

namespace his::tables {

// SF_BRFY00: fee bills, one per charge document; settled once JZDH00 names a settlement.
struct FeeBills {
    static constexpr QLatin1String Table{"SF_BRFY00"};
    static constexpr QLatin1String BillNo{"DJH000"};
    static constexpr QLatin1String SettlementNo{"JZDH00"};  // 0 while unsettled
    static constexpr QLatin1String AccountClass{"JFLBID"};  // 0 a cash bill
    static constexpr QLatin1String RegNo{"MZH000"};
    static constexpr QLatin1String VisitId{"MZID00"};
    static constexpr QLatin1String PatientId{"BRID00"};
    static constexpr QLatin1String Name{"XM0000"};
    static constexpr QLatin1String FeeClass{"BRFB00"};
    static constexpr QLatin1String Total{"HJJE00"};
    // FeeLines::leaveSelfPaid rewrites this column and JZJE00 as the sums of the same-named
    // columns of the bill's lines, so in a join with SF_FYMX00 they need an alias.
    static constexpr QLatin1String Cash{"ZFJE00"};
    static constexpr QLatin1String Account{"JZJE00"};
    static constexpr QLatin1String Other{"GFJE00"};
    static constexpr QLatin1String InsuranceDocNo{"YBDJH0"};
    static constexpr QLatin1String Corrects{"CXDJH0"};  // the bill this one corrects; NULL or 0 none
    static constexpr QLatin1String OperatorName{"CZYXM0"};
    static constexpr QLatin1String Date{"CZRQ00"};
    static constexpr QLatin1String Time{"CZSJ00"};

    struct Row {
        // The zero defaults make a fresh Row count as unsettled and as no correction.
        qint64 billNo = 0, settlementNo = 0, accountClass = 0, visitId = 0, patientId = 0, feeClass = 0, corrects = 0;
        QString regNo, name, insuranceDocNo, operatorName;
        Money total, cash, account, other;
        QDateTime written;

        bool isSettled() const { return settlementNo != 0; }
        bool isCorrection() const { return corrects != 0; }
    };
    static Row read(const db::Row& r);
    static std::optional<Row> find(db::Connection& db, qint64 billNo);

    // These three conditions carry no values and can be joined into SQL as text; ofVisit and
    // ofPatient return a Fragment whose params must be passed along with its sql.
    static QString unsettled(QStringView alias = {});
    static QString settled(QStringView alias = {});
    static QString notACorrection(QStringView alias = {});
    static Fragment ofVisit(qint64 visitId, QStringView alias = {});
    static Fragment ofPatient(qint64 patientId, QStringView alias = {});
};

} // namespace his::tables
