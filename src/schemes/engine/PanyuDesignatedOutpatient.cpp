/*
 * Settles a special-outpatient charge with the insurance centre through a bridge and can undo it
 * again. The free functions first turn the bill into upload lines, splitting cabinet packages into
 * parts, and into fee-class sums. submit then walks the centre's steps (2001, 3001 for residents,
 * 2006, 2004), keeping in m_undo the legs that reverse what stands and in SF_YBMTBJ a committed
 * journal of the same. After Settled, joinSettlement ties the figures to the settlement and
 * charged ends the submission; otherwise reverse runs the legs. Journals left by a stopped run are
 * worked off per cashier by RecoverSpecialSubmissions.
 */
#include "PanyuDesignatedOutpatient.h"

#include "EmployeeSubmission.h"
#include "SchemeSubmission.h"

#include "charge/engine/FeeBill.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/GbkCut.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"

#include <cmath>

namespace his::schemes {

namespace {

// The residents' reply texts kept with the settlement, with the bytes each column keeps.
const std::pair<const char*, int> PanyuDesignatedResidentTexts[] = {
    {"XM", 20},  {"XB", 3},   {"CSNY", 8}, {"GMSFHM", 20}, {"DWMC", 40}, {"LXRDH", 20}, {"ZKBH", 20}, {"ZYH", 12},
    {"BQDM", 3}, {"RYRQ", 8}, {"CYRQ", 8}, {"RYZD", 40},   {"CYZD", 40}, {"BZDM", 3},   {"ZFYY", 100}, {"DEJSBZ", 3}};
// Each name serves twice: as the reply field readSettlement asks for and as the column record
// inserts into. A name added here needs a column of the same name in SF_PYJMYB.
const char* const PanyuDesignatedResidentAmounts[] = {"QFJE", "GRZFJE1", "GRZFJE2", "CXZFJE"};
// The same double use for SF_PYYBDJ. SBZFJE is left out because record binds it by itself for both
// schemes; listing it here would name the column twice in the INSERT.
const char* const PanyuDesignatedEmployeeAmounts[] = {"ZDZFJE", "ZHZFJE", "QFJE", "GRZFJE1", "GRZFJE2", "GRZFJE3", "CXZFJE", "BCZFJE", "BCYLZF"};

// A value rounded at `places` decimals the prescription way (mode 0 half up, 1 up).
Money roundedAt(long double value, int places, int mode)
{
    // Scaling makes the wanted decimals whole: at 4 places 0.12341 becomes 1234.1, which mode 0
    // takes to 1234 and mode 1 to 1235, giving 0.1234 or 0.1235.
    const long double scale = std::pow(10.0L, places);
    const long double scaled = value * scale;
    // The 1e-9 taken off before rounding up absorbs floating-point noise: an exact 2.50 at 2
    // places that arrives as 250.0000000001 must stay 250 and not become 251.
    const long double whole = mode == 1 ? std::ceil(scaled - 1e-9L) : std::floor(scaled + 0.5L);
    return Money::fromUnits(std::llround(whole / scale * Money::Scale));
}

// The difference is taken without its sign and must be under 5 fen: 100.00 agrees with 100.04 but
// no longer with 100.05.
bool sameSpecialTotal(Money a, Money b)
{
    const Money d = a > b ? a - b : b - a;
    return d < Money::fromFen(5);
}

// The code stored in YBLX00 of the journal. RecoverSpecialSubmissions reads it back and takes
// everything but "JM" for the employees' scheme, so both places must change together.
QString schemeKind(PanyuDesignatedScheme s) { return s == PanyuDesignatedScheme::Residents ? QStringLiteral("JM") : QStringLiteral("YB"); }

// Marks a row as a candidate only; whether the drug really is a cabinet package is decided by
// drugCabinetNo giving a number for it.
bool isPackageLine(const charge::FeeLine& l) { return l.hasItem() && l.rowKind == charge::RowKindRx; }

} // namespace

// The braces fill the struct by position, so the order here must follow its fields: card number,
// disease code, approval number, person category, reference number.
PanyuDesignatedInsured PanyuDesignatedInsured::residentsFromSession()
{
    const ResidentVisitCopy c = ResidentVisitCopy::fromSession();
    return {c.idCardNo, c.diseaseCode, c.diseaseApprovalNo, c.personCategory, c.refNo};
}

// Same positional order as for the residents, read from the employees' session instead.
PanyuDesignatedInsured PanyuDesignatedInsured::employeesFromSession()
{
    const session::EmployeeInsurance& e = session::employeeInsurance();
    return {e.gEmpInsIdCardNo, e.gEmpInsDiseaseCode, e.gEmpInsDiseaseApprovalNo, e.gEmpInsPersonCategory, e.gEmpInsRefNo};
}

// The bridge positions of the calls. Both schemes share the struct's defaults except where set
// here; send compares against these values to know which reply it is reading, so two legs it tells
// apart may not share a position.
PanyuDesignatedLegs specialLegs(PanyuDesignatedScheme scheme)
{
    PanyuDesignatedLegs legs;
    if (scheme == PanyuDesignatedScheme::Employees)
        legs.reverseVisit = 18;
    return legs;
}

// The cabinet whose package row (FLAG00 '1', SFSCYB '1') is this drug in this pharmacy. An empty
// result means the row is uploaded as it stands, and so does an id that is not a number. With
// several cabinets the ORDER BY makes the lowest GZBH00 the one taken, so repeated calls agree on
// it.
QString drugCabinetNo(db::Connection& db, const QString& pharmacy, const QString& drugId)
{
    bool ok1 = false, ok2 = false;
    const qint64 p = pharmacy.trimmed().toLongLong(&ok1);
    const qint64 d = drugId.trimmed().toLongLong(&ok2);
    if (!ok1 || !ok2)
        return {};
    return db.queryValue(QStringLiteral("SELECT GZBH00 FROM YF_YPCF00 WHERE YFBMBH = :p AND YPNM00 = :d AND FLAG00 = '1' "
                                        "AND SFSCYB = '1' ORDER BY GZBH00"),
                         {{QStringLiteral("p"), p}, {QStringLiteral("d"), d}})
        .toString()
        .trimmed();
}

// Looks for the divisors packageParts would meet as zero and gives the name of the first package
// row that has one; empty means every package can be split. It has to be asked before the split,
// because packageParts does not report the trouble: it returns no parts for a zero package
// quantity and leaves out a part whose factor is zero.
QString unsplittablePackage(db::Connection& db, const charge::FeeBill& bill)
{
    for (const charge::FeeLine& l : bill.lines()) {
        if (!isPackageLine(l))
            continue;
        const QString cabinet = drugCabinetNo(db, l.execDeptId, l.itemId);
        if (cabinet.isEmpty())
            continue;
        // The order of these three matters: the queries below pick pharmacy, cabinet and drug out
        // by index.
        const db::Params p{{QStringLiteral("p"), l.execDeptId.trimmed().toLongLong()}, {QStringLiteral("g"), cabinet},
                           {QStringLiteral("d"), l.itemId.trimmed().toLongLong()}};
        // SL0000 of the package row is what every part's quantity is divided by. NULL counts as
        // zero here and in the factor checks.
        const bool zeroPackage =
            db.queryValue(QStringLiteral("SELECT COUNT(*) FROM YF_YPCF00 WHERE YFBMBH = :p AND GZBH00 = :g AND YPNM00 = :d "
                                         "AND FLAG00 = '1' AND SFSCYB = '1' AND COALESCE(SL0000, 0) = 0"),
                          p)
                .toInt() > 0;
        // K2J000 is a divisor twice: for each part's price and, on the package drug itself, for
        // the ratio of the prescription line. Either one at zero makes the package unsplittable.
        const bool zeroFactor =
            db.queryValue(QStringLiteral("SELECT COUNT(*) FROM YF_YPCF00 a, BM_YD0000 b WHERE a.YFBMBH = :p AND a.GZBH00 = :g "
                                         "AND a.FLAG00 = '0' AND a.YPNM00 = b.YPNM00 AND COALESCE(b.K2J000, 0) = 0"),
                          {p[0], p[1]})
                .toInt() > 0 ||
            db.queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_YD0000 WHERE YPNM00 = :d AND COALESCE(K2J000, 0) = 0"), {p[2]})
                    .toInt() > 0;
        if (zeroPackage || zeroFactor)
            return l.name.trimmed();
    }
    return {};
}

// Turns one prescription row of a package into its parts. The row's ZHL000 over the package drug's
// K2J000 gives a ratio, and each part's cabinet quantity is scaled by its own K2J000, that ratio
// and the row's quantity, over the package quantity. With ZHL000 20, factor 10, package quantity 2
// and row quantity 4, a part with SL0000 3, K2J000 5 and LSJ000 12 gets price 2.4, quantity
// 3*5*2*4/2 = 60 and amount 144.00.
std::vector<PackagePart> packageParts(db::Connection& db, const QString& pharmacy, const QString& cabinet,
                                      const QString& packageDrugId, const QString& rxLineId, Money lineQuantity,
                                      int roundingMode)
{
    const qint64 p = pharmacy.trimmed().toLongLong();
    const long double zhl =
        db.queryValue(QStringLiteral("SELECT ZHL000 FROM YF_MZCFMX WHERE CFID00 = :id"), {{QStringLiteral("id"), rxLineId.trimmed().toLongLong()}})
            .toDouble();
    const long double factor = db.queryValue(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = :d"),
                                             {{QStringLiteral("d"), packageDrugId.trimmed().toLongLong()}})
                                   .toDouble();
    // The ratio is rounded to 4 decimals before it is used, so every part is scaled by the same
    // rounded figure. A zero factor gives ratio 0 instead of a division by zero.
    const long double bl = roundedAt(factor == 0 ? 0 : zhl / factor, 4, roundingMode).toDouble();
    const long double s = db.queryValue(QStringLiteral("SELECT SL0000 FROM YF_YPCF00 WHERE YFBMBH = :p AND GZBH00 = :g AND YPNM00 = :d "
                                                       "AND FLAG00 = '1' AND SFSCYB = '1'"),
                                        {{QStringLiteral("p"), p}, {QStringLiteral("g"), cabinet},
                                         {QStringLiteral("d"), packageDrugId.trimmed().toLongLong()}})
                              .toDouble();
    std::vector<PackagePart> parts;
    if (s == 0)
        return parts;
    // The cabinet's own price wins over the drug's when it has one. The order by YPNM00 keeps the
    // parts in the same sequence on each call.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT b.YPBM00, b.YPMC00, COALESCE(a.LSJ000, b.LSJ000) AS LSJ000, b.K2J000, a.SL0000, a.YPNM00 "
                       "FROM YF_YPCF00 a, BM_YD0000 b WHERE a.YFBMBH = :p AND a.GZBH00 = :g AND a.FLAG00 = '0' "
                       "AND a.YPNM00 = b.YPNM00 ORDER BY a.YPNM00"),
        {{QStringLiteral("p"), p}, {QStringLiteral("g"), cabinet}});
    for (const db::Row& r : rows) {
        const long double k2j = r.value(u"K2J000").toDouble();
        if (k2j == 0)
            continue;
        PackagePart part;
        part.drugId = r.str(u"YPNM00").trimmed();
        part.hospitalCode = r.str(u"YPBM00").trimmed();
        part.name = r.str(u"YPMC00");
        part.price = roundedAt(r.value(u"LSJ000").toDouble() / k2j, 4, roundingMode);
        part.quantity = roundedAt(r.value(u"SL0000").toDouble() * k2j * bl * lineQuantity.toDouble() / s, 4, roundingMode);
        // Computed from the already rounded price and quantity, so that the uploaded amount is the
        // product of the two uploaded figures to the cent.
        part.amount = roundedAt((long double)part.price.toDouble() * part.quantity.toDouble(), 2, roundingMode);
        parts.push_back(part);
    }
    return parts;
}

