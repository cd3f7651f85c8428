#pragma once

#include "printing/ui/LayoutForm.h"
#include "slips/engine/DepositSlipRules.h"

#include <functional>
#include <map>

// The deposit receipts and refund slips on the page model. A preview form carries the captions and
// rules of the blank-paper slip; a print form only the data labels, over the pre-printed paper.
namespace his::slips {

class DepositLayoutForm : public printing::LayoutForm {
public:
    void fill(const std::map<QString, QString>& labels);
    void adjustPage(const SlipPageAdjust& adjust);

    // "套打(&T)" of the preview: the print form of the kind, from the kept texts.
    std::function<void()> overprint;

protected:
    explicit DepositLayoutForm(bool refund) : m_refund(refund) {}
    // The slip's paper with 10 mm margins (the right one as given) and its one band, which holds
    // every label.
    report::Band& page(const report::Paper& paper, double rightMarginMm = 10);
    bool QuickRepPreview(printing::OverprintDocument& document) override;
    bool m_refund;
};

// The standard receipt ("门诊预交金收款凭条") and refund slip ("门诊预交金退款凭条").
class DepositSlipForm : public DepositLayoutForm {
public:
    DepositSlipForm(bool refund, bool preview, DepositSlipVariant variant);
};

// The two-part slip of every other layout code: an audit part and the patient's part.
class DepositTwoPartForm : public DepositLayoutForm {
public:
    DepositTwoPartForm(bool refund, bool preview);
};

// The two-copy slip of code "4": two identical halves side by side.
class DepositTwoCopyForm : public DepositLayoutForm {
public:
    DepositTwoCopyForm(bool refund, bool preview);
};

// The deposit balance on the invoice paper, old format or new.
class TfrmMZSF_PrintYJJZHYE : public DepositLayoutForm {
public:
    TfrmMZSF_PrintYJJZHYE(bool newFormat, double widthMm, double lengthMm, double topMm, double leftMm);
};

// "门诊预交金银行退款通知单": previewed in the report's own window, printed from there.
class TfrmMZSF_PrintYJJTKSheet_ZZ : public DepositLayoutForm {
public:
    TfrmMZSF_PrintYJJTKSheet_ZZ();

protected:
    bool QuickRepPreview(printing::OverprintDocument&) override { return false; }
};

// The forms by name: a preview form on blank paper, its print form over pre-printed paper.
class TfrmMZSF_PrintYJJSheet : public DepositSlipForm {
public:
    explicit TfrmMZSF_PrintYJJSheet(DepositSlipVariant v) : DepositSlipForm(false, true, v) {}
};
class TfrmMZSF_PrintYJJSheet_Print : public DepositSlipForm {
public:
    explicit TfrmMZSF_PrintYJJSheet_Print(DepositSlipVariant v) : DepositSlipForm(false, false, v) {}
};
class TfrmMZSF_PrintYJJTKSheet : public DepositSlipForm {
public:
    explicit TfrmMZSF_PrintYJJTKSheet(DepositSlipVariant v) : DepositSlipForm(true, true, v) {}
};
class TfrmMZSF_PrintYJJTKSheet_Print : public DepositSlipForm {
public:
    explicit TfrmMZSF_PrintYJJTKSheet_Print(DepositSlipVariant v) : DepositSlipForm(true, false, v) {}
};
// The two-copy and two-part forms serve both kinds; a refund gets its captions.
class TfrmMZSF_YJJD004_Preview : public DepositTwoCopyForm {
public:
    explicit TfrmMZSF_YJJD004_Preview(bool refund) : DepositTwoCopyForm(refund, true) {}
};
class TfrmMZSF_YJJD004_Print : public DepositTwoCopyForm {
public:
    explicit TfrmMZSF_YJJD004_Print(bool refund) : DepositTwoCopyForm(refund, false) {}
};
class TfrmMZSF_YJJFK0_Preview : public DepositTwoPartForm {
public:
    explicit TfrmMZSF_YJJFK0_Preview(bool refund) : DepositTwoPartForm(refund, true) {}
};
class TfrmMZSF_YJJFK0_Print : public DepositTwoPartForm {
public:
    explicit TfrmMZSF_YJJFK0_Print(bool refund) : DepositTwoPartForm(refund, false) {}
};

} // namespace his::slips
