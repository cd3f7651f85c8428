#pragma once

#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"

namespace his::schemes {

// What the scheme fee windows that submit before they save share beyond the base fee window.
class SchemeFeeWindow : public charge::TfrmMZSF_FYXX00_REG000 {
    Q_OBJECT
public:
    using charge::TfrmMZSF_FYXX00_REG000::TfrmMZSF_FYXX00_REG000;

    // CheckChargeEntries: true when the charge must not go on (its message shown): the card in the
    // reader when it is re-read, the patient's name and sex, the account class, every line's department and doctor, and a total above 0.
    bool CheckChargeEntries(Ask& ask);
};

} // namespace his::schemes
