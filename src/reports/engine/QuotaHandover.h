#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QString>

namespace his::db {
class Connection;
}

// The Panyu employee scheme's monthly quota-item handover through HNHISBridge.dll: a summary the
// centre builds up to a cut-off date (2201) gives a handover number; its declaration summary and
// detail (2205) are kept under that number; the handover can be fetched again or cancelled (2204).
// A handover asked of the centre is recorded before the call, so one the centre built is never lost
// to a run that ended before its number was stored.
namespace his::reports {

class QuotaHandover {
public:
    // Positions in si.ini's "业务功能" table.
    static constexpr int FnBuild = 19, FnCancel = 20, FnFetch = 35;
    static inline const QString Kind = QStringLiteral("13");

    QuotaHandover(db::Connection& db, Ask& ask, qint64 operatorId);

    // The handovers, newest number first.
    db::ResultSet handovers();
    // The declaration summary: the disease classes in code order, then the total row "合计".
    db::ResultSet summary(const QString& number);
    // The detail: member lines numbered XH 1, 2, ... by member class and settlement, other lines unnumbered.
    db::ResultSet detail(const QString& number);
    // The detail's statement and values as the print template reads them.
    static QString detailSql();
    static db::Params detailParams(const QString& number);
    // The amount applied for of a handover.
    Money amountApplied(const QString& number);

    // Handovers asked of the centre whose number was never stored: each is told; one whose number
    // came back is registered now, one without may be cleared once the operator checked with the
    // centre. True when the list changed.
    bool reviewOpenRequests();

    // The bridge logged in and its tables loaded, once per run.
    bool prepareBridge();
    // "生成新费用汇总统计" for the cut-off date ("yyyymmdd"): the new number, or empty.
    QString build(const QString& cutOff);
    // Both reports of the number read from the centre, then stored in place of the old ones in one save.
    bool fetch(const QString& number);
    // "重新取得限额项目费用汇总及明细信息".
    bool refetch(const QString& number);
    // "取消费用汇总统计", asked first.
    bool cancel(const QString& number);

private:
    void failed(const QString& text);
    void closeRequest(qint64 requestId, const QString& number);

    db::Connection& m_db;
    Ask& m_ask;
    qint64 m_operator;
};

} // namespace his::reports
