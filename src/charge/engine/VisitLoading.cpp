/*
 * Loads what the fee window needs about a visit: the patient with the insurance settings, the
 * account, the open registration fees and the reminders and limits to show. Each loader runs its
 * own query and returns a plain value, and missing rows give defaults or an empty result. The
 * window's flags, such as ybAsArrears, are passed in, and loadVisitAccount and
 * insAccountBalanceFor must be given the same one. checkInsClassChange and changeReasons work
 * without the database.
 */
#include "VisitLoading.h"

#include "interfaces/engine/Wallet.h"
#include "platform/db/Connection.h"

namespace his::charge {

namespace {

// A ratio of the amount; a line of amount 0 has no ratio of its own and counts as wholly self-paid.
Fixed4 visitRatioOf(his::Money part, his::Money amount, Fixed4 whenZero)
{
    // The caller picks the result for a zero amount, which cannot be divided by.
    if (amount.isZero())
        return whenZero;
    // Scaled by 10000 before dividing to keep four decimals, and the rest is cut off: 1.00 of 3.00
    // gives 0.3333.
    return Fixed4::fromUnits(part.units() * 10000 / amount.units());
}

} // namespace

// Three look-ups in a fixed order, each keyed by what the earlier ones found: the patient gives
// category and fee class, these give the centre class, and the centre class with the patient class
// gives the item rules. A missing patient does not stop the later two, so `found` is what tells
// whether there was one.
VisitPatient loadVisitPatient(db::Connection& c, qint64 patientId)
{
    VisitPatient p;
    const db::ResultSet rows = c.query(QStringLiteral("SELECT * FROM BM_BRXXB0 WHERE BRID00 = :lvBRID00"),
                                       {{QStringLiteral("lvBRID00"), patientId}});
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        p.found = true;
        p.feeClassNo = r.integer(u"FBBH00");
        p.insCardNo = r.str(u"YBKH00").trimmed();
        p.insId = r.str(u"YBID00").trimmed();
        p.insCategory = r.str(u"YBLB00").trimmed();
        p.insPatientClass = r.str(u"YBBRLB").trimmed();
        p.statusText = r.str(u"BRZTQK").trimmed();
        p.unitName = r.str(u"TYDWMC").trimmed();
        p.maternityFlag = r.str(u"SFSY00").trimmed() == QLatin1String("1");
    } else {
        // With no patient the class is blank, so isClassC below comes out as "N".
        p.insPatientClass.clear();
    }
    const db::ResultSet ins = c.query(QStringLiteral("SELECT * FROM IC_YBBRLB WHERE YBLB00 = :cat AND FBBH00 = :fee"),
                                      {{QStringLiteral("cat"), p.insCategory}, {QStringLiteral("fee"), p.feeClassNo}});
    if (!ins.empty()) {
        p.insuranceName = ins.first().str(u"YBMC00").trimmed();
        p.insCentreClass = ins.first().str(u"YBZXLB").trimmed();
        p.ruralCoopFlag = ins.first().str(u"SFXNH0").trimmed();
    }
    // Has to follow the query above, which fills insCentreClass.
    const db::ResultSet rules = c.query(QStringLiteral("SELECT * FROM BM_YBBRLB WHERE YBZXLB = :centre AND YBBRLB = :pc"),
                                        {{QStringLiteral("centre"), p.insCentreClass}, {QStringLiteral("pc"), p.insPatientClass}});
    if (!rules.empty()) {
        p.itemCodePrefix = rules.first().str(u"FBMGZ0").trimmed();
        p.catalogueLimited = int(rules.first().number(u"SFMLXZ"));
    }
    p.isClassC = p.insPatientClass == QLatin1String("C") ? QStringLiteral("Y") : QStringLiteral("N");
    return p;
}

double defaultSelfPayRatio(db::Connection& c, qint64 feeClassNo, const QString& insCategory)
{
    const db::ResultSet rows = c.query(QStringLiteral("SELECT MRZFBL FROM IC_YBBRLB WHERE FBBH00 = :fee AND YBLB00 = :cat"),
                                       {{QStringLiteral("fee"), feeClassNo}, {QStringLiteral("cat"), insCategory}});
    // No matching row gives 0, the same as a stored ratio of 0.
    return rows.empty() ? 0 : rows.first().number(u"MRZFBL");
}

