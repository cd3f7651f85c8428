#pragma once

#include <QString>

namespace his::db {
class Connection;
}

namespace his::schemes {

// A residents' chronic-disease summary of the last month with its rows, and the print
// parameters of the settlement slips and the summary details.
void seedPanyuSummaryDemoData(db::Connection& c);

// The bridges' stand-in script of the demo summaries: the rows both centres answer for any new
// summary number (append it to the HNBridge.ini or HNHISBridge.ini script).
QString panyuSummaryBridgeDemoScript();

} // namespace his::schemes
