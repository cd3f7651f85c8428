#pragma once

namespace his::db {
class Connection;
}

namespace his::reports {

// The doctors' work on the registration demo's visits: appointment classes ("医生预约") on some of
// them, two specialty clinics' number tables, prescriptions written at the station and at the
// desk and syndrome-differentiation lines by 奖示甲 and 奖示乙 with their kinds and titles, the
// rate of the fee and the herbal share required of Chinese-medicine doctors.
void seedDoctorWorkDemoData(db::Connection& c);

} // namespace his::reports
