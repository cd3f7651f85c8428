/*
 * Holds the lines of a fee bill, splits each line's amount into cash, account and other parts, and
 * keeps the bill's totals. A line is filled from an item, a package or a finished line, priceLine
 * divides its amount, and recalcTotals then rounds all lines, sums them and rebuilds the lists of
 * prescription and order numbers. applyCeiling works on lines already priced and totalled: it
 * raises self-paid parts until each ratio group's account part fits. Most edits leave the totals
 * alone, so recalcTotals has to follow them; deleteKey runs it itself. The line vector is never
 * empty, and appending or erasing can invalidate references into it.
 */
#include "FeeBill.h"

#include "platform/core/MoneyRounding.h"

#include <algorithm>

namespace his::charge {

namespace {

// The largest quantity or ratio (either sign) a quantity column (NUMERIC(14,4)) holds.
constexpr std::int64_t MaxFixed4Units = 99999999999999;

} // namespace

// Reuses the money parser, since both types count ten-thousandths. The limits are inclusive:
// 9999999999.9999 passes, and anything beyond it on either side gives nullopt, just like text the
// money parser rejects.
std::optional<Fixed4> Fixed4::parse(QStringView text)
{
    const std::optional<his::Money> m = his::Money::parse(text.trimmed());
    if (!m || m->units() > MaxFixed4Units || m->units() < -MaxFixed4Units)
        return std::nullopt;
    return fromUnits(m->units());
}

// A number outside the column's range also becomes 0, not the nearest limit, so a caller that must
// tell the two apart needs parse.
Fixed4 Fixed4::parseOrZero(QStringView text)
{
    return parse(text).value_or(Fixed4());
}

// Unlike parse, this does not check the column's range.
Fixed4 Fixed4::fromDouble(double value)
{
    return fromUnits(his::Money::fromDouble(value).units());
}

QString Fixed4::text() const
{
    return his::Money::fromUnits(m_units).plainText();
}

his::Money times(his::Money money, Fixed4 factor)
{
    // The ratio is handed over in ten-thousandths, so a factor of 0.2 goes in as 2000.
    return money.timesRatio(factor.units());
}

his::Money roundHalfEven2(his::Money value)
{
    // A cent is 100 units of a ten-thousandth.
    const std::int64_t step = 100;
    const std::int64_t u = value.units();
    std::int64_t q = u / step;
    std::int64_t r = u % step;
    // C++ division truncates toward zero; this turns it into a floor, so the remainder lies in 0
    // to 99 and the tie test works for both signs. For -0.0250, u is -250: q goes from -2 to -3
    // and r from -50 to 50.
    if (r < 0) {
        r += step;
        --q;
    }
    // On a tie only an odd q moves up, to the even cent: 0.1250 has q 12 and stays 0.12, 0.1350
    // has q 13 and becomes 0.14.
    if (r * 2 > step || (r * 2 == step && (q % 2 != 0)))
        ++q;
    return his::Money::fromUnits(q * step);
}

bool FeeBill::appendLine()
{
    if (isFull())
        return false;
    m_lines.emplace_back();
    return true;
}

// On success index names the line that was written, which may differ from the one passed in; at
// the limit both index and the bill stay as they were. The source must not be a line of this same
// bill, because appending may move the lines.
bool FeeBill::placeLine(int& index, const FeeLine& l)
{
    if (line(index).hasItem()) {
        if (!appendLine())
            return false;
        index = lineCount() - 1;
    }
    line(index) = l;
    return true;
}

// The rounding mode is the one set in context; priceLine does not use it, but recalcTotals and
// applyCeiling do.
his::Money FeeBill::roundAmount(his::Money value, int places) const
{
    return his::roundByMode(value, context.roundingMode, places);
}

// Worked example: price 10, quantity 2, self-paid 4, other amount 1, ratio 0.2. The exact amount
// is 20, cash is (20 - 4 - 1) x 0.2 + 4 = 7, other is 1 x 2 = 2, and the account takes the
// remaining 11. The self-paid amount belongs to the whole line and is not multiplied by the
// quantity.
void FeeBill::priceLine(int index)
{
    FeeLine& l = line(index);
    const his::Money exact = times(l.price, l.quantity);
    l.amount = exact.rounded(2);
    // An amount that rounds to 0.00 leaves nothing to divide, so an earlier self-paid amount is
    // dropped as well; otherwise it would come back as cash.
    if (l.amount.isZero()) {
        l.cash = l.account = l.other = l.selfPaid = his::Money();
        return;
    }
    // The scheme flag decides alone, even with the fee class rules switched off. The name test
    // counts only at a lettered site, while class 3 counts at every site.
    const bool whollyCash = context.schemeWhollyCash ||
                            (context.feeClassCashRules &&
                             (context.feeClassNo.trimmed() == QLatin1String("3") ||
                              (context.letteredSite && context.feeClassName.contains(QStringLiteral("医保")))));
    if (whollyCash) {
        l.cash = l.amount;
        l.other = his::Money();
        l.account = his::Money();
        l.selfPaid = l.amount;
        return;
    }
    // The other amount is taken once here, not per unit: the cash part subtracts U, the other part is Q x U.
    l.cash = (times(exact - l.selfPaid - l.otherAmount, l.selfPayRatio) + l.selfPaid).rounded(2);
    l.other = times(l.otherAmount, l.quantity).rounded(2);
    // The account is the remainder, so it absorbs the rounding of the other two parts and the
    // three still add up to the amount.
    l.account = l.amount - l.cash - l.other;
}

// Relies on amounts that are already set and does not touch the totals. With account and other at
// zero, a later recalcTotals gives the whole amount to cash again.
void FeeBill::applyWhollyCash()
{
    for (FeeLine& l : m_lines) {
        if (!l.hasItem())
            continue;
        l.cash = l.selfPaid = l.amount;
        l.account = l.other = his::Money();
    }
}

// The same split as in priceLine, but it keeps the line's amount and skips the wholly cash and
// zero cases. applyCeiling calls it after raising selfPaid; the account then falls as the
// remainder.
void FeeBill::repriceWithSelfPaid(FeeLine& l) const
{
    const his::Money exact = times(l.price, l.quantity);
    l.cash = (times(exact - l.selfPaid - l.otherAmount, l.selfPayRatio) + l.selfPaid).rounded(2);
    l.other = times(l.otherAmount, l.quantity).rounded(2);
    l.account = l.amount - l.cash - l.other;
}

void FeeBill::recalcTotals()
{
    Totals t;
    for (FeeLine& l : m_lines) {
        if (l.spec.trimmed().isEmpty())
            l.spec = QStringLiteral("次");
        if (l.unit.trimmed().isEmpty())
            l.unit = QStringLiteral("次");
        const his::Money exact = times(l.price, l.quantity);
        // Account and other are taken as given and cash is derived from them, so a cash value set
        // on the line before this call is replaced.
        const his::Money cash = exact - l.account - l.other;
        l.price = roundAmount(l.price, 4);
        l.amount = roundAmount(exact, 2);
        l.cash = roundAmount(cash, 2);
        l.account = roundAmount(l.account, 2);
        l.other = roundAmount(l.other, 2);
        t.amount += l.amount;
        t.cash += l.cash;
        t.account += l.account;
        t.other += l.other;
        // This total is amount times ratio, not the cash total, and it rounds ties to even: 0.25
        // at ratio 0.5 is 0.125 and adds 0.12.
        t.selfPay += roundHalfEven2(times(l.amount, l.selfPayRatio));
    }
    m_totals = t;

    // Only the slots in use are emptied: the lists hold a slot for every possible line.
    for (QString& doc : m_rx)
        if (!doc.isNull())
            doc = QString();
    for (QString& doc : m_orders)
        if (!doc.isNull())
            doc = QString();
    // Both lists share one position, so each has gaps where the other took a slot. Prescription A,
    // order B, prescription C gives A in m_rx[0], B in m_orders[1] and C in m_rx[2]. A reader must
    // not stop at the first empty slot.
    size_t p = 0;
    for (const FeeLine& l : m_lines) {
        const QString doc = l.docNo.trimmed();
        if (doc.isEmpty() || p >= m_rx.size())
            continue;
        if (l.rowKind == RowKindRx && !isRxOnBill(doc))
            m_rx[p++] = doc;
        else if (l.rowKind == RowKindOrder && !isOrderOnBill(doc))
            m_orders[p++] = doc;
    }

    // Has to run after the first loop, which also gives lines without an item the default spec and
    // unit.
    for (FeeLine& l : m_lines) {
        if (l.hasItem())
            continue;
        // Only the visible cells 2 to 13 are emptied; the hidden twin keeps its values.
        l.spec.clear();
        l.unit.clear();
        l.price = l.amount = l.cash = l.account = l.other = l.selfPaid = his::Money();
        l.quantity = Fixed4::whole(1);
        l.execDeptName.clear();
        l.doctorName.clear();
        l.shownRatio = Fixed4::whole(1);
        l.rowDoctorName.clear();
    }
}

// Counts the filled slots one by one because the list may have gaps.
int FeeBill::rxCount() const
{
    return int(std::count_if(m_rx.begin(), m_rx.end(), [](const QString& s) { return !s.isEmpty(); }));
}

// Stored numbers are trimmed, so docNo must be trimmed too. It must not be empty either, as an
// empty text equals an unused slot.
bool FeeBill::isRxOnBill(const QString& docNo) const
{
    return std::find(m_rx.begin(), m_rx.end(), docNo) != m_rx.end();
}

bool FeeBill::isOrderOnBill(const QString& docNo) const
{
    return std::find(m_orders.begin(), m_orders.end(), docNo) != m_orders.end();
}

QString FeeBill::visitSequenceSummary(const VisitSequenceInput& in) const
{
    // The name "00" marks a free slot.
    struct Slot {
        QString name = QStringLiteral("00");
        his::Money amount;
    };
    std::array<Slot, 20> slotList;
    his::Money wholeSelfPayDrugs, otherRatioDrugs;
    for (const FeeLine& l : m_lines) {
        if (!l.hasItem() || l.invoiceItemName.isEmpty())
            continue;
        Slot* slot = nullptr;
        for (Slot& s : slotList)
            if (s.name == l.invoiceItemName) {
                slot = &s;
                break;
            }
        // Slots are claimed in order of first appearance, which fixes the order in the text. Once
        // all 20 are taken, lines with a further name are left out, also from the two drug totals.
        if (!slot)
            for (Slot& s : slotList)
                if (s.name == QLatin1String("00")) {
                    s.name = l.invoiceItemName;
                    slot = &s;
                    break;
                }
        if (!slot)
            continue;
        // Drug lines are split by ratio. With a default of 0.1, a drug at 0.1 adds to its slot,
        // one at 1 to the wholly self-paid total and one at 0.5 to the other total; the last two
        // still claim a slot, which may then show 0.00. The default is tested first, so if it is 1
        // such drugs stay in their slot.
        if (!l.invoiceItemName.contains(QStringLiteral("药")))
            slot->amount += l.amount - l.selfPaid;
        else if (l.selfPayRatio == in.defaultSelfPayRatio)
            slot->amount += l.amount - l.selfPaid;
        else if (l.selfPayRatio == Fixed4::whole(1))
            wholeSelfPayDrugs += l.amount;
        else
            otherRatioDrugs += l.amount;
    }
    QString text = in.prefix;
    for (const Slot& s : slotList)
        if (s.name != QLatin1String("00"))
            text += s.name + QLatin1Char(':') + s.amount.toString(2);
    if (!wholeSelfPayDrugs.isZero())
        text += QStringLiteral("全自费药:") + (in.drugTotalsInFen ? wholeSelfPayDrugs.toString(2) : wholeSelfPayDrugs.plainText());
    if (!otherRatioDrugs.isZero())
        text += QStringLiteral("其它比例药:") + (in.drugTotalsInFen ? otherRatioDrugs.toString(2) : otherRatioDrugs.plainText());
    return text;
}

// The first failed check decides the result. Only selfPaid is reset; the cash and account parts
// are not priced again here.
LineCheck FeeBill::checkLine(int index, const QString& reductionItemId)
{
    FeeLine& l = line(index);
    const his::Money zero;
    // Without the test for an empty id, a line with no item id would match an unset reduction item
    // and skip the sign check.
    const bool isReduction = !reductionItemId.trimmed().isEmpty() && l.itemId.trimmed() == reductionItemId.trimmed();
    if (!isReduction && (l.quantity < Fixed4() || l.cash < zero || l.account < zero || l.other < zero)) {
        l.selfPaid = zero;
        return LineCheck::NegativeValue;
    }
    if (l.selfPaid > l.cash || l.selfPaid < zero) {
        l.selfPaid = zero;
        return LineCheck::SelfPaidWrong;
    }
    if (l.shownRatio < Fixed4() || l.shownRatio > Fixed4::whole(1)) {
        l.selfPaid = zero;
        return LineCheck::RatioWrong;
    }
    return LineCheck::Ok;
}

// The self-paid part that lowers a line's account part by `lower`: at self-pay ratio r only (1 - r)
// of a self-paid yuan leaves the account, so the share is lower / (1 - r), rounded up to the fen so
// the account drops by at least `lower` and the repetition ends within the limit. Never more than
// what the line still has outside the self-paid part.
namespace {
his::Money selfPaidLowering(const FeeLine& l, his::Money lower)
{
    // What can still be moved into the self-paid part; this caps the result.
    const his::Money open = times(l.price, l.quantity) - l.selfPaid - l.otherAmount;
    // At ratio 1 nothing is kept for the account, so the division below would be by zero;
    // returning zero lets applyCeiling notice that the pass lowers nothing.
    const std::int64_t kept = Fixed4::whole(1).units() - l.selfPayRatio.units();
    if (kept <= 0 || open <= his::Money())
        return his::Money();
    // The product is taken in 128 bits so that it cannot overflow before the division. To lower by
    // 1.00 at ratio 0.3: 10000 x 10000 / 7000 rounds up to 14286 units, then to 14300, which is
    // 1.43.
    const __int128 units = __int128(lower.units()) * Fixed4::whole(1).units();
    std::int64_t share = std::int64_t((units + kept - 1) / kept);
    const std::int64_t fen = his::Money::fromFen(1).units();
    share = (share + fen - 1) / fen * fen;
    return his::Money::fromUnits(share) < open ? his::Money::fromUnits(share) : open;
}
} // namespace

// The ceiling holds for each self-pay ratio separately, not for the bill. Example: ceiling 100,
// one line of 150 at ratio 0.2 with account 120. The excess of 20 adds 20 / 0.8 = 25 to selfPaid,
// cash becomes 125 x 0.2 + 25 = 50 and the account 100. recalcTotals must have run before, as the
// selfPay total is carried over.
CeilingResult FeeBill::applyCeiling(his::Money ceiling)
{
    CeilingResult result;
    result.applied = true;
    struct Group {
        std::optional<Fixed4> ratio;
        his::Money amount;
    };
    std::array<Group, 10> groups;
    auto groupOf = [&](Fixed4 ratio) -> Group* {
        for (Group& g : groups)
            if (g.ratio == ratio)
                return &g;
        for (Group& g : groups)
            if (!g.ratio) {
                g.ratio = ratio;
                return &g;
            }
        // All ten groups are in use; lines with a further ratio are not held to the ceiling.
        return nullptr;
    };
    his::Money regTotal;
    for (const FeeLine& l : m_lines) {
        if (!l.hasItem())
            continue;
        Group* g = groupOf(l.selfPayRatio);
        if (g)
            g->amount += l.account;
        // Registration lines are never lowered, so this sum over all ratios is a second floor: a
        // group at or below it is left alone even above the ceiling.
        if (l.docNo.trimmed() == RegFeeDocText)
            regTotal += l.account;
    }
    auto groupAmount = [&](Fixed4 ratio) {
        his::Money sum;
        for (const FeeLine& l : m_lines)
            if (l.hasItem() && l.selfPayRatio == ratio)
                sum += l.account;
        return sum;
    };
    for (Group& g : groups) {
        if (!g.ratio)
            continue;
        while (g.amount > ceiling && g.amount > regTotal) {
            his::Money excess = g.amount - ceiling;
            bool lowered = false;
            for (FeeLine& l : m_lines) {
                if (excess <= his::Money())
                    break;
                if (!l.hasItem() || l.selfPayRatio != *g.ratio || l.account <= his::Money() ||
                    l.docNo.trimmed() == RegFeeDocText)
                    continue;
                const his::Money before = l.account;
                // A line gives at most its whole account part, and later lines of the group take
                // the rest of the excess.
                const his::Money lower = l.account > excess ? excess : l.account;
                l.selfPaid += selfPaidLowering(l, lower);
                excess -= lower;
                repriceWithSelfPaid(l);
                if (l.account < before)
                    lowered = true;
            }
            // Starts from the old totals to keep selfPay, which depends on amount and ratio and is
            // not changed by moving money into the self-paid part. The other four are summed
            // afresh over all lines.
            Totals t = m_totals;
            t.amount = t.cash = t.account = t.other = his::Money();
            for (FeeLine& l : m_lines) {
                if (!l.hasItem())
                    continue;
                l.amount = roundAmount(times(l.price, l.quantity), 2);
                l.account = roundAmount(l.account, 2);
                l.other = roundAmount(l.other, 2);
                l.price = roundAmount(l.price, 4);
                l.cash = roundAmount(l.amount - l.account - l.other, 2);
                t.amount += l.amount;
                t.cash += l.cash;
                t.account += l.account;
                t.other += l.other;
            }
            m_totals = t;
            // Summed again from the rounded lines, since the real drop can differ from the one
            // asked for; the loop condition then decides on another pass.
            g.amount = groupAmount(*g.ratio);
            // A pass that lowers no account part would repeat for ever (ratio 1 lines).
            if (!lowered) {
                if (g.amount > ceiling && g.amount > regTotal)
                    result.stuckGroups.emplace_back(*g.ratio, g.amount);
                break;
            }
        }
    }
    return result;
}

// Leaves the totals as they are. An index outside the bill is ignored, and the only line is
// emptied because a bill always keeps one.
void FeeBill::removeLine(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    if (lineCount() == 1) {
        m_lines[0] = FeeLine();
        return;
    }
    m_lines.erase(m_lines.begin() + index);
}

int FeeBill::removeWhere(const std::function<bool(const FeeLine&)>& matches)
{
    int removed = 0;
    // The search starts over after each removal because erase invalidates the iterator. The
    // predicate must not hold references to lines, as erasing shifts them.
    for (;;) {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(), matches);
        if (it == m_lines.end())
            return removed;
        ++removed;
        // The only line is emptied and kept; an emptied line may still match.
        if (lineCount() == 1) {
            m_lines[0] = FeeLine();
            return removed;
        }
        m_lines.erase(it);
    }
}

