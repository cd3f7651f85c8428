#pragma once

namespace his::db {
class Connection;
}

namespace his::settle {

// Account patients with open bills for the settlement window: a deposit patient with bills over
// several days, two registrations and a bill still on the placeholder date, a patient in arrears,
// an insured patient with special-disease bills, and a deposit patient without her card whose
// visit is still to be charged.
void seedSettlementDemoData(db::Connection& c);

} // namespace his::settle