VisitAccount loadVisitAccount(db::Connection& c, qint64 patientId, qint64 accountClassId, bool ybAsArrears)
{
    VisitAccount a;
    const db::ResultSet rows =
        c.query(QStringLiteral("SELECT B.JFLBMC, A.* FROM SF_BRZHXX A, BM_BRJFLB B WHERE A.JFLBID = B.JFLBID "
                               "AND A.JFLBID = :lvJFLBID AND A.BRID00 = :lvBRID00"),
                {{QStringLiteral("lvJFLBID"), accountClassId}, {QStringLiteral("lvBRID00"), patientId}});
    if (rows.empty())
        return a;
    const db::Row& r = rows.first();
    a.found = true;
    a.className = r.str(u"JFLBMC").trimmed();
    a.balance = r.money(u"ZZYE00") + r.money(u"XJYE00");
    a.total = r.money(u"ZYE000");
    a.insBalance = r.money(u"YBZHYE");
    // With ybAsArrears the insurance balance widens the arrears limit: a balance of 200 and a
    // limit of 50 allow 250, otherwise 50.
    a.allowedArrears = ybAsArrears ? a.insBalance + r.money(u"YXQFJE") : r.money(u"YXQFJE");
    return a;
}

his::Money insAccountBalanceFor(const VisitAccount& account, bool useInsBalance, bool ybAsArrears)
{
    // Under ybAsArrears the balance is already inside allowedArrears, so zero is returned here to
    // keep it from counting twice.
    return useInsBalance && !ybAsArrears ? account.insBalance : his::Money();
}

std::vector<FeeLine> openRegistrationFeeLines(db::Connection& c, const QString& registrationNo)
{
    // A fee line needs its charge item and invoice item to appear at all, whereas a missing
    // department or doctor only leaves the name without a value.
    const db::ResultSet rows = c.query(
        QStringLiteral("SELECT B.*, C.BMMC00, D.ZWXM00, F.XMMC00 AS FPXMMC "
                       "FROM SF_BRFY00 A JOIN SF_FYMX00 B ON A.DJH000 = B.DJH000 "
                       "JOIN BM_YYSFXM E ON B.XMBH00 = E.SFXMID JOIN BM_FPXM00 F ON E.MZFPID = F.FPXMID "
                       "LEFT JOIN BM_BMBM00 C ON B.ZXKS00 = C.BMBH00 LEFT JOIN BM_YGBM00 D ON B.ZXYS00 = D.YGBH00 "
                       "WHERE A.JZDH00 = 0 AND A.JFLBID = 0 AND TRIM(A.MZH000) = :lvGHH000 ORDER BY B.DJH000, B.MXID00"),
        {{QStringLiteral("lvGHH000"), registrationNo.trimmed()}});
    std::vector<FeeLine> lines;
    for (const db::Row& r : rows) {
        FeeLine l;
        // The document column holds a fixed text for these lines; the real document number travels
        // in itemId.
        l.docNo = RegAccountDocText;
        l.name = r.str(u"XMMC00");
        l.spec = r.str(u"XMGG00");
        l.unit = r.str(u"XMDW00");
        l.price = r.money(u"XMDJ00");
        l.quantity = Fixed4::fromDouble(r.number(u"XMSL00"));
        l.amount = r.money(u"HJJE00");
        l.cash = r.money(u"ZFJE00");
        l.account = r.money(u"JZJE00");
        l.other = r.money(u"GFJE00");
        l.selfPaid = his::Money();
        l.execDeptName = r.str(u"BMMC00");
        l.doctorName = r.str(u"ZWXM00");
        l.shownRatio = Fixed4::fromDouble(r.number(u"ZFBL00"));
        l.itemId = r.str(u"DJH000");
        l.priceEditable = false;
        // Both ratios are worked out anew from the stored amounts, apart from the shownRatio read
        // above: 20 in cash of 80 gives 0.25. For a zero amount they are 1 and 0.
        l.selfPayRatio = visitRatioOf(l.cash, l.amount, Fixed4::whole(1));
        l.otherRatio = visitRatioOf(l.other, l.amount, Fixed4());
        l.invoiceItemName = r.str(u"FPXMMC");
        lines.push_back(l);
    }
    return lines;
}