// Kinds are compared without trimming, and an empty kind means the keyed lines. The totals are not
// refreshed here.
int FeeBill::removeLinesOfKind(const QString& kind)
{
    return removeWhere([&](const FeeLine& x) { return x.rowKind == kind; });
}

bool FeeBill::hasItems() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const FeeLine& l) { return l.hasItem(); });
}

bool FeeBill::deleteKey(int index)
{
    // A copy, not a reference: the removals below shift or empty the lines while these values are
    // still needed.
    const FeeLine l = line(index);
    const QString doc = l.docNo.trimmed();
    if (!doc.isEmpty()) {
        const QString group = l.orderGroupNo.trimmed();
        // A group number takes precedence: only lines of that group go, and others with the same
        // document number stay. Without one, the document's lines go together with those linked to
        // it.
        if (!group.isEmpty())
            removeWhere([&](const FeeLine& x) { return x.orderGroupNo.trimmed() == group; });
        else
            removeWhere([&](const FeeLine& x) { return x.docNo.trimmed() == doc || x.linkedRxNo.trimmed() == doc; });
        // Then the link is followed the other way: for a line of document A1 linked to R7, the
        // lines of R7 are removed too.
        const QString linked = l.linkedRxNo.trimmed();
        if (!linked.isEmpty())
            removeWhere([&](const FeeLine& x) { return x.docNo.trimmed() == linked; });
    } else if (l.isRegAccountLine()) {
        return false;
    } else {
        removeLine(index);
    }
    recalcTotals();
    return true;
}