// Builds the residents' upload in bill order: rows without an item are left out, ordinary rows are
// taken over from residentLinesOf, and a package row is replaced by its parts, each matched to the
// insurer's item separately. One bill row can therefore give several lines, and the index in the
// result is not the bill's row index.
std::vector<ResidentLine> specialResidentLines(db::Connection& db, const charge::FeeBill& bill, const QString& centreCategory,
                                               int roundingMode)
{
    // The grid's own rows as the residents' upload takes them; packages replace theirs by parts.
    const std::vector<ResidentLine> plain = residentLinesOf(db, bill);
    std::vector<ResidentLine> out;
    for (int i = 0; i < bill.lineCount(); ++i) {
        const charge::FeeLine& l = bill.line(i);
        if (!l.hasItem())
            continue;
        const QString cabinet = isPackageLine(l) ? drugCabinetNo(db, l.execDeptId, l.itemId) : QString();
        if (cabinet.isEmpty()) {
            // Indexing by the bill's row needs residentLinesOf to give one entry per bill row,
            // rows without an item included.
            out.push_back(plain[size_t(i)]);
            continue;
        }
        const Money quantity = Money::fromUnits(l.quantity.units());
        for (const PackagePart& part : packageParts(db, l.execDeptId, cabinet, l.itemId, l.detailId, quantity, roundingMode)) {
            // Matched by the part's own drug id, within the centre's category and the residents'
            // fee class. Of several matches the lowest YBXMBH is used.
            const db::ResultSet map = db.query(
                QStringLiteral("SELECT a.YBXMBH, a.ZFBL00 FROM VW_SF_YBSFDY a, BM_BRFBB0 c WHERE a.FBBH00 = c.FBBH00 "
                               "AND a.SFXMID = :item AND a.YBZXLB = :centre AND a.SFYP00 = 'Y' AND c.FBMC00 = '番禺居民医保' "
                               "ORDER BY a.YBXMBH"),
                {{QStringLiteral("item"), part.drugId.toLongLong()}, {QStringLiteral("centre"), centreCategory}});
            ResidentLine r;
            r.name = part.name;
            r.hospitalCode = part.hospitalCode;
            r.invoiceItemCode = l.invoiceItemCode;
            // A part without a match is still uploaded, with item code and ratio left empty.
            if (!map.empty()) {
                r.insItemCode = map.first().str(u"YBXMBH").trimmed();
                r.selfPayRatio = map.first().str(u"ZFBL00").trimmed();
                // Brings the ratio into the same plain number text as price and amount; a text
                // that does not parse stays as it was read.
                if (const auto ratio = Money::parse(r.selfPayRatio))
                    r.selfPayRatio = ratio->plainText();
            }
            r.price = part.price.plainText();
            r.quantity = part.quantity.plainText();
            r.amount = part.amount.plainText();
            out.push_back(r);
        }
    }
    return out;
}

