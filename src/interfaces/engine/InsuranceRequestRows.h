#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
class Row;
}

// What the settlement requests of the fee window and of the settlement window write alike from
// the request's work rows (BM_SFCF00_TEMP0x, BM_SFCFMX_TEMP0x), and the reductions of a
// settlement checked against the insurer's answer.
namespace his::interfaces {

// An amount as a request writes it: its shortest decimal form, 12.5 rather than 12.5000.
QString RequestNumberText(Money amount);

// The name/value sections of a run: the insured rows (BZ0000 'Y') under "[yb0000]", the others
// under "[fyb000]"; "[nh0000]" and "[fnh000]" for a patient without a card of his own. A section
// without rows is left out. `table` is BM_SFCF00_TEMP00 or BM_SFCF00_TEMP01.
void AppendSummarySections(db::Connection& db, QStringList& lines, const QString& table, qint64 runId, bool ownCard);

// The first nine values of one detail row: code, insured flag, invoice item (its insurance code
// from BM_YBFPXM when `invoiceCode`), name cut to 50 GBK bytes, size (规格) and unit ("次" when blank),
// price, quantity and amount; trimmed.
QStringList RequestItemValues(db::Connection& db, const db::Row& row, bool invoiceCode);

// The disease keys of a request header: "bqbm00=" + code, or, with the keys split by the
// disease's class in the centre class, "bqbm00=" and "dbzbm0=" as the class says.
void AppendDiseaseKeys(QStringList& lines, const QString& code, bool splitKeys, const QString& centreClass);

// The reductions of a settlement: the reduction lines and the lines reduced by kind 4.
Money SettlementReductions(db::Connection& db, qint64 settlementNo);

} // namespace his::interfaces
