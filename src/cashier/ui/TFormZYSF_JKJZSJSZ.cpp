/*
 * Shows seven rows of order, weekday and cut-off time in a grid and lets the operator edit the
 * times. The constructor builds the fixed-size window with empty cells, and the first show fills
 * them through loadCutOffTimes. The confirm button collects the time column, has it checked as a
 * whole and saves it in one call before closing. The cancel button closes without saving.
 */
#include "TFormZYSF_JKJZSJSZ.h"

#include "cashier/engine/CutOffTimes.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "widgets/ui/Messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::cashier {

TFormZYSF_JKJZSJSZ::TFormZYSF_JKJZSJSZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FormZYSF_JKJZSJSZ"));
    setWindowTitle(S("缴款截至时间设置"));
    auto* title = new QLabel(S("缴款截至时间设置"), this);
    title->setAlignment(Qt::AlignCenter);
    StringGrid1 = new QTableWidget(7, 3, this);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QString(), S("星期"), S("默认缴款时间")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 24);
    StringGrid1->setColumnWidth(2, 120);
    // Only the times are edited.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c) {
            // Each of the 21 cells gets its item here, because showEvent and BitBtn1Click call
            // item(r, c) and use the result without a null check.
            auto* item = new QTableWidgetItem;
            if (c != 2)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            StringGrid1->setItem(r, c, item);
        }
    BitBtn1 = new QPushButton(S("确定&Q"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    BitBtn2 = new QPushButton(S("取消&X"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(StringGrid1);
    layout->addLayout(buttons);
    setFixedSize(340, 330);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void TFormZYSF_JKJZSJSZ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading and centring belong to the first show only; a later show would otherwise overwrite
    // times typed but not yet saved.
    if (m_shown)
        return;
    m_shown = true;
    // Centres on the area left free by task bars: with 1920 x 1040 available at the origin and a
    // 340 x 330 window, (959, 519) - (169, 164) moves it to (790, 355).
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui::guard(this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const std::vector<CutOffRow> rows = loadCutOffTimes(hisDb());
        QApplication::restoreOverrideCursor();
        // Both bounds are needed: extra rows have no grid line, and with fewer than seven the
        // remaining cells stay blank.
        for (int r = 0; r < 7 && r < int(rows.size()); ++r) {
            StringGrid1->item(r, 0)->setText(QString::number(rows[size_t(r)].order));
            StringGrid1->item(r, 1)->setText(rows[size_t(r)].day);
            StringGrid1->item(r, 2)->setText(rows[size_t(r)].time);
        }
        StringGrid1->setCurrentCell(0, 2);
    });
}

void TFormZYSF_JKJZSJSZ::BitBtn1Click()
{
    QStringList times;
    for (int r = 0; r < 7; ++r)
        times << StringGrid1->item(r, 2)->text();
    // The result is used as a grid row, so 3 puts the cursor on the fourth line. Nothing is saved
    // while a time is refused, and the window stays open for correction.
    if (const std::optional<int> bad = firstBadCutOffTime(times)) {
        widgets::ShowWarningBox(S("填写的时间不正确，格式如:'05:00:00'"));
        StringGrid1->setCurrentCell(*bad, 2);
        return;
    }
    saveCutOffTimes(hisDb(), times);
    close();
}

} // namespace his::cashier