// Overwrites only the fields listed, so the line's document number, row kind, department and
// doctor survive.
void FeeBill::enterItem(int index, const PricedItem& item, bool nationalCodes)
{
    FeeLine& l = line(index);
    l.itemId = item.itemId;
    l.insItemCode = item.insItemCode;
    l.insChargeAttr = item.insChargeAttr;
    l.invoiceItemName = item.invoiceItemName;
    l.insItemFlag = item.insItemFlag;
    l.registerFlag = QStringLiteral("1");
    l.invoiceItemCode = item.invoiceItemCode;
    l.insItemName = item.name;
    l.name = item.name;
    l.spec = item.spec;
    l.unit = item.unit;
    l.price = item.price;
    // Only an item that comes without a price may have one keyed in.
    l.priceEditable = item.price.isZero();
    l.quantity = Fixed4::whole(1);
    l.amount = item.price;
    l.cash = item.cashAmount;
    l.account = item.cashAmount - item.otherAmount;
    l.other = item.otherAmount;
    l.selfPaid = item.selfPaidAmount;
    l.selfPayRatio = item.selfPayRatio;
    l.otherRatio = item.otherRatio;
    l.selfPaidAmount = item.selfPaidAmount;
    l.otherAmount = item.otherAmount;
    l.shownRatio = item.selfPayRatio;
    if (nationalCodes)
        l.nationalCodes = {item.nationalCodes[0], item.nationalCodes[1], item.nationalCodes[2], item.itemId};
}

