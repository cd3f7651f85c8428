#pragma once

#include "printing/ui/LayoutForm.h"

#include <functional>
#include <map>

// The cashier daily report's layouts on the page model: the generic daily report, the overlay of
// the pre-printed sheet, the receipt-kind reports and the voided-invoice list, and the account
// detail and city cost list beside them.
namespace his::slips {

class HandInLayoutForm : public printing::LayoutForm {
public:
    // Sets each named label; a name the layout lacks is an error of the caller.
    void fill(const std::map<QString, QString>& labels);
    // Lines of a rich-text box: cleared, then each non-blank line added.
    void setLines(const QString& box, const QStringList& lines);
    // The display pattern of the detail band's amount fields (only those named, when given).
    void formatFields(const QString& mask, const QStringList& only = {});

    // What "套打(&T)" of the preview runs (the direct path of the sheet shown).
    std::function<void(const QString& sheetNo, const QString& serial)> overprint;

protected:
    // Paper (width, length) and margins (left, right, top, bottom) in millimetres.
    void page(double widthMm, double lengthMm, double left, double right, double top, double bottom);
    // Document kind "3" with the sheet and serial labels of the report, or "9" for a list.
    bool QuickRepPreview(printing::OverprintDocument& document) override;
    QString m_kind = QStringLiteral("3");
    QString m_sheetLabel = QStringLiteral("qrlbPJH000");
    QString m_serialLabel = QStringLiteral("qrlbJKDNO0");
    bool m_modeless = false;
};

// Format "0" on blank paper: receipt lines, twenty income items and the income grid.
class TfrmMZSF_PrintJKDSheet : public HandInLayoutForm {
public:
    TfrmMZSF_PrintJKDSheet();
};

// Format "0" over the pre-printed sheet: values only, at the sheet's places; four receipt lines.
class TfrmJKD_PrintSheet_BELOX : public HandInLayoutForm {
public:
    TfrmJKD_PrintSheet_BELOX();
    static constexpr int ReceiptLines = 4;
};

// Format "1".
class TfrmMZSF_PrintJKDSheet_WAXO : public HandInLayoutForm {
public:
    TfrmMZSF_PrintJKDSheet_WAXO();
};

// The form of formats "2" (QuickRep, also the low-income report), "5" (QuickRep2), "6" (QuickRep3)
// and the voided-invoice list (QuickRep1); one report each.
class TfrmMZSF_PrintJKDSheet_WAXO_NEW : public HandInLayoutForm {
public:
    enum class Report { QuickRep, QuickRep2, QuickRep3, QuickRep1 };
    explicit TfrmMZSF_PrintJKDSheet_WAXO_NEW(Report report);
};

// Format "4".
class TfrmMZSF_PrintJKDSheet_KOVA : public HandInLayoutForm {
public:
    TfrmMZSF_PrintJKDSheet_KOVA();
};

// "记账明细报表": the public-medical and insurance account amounts in two boxes.
class TfrmMZSF_JZGYYBMX_Preview : public HandInLayoutForm {
public:
    TfrmMZSF_JZGYYBMX_Preview();

protected:
    bool QuickRepPreview(printing::OverprintDocument&) override { return false; }
};

// "门诊公医医疗费用": the city public-medical cost rows.
class TFrmMzsf_GZMZJKYLFY : public HandInLayoutForm {
public:
    TFrmMzsf_GZMZJKYLFY();
    // The operator's page and margins (a margin of 0 keeps the layout's).
    void setPage(double widthMm, double lengthMm, double left, double right, double top, double bottom, bool portrait);

protected:
    bool QuickRepPreview(printing::OverprintDocument&) override { return false; }
};

} // namespace his::slips
