#pragma once

namespace his::db {
class Connection;
}

namespace his::registration {

// Web bookings as the platform's stand-in writes them (黄丽 today with an appointment number and a
// platform record, 张伟 tomorrow without one) and a pending appointment of 马强.
void seedAppointmentDemoData(db::Connection& c);

} // namespace his::registration
