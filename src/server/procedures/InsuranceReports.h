#pragma once

#include "server/tables/Fragment.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::server {

// A statistic procedure's inputs by name, as its caller sets them.
using ProcInput = std::function<QString(const QString& name)>;

// The insured settlement report's first batch (SP_SF_MZSRYB_RBB000) without its total row, as a
// query over the procedure's inputs: the batch's columns by name, ID0000 0, one row per settlement,
// XH0000 its settlement number (the batch numbers them in that order). Nothing when the period is
// malformed (the procedure refuses it).
std::optional<tables::Fragment> insuredSettlementRows(db::Connection& db, const ProcInput& input);

} // namespace his::server