void FeeBill::applyLineDefaults(int index, const LineDefaults& d)
{
    FeeLine& l = line(index);
    // A name without an id counts as chosen, so a default is used only when both are blank.
    if (d.registrationDeptByDefault && l.execDeptId.trimmed().isEmpty() && l.execDeptName.trimmed().isEmpty()) {
        l.execDeptId = d.registrationDept.id.trimmed();
        l.execDeptName = d.registrationDept.name.trimmed();
    }
    if (l.doctorId.trimmed().isEmpty() && l.doctorName.trimmed().isEmpty()) {
        l.doctorId = d.visitingDoctor.id.trimmed();
        l.doctorName = d.visitingDoctor.name.trimmed();
    }
    // Tests again after the visiting doctor was tried, so the doctor of the line above is the last
    // resort. The first line has none above it.
    if (l.doctorId.trimmed().isEmpty() && l.doctorName.trimmed().isEmpty() && index >= 1) {
        l.doctorId = line(index - 1).doctorId;
        l.doctorName = line(index - 1).doctorName;
    }
}

void FeeBill::takeDoctor(int index, const IdName& doctor, const IdName& doctorDept, bool deptFromDoctor)
{
    FeeLine& l = line(index);
    l.doctorId = doctor.id;
    l.doctorName = doctor.name;
    if (deptFromDoctor && l.execDeptName.trimmed().isEmpty()) {
        l.execDeptId = doctorDept.id;
        l.execDeptName = doctorDept.name;
    }
    const QString doc = l.docNo.trimmed();
    // Lines without a document number do not belong together; going on would give this doctor to
    // all of them.
    if (doc.isEmpty())
        return;
    for (FeeLine& other : m_lines)
        if (other.docNo.trimmed() == doc) {
            other.doctorId = doctor.id;
            other.doctorName = doctor.name;
        }
}

