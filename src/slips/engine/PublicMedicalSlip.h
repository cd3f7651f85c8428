#pragma once

#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QString>
#include <functional>

namespace his::db {
class Connection;
}

// The public-medical account slip as printed, and what the slip statistics share: a statistics
// procedure's batch read inside a save that is rolled back afterwards (the batch is scratch), and
// the captions of the numbered invoice-item columns.
namespace his::slips {

struct BatchRun {
    bool done = false;
    QString message, detail;   // the procedure's refusal (AS_YHMSG0, AS_SYSMSG)
    db::ResultSet rows;
};
// Runs `procedure` with `inputs` in a save, reads its batch (AD_ID0000) with `read`, rolls back.
BatchRun RunStatisticsBatch(db::Connection& db, const QString& procedure, const db::Params& inputs,
                            const std::function<db::ResultSet(qint64 batch)>& read);

// The name of the invoice item (BM_FPXM00.XMMC00) whose number BH0000 is characters 5-6 of a
// numbered column's name ("SFXM07", "GHKS07"); empty when there is none.
QString InvoiceItemCaption(db::Connection& db, const QString& column);

// A result column as the statistics grids show it.
struct StatColumn {
    QString field, caption;
    bool hidden = false;
    bool money = false;   // shown "#,##0.00"
};
// Captions of a slip statistics result: the first two columns `first` and "张  数", the numbered
// item columns (prefix "SFXM" or "GHKS") by their item or hidden, XMHJ00 "合计金额", the self-paid
// column "自付金额", SJJZ00 "实际记帐", BMBH00 and ID0000 hidden.
std::vector<StatColumn> SlipStatColumns(db::Connection& db, const QStringList& fields, const QString& first,
                                        const QString& itemPrefix, const QString& selfColumn);

// The group slip of one saved slip (SP_SF_GYJZDZBBT): its row ("class(第n组)") and the total row
// ("合  计"): FZHMC0, SFXM50, XMHJ00, YPHJ00, SJJZ00, SFXM01..SFXM20.
BatchRun PublicMedicalGroupSlipRows(db::Connection& db, qint64 slipId);

} // namespace his::slips
