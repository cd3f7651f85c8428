#pragma once

#include <QString>

namespace his::interfaces {

// What the card-balance library ptkyecx answered: nothing to show, a message for the cashier,
// or the library is missing (the error form "无法载入文件ptkyecx.dll").
struct CardBalanceAnswer {
    enum class Kind { Nothing, Message, LibraryMissing };
    Kind kind = Kind::Nothing;
    QString text;
};

// Asks getBRKYE of ptkyecx.dll (the workstation folder's, loaded for this call by its full path)
// about the patient. The library gets no database connection: a null pointer stands where the
// data module's connection was passed. An answer beginning with "2" carries a message; a missing
// entry or a failing call gives nothing.
CardBalanceAnswer AskCardBalance(qint64 patientId);

} // namespace his::interfaces
