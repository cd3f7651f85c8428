#pragma once

#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

#include "platform/db/ResultSet.h"

namespace his::printing {

// The income summary daily report's own band report (caption "打印"): title, period and page
// counter on every page, the columns "项   目", "科   室", "金   额" in framed cells, and the
// preparer, checker, print time and total labels at the end. Never shown: it is prepared,
// counted and previewed.
class TfrmMZSF_MZSRHZ_previewRBB : public TfrmMZSF_PreviewSFRBB {
public:
    TfrmMZSF_MZSRHZ_previewRBB();

    // Query1: the batch's lines (XMMC00, XMMC01, XMJE01) as the statistic read them; the batch
    // itself does not outlive its statistic.
    void setQuery1(db::ResultSet rows);
};

} // namespace his::printing