// Sums amount and self-paid share per invoice item code and joins them as "code,amount,selfpaid"
// with "$$" between the codes, in the order the codes first appear on the bill. Two rows of code
// "01", 10.00 with 1.00 self-paid and 5.50 with 0.55, give "01,15.50,1.55".
QString feeClassSummary(const charge::FeeBill& bill)
{
    std::vector<std::pair<QString, std::pair<Money, Money>>> keys;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        const QString key = l.invoiceItemCode.trimmed();
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (it == keys.end()) {
            keys.push_back({key, {}});
            // Taken anew because push_back may have moved the vector's storage and left the old
            // iterator invalid.
            it = keys.end() - 1;
        }
        it->second.first += l.amount;
        // Rounded per row before adding, exactly as selfPaidParts does, so the two figures do not
        // drift apart by cents.
        it->second.second += common::RoundByMode(0, 2, l.amount.timesRatio(l.selfPayRatio.units()));
    }
    QStringList parts;
    // Rows with a blank code are summed under an empty key and left out of the text, while
    // selfPaidParts still counts them.
    for (const auto& [key, sums] : keys)
        if (!key.isEmpty())
            parts << key + QLatin1Char(',') + sums.first.toString(2) + QLatin1Char(',') + sums.second.toString(2);
    return parts.join(QStringLiteral("$$"));
}

// Each row's share is rounded to 2 decimals first and then added; rounding the sum once could give
// another cent than the per-class figures of feeClassSummary.
Money selfPaidParts(const charge::FeeBill& bill)
{
    Money sum;
    for (const charge::FeeLine& l : bill.lines())
        if (l.hasItem())
            sum += common::RoundByMode(0, 2, l.amount.timesRatio(l.selfPayRatio.units()));
    return sum;
}

// Sends nothing yet. The bridge positions are fixed here from the scheme, so they cannot change
// between a step and its reversal.
PanyuDesignatedSubmission::PanyuDesignatedSubmission(db::Connection& db, Ask& ask, PanyuDesignatedScheme scheme, PanyuDesignatedInsured insured,
                                     session::Operator cashier)
    : m_db(db), m_ask(ask), m_scheme(scheme), m_insured(std::move(insured)), m_cashier(std::move(cashier)),
      m_legs(specialLegs(scheme))
{
}

