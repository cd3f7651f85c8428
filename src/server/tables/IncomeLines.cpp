#include "IncomeLines.h"

namespace his::tables {

IncomeLines::FeeKind IncomeLines::feeKind(const QString& code)
{
    const QString c = code.trimmed();
    return c == u"1" ? FeeKind::SelfPaid : c == u"2" ? FeeKind::Charged : c == u"3" ? FeeKind::Reduced : FeeKind::All;
}

IncomeLines::PayClass IncomeLines::payClass(const QString& code)
{
    const QString c = code.trimmed();
    return c == u"1" ? PayClass::Cash : c == u"2" ? PayClass::Deposit : PayClass::All;
}

IncomeLines::DeptBasis IncomeLines::deptBasis(const QString& code)
{
    const QString c = code.trimmed();
    return c == u"1" ? DeptBasis::Executing : c == u"2" ? DeptBasis::MedTechExecuting : DeptBasis::Ordering;
}

QString IncomeLines::amount(FeeKind kind)
{
    switch (kind) {
    case FeeKind::SelfPaid:
        return QStringLiteral("COALESCE(m.ZFJE00, 0)");
    case FeeKind::Charged:
        return QStringLiteral("(COALESCE(m.JZJE00, 0) + COALESCE(m.GFJE00, 0))");
    case FeeKind::Reduced:
        return QStringLiteral("COALESCE(m.JMJE00, 0)");
    case FeeKind::All:
        break;
    }
    return QStringLiteral("COALESCE(m.HJJE00, 0)");
}

QString IncomeLines::department(DeptBasis basis)
{
    switch (basis) {
    case DeptBasis::Executing:
        return QStringLiteral("COALESCE(m.ZXKS00, 0)");
    case DeptBasis::MedTechExecuting:
        return QStringLiteral("CASE WHEN x.BMBH00 IS NOT NULL AND COALESCE(x.BMXZ00, '') <> '1' THEN m.ZXKS00 "
                              "ELSE COALESCE(m.KDKS00, 0) END");
    case DeptBasis::Ordering:
        break;
    }
    return QStringLiteral("COALESCE(m.KDKS00, 0)");
}

QString IncomeLines::from()
{
    return QStringLiteral("SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                          "LEFT JOIN BM_BMBM00 x ON x.BMBH00 = m.ZXKS00 "
                          "LEFT JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 "
                          "LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = it.MZFPID "
                          "LEFT JOIN BM_YYHSXMMX hs ON hs.SFXMID = m.XMBH00");
}

Fragment IncomeLines::where(const Filter& f)
{
    Fragment w = HandIns::within(f.period, QStringLiteral("m.CZRQ00"), QStringLiteral("m.CZSJ00"), QStringLiteral("inc"));
    if (f.bySettlement) {
        const Fragment settled = HandIns::within(f.period, QStringLiteral("j.JZRQ00"), QStringLiteral("j.JZSJ00"), QStringLiteral("inc"));
        w = {QStringLiteral("b.JZDH00 <> 0 AND EXISTS (SELECT 1 FROM SF_JZB000 j WHERE j.JZDH00 = b.JZDH00 AND ") + settled.sql + u')',
             settled.params};
    }
    const auto add = [&w](const QString& sql, db::Params p = {}) { w = w && Fragment{sql, std::move(p)}; };
    if (f.pay == PayClass::Cash)
        add(QStringLiteral("COALESCE(b.JFLBID, 0) = 0"));
    else if (f.pay == PayClass::Deposit)
        add(QStringLiteral("b.JFLBID = 1"));
    if (f.feeClass)
        add(QStringLiteral("b.BRFB00 = :inc_fb"), {{QStringLiteral("inc_fb"), *f.feeClass}});
    if (!f.feeClassName.isEmpty())
        add(QStringLiteral("b.BRFB00 IN (SELECT FBBH00 FROM BM_BRFBB0 WHERE FBMC00 = :inc_fbmc)"),
            {{QStringLiteral("inc_fbmc"), f.feeClassName}});
    if (!f.patientClass.isEmpty())
        add(f.mainCentre ? QStringLiteral("b.BRFB00 IN (SELECT s.FBBH00 FROM IC_YBBRLB s JOIN IC_YBBRLB c "
                                          "ON s.YBZXLB = c.YBLB00 WHERE c.YBMC00 = :inc_yb)")
                         : QStringLiteral("b.BRFB00 IN (SELECT FBBH00 FROM IC_YBBRLB WHERE YBMC00 = :inc_yb)"),
            {{QStringLiteral("inc_yb"), f.patientClass}});
    const QString dept = department(f.basis);
    if (f.dept)
        add(dept + QStringLiteral(" = :inc_ks"), {{QStringLiteral("inc_ks"), *f.dept}});
    if (!f.deptName.isEmpty())
        add(dept + QStringLiteral(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE BMMC00 = :inc_ksmc)"),
            {{QStringLiteral("inc_ksmc"), f.deptName}});
    if (!f.branch.isEmpty())
        add(dept + QStringLiteral(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :inc_yy)"),
            {{QStringLiteral("inc_yy"), f.branch}});
    if (!f.cashierName.isEmpty())
        add(QStringLiteral("b.CZYXM0 = :inc_czy"), {{QStringLiteral("inc_czy"), f.cashierName}});
    if (f.drugsLeftOut)
        add(QStringLiteral("m.XMBH00 < 9999999990"));
    return w;
}

} // namespace his::tables
