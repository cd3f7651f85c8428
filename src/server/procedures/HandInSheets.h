#pragma once

#include "platform/db/StoredProc.h"

// What the hand-in report procedures share with the hand-in itself.
namespace his::server {

// The hand-in sheet of a cashier's open payments up to the cut-off (the parameters of
// SP_SF_JKB000_REG000_YJ on the call); 0 and a refusal on the call when refused. A provisional
// sheet skips the lead time and the paper book and gives 0 without a refusal when nothing is open.
qint64 markHandInSheet(db::ProcCall& call, bool provisional);

// The receipt kind a payment (SF_BRJFB0 as j) is counted under: its receipt's, else its
// settlement's receipt's, else deposits 7 and charges 1; with the joins it needs.
extern const char* const PaymentKind;
extern const char* const PaymentKindJoins;

// SP_SF_FPBD00_REG000 kind "3": the hand-in sheet of receipt AD_PJH000 on a new paper serial.
void reprintHandInSheet(db::ProcCall& call, qint64 old, qint64 operatorId, const QString& where);

} // namespace his::server