// Lines written before the limit is reached stay on the bill. index then stands on the bill's last
// line, and with an empty package it comes back unchanged. The totals are left to the caller.
int FeeBill::enterPackage(int index, const std::vector<PackageLine>& lines, const IdName& dept, const IdName& doctor,
                          const LineDefaults& defaults, bool& complete)
{
    complete = true;
    for (const PackageLine& p : lines) {
        if (line(index).hasItem()) {
            // The package's lines follow each other: an empty last line is taken before a new one.
            index = lineCount() - 1;
            if (line(index).hasItem()) {
                if (!appendLine()) {
                    complete = false;
                    break;
                }
                index = lineCount() - 1;
            }
        }
        // Taken only after the append, which may move the lines. The whole line is then reset so
        // nothing of its earlier content survives.
        FeeLine& l = line(index);
        l = FeeLine();
        l.itemId = p.itemId;
        l.insItemCode = p.insItemCode;
        l.insChargeAttr = p.insChargeAttr;
        l.invoiceItemName = p.invoiceItemName;
        l.insItemFlag = p.insItemFlag;
        l.registerFlag = QStringLiteral("1");
        l.invoiceItemCode = p.invoiceItemCode;
        l.insItemName = p.name;
        l.selfPayRatio = p.selfPayRatio;
        l.otherRatio = p.otherRatio;
        l.name = p.name;
        l.spec = p.spec;
        l.unit = p.unit;
        l.price = p.price;
        l.amount = p.price;
        l.cash = p.price;
        l.quantity = p.quantity;
        l.shownRatio = p.selfPayRatio;
        if (!dept.isBlank()) {
            l.execDeptId = dept.id;
            l.execDeptName = dept.name;
        }
        if (!doctor.isBlank()) {
            l.doctorId = doctor.id;
            l.doctorName = doctor.name;
        } else {
            l.rowDoctorName.clear();
        }
        // Defaults come after the chosen department and doctor so they fill only what is still
        // blank. Pricing comes last and replaces the provisional amount and cash: price 10,
        // quantity 3, ratio 0.2 gives cash 6 and account 24 unless the line is wholly cash.
        applyLineDefaults(index, defaults);
        priceLine(index);
    }
    return index;
}

QString FeeColumns::cellText(const FeeLine& l, int column)
{
    // Keeps the default quantity and ratio of 1 and the zero amounts from showing on a blank line;
    // document number and name are still returned.
    if (!l.hasItem() && column >= Spec)
        return {};
    switch (column) {
    case DocNo: return l.docNo;
    case Name: return l.name;
    case Spec: return l.spec;
    case Unit: return l.unit;
    case Price: return l.price.toString(4);
    case Quantity: return l.quantity.text();
    case Amount: return l.amount.toString(2);
    case Cash: return l.cash.toString(2);
    case Account: return l.account.toString(2);
    case Other: return l.other.toString(2);
    case SelfPaid: return l.selfPaid.toString(2);
    case Dept: return l.execDeptName;
    case Doctor: return l.doctorName;
    case Ratio: return l.shownRatio.text();
    default: return {};
    }
}

} // namespace his::charge
