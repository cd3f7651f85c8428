#pragma once

#include <QString>

namespace his::interfaces {

// The voice announcer and customer display, fed through INI files in the workstation folder.
// Act "0" login, "Z" exit, "1" patient, "2" blank, "3" amount due, "4" deposit, "5" paid-change,
// "6" refund. 1 when a request was written; 0 when the display is off (Login.INI VoiceShow "N")
// or the announcer has not yet taken the previous request (no VoiceShowReply.ini).
int SendVoiceShow(const QString& act, const QString& text);

} // namespace his::interfaces
