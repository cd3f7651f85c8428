#pragma once

#include <QString>

namespace his::charge {

// What an insurance scheme's fee window changes of the base fee entry; the base rules (pricing,
// totals, ceiling, deletion, import) stay the entry's own.
struct FeeSchemePolicy {
    QString schemeName;          // "番禺医保"
    QString whollyCashMark;      // the visit's insurance name containing it: every line wholly cash and self-paid,
                                 // also when the account class change re-prices the listed prescriptions
    QString mappingFeeClassName; // the scheme's item mapping is the fee class of this name; it replaces the
                                 // insured mapping of the import
    QString windowCaption;       // the design caption of the scheme's window
    bool submitsBeforeSave = false; // the charge is saved only after the scheme settled it
    // The scheme's import: one decoction fee (YF_ZYJYF_SFDM) per decoction, without the first,
    // three-times-a-day or surcharge items and without clearing the decoctions of fee class 3; the
    // skin test always checked; the visit's prescriptions always brought in at the opening.
    bool plainImport = false;
    // The scheme's grid: Enter walks from the quantity to the self-paid cell and never into the ratio cells.
    bool plainGridWalk = false;
};

} // namespace his::charge
