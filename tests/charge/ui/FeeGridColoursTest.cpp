// The fee grid's red lines: by the insurance-item flag in the base window, by a self-pay ratio
// other than 1 in the special-outpatient windows.
#include "charge/ui/FeeGridModel.h"
#include "platform/core/Text.h"

#include <QBrush>
#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

TEST(FeeGridColours, ALineIsRedByItsFlagOrByItsRatio)
{
    FeeBill bill;
    const auto add = [&bill](const char* flag, Fixed4 ratio) {
        if (bill.line(bill.lineCount() - 1).hasItem())
            bill.appendLine();
        FeeLine& l = bill.line(bill.lineCount() - 1);
        l.name = S("项目");
        l.insItemFlag = QString::fromLatin1(flag);
        l.selfPayRatio = ratio;
    };
    add("Y", Fixed4::whole(1));
    add("N", Fixed4::fromUnits(2000));
    add("N", Fixed4::whole(1));
    bill.appendLine(); // no item yet
    FeeGridModel model(bill);
    const auto red = [&model](int row) {
        return model.data(model.index(row, FeeGridModel::Name), Qt::ForegroundRole).value<QBrush>().color() == Qt::red;
    };
    EXPECT_TRUE(red(0));
    EXPECT_FALSE(red(1));
    EXPECT_FALSE(red(2));
    model.setColoursByRatio(true);
    EXPECT_FALSE(red(0));
    EXPECT_TRUE(red(1));
    EXPECT_FALSE(red(2));
    EXPECT_FALSE(red(3));
}

} // namespace
