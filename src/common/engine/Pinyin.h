#pragma once

#include <QByteArray>
#include <QString>

namespace his::common {

// The initial of the GB2312 level-1 character in the first two bytes of a GBK text; any other
// code gives its first byte unchanged (letters, digits, level-2 characters).
char GetPinyinInitial(const QByteArray& gbk);
// The initials of every character of the text, each through its GBK bytes.
QString GetPinyinInitials(const QString& text);

} // namespace his::common
