#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <array>

namespace his::tables {

// The monthly doctor rewards (BM_GZJLTJ) and their statistic batches: the categories with their
// numbered columns, the states of a month's rows and the reward of the counts keyed by hand. The
// procedures and the reward window read the same texts.
struct Rewards {
    // Category bases: four figures each (normal-shift amount and reward, holiday amount and reward),
    // in a batch of BM_YYSFTJ at base+1..base+4, in the monthly table at base+5..base+8.
    static constexpr std::array<int, 9> Categories{0, 10, 20, 30, 40, 50, 60, 70, 80};
    static constexpr int Examinations = 0, Afternoons = 60, Appointments = 70, Assistances = 80;
    // The categories whose first figure is a count, not an amount.
    static constexpr bool isCount(int base) { return base >= Afternoons; }

    static QString column(int number) { return QStringLiteral("SFXM%1").arg(number, 2, 10, QLatin1Char('0')); }
    // figure 1..4 of a category.
    static QString batchColumn(int base, int figure) { return column(base + figure); }
    static QString monthColumn(int base, int figure) { return column(base + 4 + figure); }
    // The totals SFXM111..SFXM116 (normal amount, normal reward, holiday amount, holiday reward,
    // amount, reward), the same in both tables.
    static QString totalColumn(int figure) { return column(110 + figure); }

    // Row kinds (SFXM201): 0 a doctor's row; 1 a batch's department total, 2 the grand total; in the
    // monthly table 3 a branch's, 4 a department's of one doctor class, 5 a department's, 6 a
    // branch's of one class, 7 one class's.
    static constexpr int DoctorRow = 0;

    // A month's rows that are still open, and those audited; `a` is the table's alias.
    static QString open(const QString& a) { return QStringLiteral("%1.SHRQ00 IS NULL AND COALESCE(%1.ZT0000, '0') = '0'").arg(a); }
    static QString audited(const QString& a)
    {
        return QStringLiteral("COALESCE(%1.ZT0000, '0') <> '0' AND %1.SHRQ00 IS NOT NULL").arg(a);
    }

    // What a keyed count earns: 0.30 an appointment, 20.00 a medical-record assistance.
    static Money keyedReward(int base, qint64 count)
    {
        if (base == Appointments)
            return Money::fromFen(30) * count;
        if (base == Assistances)
            return Money::fromYuan(20) * count;
        return {};
    }
};

} // namespace his::tables
