#pragma once

#include "invoice/engine/InvoiceContent.h"
#include "printing/LayoutForm.h"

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

} // namespace his::invoice
