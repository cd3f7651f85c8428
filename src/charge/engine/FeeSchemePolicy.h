#pragma once

#include <QString>

namespace his::charge {

// What an insurance scheme's fee window changes of the base fee entry; the base rules (pricing,
// totals, ceiling, deletion, import) stay the entry's own.
struct FeeSchemePolicy {
    QString schemeName;          // "番禺医保"
    QString whollyCashMark;      // the visit's insurance name containing it: every line wholly cash and self-paid
    QString mappingFeeClassName; // the scheme's item mapping is the fee class of this name
    QString windowCaption;       // the design caption of the scheme's window
    bool submitsBeforeSave = false; // the charge is saved only after the scheme settled it
};

} // namespace his::charge