QString walletCardFlag(db::Connection& c, qint64 patientId)
{
    const db::ResultSet rows = c.query(QStringLiteral("SELECT YBSBK0 FROM VW_SF_BRZHXX WHERE BRID00 = :lvBRID00"),
                                       {{QStringLiteral("lvBRID00"), patientId}});
    // The first row with a flag wins and blank ones are passed over; "0" stands for no flag found.
    for (const db::Row& r : rows)
        if (!r.str(u"YBSBK0").trimmed().isEmpty())
            return r.str(u"YBSBK0").trimmed();
    return QStringLiteral("0");
}

std::optional<QString> ceilingReminder(db::Connection& c, const QString& feeClassList, qint64 registrationId)
{
    // Commas are put around both the list and the number so that only whole entries match: with
    // "1,13" fee class 3 finds nothing, while 13 does. Entries need to be written without spaces
    // between them. A ceiling of 0 gives no reminder.
    const db::ResultSet rows = c.query(
        QStringLiteral("SELECT A.MZZFSX, (SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = A.FBBH00) AS FBMC00 "
                       "FROM BM_YBBRLB A, SF_BRXXB0 B "
                       "WHERE (',' || :list || ',') LIKE ('%,' || CAST(A.FBBH00 AS TEXT) || ',%') "
                       "AND A.MZZFSX > 0 AND B.GHID00 = :ghid AND A.FBBH00 = B.FBBH00"),
        {{QStringLiteral("list"), feeClassList.trimmed()}, {QStringLiteral("ghid"), registrationId}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    return QStringLiteral("该病人费别为") + r.str(u"FBMC00") + QStringLiteral(",请记得输入记账上限") +
           r.money(u"MZZFSX").plainText() + QStringLiteral("元");
}

int insClassChangeCount(db::Connection& c, qint64 patientId)
{
    return int(c.queryValue(QStringLiteral("SELECT COUNT(1) AS NUM FROM SF_JSFBXG WHERE BRID00 = :brid00"),
                            {{QStringLiteral("brid00"), patientId}})
                   .toInt());
}

// The cash test comes first, so a bill that is not cash is refused whatever the counts. A limit of
// 0 or less means no limit. The messages count the change now being tried: with 3 earlier changes,
// a limit of 3 refuses and names 4, while a limit of 0 or 5 only warns with 4. Up to 2 earlier
// changes within the limit pass silently.
ClassChangeCheck checkInsClassChange(int earlierChanges, int limit, bool cashBill)
{
    ClassChangeCheck check;
    if (!cashBill) {
        check.refused = true;
        check.warning = QStringLiteral("非现金结算，不能进行修改费别操作，应改为现金结算，再操作!");
    } else if (limit > 0 && earlierChanges >= limit) {
        check.refused = true;
        check.warning = QStringLiteral("该病人修改“投保类别”次数") + QString::number(earlierChanges + 1) +
                        QStringLiteral("已经超过了限制次数") + QString::number(limit) + QStringLiteral("\r不允许再修改");
    } else if (earlierChanges > 2) {
        check.warning = QStringLiteral("该病人修改“投保类别”次数已经达到了") + QString::number(earlierChanges + 1) + QStringLiteral("次");
    }
    return check;
}

QStringList changeReasons(const QString& remark)
{
    QStringList reasons;
    // Empty parts are kept, so positions follow the commas: "a,,b" gives three reasons with a
    // blank second, and an empty remark gives one blank reason. Trimming comes before the cut, so
    // outer spaces do not use up the 400 characters.
    for (const QString& part : remark.split(u','))
        reasons << part.trimmed().left(400);
    return reasons;
}

} // namespace his::charge
