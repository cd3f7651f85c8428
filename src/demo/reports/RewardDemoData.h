#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The doctor rewards' demo rows: the categories, two doctors of the department 奖励示例内科 (8901)
// with fee lines and afternoons in the two months before last; the earlier month taken over and
// audited, the later one taken over and open.
void seedRewardDemoData(db::Connection& c);

} // namespace his::reports