// The one way to the bridge for the steps and the undo legs. Besides the yes or no it returns, it
// picks up what later steps need: the visit number and the two flags from the registration, the
// figures from the settlement.
bool PanyuDesignatedSubmission::send(int position, const QStringList& values, const std::vector<interfaces::BridgeRow>& rows)
{
    const interfaces::BridgeReply reply = m_scheme == PanyuDesignatedScheme::Residents ? interfaces::CallHnBridge(m_ask, position, values, rows)
                                                                                : interfaces::CallHnHisBridge(m_ask, position, values, rows);
    // Tells an unanswered call from a refused one, which the returned bool does not. Each call
    // overwrites it, so it has to be read before the next send.
    m_lastLost = reply.lost();
    if (reply.ok() && position == m_legs.registerVisit) {
        const QString visit = reply.value(QStringLiteral("JZJLH"));
        if (!visit.isEmpty())
            VisitRecordNo = visit;
        const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
        const QString second = reply.value(residents ? QStringLiteral("ZYBZ") : QStringLiteral("SFECFY"));
        const QString referral = reply.value(residents ? QStringLiteral("ECFYSPBZ") : QStringLiteral("SFZZZY"));
        // A field missing from the reply leaves the flag member as it was, whereas one that came
        // empty overwrites it; value() alone is not used to tell the two apart.
        const auto present = [&](const QString& name) {
            for (const interfaces::BridgeField& f : reply.values)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        if (present(residents ? QStringLiteral("ZYBZ") : QStringLiteral("SFECFY")))
            SecondReturnFlag = second;
        if (present(residents ? QStringLiteral("ECFYSPBZ") : QStringLiteral("SFZZZY")))
            ReferralFlag = referral;
    }
    // Unreadable figures clear m_settlement but do not make the call fail: the centre has settled,
    // so submit must first take over the legs that undo a settlement and then reverse.
    if (reply.ok() && position == m_legs.settle && !readSettlement(reply))
        m_settlement.reset();
    return reply.ok();
}

// The legs that undo everything standing after the given step, in the order reverse sends them.
// After 2004 the schemes differ: residents undo the settlement (2005) before 2010, employees send
// 2010 first. The visit's cancellation 2003 is last in each list. An unknown step gives an empty
// list, which means nothing to undo.
QStringList PanyuDesignatedSubmission::legsAfter(const QString& step) const
{
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    if (step == u"2004")
        return residents ? QStringList{QStringLiteral("2005"), QStringLiteral("2010"), QStringLiteral("2003")}
                         : QStringList{QStringLiteral("2010"), QStringLiteral("2005"), QStringLiteral("2003")};
    if (step == u"3001" || step == u"2006")
        return {QStringLiteral("2010"), QStringLiteral("2003")};
    if (step == u"2001")
        return {QStringLiteral("2003")};
    return {};
}

// Commits the journal row in a save of its own and returns its id. The visit number is still
// missing and the legs are empty; RecoverSpecialSubmissions takes a row without a visit number to
// mean that 2001 was never answered. The operator stored here is the key by which that cashier's
// leftovers are found.
qint64 openSpecialJournal(db::Connection& db, const QString& kind, qint64 patientId, const QString& patientName,
                          const QString& bill, bool estimate, qint64 operatorId, const QString& day)
{
    db::SaveScope mark(db);
    const qint64 id = db.nextValue(QStringLiteral("SQ_SF_YBMTBJ_ID0000"));
    mark.exec(QStringLiteral("INSERT INTO SF_YBMTBJ (ID0000, YBLX00, BRID00, BRXM00, PYWLSH, CXBZ00, YGS000, SKR000, TJRQ00) "
                             "VALUES (:id, :kind, :patient, :name, :bill, '', :estimate, :op, :day)"),
              {{QStringLiteral("id"), id},
               {QStringLiteral("kind"), kind},
               {QStringLiteral("patient"), patientId},
               {QStringLiteral("name"), patientName.trimmed()},
               {QStringLiteral("bill"), bill},
               {QStringLiteral("estimate"), estimate ? QStringLiteral("Y") : QStringLiteral("N")},
               {QStringLiteral("op"), operatorId},
               {QStringLiteral("day"), day}});
    mark.commit();
    return id;
}

// Replaces both centre numbers and the whole list of legs, committed at once so that the row
// survives a stop during the next call. The legs are joined by commas, the form reverseLeft splits
// again.
void writeSpecialJournal(db::Connection& db, qint64 id, const QString& visit, const QString& business, const QStringList& legs)
{
    db::SaveScope save(db);
    save.exec(QStringLiteral("UPDATE SF_YBMTBJ SET PJZJLH = :visit, PJSYWH = :business, CXBZ00 = :legs WHERE ID0000 = :id"),
              {{QStringLiteral("visit"), visit.trimmed()},
               {QStringLiteral("business"), business.trimmed()},
               {QStringLiteral("legs"), legs.join(QLatin1Char(','))},
               {QStringLiteral("id"), id}});
    save.commit();
}

// Once the row is gone nothing can find the submission after a restart, so this belongs after the
// charge is stored or the centre has undone it.
void dropSpecialJournal(db::Connection& db, qint64 id)
{
    db::SaveScope save(db);
    save.exec(QStringLiteral("DELETE FROM SF_YBMTBJ WHERE ID0000 = :id"), {{QStringLiteral("id"), id}});
    save.commit();
}

// Saves the current visit and settlement numbers along with the legs, so a number taken from a
// reply reaches the row only with the next call of this method.
void PanyuDesignatedSubmission::journal(const QStringList& legs)
{
    writeSpecialJournal(m_db, m_journalId, VisitRecordNo, SettleBusinessNo, legs);
}

void PanyuDesignatedSubmission::dropJournal()
{
    dropSpecialJournal(m_db, m_journalId);
}

// Copies the reply into m_settlement and tells whether every amount could be read. An amount that
// could not be read counts as 0 in the copy, which is why send discards the copy when this returns
// false.
bool PanyuDesignatedSubmission::readSettlement(const interfaces::BridgeReply& reply)
{
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    PanyuDesignatedSettlement s;
    s.visitRecordNo = VisitRecordNo;
    // Taken into the member before any amount is judged: even when the figures prove unreadable,
    // the reversal needs this number for leg 2005.
    s.settleBusinessNo = SettleBusinessNo = reply.value(QStringLiteral("JSYWH"));
    bool readable = true;
    const auto take = [&](const QString& name) {
        const std::optional<Money> m = reply.amount(name);
        readable = readable && m.has_value();
        return m.value_or(Money());
    };
    s.total = take(residents ? QStringLiteral("YLFYZE") : QStringLiteral("ZYZJE"));
    s.paid = take(QStringLiteral("SBZFJE"));
    if (residents) {
        for (const char* name : PanyuDesignatedResidentAmounts)
            s.amounts.emplace_back(QString::fromLatin1(name), take(QString::fromLatin1(name)));
        // Cut by GBK bytes rather than characters, since a Chinese character takes two of them.
        // The texts play no part in whether the reply counts as readable.
        for (const auto& [name, bytes] : PanyuDesignatedResidentTexts)
            s.texts.emplace_back(QString::fromLatin1(name), text::leftGbkBytes(reply.value(QString::fromLatin1(name)), bytes).trimmed());
    } else {
        for (const char* name : PanyuDesignatedEmployeeAmounts)
            s.amounts.emplace_back(QString::fromLatin1(name), take(QString::fromLatin1(name)));
    }
    m_settlement = s;
    return readable;
}

// Runs the steps in order and returns at the first that fails, undoing what the centre already
// holds. Around each step after the visit the same pattern holds: the journal gets the legs of the
// coming step before the call, m_undo takes them only after it succeeded. Reversed means that the
// centre has undone everything, Stranded that a leg failed and the journal row is kept.
PanyuDesignatedOutcome PanyuDesignatedSubmission::submit(const PanyuDesignatedInput& in)
{
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    // The object can be used for a second submission, so figures, legs and numbers of the previous
    // one are cleared before anything is sent; an old visit number left here would be written to
    // the new journal.
    m_settlement.reset();
    m_undo.clear();
    m_patientId = in.patientId;
    m_preEstimate = in.preEstimate;
    VisitRecordNo.clear();
    SettleBusinessNo.clear();
    ChargeBillNo = 0;

    // The journal, committed before the centre hears of the visit; a pre-estimate draws no bill number.
    if (!in.preEstimate)
        ChargeBillNo = m_db.nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
    m_journalId = openSpecialJournal(m_db, schemeKind(m_scheme), in.patientId, in.patientName,
                                     in.preEstimate ? QString() : QString::number(ChargeBillNo), in.preEstimate, m_cashier.id, in.today);

    // 2001: the special-outpatient visit, values by position.
    QStringList visit;
    if (residents) {
        const QString diseaseName = m_insured.diseaseCode.isEmpty() ? QString() : interfaces::GetHnBridgeDiseaseName(m_insured.diseaseCode);
        visit = {QStringLiteral("2001"), m_insured.idCardNo, QString(), QStringLiteral("22"), QStringLiteral("12"),
                 in.registrationNo, in.today, diseaseName, m_insured.diseaseCode, QString(), QString(), QString(),
                 m_insured.diseaseApprovalNo, in.address, in.phone, QString(), QString()};
    } else {
        visit = {QStringLiteral("2001"), m_insured.idCardNo, in.registrationNo, QStringLiteral("22"), in.today, QString(), QString(),
                 QString(), QString(), m_insured.diseaseApprovalNo, QString(), in.address, in.phone, QString()};
    }
    if (!send(m_legs.registerVisit, visit)) {
        // A refusal registered nothing; a lost answer may have: the journal stays for the next login.
        if (m_lastLost)
            m_ask.tell(QStringLiteral("错误"),
                       QStringLiteral("%1中心未答复,门特就医登记情况未明,提交记录已保留,请与医保中心核对!")
                           .arg(residents ? QStringLiteral("番禺居民医保") : QStringLiteral("番禺医保")),
                       Icon::Critical);
        else
            dropJournal();
        return PanyuDesignatedOutcome::NotRegistered;
    }
    // From here on a visit stands at the centre. Writing the journal now also stores its number,
    // without which 2003 could not be sent after a restart.
    m_undo = legsAfter(QStringLiteral("2001"));
    journal(m_undo);

    // A second return or a referral must be accepted by the cashier; a refusal cancels the visit.
    const auto accepted = [&](const QString& flag, const QString& question) {
        // Every value but "0" leads to the question, an empty one included.
        return flag == u"0" || m_ask.yes(QStringLiteral("提示"), question);
    };
    // The second question is asked only when the first was accepted or not needed.
    if (!accepted(SecondReturnFlag, QStringLiteral("医保返回该病人为二次返院，确定继续操作吗？")) ||
        !accepted(ReferralFlag, QStringLiteral("医保返回该病人为转诊转院，确定继续操作吗？"))) {
        CancelInsuranceVisit();
        return PanyuDesignatedOutcome::Declined;
    }

    // Employees skip this step; their centre gets the fees as class sums in the single row sent
    // with 2004.
    if (residents) {
        // 3001: exactly the lines written, numbered from 0 in upload order.
        std::vector<interfaces::BridgeRow> rows;
        for (const ResidentLine& l : in.lines) {
            rows.push_back({{QStringLiteral("JZJLH"), VisitRecordNo}, {QStringLiteral("XMXH"), QString::number(rows.size())},
                            {QStringLiteral("FYRQ"), in.today},       {QStringLiteral("XMBH"), l.insItemCode.trimmed()},
                            {QStringLiteral("YYXMBH"), l.hospitalCode}, {QStringLiteral("XMMC"), l.name},
                            {QStringLiteral("SPMC"), {}},             {QStringLiteral("FLDM"), l.invoiceItemCode},
                            {QStringLiteral("YPGG"), {}},             {QStringLiteral("YPJX"), {}},
                            {QStringLiteral("YPYF"), {}},             {QStringLiteral("YPJL"), {}},
                            {QStringLiteral("JG"), l.price},          {QStringLiteral("MCYL"), l.quantity},
                            {QStringLiteral("ZFBL"), l.selfPayRatio}, {QStringLiteral("JE"), l.amount},
                            {QStringLiteral("BZ"), {}}});
        }
        // Written ahead of the call: if the program stops while the centre is working, the next
        // login finds the longer list, with 2010 as well as 2003.
        journal(legsAfter(QStringLiteral("3001")));
        if (!send(m_legs.upload, {QStringLiteral("3001")}, rows))
            return reverseAfterFailure();
        // Moved on only after the centre accepted the lines; a refused upload is undone with the
        // legs of the step before.
        m_undo = legsAfter(QStringLiteral("3001"));
    }

    // 2006: the step before the settlement.
    const QString diseaseName = residents ? (m_insured.diseaseCode.isEmpty() ? QString() : interfaces::GetHnBridgeDiseaseName(m_insured.diseaseCode))
                                          : interfaces::GetHnHisBridgeDiseaseName(m_insured.diseaseCode);
    // The values go by position, so the empty strings hold places and cannot be dropped. The lists
    // differ in length, 10 values for residents and 11 for employees.
    const QStringList prepare =
        residents ? QStringList{QStringLiteral("2006"), VisitRecordNo, in.today, diseaseName, m_insured.diseaseCode, QString(), QString(),
                                QStringLiteral("5"), QString(), QString()}
                  : QStringList{QStringLiteral("2006"), VisitRecordNo, in.today, diseaseName, QString(), QString(), QString(),
                                QStringLiteral("5"), QString(), QStringLiteral("0"), QString()};
    journal(legsAfter(QStringLiteral("2006")));
    if (!send(m_legs.prepare, prepare))
        return reverseAfterFailure();
    m_undo = legsAfter(QStringLiteral("2006"));

    // 2004: the settlement.
    journal(legsAfter(QStringLiteral("2004")));
    // The two calls differ in more than the row: the employees' one puts the hospital number ahead
    // of the visit number.
    bool settled = false;
    if (residents) {
        settled = send(m_legs.settle, {QStringLiteral("2004"), VisitRecordNo, QStringLiteral("1"), QString()});
    } else {
        const interfaces::BridgeRow row{{QStringLiteral("NY"), in.month},
                                        {QStringLiteral("FYZE"), in.windowTotal.toString(2)},
                                        {QStringLiteral("ZFZE"), in.windowSelfPaid.toString(2)},
                                        {QStringLiteral("FLFY"), in.summary}};
        settled = send(m_legs.settle, {QStringLiteral("2004"), interfaces::HnHisBridgeHospitalNo(), VisitRecordNo, QStringLiteral("2"), QString()},
                       {row});
    }
    if (!settled)
        return reverseAfterFailure();
    m_undo = legsAfter(QStringLiteral("2004"));
    // The legs are already in the journal; this second write adds the settlement number that has
    // just come with the reply.
    journal(m_undo);
    // Empty here means the call succeeded but an amount could not be read, so the settlement
    // stands and has to be undone.
    if (!m_settlement) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), Icon::Critical);
        return reverseAfterFailure();
    }
    const PanyuDesignatedSettlement& s = *m_settlement;
    // Tested before the comparison, which would let a zero total pass for a bill of less than
    // 0.05. A negative total is refused as well.
    if (s.total <= Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), Icon::Critical);
        return reverseAfterFailure();
    }
    // Compares what the centre settled with what the window is about to charge. The small
    // tolerance leaves room for rounding, as when packages are uploaded as separately rounded
    // parts.
    if (!sameSpecialTotal(s.total, in.windowTotal)) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + s.total.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             in.windowTotalText +
                                             QStringLiteral(" 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"),
                   Icon::Critical);
        return reverseAfterFailure();
    }
    if (in.preEstimate) {
        // The figures are kept for the dialog; the centre forgets them at once.
        const PanyuDesignatedSettlement figures = s;
        // reverse clears m_settlement, to which s refers, so s may not be used after this call;
        // the copy above is put back instead.
        if (!reverse())
            return PanyuDesignatedOutcome::Stranded;
        m_settlement = figures;
        return PanyuDesignatedOutcome::Estimated;
    }
    // record has already told the cashier about its error. Without the local row the settlement
    // could not be traced from the charge, so it is undone at the centre.
    if (!record(in))
        return reverseAfterFailure();
    return PanyuDesignatedOutcome::Settled;
}

