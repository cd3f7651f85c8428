/*
 * Turns the code strings of the income reports into enums and builds the SQL text that picks,
 * prices and groups fee lines. The pieces name their tables by fixed aliases, so they belong in a
 * statement built on from(), and those that use `j` also need the settlement joined. where()
 * starts with the period, adds what keys() gives for account class and department, then the
 * remaining filters. Bound names start with the caller's tag, so fragments put into one statement
 * need different tags.
 */
#include "IncomeLines.h"

namespace his::tables {

// Blanks around the code are ignored, so "2 " is Charged. An empty or unknown code falls back to
// All rather than failing.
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

// Each column is wrapped by itself because NULL plus a number is NULL in SQL: a line with JZJE00
// NULL and GFJE00 5.00 must count 5.00 as Charged, not vanish.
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
        // `x` is left-joined, so a line whose executing department has no row falls to the
        // ordering one. A NULL BMXZ00 is not '1' and so counts at the executing department.
        return QStringLiteral("CASE WHEN x.BMBH00 IS NOT NULL AND COALESCE(x.BMXZ00, '') <> '1' THEN m.ZXKS00 "
                              "ELSE COALESCE(m.KDKS00, 0) END");
    case DeptBasis::Ordering:
        break;
    }
    return QStringLiteral("COALESCE(m.KDKS00, 0)");
}

QString IncomeLines::from()
{
    // The bill is required, while the lookups are left joins so that a line without a department,
    // item or code row still counts. Each lookup has to match at most one row, or the line's
    // amount would be summed twice.
    return QStringLiteral("SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                          "LEFT JOIN BM_BMBM00 x ON x.BMBH00 = m.ZXKS00 "
                          "LEFT JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 "
                          "LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = it.MZFPID "
                          "LEFT JOIN BM_YYHSXMMX hs ON hs.SFXMID = m.XMBH00");
}

QString IncomeLines::settledBy()
{
    // The order of the branches decides: an insurer's registration gives 2 even when the account
    // class is 1. The settlement's class goes before the bill's, which serves only when the former
    // is NULL.
    return QStringLiteral("CASE WHEN COALESCE(TRIM(j.YBDJH0), '0') NOT IN ('', '0') THEN 2 ") +
           QStringLiteral("WHEN COALESCE(j.JFLBID, b.JFLBID, 0) = 1 THEN 1 ELSE 0 END");
}

QString IncomeLines::paidFromAccount() { return QStringLiteral("CASE WHEN COALESCE(j.JFLBID, b.JFLBID, 0) = 1 THEN 1 ELSE 0 END"); }

Fragment IncomeLines::keys(const Filter& f, const QString& accountClass, const QString& dept, const QString& tag)
{
    Fragment w{QStringLiteral("1 = 1"), {}};
    const auto add = [&w](const QString& sql, db::Params p = {}) { w = w && Fragment{sql, std::move(p)}; };
    // A NULL account class counts as cash here, while Deposit needs exactly 1.
    if (f.pay == PayClass::Cash)
        add(QStringLiteral("COALESCE(") + accountClass + QStringLiteral(", 0) = 0"));
    else if (f.pay == PayClass::Deposit)
        add(accountClass + QStringLiteral(" = 1"));
    if (f.dept)
        add(dept + QStringLiteral(" = :") + tag + QStringLiteral("_ks"), {{tag + QStringLiteral("_ks"), *f.dept}});
    if (!f.deptName.isEmpty())
        add(dept + QStringLiteral(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE BMMC00 = :") + tag + QStringLiteral("_ksmc)"),
            {{tag + QStringLiteral("_ksmc"), f.deptName}});
    if (!f.branch.isEmpty())
        add(dept + QStringLiteral(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :") + tag + QStringLiteral("_yy)"),
            {{tag + QStringLiteral("_yy"), f.branch}});
    return w;
}

Fragment IncomeLines::where(const Filter& f, const QString& tag)
{
    Fragment w = HandIns::within(f.period, QStringLiteral("m.CZRQ00"), QStringLiteral("m.CZSJ00"), tag);
    if (f.bySettlement) {
        // The same tag can be used again because this condition replaces the charge-time one
        // instead of joining it. EXISTS tests the settlement without adding rows, and its inner
        // `j` hides a `j` joined outside.
        const Fragment settled = HandIns::within(f.period, QStringLiteral("j.JZRQ00"), QStringLiteral("j.JZSJ00"), tag);
        w = {QStringLiteral("b.JZDH00 <> 0 AND EXISTS (SELECT 1 FROM SF_JZB000 j WHERE j.JZDH00 = b.JZDH00 AND ") + settled.sql + u')',
             settled.params};
    }
    const auto add = [&w](const QString& sql, db::Params p = {}) { w = w && Fragment{sql, std::move(p)}; };
    const auto name = [&tag](const char* suffix) { return tag + QLatin1String(suffix); };
    w = w && keys(f, QStringLiteral("b.JFLBID"), department(f.basis), tag);
    // A cash bill reopened from another (its settlement cancelled) is unpaid: no income until it
    // is settled again, as its cash went back with the cancellation.
    add(QStringLiteral("NOT (COALESCE(b.JZDH00, 0) = 0 AND COALESCE(b.JFLBID, 0) = 0 AND COALESCE(b.CXDJH0, 0) <> 0)"));
    if (f.feeClass)
        add(QStringLiteral("b.BRFB00 = :") + name("_fb"), {{name("_fb"), *f.feeClass}});
    if (!f.feeClassName.isEmpty())
        add(QStringLiteral("b.BRFB00 IN (SELECT FBBH00 FROM BM_BRFBB0 WHERE FBMC00 = :") + name("_fbmc") + u')',
            {{name("_fbmc"), f.feeClassName}});
    if (!f.patientClass.isEmpty())
        add(f.mainCentre ? QStringLiteral("b.BRFB00 IN (SELECT s.FBBH00 FROM IC_YBBRLB s JOIN IC_YBBRLB c "
                                          "ON s.YBZXLB = c.YBLB00 WHERE c.YBMC00 = :") + name("_yb") + u')'
                         : QStringLiteral("b.BRFB00 IN (SELECT FBBH00 FROM IC_YBBRLB WHERE YBMC00 = :") + name("_yb") + u')',
            {{name("_yb"), f.patientClass}});
    if (!f.cashierName.isEmpty())
        add(QStringLiteral("b.CZYXM0 = :") + name("_czy"), {{name("_czy"), f.cashierName}});
    // A line with a NULL item number also fails this comparison and is left out.
    if (f.drugsLeftOut)
        add(QStringLiteral("m.XMBH00 < 9999999990"));
    if (f.specialty)
        add(QStringLiteral("b.MZID00 IN (SELECT zr.GHID00 FROM SF_BRXXB0 zr JOIN SF_YSGHHB zh ON zh.GHHBID = zr.GHHBID "
                           "WHERE zh.GHZKBH = :") + name("_zk") + u')',
            {{name("_zk"), *f.specialty}});
    return w;
}

} // namespace his::tables
