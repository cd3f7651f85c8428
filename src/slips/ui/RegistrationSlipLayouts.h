#pragma once

#include "printing/ui/LayoutForm.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// The registration slip layouts on the page model. A direct form carries the values alone, for the
// pre-printed slip paper; its preview form also carries the slip's captions, titles and frames.
namespace his::slips {

// What a slip prints besides the record's own fields, derived when it is filled.
struct SlipInputs {
    RegistrationSlipValues slip;
    QStringList remarkLines;       // the remark box of the three-part slips, or the lines of layout "7"
    QString consultation;          // layout "5", or the Guangzhou receipt's consultation field
    QString insuredRecordNo;       // layout "5"
    QString today;                 // "yyyy-mm-dd"
    QString validityNote;          // layout "7"
    QString visitCount;            // layout "7"
    QString visitNote;             // the Guangzhou receipt
    QString hospitalShortName;     // the prescription note's heading
};

enum class SlipReport {
    Standard,      // QuickRep_GHD000 of TfrmGHD_PrintSheet / TfrmMZSF_PrintGHSheet_BELOX
    Wide,          // QuickRep_GHD000 of TfrmMZSF_PrintGHSheet_1
    Pelk,          // QuickRep_GHD000 of TfrmGHD_PELK_PrintSheet / TfrmMZSF_PELK_PrintGHSheet_BELOX
    Prescription,  // QuickRep_GHD001
    Visit,         // QuickRep_PTGHD
    Farven,        // QuickRep_FARVEN of TfrmMZSF_PrintGHSheet_BELOX (prints and previews)
    Guangzhou,     // QuickRep1 of TfrmMZSF_GHD000_GZ (preview only)
};

// One report of a slip form, direct or with captions. Its preview handler opens the overprint
// preview as a registration slip (kind "0"); `overprint` is what that window's "套打(&T)" prints.
class RegistrationSlipForm : public printing::LayoutForm {
public:
    RegistrationSlipForm(SlipReport report, bool withCaptions);

    SlipReport slipReport() const { return m_report; }
    bool withCaptions() const { return m_captions; }
    // Page values in millimetres, as the slip parameters set them.
    void setPageSize(double widthMm, double lengthMm);
    void setTopLeft(double topMm, double leftMm);
    // Writes every value label of the report.
    void fill(const SlipInputs& inputs);

    std::function<void()> overprint;

protected:
    bool QuickRepPreview(printing::OverprintDocument& document) override;

private:
    friend struct SlipLayoutBuilder;
    using ValueOf = QString (*)(const SlipInputs&);

    SlipReport m_report;
    bool m_captions;
    std::vector<std::pair<QString, ValueOf>> m_values;   // every value label and what it shows
};

} // namespace his::slips