// Stores the settlement as one row of the scheme's table in a save of its own, before the charge
// itself is saved. Returns false after telling the database error; the caller then has to reverse
// at the centre.
bool PanyuDesignatedSubmission::record(const PanyuDesignatedInput& in)
{
    const PanyuDesignatedSettlement& s = *m_settlement;
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    try {
        db::SaveScope save(m_db);
        QStringList columns, values;
        db::Params params;
        // Keeps column list, placeholders and parameters in step by adding to all three at once.
        // The column name is also the parameter name, so binding a column twice would break the
        // statement.
        const auto bind = [&](const QString& column, const db::Value& value) {
            columns << column;
            values << QLatin1Char(':') + column;
            params.push_back({column, value});
        };
        bind(QStringLiteral("BRID00"), in.patientId);
        // Stored as 0 because no settlement number exists yet. reverseLeft deletes only rows still
        // at 0, so this value is what marks a row as not joined to a settlement.
        bind(QStringLiteral("JZDH00"), 0);
        bind(QStringLiteral("PYWLSH"), QString::number(ChargeBillNo));
        bind(QStringLiteral("PJZJLH"), VisitRecordNo.trimmed());
        bind(QStringLiteral("PJSYWH"), SettleBusinessNo.trimmed());
        bind(QStringLiteral("JZLB00"), QStringLiteral("22"));
        bind(QStringLiteral("SBZFJE"), s.paid);
        for (const auto& [name, amount] : s.amounts)
            bind(name, amount);
        if (residents) {
            bind(QStringLiteral("BRXM00"), in.patientName.trimmed());
            bind(QStringLiteral("PTZSPH"), m_insured.diseaseApprovalNo.trimmed());
            bind(QStringLiteral("PBZDM0"), m_insured.diseaseCode.trimmed());
            bind(QStringLiteral("RYLB"), m_insured.personCategory.trimmed());
            bind(QStringLiteral("YLFYZE"), s.total);
            for (const auto& [name, value] : s.texts)
                bind(name, value);
        } else {
            bind(QStringLiteral("BRXM00"), in.patientName);
            bind(QStringLiteral("PTZSPH"), m_insured.diseaseApprovalNo);
            bind(QStringLiteral("PBZDM0"), m_insured.diseaseCode);
            bind(QStringLiteral("PZJE00"), s.total);
            bind(QStringLiteral("ZFJE00"), s.selfPaid());
            bind(QStringLiteral("PYSGH0"), in.doctorLicenceNo);
            bind(QStringLiteral("TJRQ00"), in.today);
            bind(QStringLiteral("TJSJ00"), in.now);
            bind(QStringLiteral("GMSFZH"), m_insured.idCardNo);
            bind(QStringLiteral("SKR000"), m_cashier.id);
            bind(QStringLiteral("SKRXM0"), m_cashier.name);
            bind(QStringLiteral("JCXMLB"), QStringLiteral("9"));
            bind(QStringLiteral("ZGLB00"), m_insured.personCategory);
            bind(QStringLiteral("YBKH00"), m_insured.refNo);
        }
        save.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(residents ? QStringLiteral("SF_PYJMYB") : QStringLiteral("SF_PYYBDJ"), columns.join(QLatin1Char(',')),
                           values.join(QLatin1Char(','))),
                  params);
        save.commit();
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"),
                   (residents ? QStringLiteral("记录提交番禺居民医保信息时发生错误:") : QStringLiteral("记录提交番禺医保信息时发生错误:")) + e.text(),
                   Icon::Critical);
        return false;
    }
}

