/*
 * Builds the queries for day lists, special lists and invoices, picks the form or template they
 * are printed with, and works out totals, texts, line slots and bar code widths. For a day list,
 * DayListQueryRefusal can turn the criteria down, DayListConditionOf makes them into SQL with
 * named values, QueryDayLists runs it, and DayListDetail reads the lines of one found row. The
 * line queries for special lists and invoices pass through withPriceText, which adds a printable
 * price. Typed text reaches the SQL only as bound values, and the functions keep no state between
 * calls.
 */
#include "DayLists.h"

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "server/tables/Accounts.h"

namespace his::slips {

namespace {

// The typed text as a literal LIKE prefix.
QString dayListPrefix(const QString& text)
{
    // Every LIKE given this value needs the ESCAPE clause with the backslash, or the escaped
    // characters would not be read as literals.
    return db::escapeLike(text) + u'%';
}

db::Params paramsOf(const DayListCondition& c)
{
    db::Params p;
    for (const auto& [name, value] : c.values)
        p.push_back({name, value});
    return p;
}

// Code 128 patterns 0..105 (bar, space, bar, space, bar, space in modules).
const char* const Code128Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr int StartC = 105;
// The stop pattern has seven widths and 13 modules, against six widths and 11 modules for the
// other patterns, as it ends with an extra bar.
const char* const StopPattern = "2331112";

void appendPattern(std::vector<int>& widths, const char* pattern)
{
    for (const char* p = pattern; *p; ++p)
        widths.push_back(*p - '0');
}

// Spreads n items over two-column lines as indices from 0, with -1 for an empty slot. The last one
// or two items go to the foot line once n exceeds 2. For n = 5 the lines are (0,1) and (2,3) with
// 4 at the left foot; for n = 6 items 4 and 5 share the foot, and lastOnLeft decides which of them
// stands left.
SlotLines pairedSlots(int n, bool lastOnLeft)
{
    SlotLines s;
    // Up to two items fit on one line and the foot is not set; n = 0 still gives one line with
    // both slots empty.
    if (n <= 2) {
        s.lines.push_back({n > 0 ? 0 : -1, n > 1 ? 1 : -1});
        return s;
    }
    const int paired = (n - 1) / 2;
    for (int k = 0; k < paired; ++k)
        s.lines.push_back({2 * k, 2 * k + 1});
    if (n % 2 == 1) {
        s.footLeft = n - 1;
    } else if (lastOnLeft) {
        s.footLeft = n - 1;
        s.footRight = n - 2;
    } else {
        s.footLeft = n - 2;
        s.footRight = n - 1;
    }
    return s;
}

} // namespace

// The result is a fragment starting with " AND", to be put behind an existing WHERE, together with
// the values for its placeholders. A blank field adds no condition. The others compare whole
// values when c.exact is set and prefixes otherwise.
DayListCondition DayListConditionOf(const DayListCriteria& c)
{
    DayListCondition out;
    const auto add = [&out](const char* column, const char* name, const QString& value, bool like) {
        out.sql += like ? S(" AND %1 LIKE :%2 ESCAPE '\\'").arg(QLatin1String(column), QLatin1String(name))
                        : S(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        out.values.push_back({QString::fromLatin1(name), like ? dayListPrefix(value) : value});
    };
    const bool like = !c.exact;
    if (!c.listNo.trimmed().isEmpty())
        add("QDH000", "qdh", c.listNo, like);
    if (!c.name.trimmed().isEmpty())
        add("XM0000", "xm", c.name, like);
    if (!c.recordNo.trimmed().isEmpty())
        // Codes are stored without their blank padding: the 30-wide padded number compares trimmed.
        add("BRBLH0", "blh", like ? c.recordNo : c.recordNo.leftJustified(30, u' ').trimmed(), like);
    if (!c.operatorName.trimmed().isEmpty())
        add("CZYXM0", "czy", c.operatorName, like);
    // The card number is compared in full in both modes, and only card rows with ZT0000 '1' count.
    if (!c.cardNo.trimmed().isEmpty()) {
        out.sql += S(" AND MZID00 IN (SELECT I.BRID00 FROM IC_YHXX00 I WHERE I.ICKH00 = :card AND I.ZT0000 = '1')");
        out.values.push_back({S("card"), c.cardNo});
    }
    // The upper bound is the day after c.to, exclusive. For 31 January 2024 alone the range is >=
    // "20240131" and < "20240201", so a stored value with a time behind the date still falls
    // within the last day.
    out.sql += S(" AND CZRQ00 >= :fromDate AND CZRQ00 < :toDate");
    out.values.push_back({S("fromDate"), c.from.toString(S("yyyyMMdd"))});
    out.values.push_back({S("toDate"), c.to.addDays(1).toString(S("yyyyMMdd"))});
    return out;
}

db::ResultSet QueryDayLists(db::Connection& db, const DayListCondition& condition)
{
    // WHERE 1 = 1 lets the fragment follow with its leading AND. The fragment is joined in as it
    // stands, so it must come from DayListConditionOf.
    return db.query(S("SELECT * FROM VW_SF_RQD000 WHERE 1 = 1") + condition.sql + S(" ORDER BY QDH000, MZID00"),
                    paramsOf(condition));
}

db::ResultSet DayListDetail(db::Connection& db, const db::Row& list)
{
    // The list number alone is not the key: MZH000 and XM0000 keep rows apart that share a QDH000.
    return db.query(S("SELECT * FROM VW_SF_RQDMX0 WHERE QDH000 = :qdh AND MZH000 = :mzh AND XM0000 = :xm ORDER BY MXID00"),
                    {{S("qdh"), list.str(u"QDH000")}, {S("mzh"), list.str(u"MZH000").trimmed()}, {S("xm"), list.str(u"XM0000")}});
}

// An empty text means the query may run. Prefix searches always pass; an exact one needs a name,
// list number or record number. A card number alone is enough only when the request comes from the
// operator edit, and the operator name never counts.
QString DayListQueryRefusal(const DayListCriteria& c, bool fromOperatorEdit)
{
    if (!c.exact)
        return {};
    const bool named = !c.name.trimmed().isEmpty() || !c.listNo.trimmed().isEmpty() || !c.recordNo.trimmed().isEmpty();
    if (fromOperatorEdit)
        return named || !c.cardNo.trimmed().isEmpty() ? QString() : S("不能直接选择操作员查询，先读卡或输入姓名病历号等");
    return named ? QString() : S("不能直接点查询，请输入姓名或单号，病历号再查询");
}

// Looks the setup code up by exact, case-sensitive comparison and takes the layout for the pressed
// button. Unknown codes get the fallback row. The setup in the result can differ from the one
// passed in, so it tells which layout was really chosen.
DayListLayout ChooseDayListLayout(const QString& setup, DayListButton button, const QString& hospitalId,
                                  const QString& siteHospitalId)
{
    struct Row {
        const char* code;
        DayListLayout current, all, summary;
    };
    static const Row table[] = {
        {"Y",
         {S("TfrmZYSF_PreviewZYRQD_DL"), S("QuickRep"), {}, S("Y")},
         {S("TfrmBQ_PreviewRQD_QL"), S("QuickRep"), {}, S("Y")},
         {S("TfrmMZSF_HZFYMX_Preview"), S("QuickRep"), {}, S("Y")}},
        {"NY",
         {S("TfrmZYSF_PreviewZYRQD_DL_small"), S("QuickRep"), {}, S("NY")},
         {S("TfrmBQ_PreviewRQD1"), S("QuickRep"), {}, S("NY")},
         {S("TfrmMZSF_HZFYMX_Preview_small"), S("QuickRep"), {}, S("NY")}},
        {"YN",
         {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep"), {}, S("YN")},
         {S("TfrmBQ_PreviewRQD_NEW"), S("QuickRep"), {}, S("YN")},
         {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep"), {}, S("YN")}},
        {"RASKEN",
         {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep1"), {}, S("RASKEN")},
         {S("TfrmBQ_PreviewRQD_NEW"), S("QuickRep1"), {}, S("RASKEN")},
         {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep1"), {}, S("RASKEN")}},
        {"FYQD",
         {{}, {}, S("MZFYRQD.fr3"), S("FYQD")},
         {{}, {}, S("MZFYRQD.fr3"), S("FYQD")},
         {{}, {}, S("门诊汇总清单.fr3"), S("FYQD")}},
    };
    static const Row otherwise = {"",
                                  {S("TfrmMZSF_PreviewRQD"), S("QuickRep"), {}, S("N")},
                                  {S("TfrmBQ_PreviewRQD"), S("QuickRep"), {}, S("N")},
                                  {S("TfrmMZSF_HZFYMX_Preview"), S("QuickRep"), {}, S("N")}};
    if (button == DayListButton::Invoice) {
        // The invoice windows know no "NY"; "YNY" is theirs alone; "FYQD" is the settlement's
        // template except at the site 970683.
        static const std::pair<const char*, DayListLayout> invoiceTable[] = {
            {"Y", {S("TfrmZYSF_PreviewZYRQD_DL"), S("QuickRep"), {}, S("Y")}},
            {"YN", {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep"), {}, S("YN")}},
            {"RASKEN", {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep1"), {}, S("RASKEN")}},
            {"YNY", {S("TfrmMZSF_PreviewRQD_KOVA"), S("QuickRep"), {}, S("YNY")}},
            {"FYQD", {{}, {}, S("门诊发票日清单.fr3"), S("FYQD")}},
        };
        for (const auto& [code, layout] : invoiceTable)
            if (setup == QLatin1String(code) && !(setup == u"FYQD" && hospitalId.trimmed() == u"970683"))
                return layout;
        // Codes without an invoice entry end here: "NY" gives the plain form with setup "N".
        return otherwise.current;
    }
    const Row* row = &otherwise;
    for (const Row& r : table)
        if (setup == QLatin1String(r.code))
            row = &r;
    DayListLayout l = button == DayListButton::Current ? row->current : button == DayListButton::All ? row->all : row->summary;
    // Only the summary button has exceptions by hospital. hospitalId is tested before
    // siteHospitalId, so 940261 wins if both would match.
    if (button == DayListButton::Summary) {
        if (l.setup == u"FYQD" && hospitalId.trimmed() == u"940261")
            l = {S("TfrmMZSF_PreviewRQD_new"), S("QuickRep"), {}, S("YN")};
        else if (l.setup == u"FYQD" && (siteHospitalId.trimmed() == u"970958" || siteHospitalId.trimmed() == u"970683"))
            l = {S("TfrmMZSF_HZFYMX_Preview"), S("QuickRep"), {}, S("N")};
        // Tested after the replacement above, so a form just put in is covered too: "FYQD" at site
        // 970958 ends as TfrmMZSF_HZFYMX_Preview with QuickRep_xp and setup "N". The "_small" form
        // does not match and keeps its report.
        if (l.form == u"TfrmMZSF_HZFYMX_Preview")
            l.report = siteHospitalId.trimmed() == u"970958" ? S("QuickRep_xp") : S("QuickRep");
    }
    return l;
}

// Follows CXJZDH from the given settlement to the one it refers to, and so on, nearest first. If
// 30 refers to 20 and 20 has a link of 0, the result is 30, 20. An unknown number gives an empty
// list.
std::vector<qint64> SettlementChain(db::Connection& db, qint64 settlementNo)
{
    // STEP is part of each row, so UNION alone would not stop a circle of links; the limit of 100
    // steps does.
    const db::ResultSet rows = db.query(
        S("WITH RECURSIVE CHAIN (JZDH00, CXJZDH, STEP) AS ("
          " SELECT JZDH00, CXJZDH, 0 FROM SF_JZB000 WHERE JZDH00 = :jz"
          " UNION SELECT j.JZDH00, j.CXJZDH, c.STEP + 1 FROM SF_JZB000 j JOIN CHAIN c ON j.JZDH00 = c.CXJZDH"
          " WHERE c.CXJZDH <> 0 AND c.STEP < 100) "
          "SELECT JZDH00 FROM CHAIN ORDER BY STEP"),
        {{S("jz"), settlementNo}});
    std::vector<qint64> out;
    // A circle returns the same numbers again at later steps; only the first of each is kept.
    for (const db::Row& r : rows)
        if (std::find(out.begin(), out.end(), r.integer(u"JZDH00")) == out.end())
            out.push_back(r.integer(u"JZDH00"));
    return out;
}

// Expects yyyyMMdd: "20240105" becomes "2024年01月05日". Characters after the eighth are ignored, and
// the text is not checked to be a date.
QString DayListDateText(const QString& d)
{
    return d.left(4) + S("年") + d.mid(4, 2) + S("月") + d.mid(6, 2) + S("日");
}

QString DayListRangeText(const QString& from, const QString& to)
{
    return DayListDateText(from) + S(" 至 ") + DayListDateText(to);
}

QString DayListTotalText(Money amount)
{
    return amount.toString(2) + S(" 元");
}

bool DayListShowsSelfPay(qint64 feeClass)
{
    return feeClass != 1 && feeClass != 3;
}

DayListTotals DayListTotalsOf(const db::ResultSet& lines, const QString& ratioColumn)
{
    DayListTotals t;
    for (const db::Row& r : lines) {
        const Money amount = r.money(u"HJJE00");
        t.total += amount;
        t.selfPay += amount.timesRatio(r.money(ratioColumn).units());
    }
    // Rounded once over the sum, so small shares are not lost: three shares of 0.003 add up to
    // 0.009 and give 0.01, where rounding each one first would give 0.
    t.selfPay = t.selfPay.rounded(2);
    return t;
}

QString RatioPercentText(Money fraction)
{
    return (fraction * 100).plainText();
}

SlotLines TwoUpSlots(int n)
{
    // With four items the foot has 3 on the left and 2 on the right.
    return pairedSlots(n, true);
}

SlotLines TwoColumnSlots(int n)
{
    // With four items the foot has 2 on the left and 3 on the right, in reading order.
    return pairedSlots(n, false);
}

QString BreakEvery(const QString& text, int step)
{
    // Also guards the division below against a step of 0.
    if (step <= 0)
        return text;
    QString out = text;
    // Works from the end so that an inserted blank does not shift the places still to come. With
    // step 3, "ABCDEFG" gives "ABC DEF G", and "ABCDEF" gives "ABC DEF " with a blank at the end.
    for (qsizetype at = (text.size() / step) * step; at > 0; at -= step)
        out.insert(at, u' ');
    return out;
}

// Returns the widths of bars and spaces in turn, starting with a bar, without the blank margins a
// scanner needs at both sides. Empty text or any character other than 0 to 9 gives an empty list.
std::vector<int> Code128CWidths(const QString& digitsIn)
{
    QString digits = digitsIn.trimmed();
    if (digits.isEmpty())
        return {};
    // isDigit also accepts digits of other scripts, so the range is limited to ASCII.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return {};
    // Set C encodes digits in pairs, so "123" is written as "0123".
    if (digits.size() % 2 == 1)
        digits.prepend(u'0');
    std::vector<int> widths;
    appendPattern(widths, Code128Patterns[StartC]);
    int check = StartC;
    for (qsizetype i = 0, k = 1; i < digits.size(); i += 2, ++k) {
        const int value = digits.mid(i, 2).toInt();
        appendPattern(widths, Code128Patterns[value]);
        // Each pair is weighted by its position from 1. For "0123" the sum is 105 + 1*1 + 23*2 =
        // 152, and 152 % 103 = 49 picks the check pattern.
        check += value * int(k);
    }
    appendPattern(widths, Code128Patterns[check % 103]);
    appendPattern(widths, StopPattern);
    return widths;
}

db::ResultSet QuerySpecialDayLists(db::Connection& db, const SpecialListCriteria& c)
{
    // One row per combination of the four grouped columns. QSRQ00 and ZZRQ00 are the first and
    // last dates found within the range, not the dates asked for, and SpecialListLines later uses
    // them as its bounds.
    QString sql = S("SELECT A.BRBLH0, A.MZH000, A.BRID00, A.MZID00, MAX(A.XM0000) AS XM0000, MAX(A.XB0000) AS XB0000, "
                    "MAX(A.CSRQ00) AS CSRQ00, MIN(A.CZRQ00) AS QSRQ00, MAX(A.CZRQ00) AS ZZRQ00, SUM(A.HJJE00) AS HJJE00 "
                    "FROM VW_SF_TQDTS0 A WHERE A.CZRQ00 >= :fromDate AND A.CZRQ00 < :toDate");
    db::Params p{{S("fromDate"), c.from.toString(S("yyyyMMdd"))}, {S("toDate"), c.to.addDays(1).toString(S("yyyyMMdd"))}};
    const auto prefix = [&](const QString& typed, const char* column, const char* name) {
        if (typed.trimmed().isEmpty())
            return;
        sql += S(" AND %1 LIKE :%2 ESCAPE '\\'").arg(QLatin1String(column), QLatin1String(name));
        p.push_back({QString::fromLatin1(name), dayListPrefix(typed)});
    };
    prefix(c.name, "A.XM0000", "xm");
    prefix(c.recordNo, "A.BRBLH0", "blh");
    prefix(c.outpatientNo, "A.MZH000", "mzh");
    if (!c.cardNo.trimmed().isEmpty()) {
        // EXISTS keeps each line single; a join would count amounts twice in the sum if two card
        // rows matched.
        sql += S(" AND EXISTS (SELECT 1 FROM IC_YHXX00 I WHERE I.BRID00 = A.BRID00 AND I.ICKH00 = :card AND I.ZT0000 = '1')");
        p.push_back({S("card"), c.cardNo});
    }
    // The grouping is added last because all conditions must stand before it.
    return db.query(sql + S(" GROUP BY A.BRBLH0, A.MZH000, A.BRID00, A.MZID00 ORDER BY A.MZH000"), p);
}

db::ResultSet PatientClasses(db::Connection& db)
{
    return db.query(S("SELECT BRLBMC, YBZXLB FROM BM_YBBRLB ORDER BY YBZXLB, YBBRLB, FBBH00"));
}

namespace {

// Refers to the outer query's alias A and to :cls, so a query using it must name its view A and
// bind the class. MIN reduces several matching ratios to one; no match gives null.
const char* const OtherRatio =
    "(SELECT MIN(I.ZFBL00) FROM VW_SF_XMZFBL I WHERE I.SFXMID = A.XMBH00 AND I.SFYP00 = A.SFYP00 AND I.BRLBMC = :cls)";

// Adds PRICE_TEXT: the price with four decimals and the ratio as a fraction in brackets.
db::ResultSet withPriceText(const db::ResultSet& lines)
{
    // The lines must carry XMDJ00 and ZFBL00, so a price or ratio from another source has to be
    // selected under these names.
    QStringList columns = lines.columns();
    columns << S("PRICE_TEXT");
    db::ResultSet out(columns);
    for (const db::Row& r : lines) {
        std::vector<db::Value> v;
        for (int i = 0; i < r.columnCount(); ++i)
            v.push_back(r.at(i));
        // A price of 12.5 with ratio 0.1 reads "12.5000[0.10]"; a null ratio leaves the brackets
        // empty instead of showing zero.
        const QString ratio = r.isNull(u"ZFBL00") ? QString() : r.money(u"ZFBL00").toString(2);
        v.emplace_back(r.money(u"XMDJ00").toString(4) + S("[") + ratio + S("]"));
        out.append(std::move(v));
    }
    return out;
}

} // namespace

// Takes a row of QuerySpecialDayLists. The names shift between the views: the visit's BRID00 is
// matched with MZID00 here, and its MZID00 with GHID00.
db::ResultSet SpecialListLines(db::Connection& db, const db::Row& visit, bool otherClass, const QString& className)
{
    db::Params p{{S("qs"), visit.str(u"QSRQ00")}, {S("zz"), visit.str(u"ZZRQ00")}, {S("mzid"), visit.integer(u"BRID00")},
                 {S("xm"), visit.str(u"XM0000")}, {S("ghid"), visit.integer(u"MZID00")}};
    QString ratio = S("A.ZFBL00");
    // The class is bound only when the subselect that uses :cls is in the statement.
    if (otherClass) {
        ratio = S(OtherRatio);
        p.push_back({S("cls"), className});
    }
    return withPriceText(db.query(S("SELECT A.QDH000, A.XMBH00, A.XMBH00 AS FPXMMC, A.GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, ") +
                                      ratio + S(" AS ZFBL00, A.XMSL00, A.HJJE00 FROM VW_SF_RQDMX2 A WHERE A.QDH000 >= :qs AND A.QDH000 <= :zz "
                                                "AND A.MZID00 = :mzid AND A.XM0000 = :xm AND A.GHID00 = :ghid ORDER BY A.QDH000, A.MXID00"),
                                  p));
}

db::ResultSet QueryListInvoices(db::Connection& db, const InvoiceListCriteria& c)
{
    // The LEFT JOIN keeps invoices without a row in SF_PJSYQK. Both end dates are inclusive here,
    // unlike in the list queries above, and a null PJZT00 counts as '0' and so passes.
    QString sql = S("SELECT f.*, q.DYSJ00 AS FPDYSJ FROM VW_SF_FP0000 f "
                    "LEFT JOIN SF_PJSYQK q ON q.PJH000 = f.PJH000 WHERE f.FPDYRQ >= :fromDate AND f.FPDYRQ <= :toDate "
                    "AND COALESCE(f.PJZT00, '0') <> '1'");
    db::Params p{{S("fromDate"), c.from.toString(S("yyyyMMdd"))}, {S("toDate"), c.to.toString(S("yyyyMMdd"))}};
    const auto exact = [&](const QString& typed, const char* column, const char* name) {
        if (typed.trimmed().isEmpty())
            return;
        sql += S(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        p.push_back({QString::fromLatin1(name), typed.trimmed()});
    };
    if (!c.cardNo.trimmed().isEmpty()) {
        sql += S(" AND f.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        p.push_back({S("card"), c.cardNo});
    }
    if (!c.receiptNo.trimmed().isEmpty()) {
        // The number is compared as text, so typed letters simply find nothing and leading zeros
        // matter.
        sql += S(" AND CAST(f.PJH000 AS TEXT) = :pjh");
        p.push_back({S("pjh"), c.receiptNo.trimmed()});
    }
    // The column is trimmed as well as the typed value, so stored padding does not prevent a
    // match.
    exact(c.recordNo, "TRIM(f.BRBLH0)", "blh");
    exact(c.regNo, "TRIM(f.GHH000)", "ghh");
    exact(c.cashier, "f.CZYXM0", "czy");
    return db.query(sql + S(" ORDER BY f.PJH000"), p);
}

// Split invoices use the view's own ratio, leave out lines where it is null or zero, and ignore
// className. Otherwise all lines of the settlement come back with the ratio looked up for
// className.
db::ResultSet InvoiceListLines(db::Connection& db, qint64 settlementNo, bool splitInvoices, const QString& className)
{
    if (splitInvoices)
        return withPriceText(db.query(S("SELECT A.*, A.XMDJ01 AS PRICE FROM VW_SF_RQDMX1 A WHERE A.JZDH00 = :jzdh "
                                        "AND COALESCE(A.ZFBL00, 0) <> 0 ORDER BY A.MXID00"),
                                      {{S("jzdh"), settlementNo}}));
    return withPriceText(db.query(S("SELECT A.JZDH00, A.XM0000, A.MZID00, A.MZH000, A.XMBH00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMSL00, "
                                    "A.HJJE00, A.BH0000, A.FPXMMC, A.XMDJ01 AS XMDJ00, ") +
                                      S(OtherRatio) + S(" AS ZFBL00 FROM VW_SF_RQDMX1 A WHERE A.JZDH00 = :jzdh ORDER BY A.MXID00"),
                                  {{S("jzdh"), settlementNo}, {S("cls"), className}}));
}

QString SettlementFeeDate(db::Connection& db, qint64 settlementNo, bool last)
{
    const db::ResultSet r = db.query(last ? S("SELECT MAX(CZRQ00) AS D FROM SF_BRFY00 WHERE JZDH00 = :jzdh")
                                          : S("SELECT MIN(CZRQ00) AS D FROM SF_BRFY00 WHERE JZDH00 = :jzdh"),
                                     {{S("jzdh"), settlementNo}});
    // MIN and MAX give one row even when the settlement has no fees, so the date itself must be
    // checked; whatever is not a valid yyyyMMdd date ends as an empty text.
    const QString d = r.empty() ? QString() : r[0].str(u"D").trimmed();
    const QDate date = QDate::fromString(d, S("yyyyMMdd"));
    return date.isValid() ? date.toString(S("yyyy-MM-dd")) : QString();
}

std::optional<Money> DepositAccountTotal(db::Connection& db, qint64 patientId)
{
    const auto account = tables::Accounts::find(db, patientId, tables::Accounts::DepositClass);
    // No value means there is no deposit account, which callers can tell from an account with a
    // total of zero.
    if (!account)
        return std::nullopt;
    return account->total;
}

} // namespace his::slips
