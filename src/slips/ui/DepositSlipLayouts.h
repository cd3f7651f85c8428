#pragma once

#include "printing/LayoutForm.h"
#include "slips/engine/DepositSlipRules.h"

#include <functional>
#include <map>

// The standard deposit receipt ("门诊预交金收款凭条") and refund slip ("门诊预交金退款凭条") on the
// page model. The preview form carries the captions and rules of the blank-paper slip; the print
// form only the data labels, over the pre-printed paper.
namespace his::slips {

class DepositSlipForm : public printing::LayoutForm {
public:
    DepositSlipForm(bool refund, bool preview, DepositSlipVariant variant);

    void fill(const std::map<QString, QString>& labels);
    void adjustPage(const SlipPageAdjust& adjust);

    // "套打(&T)" of the preview: the print form of the kind, from the kept texts.
    std::function<void()> overprint;

protected:
    bool QuickRepPreview(printing::OverprintDocument& document) override;

private:
    bool m_refund;
};

} // namespace his::slips
