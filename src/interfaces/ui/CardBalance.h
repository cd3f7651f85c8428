#pragma once

#include <QtGlobal>

class QWidget;

namespace his::interfaces {

// CallPtkyecxGetBRKYE: asks the card-balance library about the patient and shows its message,
// or the error form when the library is missing.
void CallPtkyecxGetBRKYE(qint64 patientId, QWidget* parent = nullptr);

} // namespace his::interfaces
