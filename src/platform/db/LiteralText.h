#pragma once

#include <QString>

namespace his::db {

// A text written as a literal in the program (u"..."_s, QStringLiteral): its characters never
// change and live as long as the program, so its address can stand for its content.
inline bool isLiteral(const QString& text) { return !text.data_ptr().isMutable() && !text.isNull(); }

} // namespace his::db
