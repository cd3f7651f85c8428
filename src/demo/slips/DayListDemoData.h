#pragma once

namespace his::db {
class Connection;
}

namespace his::slips {

// Day lists to find and print: 林若溪 (insured, fee class 2) charged on one visit over three days,
// 高远 (fee class 3) and 沈青 (fee class 1) today; the treatment-slip items of the dressing and
// injection rooms and a second patient class with its own ratios.
void seedDayListDemoData(db::Connection& c);

} // namespace his::slips
