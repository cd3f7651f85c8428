#pragma once

#include <QtGlobal>

class QWidget;

namespace his::refunds {

// PrintRefundStatement: the outpatient settlement statement of the refund's new settlement from
// the workstation's template, previewed first unless `direct`.
void PrintRefundStatement(qint64 settlementNo, bool direct, QWidget* parent = nullptr);

} // namespace his::refunds
