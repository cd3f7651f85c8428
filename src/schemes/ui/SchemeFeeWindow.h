#pragma once

#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"

namespace his::schemes {

// What the scheme fee windows that submit before they save share beyond the base fee window.
class SchemeFeeWindow : public charge::TfrmMZSF_FYXX00_REG000 {
    Q_OBJECT
public:
    using charge::TfrmMZSF_FYXX00_REG000::TfrmMZSF_FYXX00_REG000;

    // CheckChargeEntries: true when the charge must not go on (its message shown): the patient's
    // name and sex, the account class, every line's department and doctor, and a total above 0.
    bool CheckChargeEntries(Ask& ask);
    // The checks before a submission: the empty lines removed, CheckChargeEntries, the visit's
    // slips not yet charged (the cashier may stop to add them first) and, when `checkMapping` is
    // "Y", the items without an insurance code under the scheme's fee class. True: go on.
    bool ReadyToSubmit(Ask& ask, const QString& checkMapping, const QString& mappingFeeClassName);
    // btnOKClick's guard: the bill stored must be the bill the centre settled (its message shown).
    bool BillIsTheSettledOne(Ask& ask, his::Money settled, bool settles);
};

} // namespace his::schemes