// Undoes what stands and turns the result into the outcome: Reversed when every leg went through,
// Stranded when one is left.
PanyuDesignatedOutcome PanyuDesignatedSubmission::reverseAfterFailure()
{
    return reverse() ? PanyuDesignatedOutcome::Reversed : PanyuDesignatedOutcome::Stranded;
}

// Works through m_undo from the front and takes a leg off only after it succeeded, so after a
// failure a further call goes on with the leg that failed. Once the list is empty, the local
// record and the journal are deleted. With no legs at all it goes straight to that deletion.
bool PanyuDesignatedSubmission::reverse()
{
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    const bool anyLeg = !m_undo.isEmpty();
    // Each leg is checked; the first refused one stops the reversal and is kept for a retry.
    while (!m_undo.isEmpty()) {
        const QString leg = m_undo.first();
        bool ok = false;
        // Happens when a run stopped before the number of 2004 was stored. Function 4006 is asked
        // about the visit; no result means the question was not answered and the leg fails, an
        // empty result means that no settlement stands.
        if (leg == u"2005" && SettleBusinessNo.trimmed().isEmpty()) {
            // A settlement whose number was never taken: the centre gives it, or holds none.
            const QStringList asked{QStringLiteral("4006"), m_insured.idCardNo, VisitRecordNo, QString()};
            const std::optional<QString> found = standingSettlementIn(
                residents ? interfaces::CallHnBridge(m_ask, m_legs.settlementState, asked)
                          : interfaces::CallHnHisBridge(m_ask, m_legs.settlementState, asked));
            if (found)
                SettleBusinessNo = *found;
            // An empty number completes the leg without a call, as there is nothing to reverse;
            // otherwise 2005 is sent with the number just found.
            ok = found && (found->isEmpty() || send(m_legs.reverseSettle, {leg, VisitRecordNo, SettleBusinessNo, QString()}));
        } else if (leg == u"2005")
            ok = send(m_legs.reverseSettle, {leg, VisitRecordNo, SettleBusinessNo, QString()});
        else if (leg == u"2010")
            ok = send(m_legs.reverseVisit, {leg, VisitRecordNo, QString()});
        else
            ok = send(m_legs.cancelVisit, {leg, VisitRecordNo, QString()});
        if (!ok) {
            // The journal is cut down to the legs still open, so that a reversal after a restart
            // does not repeat those already done.
            journal(m_undo);
            m_ask.tell(QStringLiteral("错误"),
                       (residents ? QStringLiteral("撤消番禺居民医保提交未成功,提交记录已保留,请重新撤消!")
                                  : QStringLiteral("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!")),
                       Icon::Critical);
            return false;
        }
        m_undo.removeFirst();
    }
    m_settlement.reset();
    // The centre has undone everything by now, so a database error here is told but does not turn
    // the result into false: the return value speaks for the centre's side.
    try {
        db::SaveScope save(m_db);
        // A pre-estimate never reaches record, so it has no row to delete. Rows whose CXZT00 is no
        // longer '0' are left alone.
        if (!m_preEstimate && !VisitRecordNo.isEmpty())
            save.exec(QStringLiteral("DELETE FROM %1 WHERE BRID00 = :BRID00 AND PJZJLH = :PJZJLH AND PJSYWH = :PJSYWH AND CXZT00 = '0'")
                          .arg(residents ? QStringLiteral("SF_PYJMYB") : QStringLiteral("SF_PYYBDJ")),
                      {{QStringLiteral("BRID00"), m_patientId},
                       {QStringLiteral("PJZJLH"), VisitRecordNo.trimmed()},
                       {QStringLiteral("PJSYWH"), SettleBusinessNo.trimmed()}});
        // In the same save as the record's delete, so that record and journal go together or both
        // stay.
        save.exec(QStringLiteral("DELETE FROM SF_YBMTBJ WHERE ID0000 = :id"), {{QStringLiteral("id"), m_journalId}});
        save.commit();
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"),
                   (residents ? QStringLiteral("记录撤消番禺居民医保信息时发生错误:") : QStringLiteral("记录撤消番禺医保信息时发生错误:")) + e.text(),
                   Icon::Critical);
    }
    if (anyLeg && !m_preEstimate && residents)
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("撤消提交成功！"));
    return true;
}

