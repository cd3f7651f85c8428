#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::reports {

// One attribute the registration statistic may group by: the list's text, the column of the
// registration list view it stands for and the caption of the result column.
struct RegistrationGroupItem {
    QString text;
    QString column;
    QString caption;
    bool selected = false;
};

// The eleven grouping attributes in their first order, with date, department and patient class
// selected.
std::vector<RegistrationGroupItem> registrationGroupItems();

// The statistic's period ("YYYYMMDD", "HH:NN:SS") and filters; a blank filter is no filter.
struct RegistrationGroupFilter {
    QString fromDate, fromTime, toDate, toTime;
    QString registrationClass;   // GHLBMC
    QString cancelMark;          // BZ0000, compared unchanged
    QString clerk;               // GHYXM0
    QString branch;              // YYID00; empty or "0" for all branches
};

// The result: one total row (" 合计" in the first grouping column) then one row per group, in the
// list order of the selected items, each followed by the count SL0000 and the fee sum GHJE00.
struct RegistrationGroups {
    db::ResultSet rows;
    QStringList fields;     // the result's columns in order
    QStringList captions;   // their captions ("数量", "挂号金额" last)
};

// Counts registrations and sums their fees over the period by the selected items, in list order.
// Only the items of registrationGroupItems() are accepted (std::invalid_argument otherwise).
RegistrationGroups registrationGroups(db::Connection& db, const std::vector<RegistrationGroupItem>& items,
                                      const RegistrationGroupFilter& filter);

} // namespace his::reports
