#pragma once

#include <QDateTime>
#include <QString>

// Process-wide state of outpatient charge entry. A charge's inputs and outputs travel in the
// form, the entry and the insured state the window hands its engines, not here.
namespace his::charge {

extern QString gProxyFeeEntry;         // "Y" while the special-patient entry window is open
// The keyboard card reader's timing, shared by every card-number edit.
extern QDateTime gCardNoFirstKeyTime;  // when a card-number edit got its first character
extern QString gCardNoSwiped;          // "Y" when the last card number came that fast (a swipe)
extern QString gExecDeptFilter;        // department name the doctor picker lists; kept between rows

void resetChargeEntryValues();

} // namespace his::charge
