#pragma once

#include "TfrmMZSF_PreviewSFRBB.h"

#include "platform/db/Connection.h"

namespace his::printing {

// The income summary daily report's own band report (caption "打印"): title, period and page
// counter on every page, the columns "项   目", "科   室", "金   额" in framed cells, and the
// preparer, checker, print time and total labels at the end. It reads its batch itself (Query1
// with lvID0000). Never shown: it is prepared, counted and previewed.
class TfrmMZSF_MZSRHZ_previewRBB : public TfrmMZSF_PreviewSFRBB {
public:
    TfrmMZSF_MZSRHZ_previewRBB();

    // Query1: the batch's lines in the order of the window's grid, its item name on the item's
    // subtotal line only.
    void openQuery1(db::Connection& db, qint64 batch);
};

} // namespace his::printing
