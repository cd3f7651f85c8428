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

    // The scheme fee windows' own entries (empty or default: the base window's behaviour).
    QString chargeModeCaption;     // the caption mode "收费登记" sets
    QString loadCaptionHead;       // the caption built at loading, up to its first label
    bool loadCaptionShowsBalance = true;
    bool slipTypeNineCashOnly = true;   // a type 9 registration slip offers the cash class only
    bool feeClassCashRules = true;      // fee class 3 (and an insured lettered site) price wholly cash
    bool whollyCashByInsuranceId = false; // an insured patient's lines are wholly cash (Guangzhou)
    QString submitCaption;         // the scheme's submit button
    bool pricesOnSelect = false;   // selecting a cell prices its line and rewrites the totals
    bool coloursByRatio = false;   // a line of a self-pay ratio other than 1 is drawn red
    bool countLabel = true;        // the "张处方单" count of the heading strip
    bool feeClassSummary = false;  // the invoice-item summary the submission sends
    bool readsDoctorLicence = true;
    bool keepsAddress = false;     // the patient's address and telephone for the submission
    bool locksAfterSubmit = false; // the grid takes no entry while its items stand submitted
    bool classChangeNeedsReason = false; // Esc in the insured-category reason dialog cancels the change
    bool cashRowInJiaoByHalfUp = false; // the payment's cash row in jiao under SF_SFCYSSWR, not SF_SSWUTSCL
    bool isScheme() const { return !chargeModeCaption.isEmpty(); }
};

} // namespace his::charge