// Sets the legs back to 2003 alone, so it fits only while nothing beyond the registration stands;
// after a later step it would drop the legs 2005 and 2010 and leave them undone.
bool PanyuDesignatedSubmission::CancelInsuranceVisit()
{
    m_undo = legsAfter(QStringLiteral("2001"));
    return reverse();
}

// Takes up a journal row of an earlier run and reverses it. The caller must have set VisitRecordNo
// and SettleBusinessNo from the row first, as the legs are sent with them.
bool PanyuDesignatedSubmission::reverseLeft(qint64 journalId, qint64 patientId, const QString& bill, const QString& legs)
{
    m_journalId = journalId;
    m_patientId = patientId;
    ChargeBillNo = bill.toLongLong();
    // An empty text gives no legs, not one empty leg, which reverse would send as a cancellation.
    m_undo = legs.split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_preEstimate = true; // the window's own message and row delete are not this one's
    const bool ok = reverse();
    // Takes over the record delete that reverse skipped. It goes by the bill number, so it works
    // without a settlement number, and JZDH00 = 0 spares a row already joined to a settlement.
    if (ok && !bill.isEmpty()) {
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("DELETE FROM %1 WHERE BRID00 = :p AND PYWLSH = :bill AND CXZT00 = '0' AND JZDH00 = 0")
                      .arg(m_scheme == PanyuDesignatedScheme::Residents ? QStringLiteral("SF_PYJMYB") : QStringLiteral("SF_PYYBDJ")),
                  {{QStringLiteral("p"), patientId}, {QStringLiteral("bill"), bill}});
        save.commit();
    }
    return ok;
}

// submitted() has to come first, since m_settlement is read only when there is one.
bool PanyuDesignatedSubmission::settles(Money billTotal) const { return submitted() && sameSpecialTotal(m_settlement->total, billTotal); }

// Hands the stored submission to the scheme's procedure together with the numbers of the
// settlement, the fund document and the payment document. It works on the connection given and
// opens no save of its own, so committing stays with the caller. An empty AS_YHMSG0 means success;
// otherwise message and detail tell why not.
bool PanyuDesignatedSubmission::joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                       QString& message, QString& detail) const
{
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    if (!submitted()) {
        message = residents ? QStringLiteral("番禺居民医保提交记录不存在或已撤消,不能收费!") : QStringLiteral("番禺医保提交记录不存在或已撤消,不能收费!");
        return false;
    }
    const PanyuDesignatedSettlement& s = *m_settlement;
    db::StoredProc p(db, residents ? QStringLiteral("SP_SF_PYJMYBSF_BCREG0") : QStringLiteral("SP_SF_PYYBSF_BCREG0"));
    const std::pair<const char*, db::Value> values[] = {
        {"AD_BRID00", m_patientId},    {"AD_JZDH00", settlementNo}, {"AS_PYWLSH", QString::number(ChargeBillNo)},
        {"AS_PJZJLH", VisitRecordNo},  {"AS_PJSYWH", SettleBusinessNo}, {"AD_SBDJH0", fundDocNo},
        {"AD_SBZFJE", s.paid},         {"AD_ZFDJH0", paymentDocNo}, {"AD_ZFJE00", s.selfPaid()}};
    for (const auto& [name, value] : values)
        p.set(QString::fromLatin1(name), value);
    p.execProc();
    message = p.str(QStringLiteral("AS_YHMSG0")).trimmed();
    detail = p.str(QStringLiteral("AS_SYSMSG"));
    return message.isEmpty();
}

// To be called only once the charge is committed: it forgets the legs and deletes the journal,
// after which neither this object nor the next login can reverse the submission.
void PanyuDesignatedSubmission::charged()
{
    m_settlement.reset();
    m_undo.clear();
    dropJournal();
}

// Tells whether a submission still has to be undone. It asks the database first, so a bill that
// was stored although the window did not learn of it is closed through charged() and not reversed
// at the centre.
bool PanyuDesignatedSubmission::standing()
{
    if (m_undo.isEmpty())
        return false;
    const bool stored = m_scheme == PanyuDesignatedScheme::Residents ? residentBillStored(m_db, ChargeBillNo) : billStored(m_db, ChargeBillNo);
    // A pre-estimate has bill number 0, for which the lookup's answer is not used.
    if (ChargeBillNo != 0 && stored)
        charged();
    return !m_undo.isEmpty();
}

// The braces fill ChargedLine by position, so its field order binds this list. Quantity and ratio
// are carried over unit by unit into Money, without rounding.
std::vector<ChargedLine> chargedLinesOf(const charge::FeeBill& bill)
{
    std::vector<ChargedLine> out;
    for (const charge::FeeLine& l : bill.lines())
        if (l.hasItem())
            out.push_back({l.insItemCode, l.name, l.invoiceItemCode, l.spec, l.price, Money::fromUnits(l.quantity.units()),
                           l.amount, l.account, Money::fromUnits(l.selfPayRatio.units())});
    return out;
}

