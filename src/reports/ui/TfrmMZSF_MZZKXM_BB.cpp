/*
 * Appends the all-items choice to the item class combo while its signals are held back.
 */
#include "TfrmMZSF_MZZKXM_BB.h"

#include "platform/core/Text.h"

#include <QComboBox>

namespace his::reports {

void TfrmMZSF_MZZKXM_BB::afterShow()
{
    QComboBox* items = combo(S("edXMLB"));
    const QSignalBlocker quiet(items);
    items->addItem(S("所有项目"), S("所有项目"));
    items->setMaxVisibleItems(20);
}

} // namespace his::reports
