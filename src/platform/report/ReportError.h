#pragma once

#include <QString>
#include <stdexcept>

namespace his::report {

// A printout that cannot be built or written (unknown column, unwritable file, missing printer).
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

} // namespace his::report