// Calls the procedure once per line and stops at the first message. Lines reported before it are
// not taken back here; that is left to the caller's transaction. With no lines the result is true,
// and message and detail stay untouched.
bool reportChargedLines(db::Connection& db, const ChargedLineReport& report, const std::vector<ChargedLine>& lines,
                        QString& message, QString& detail)
{
    // Counts from 1, unlike the upload in 3001, which numbers its rows from 0.
    int counter = 1;
    for (const ChargedLine& l : lines) {
        db::StoredProc p(db, QStringLiteral("SP_SF_GDPYMT_CFMX"));
        const std::pair<const char*, db::Value> values[] = {
            {"AS_YYBH00", report.hospitalNo}, {"AS_GMSFHM", report.idCardNo}, {"AS_ZYH000", report.registrationNo},
            {"AS_RYRQ00", report.today},      {"AS_FYRQ00", report.today},    {"AS_XMXH00", counter++},
            {"AS_XMBH00", l.insItemCode},     {"AS_XMMC00", l.name},          {"AS_FLDM00", l.invoiceItemCode},
            {"AS_YPGG00", l.strength},            {"AS_YPJX00", QString()},       {"AS_JG0000", l.price},
            {"AS_MCYL00", l.quantity},        {"AS_JE0000", l.amount},        {"AS_KJJE00", l.account},
            {"AS_ZFBL00", l.selfPayRatio},    {"AS_JZJLH0", report.visitRecordNo}, {"AS_JZDH00", report.settlementNo},
            {"AS_CZBZ00", QStringLiteral("1")}};
        for (const auto& [name, value] : values)
            p.set(QString::fromLatin1(name), value);
        p.execProc();
        message = p.str(QStringLiteral("AS_YHMSG0")).trimmed();
        detail = p.str(QStringLiteral("AS_SYSMSG"));
        if (!message.isEmpty())
            return false;
    }
    return true;
}

// Has the procedure prepare the slip's data for this settlement and bill. As in joinSettlement, an
// empty message is the sign of success.
bool prepareSettlementSlip(db::Connection& db, qint64 settlementNo, qint64 billNo, QString& message, QString& detail)
{
    db::StoredProc p(db, QStringLiteral("SP_SF_PYYBJSD"));
    p.set(QStringLiteral("AD_JZDH00"), settlementNo);
    p.set(QStringLiteral("AD_PYWLSH"), billNo);
    p.execProc();
    message = p.str(QStringLiteral("AS_YHMSG0")).trimmed();
    detail = p.str(QStringLiteral("AS_SYSMSG"));
    return message.isEmpty();
}

// Goes through the journal rows the operator left, oldest id first, and ends each in one of four
// ways: dropped because the bill was stored, put to the cashier because the visit number is
// unknown, kept because the bridge is not ready, or reversed. A row that is kept comes up again
// the next time this runs.
void RecoverSpecialSubmissions(Ask& ask, db::Connection& db, qint64 operatorId)
{
    const db::ResultSet left = db.query(QStringLiteral("SELECT ID0000, YBLX00, BRID00, BRXM00, PYWLSH, PJZJLH, PJSYWH, CXBZ00, YGS000 FROM SF_YBMTBJ "
                                                       "WHERE SKR000 = :op ORDER BY ID0000"),
                                        {{QStringLiteral("op"), operatorId}});
    QStringList told;
    for (const db::Row& r : left) {
        const PanyuDesignatedScheme scheme = r.str(u"YBLX00") == u"JM" ? PanyuDesignatedScheme::Residents : PanyuDesignatedScheme::Employees;
        const bool residents = scheme == PanyuDesignatedScheme::Residents;
        const QString bill = r.str(u"PYWLSH").trimmed();
        const QString name = r.str(u"BRXM00");
        const QString what = r.str(u"YGS000") == u"Y" ? QStringLiteral("预估算") : QStringLiteral("单据") + bill;
        const QString schemeName = residents ? QStringLiteral("番禺居民医保") : QStringLiteral("番禺医保");
        const qint64 id = r.integer(u"ID0000");
        const auto drop = [&] {
            db::SaveScope save(db);
            save.exec(QStringLiteral("DELETE FROM SF_YBMTBJ WHERE ID0000 = :id"), {{QStringLiteral("id"), id}});
            save.commit();
        };
        // Must come before everything else: a stored bill means the charge was completed and only
        // the journal's delete was missed, and reversing it would take away a valid settlement. A
        // pre-estimate has no bill number and skips this test.
        if (!bill.isEmpty() && (residents ? residentBillStored(db, bill.toLongLong()) : billStored(db, bill.toLongLong()))) {
            drop();
            continue;
        }
        // The row stays unless the cashier's answer settles it, and no bridge login is needed for
        // this case.
        if (r.str(u"PJZJLH").trimmed().isEmpty()) {
            // 2001's visit number never came; 2003 cancels only by it, and no function finds it.
            if (centreCheckedUnansweredCall(
                    ask, QStringLiteral("病人%1的%2已提交%3门特登记但未取得答复,就医登记号未知,无法取消该就医登记。\n"
                                        "请与%3中心核对:中心已登记的,请中心取消该就医登记。")
                             .arg(name, what, schemeName)))
                drop();
            continue;
        }
        const bool ready = residents ? interfaces::PrepareHnBridge(ask, db) : interfaces::PrepareHnHisBridge(ask, db);
        if (!ready) {
            told << QStringLiteral("病人%1的%2未能撤消(医保接口未能登录),记录已保留!").arg(name, what);
            continue;
        }
        // Built from the journal alone: no insured person's data and of the cashier only the id.
        // What the legs need is set in the next lines, before reverseLeft.
        PanyuDesignatedSubmission s(db, ask, scheme, {}, {operatorId, {}, 0, {}});
        s.VisitRecordNo = r.str(u"PJZJLH").trimmed();
        s.SettleBusinessNo = r.str(u"PJSYWH").trimmed();
        const bool ok = s.reverseLeft(id, r.integer(u"BRID00"), bill, r.str(u"CXBZ00"));
        told << (ok ? QStringLiteral("病人%1的%2(就医登记号%3)未完成,已撤消%4门特提交。")
                    : QStringLiteral("病人%1的%2(就医登记号%3)未完成,撤消%4门特提交未成功,记录已保留!"))
                      .arg(name, what, s.VisitRecordNo, schemeName);
    }
    // The results are collected and shown in one message after the loop, so the cashier is not
    // stopped at every row; nothing is shown when no row was reversed or failed.
    if (!told.isEmpty())
        ask.tell(QStringLiteral("提示"), QStringLiteral("上次未完成的医保门特收费:\n") + told.join(QLatin1Char('\n')));
}

} // namespace his::schemes
