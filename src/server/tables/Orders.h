#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <optional>

namespace his::tables {

// YJ_YW0000: medical-technology orders (slips). An order that reverses another carries that
// order's number in CXDJH0; NULL and 0 both mean it reverses nothing, as the order windows and
// the charge-desk reminders read it (a slip number is never 0).
struct Orders {
    static constexpr QLatin1String Table{"YJ_YW0000"};
    static constexpr QLatin1String SlipNo{"YJDJH0"};
    static constexpr QLatin1String Group{"YJFZH0"};
    static constexpr QLatin1String PatientId{"BRID00"};
    static constexpr QLatin1String VisitId{"ZYGHID"};
    static constexpr QLatin1String RegNo{"ZYHGHH"};
    static constexpr QLatin1String Kind{"MZZYBZ"};  // '0' outpatient, '1' inpatient
    static constexpr QLatin1String ItemId{"ZLXMID"};
    static constexpr QLatin1String ItemName{"ZLXMJC"};
    static constexpr QLatin1String BillNo{"SFDJH0"};    // the charge bill; 0 while uncharged
    static constexpr QLatin1String Reverses{"CXDJH0"};  // the order this row reverses
    static constexpr QLatin1String State{"XMZT00"};     // '0'/'1' open, '5' refund suspected, others executed
    static constexpr QLatin1String LinkedPrescription{"ZLDCCF"};
    static constexpr QLatin1String OrderingDept{"KDKSBH"};
    static constexpr QLatin1String ExecutingDept{"YJKSBH"};
    static constexpr QLatin1String Doctor{"KDYS00"};
    static constexpr QLatin1String OrderDate{"KDRQ00"};
    static constexpr QLatin1String Quantity{"SL0000"};

    struct Row {
        qint64 slipNo = 0, group = 0, patientId = 0, visitId = 0, itemId = 0, billNo = 0, reverses = 0;
        qint64 orderingDept = 0, executingDept = 0, doctor = 0;
        QString regNo, kind, state;
        QDate orderDate;

        bool isCharged() const { return billNo != 0; }
        bool isReversal() const { return reverses != 0; }
        // Waiting to be charged: uncharged, no reversal, in state '1'.
        bool isOpen() const { return !isCharged() && !isReversal() && state == u"1"; }
    };
    // The typed order of a row read with its columns by name (any of them may be missing).
    static Row read(const db::Row& r);
    // The order by its slip number, locked for the save when asked.
    static std::optional<Row> find(db::Connection& db, qint64 slipNo, bool lock = false);
    // Whether a reversal row names the order.
    static bool isReversed(db::Connection& db, qint64 slipNo);

    // The row reverses no order: the one reading of CXDJH0 everywhere.
    static QString notAReversal(QStringView alias = {});
    static QString aReversal(QStringView alias = {});
    // No reversal row names the order (of the same registration, as the order windows ask).
    static QString notReversed(QStringView alias, bool sameRegistration = false);
    static QString uncharged(QStringView alias = {});
    // Waiting to be charged: uncharged, no reversal, state '1' (the charge desk's unbilled orders).
    static QString openOrder(QStringView alias = {});
    // May still be changed or grouped: uncharged, no reversal and not reversed, not executed.
    static QString changeable(QStringView alias);
    static Fragment ofPatient(qint64 patientId, QStringView alias = {});
};

} // namespace his::tables
