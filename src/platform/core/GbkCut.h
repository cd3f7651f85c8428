#pragma once

#include <QString>

namespace his::text {

// The longest start of the text that fits in `maxBytes` GBK bytes, never cut inside a character.
QString leftGbkBytes(const QString& text, int maxBytes);

} // namespace his::text
