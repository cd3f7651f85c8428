/*
 * Shows the accounting-item box and its label when the first box has the value "1", reloading the
 * items from the database each time, and hides both for other values.
 */
#include "TfrmMZSF_MZSR00_RBB000.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QComboBox>
#include <QLabel>

namespace his::reports {

void TfrmMZSF_MZSR00_RBB000::filterChanged(const QString& name)
{
    if (name == u"ExpandComboBox1")
        ExpandComboBox1Change();
}

void TfrmMZSF_MZSR00_RBB000::ExpandComboBox1Change()
{
    QComboBox* items = combo(S("ExpandComboBox2"));
    QLabel* label = labelOf(S("ExpandComboBox2"));
    if (combo(S("ExpandComboBox1"))->currentData().toString() != u"1") {
        items->hide();
        label->hide();
        return;
    }
    // Clearing and refilling would otherwise send change signals for a selection the user did not
    // make.
    const QSignalBlocker quiet(items);
    items->clear();
    items->addItem(S("       "), S("00"));
    for (const db::Row& r : hisDb().query(S("select  DISTINCT HSXMMC XMMC00,YJHSBH BH0000 from VW_BM_YJHSXM ")))
        items->addItem(r.str(u"XMMC00"), r.str(u"BH0000"));
    items->setCurrentIndex(0);
    items->show();
    label->show();
}

} // namespace his::reports
