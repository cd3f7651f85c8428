#pragma once

#include <QString>

namespace his::session {

// A residents' health card: its first gHealthCardPrefixLen characters are gHealthCardPrefix
// (never while JK_JMJKKHQZ is "N").
bool IsHealthCardNo(const QString& cardNo);

} // namespace his::session
