/*
 * Turns a drug picked in the look-up into a priced prescription row and works out the amounts and
 * total of such rows. rxLookupView and rxLookupFilter say where and by what condition to search;
 * rxRowFromChoice then reads the chosen columns by position and has rxUnitPrice work out both
 * prices. Row amounts are rounded before they are added, and rxTotal rounds the sum once more.
 * Nothing here touches the database or keeps state.
 */
#include "RxPricing.h"

#include "common/engine/MoneyConversions.h"
#include "session/ChargeParameters.h"

namespace his::charge {

namespace {

// A dictionary value quoted for the look-up's condition text.
QString rxQuoted(const QString& value)
{
    QString v = value.trimmed();
    // A quote inside the value is doubled so that it does not end the literal: O'N becomes 'O''N'.
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

std::optional<Fixed4> rxNumber(const QString& text) { return Fixed4::parse(text.trimmed()); }

} // namespace

// Row rounding is read from the shared session::chargeParameters, the two total roundings from
// `charge`, so passing other settings changes only the totals.
RxRounding RxRounding::fromParameters(const session::ChargeSettings& charge)
{
    RxRounding r;
    r.rowMode = session::chargeParameters.rounding.rxAmountRounding;
    r.rowDigits = session::chargeParameters.rounding.rxAmountDigits;
    r.totalMode = charge.yfCfzjeCzfs;
    r.totalDigits = charge.yfCfzjeSrws;
    r.insTotalMode = charge.yfCfzjeCzfsYb;
    r.insTotalDigits = charge.yfCfzjeSrwsYb;
    return r;
}

std::optional<his::Money> rxUnitPrice(his::Money stockPrice, Fixed4 perStock, Fixed4 content, RxPriceRounding how)
{
    if (perStock.units() == 0)
        return std::nullopt;
    // units x content / perStock in ten-thousandths of a yuan, exactly, then to a whole unit.
    __int128 n = __int128(stockPrice.units()) * content.units();
    __int128 d = perStock.units();
    // The sign moves to the numerator, since the half test below compares against a positive
    // divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool negative = n < 0;
    if (negative)
        n = -n;
    __int128 q = n / d;
    // Doubling the remainder finds an exact half without fractions. A price of 0.0005 for a stock
    // unit of 2, content 1, gives n = 50000 and d = 20000: q is 2 and twice equals d, so HalfUp
    // gives 0.0003 and HalfEven stays at 0.0002. The sign returns last, so a negative half under
    // HalfUp moves away from zero.
    const __int128 twice = (n % d) * 2;
    if (twice > d || (twice == d && (how == RxPriceRounding::HalfUp || q % 2 != 0)))
        ++q;
    return his::Money::fromUnits(std::int64_t(negative ? -q : q));
}

QString rxKindForPharmacy(const QString& name)
{
    // The order of the tests decides names that match several: 中西药房 is "0", and 中成药房 is "1"
    // because 成 is tested before the herbal words.
    if (name.contains(u'西') || name.contains(u'心') || name.contains(u'住'))
        return QStringLiteral("0");
    if (name.contains(u'成'))
        return QStringLiteral("1");
    if (name.contains(u'草') || name.contains(QStringLiteral("中药")))
        return QStringLiteral("2");
    return QStringLiteral("0");
}

his::Money rxRowAmount(const RxRow& row, const RxRounding& r)
{
    return common::RoundByMode(r.rowMode, r.rowDigits, times(row.retailPrice, row.quantity.value_or(Fixed4())));
}

his::Money rxRowSelfPaid(const RxRow& row, const RxRounding& r)
{
    // The ratio applies to the amount already rounded, not to price x quantity: 10.01 at 0.5 is
    // 5.005, which becomes 5.00.
    return roundHalfEven2(times(rxRowAmount(row, r), row.selfPayRatio));
}

his::Money SumRxAmount(const std::vector<RxRow>& rows, Fixed4 factor, const RxRounding& r)
{
    his::Money sum;
    for (const RxRow& row : rows) {
        // Both factors carry four decimals, so the product is divided by 10000 to get back to
        // four, cutting off the rest: 1.5 x 7 is 15000 x 70000 / 10000 = 105000, or 10.5. An empty
        // quantity counts as 0.
        const Fixed4 q = Fixed4::fromUnits(std::int64_t(__int128(row.quantity.value_or(Fixed4()).units()) * factor.units() / 10000));
        sum += common::RoundByMode(r.rowMode, r.rowDigits, times(row.retailPrice, q));
    }
    return sum;
}

his::Money rxTotal(his::Money sum, bool insured, const RxRounding& r)
{
    return insured ? common::RoundByMode(r.insTotalMode, r.insTotalDigits, sum)
                   : common::RoundByMode(r.totalMode, r.totalDigits, sum);
}

RxFill rxRowFromChoice(const RxDrugChoice& choice, RxPriceRounding how, bool withInsurance)
{
    RxFill f;
    const QStringList& v = choice.values;
    // A choice this short gives neither a row nor a refusal, so callers must handle both being
    // empty.
    if (v.size() <= 6)
        return f;
    if (const auto stock = rxNumber(v.value(18)); stock && stock->isZero()) {
        f.refusal = QStringLiteral("您所输入的药品的库存为零,不能进行处方划价!");
        f.caption = QStringLiteral("库存不够");
        return f;
    }
    // A blank buying price counts as 0, while an unreadable one ends in the error below, as does a
    // stock unit holding 0.
    const auto buy = v.value(11).trimmed().isEmpty() ? std::optional<Fixed4>(Fixed4()) : rxNumber(v.value(11));
    const auto retail = rxNumber(v.value(8)), content = rxNumber(v.value(10)), perStock = rxNumber(v.value(7));
    const auto retailPrice = retail && content && perStock
                                 ? rxUnitPrice(his::Money::fromUnits(retail->units()), *perStock, *content, how)
                                 : std::nullopt;
    const auto buyPrice = buy && content && perStock
                              ? rxUnitPrice(his::Money::fromUnits(buy->units()), *perStock, *content, how)
                              : std::nullopt;
    if (!retailPrice || !buyPrice) {
        f.refusal = QStringLiteral("系统出错!");
        return f;
    }
    RxRow row;
    row.name = v.value(0);
    row.spec = v.value(1);
    row.drugId = v.value(5).trimmed().toLongLong();
    row.unit = v.value(6).trimmed();
    row.content = *content;
    row.retailPrice = *retailPrice;
    row.buyPrice = *buyPrice;
    if (withInsurance) {
        // An unreadable ratio makes the row wholly self-paid. Without insurance both fields keep
        // the defaults of RxRow.
        row.selfPayRatio = rxNumber(v.value(16)).value_or(Fixed4::whole(1));
        row.insClass = v.value(17).trimmed();
    }
    f.row = row;
    return f;
}

QString RxGrades::nature() const
{
    // Narcotic goes before toxic and toxic before psycho: grades "0", "2", "1" give "2".
    for (const QString* g : {&narcotic, &toxic, &psycho})
        if (g->trimmed() != QLatin1String("0") && !g->trimmed().isEmpty())
            return g->trimmed();
    return QStringLiteral("0");
}

QString rxLookupView(const RxLookupScope& s, bool loose)
{
    // The insured test must stay the same as in rxLookupFilter, which adds the insurance
    // conditions for this view.
    return !loose && s.insured() ? QStringLiteral("VW_SF_YF_YBYPSRTS") : QStringLiteral("VW_SF_YF_YPSRTS");
}

QString rxLookupFilter(const RxLookupScope& s, bool loose)
{
    QStringList c;
    c << QStringLiteral("FBBH00 = %1").arg(loose ? QStringLiteral("1") : QString::number(s.feeClass.trimmed().toLongLong()));
    const QString kind = s.kind.trimmed().isEmpty() ? QStringLiteral("0") : s.kind.trimmed().left(1);
    if (s.westernTakesAll && (kind == u"0" || kind == u"1"))
        c << QStringLiteral("LBBH00 IN ('0','1','3')");
    else if (kind == u"2")
        c << QStringLiteral("LBBH00 = '2'");
    else
        c << QStringLiteral("LBBH00 IN (%1,'3')").arg(rxQuoted(kind));
    if (!loose && s.insured())
        c << QStringLiteral("YBZXLB = %1").arg(rxQuoted(s.centreClass)) << QStringLiteral("YBBRLB = %1").arg(rxQuoted(s.patientClass));
    if (s.pharmacyId != 0)
        c << QStringLiteral("YFBMBH = %1").arg(s.pharmacyId);
    else
        c << QStringLiteral("YFBMBH IN (SELECT BMBH00 FROM BM_BMBM00 WHERE FLAG00 = '1' AND BMXZ00 IN ('2','3') AND YYID00 = %1)")
                 .arg(rxQuoted(s.hospitalId));
    // Only the first grade other than "0" narrows the search; three zeros demand drugs with no
    // grade at all.
    if (!loose && s.gradeFilter && s.grades.known()) {
        if (s.grades.narcotic.trimmed() != u"0")
            c << QStringLiteral("MZDJ00 = %1").arg(rxQuoted(s.grades.narcotic));
        else if (s.grades.toxic.trimmed() != u"0")
            c << QStringLiteral("DPDJ00 = %1").arg(rxQuoted(s.grades.toxic));
        else if (s.grades.psycho.trimmed() != u"0")
            c << QStringLiteral("SJDJ00 = %1").arg(rxQuoted(s.grades.psycho));
        else
            c << QStringLiteral("MZDJ00 = '0' AND DPDJ00 = '0' AND SJDJ00 = '0'");
    }
    return c.join(QStringLiteral(" AND "));
}

} // namespace his::charge
