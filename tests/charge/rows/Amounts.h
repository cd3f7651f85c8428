#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::test {

// Amounts, and the prescription numbers of the tests' fixed day, as the tests write them.
inline Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
inline QString rx(const char* suffix) { return QStringLiteral("20261214") + QString::fromLatin1(suffix); }

} // namespace his::test
