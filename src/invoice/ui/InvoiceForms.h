#pragma once

#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/XiamenInvoice.h"
#include "printing/ui/LayoutForm.h"

namespace his::invoice {

// The standard invoice layouts on the page model: the preview forms carry the whole invoice
// (title, captions, frame and values), the print forms only the values, placed for the boxes of
// the pre-printed paper. Positions are millimetres from the page's margins.
class InvoiceLayoutForm : public printing::LayoutForm {
public:
    explicit InvoiceLayoutForm(const InvoiceLayout& layout);

    const InvoiceLayout& layout() const { return m_layout; }
    // Writes the sheet's labels and page; the item lines go on as many pages as they need.
    void apply(const InvoiceSheet& sheet);
    // Every page of the filled invoice.
    report::Document build();

private:
    InvoiceLayout m_layout;
    InvoiceSheet m_sheet;
};

// The eight forms under their own names.
struct TfrmMZSF_PreviewZhiFeiSheet : InvoiceLayoutForm {
    TfrmMZSF_PreviewZhiFeiSheet() : InvoiceLayoutForm({false, false, true}) {}
};
struct TfrmMZSF_PrintZhiFeiSheet : InvoiceLayoutForm {
    TfrmMZSF_PrintZhiFeiSheet() : InvoiceLayoutForm({false, false, false}) {}
};
struct TfrmMZSF_PreviewZhiFeiSheet_New : InvoiceLayoutForm {
    TfrmMZSF_PreviewZhiFeiSheet_New() : InvoiceLayoutForm({false, true, true}) {}
};
struct TfrmMZSF_PrintZhiFeiSheet_New : InvoiceLayoutForm {
    TfrmMZSF_PrintZhiFeiSheet_New() : InvoiceLayoutForm({false, true, false}) {}
};
struct TfrmMZSF_PreviewZhiFeiSheet_vabe : InvoiceLayoutForm {
    TfrmMZSF_PreviewZhiFeiSheet_vabe() : InvoiceLayoutForm({true, false, true}) {}
};
struct TFrmMZSF_PrintZhiFeiSheet_vabe : InvoiceLayoutForm {
    TFrmMZSF_PrintZhiFeiSheet_vabe() : InvoiceLayoutForm({true, false, false}) {}
};
struct TfrmMZSF_PreviewZhiFeiSheet_New_vabe : InvoiceLayoutForm {
    TfrmMZSF_PreviewZhiFeiSheet_New_vabe() : InvoiceLayoutForm({true, true, true}) {}
};
struct TFrmMZSF_PrintZhiFeiSheet_New_vabe : InvoiceLayoutForm {
    TFrmMZSF_PrintZhiFeiSheet_New_vabe() : InvoiceLayoutForm({true, true, false}) {}
};

// The Xiamen receipt: the complete preview form or the overprint form with the payment captions,
// twelve fee classes in a 3 x 4 grid and the two-column item memo.
class XiamenLayoutForm : public printing::LayoutForm {
public:
    explicit XiamenLayoutForm(bool preview);
    bool preview() const { return m_preview; }
    // Writes the labels, the memo and the page.
    void apply(const XiamenSheet& sheet);

private:
    bool m_preview;
};

struct TfrmZYSF_PreviewZYZhiFeiSheet_XM : XiamenLayoutForm {
    TfrmZYSF_PreviewZYZhiFeiSheet_XM() : XiamenLayoutForm(true) {}
};
struct TfrmZYSF_PrintZYZhiFeiSheet_XM : XiamenLayoutForm {
    TfrmZYSF_PrintZYZhiFeiSheet_XM() : XiamenLayoutForm(false) {}
};

// The Guangzhou receipt of a reissued invoice ("广州发票打印"): eighteen fee classes and the totals.
class TfrmMZSF_FP0000_GZ : public printing::LayoutForm {
public:
    TfrmMZSF_FP0000_GZ();
    // The receipt record into the labels; `settlementNo` is the "流水号:" the preview hands on.
    void apply(const GuangzhouReceipt& receipt, const QString& settlementNo);
};

} // namespace his::invoice
