#pragma once

namespace his::db {
class Connection;
}

namespace his::registration {

// Today's registrations to change and cancel (paid in cash, from the deposit account, insured, one
// with an unbilled order), a patient in hospital, the specialties and a staff
// class open to one department.
void seedRegistrationChangeDemoData(db::Connection& c);

} // namespace his::registration
