#pragma once

#include "charge/engine/FeeBill.h"

#include <gtest/gtest.h>

#include <vector>

namespace his::test {

// The lines placed one after the other on a bill, its totals worked out.
inline charge::FeeBill placedBill(const std::vector<charge::FeeLine>& lines)
{
    charge::FeeBill b;
    int index = 0;
    for (const charge::FeeLine& l : lines)
        EXPECT_TRUE(b.placeLine(index, l));
    b.recalcTotals();
    return b;
}

} // namespace his::test
