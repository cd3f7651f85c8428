/*
 * Loads, edits, checks and saves prescriptions keyed at the charging desk and packs the result for
 * hand-over. loadVisit picks the registration and opens its newest unfinished desk prescription;
 * newRx or loadRx then fills the working rows. preChecks and CheckEntries have to run before save,
 * because they drop the blank last row and work out the total quantities that save writes, and
 * handOver follows save. The steps share the visit, the header fields, the rows and m_loadedIds,
 * by which save knows which stored rows have been removed. Under a loose policy the same path
 * serves prescriptions that have no registration. Two free functions turn typed bill numbers into
 * the same hand-over form.
 */
#include "RxDesk.h"

#include "server/tables/ReceiptBooks.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QDateTime>

namespace his::charge {

namespace {

// The literals carry Chinese text as UTF-8 bytes, so this source has to stay saved as UTF-8, or
// messages and texts written to the database come out garbled.
QString rxText(const char* s) { return QString::fromUtf8(s); }

// Binds a quantity as Money with the same units, so the exact decimal reaches the column without
// passing through a double. rxFixed below is the way back.
db::Value rxQty(Fixed4 f) { return his::Money::fromUnits(f.units()); }
Fixed4 rxFixed(const db::Row& r, const char* column)
{
    return Fixed4::fromUnits(r.money(QString::fromLatin1(column)).units());
}

// The oldest registration day still valid for a registration of `days` days: the charging day
// begins at six in the morning.
bool rxVisitStillValid(const QDateTime& now, const QString& regDay, qint64 days)
{
    // Before six the previous day still counts: at 05:30 on the 10th, six hours back is 23:30 on
    // the 9th, so the charging day is the 9th.
    const QDate chargingDay = now.addSecs(-6 * 3600).date();
    // The yyyyMMdd form sorts as text in date order. With one valid day and the 9th as charging
    // day the bound is the 8th, and the strict comparison lets the 9th pass but not the 8th.
    return regDay.trimmed() > chargingDay.addDays(-days).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Reads the settings and the signed-in operator once. The desk works with this copy, so a later
// change of the session values does not reach it.
RxDeskPolicy RxDeskPolicy::fromParameters(bool loose, const QString& hospitalId, const session::ChargeSettings& charge)
{
    RxDeskPolicy p;
    p.loose = loose;
    p.rounding = RxRounding::fromParameters(charge);
    // "0" stands for "no surcharge drug"; newRx tests for exactly that text, so a blank setting
    // must become "0" here.
    p.surchargeDrug = charge.yfZyfjfYpnm00.trimmed().isEmpty() ? QStringLiteral("0") : charge.yfZyfjfYpnm00.trimmed();
    p.westernTakesAll = charge.xtXycytcf.trimmed() == u"Y";
    p.freeRegistration = charge.mzlscfsfcsmfh.trimmed() == u"Y";
    p.autoReceiptNo = session::chargeParameters.numberBooks.autoReceiptNo == u"1";
    p.hospitalId = hospitalId;
    p.operatorId = session::gOperatorId;
    p.operatorName = session::gOperatorName;
    p.operatorDeptId = session::gDepartmentId;
    return p;
}

RxDesk::RxDesk(db::Connection& db, RxDeskPolicy policy) : m_db(db), m_policy(std::move(policy))
{
    // A loose desk starts without a drug kind; loadRx fills it from the stored header.
    if (m_policy.loose)
        RxKind = QString();
}

// Blank and "0" both mean no insurance centre; loadVisitRow stores "0" for a patient without a
// class. The answer steers the rounding in total().
bool RxDesk::insured() const
{
    const QString c = centreClass.trimmed();
    return !m_policy.loose && !c.isEmpty() && c != u"0";
}

RxLookupScope RxDesk::lookupScope(int row) const
{
    RxLookupScope s;
    s.feeClass = feeClass;
    s.centreClass = centreClass;
    s.patientClass = patientClass;
    s.kind = RxKind;
    s.westernTakesAll = m_policy.westernTakesAll;
    s.pharmacyId = PharmacyId;
    s.hospitalId = m_policy.hospitalId;
    s.grades = grades;
    // The grade filter is off for the first row, which sets the grade of the prescription, and on
    // for the rows after it. CheckEntries makes the matching test when all rows are in.
    s.gradeFilter = row > 0;
    return s;
}

// Ends in one of three ways: a refusal, a cancelled choice, or a loaded visit. Until the choice is
// made only RxCardNo is changed, so a refusal or a cancel leaves the previous visit in place.
RxVisitLoad RxDesk::loadVisit(bool byPatient, const QString& key,
                              const std::function<std::optional<int>(const QStringList& lines)>& pick)
{
    RxVisitLoad out;
    RxCardNo.clear();
    // A patient id is bound as a number and a registration number as text, to suit the column
    // compared. The department is a left join, so a registration with an unknown department is
    // still found.
    const db::ResultSet found = m_db.query(
        rxText("SELECT X.GHID00, X.GHH000, X.BRID00, X.XM0000, X.XB0000, X.BRBLH0, X.LBBH00, X.CSRQ00, X.GHKS00, "
               "B.BMMC00 AS GHKSMC, X.GHRQ00, X.GHYXTS FROM VW_YS_YXGH00 X LEFT JOIN BM_BMBM00 B ON X.GHKS00 = B.BMBH00 WHERE ") +
            (byPatient ? rxText("X.BRID00 = :key") : rxText("X.GHH000 = :key")) + rxText(" ORDER BY X.GHH000"),
        {{QStringLiteral("key"), byPatient ? db::Value(key.trimmed().toLongLong()) : db::Value(key.trimmed())}});
    // The server's clock decides validity, so a wrong clock on the workstation cannot revive or
    // end a registration.
    const QDateTime now = m_db.serverNow();
    std::vector<RxVisit> visits;
    for (const db::Row& r : found) {
        // Expired registrations are dropped here, so they get the same refusal as a number that
        // does not exist.
        if (!rxVisitStillValid(now, r.str(u"GHRQ00"), r.integer(u"GHYXTS")))
            continue;
        RxVisit v;
        v.regId = r.integer(u"GHID00");
        v.patientId = r.integer(u"BRID00");
        v.regDeptId = r.integer(u"GHKS00");
        v.regNo = r.str(u"GHH000").trimmed();
        v.name = r.str(u"XM0000").trimmed();
        v.sex = r.str(u"XB0000").trimmed();
        v.recordNo = r.str(u"BRBLH0").trimmed();
        v.birthDate = r.str(u"CSRQ00").trimmed();
        v.regDeptName = r.str(u"GHKSMC").trimmed();
        v.accountClass = int(r.integer(u"LBBH00"));
        visits.push_back(v);
    }
    // A typed number is refused for card holders, who have to come in through their card; the
    // search by patient skips this test and the one below. It looks at the account class, the
    // later one at an active card on record, and either is enough to refuse.
    if (!byPatient && !visits.empty() && visits.front().accountClass == 1) {
        out.refusal = rxText("该挂号号是持卡病人的挂号号,请先读卡后,再进行本操作!");
        return out;
    }
    if (visits.empty()) {
        out.refusal = byPatient ? rxText("该病人卡未挂号！") : rxText("该挂号号不存在或已经失效！");
        return out;
    }
    if (!byPatient) {
        const QString card = m_db.queryValue(rxText("SELECT ICKH00 FROM IC_YHXX00 WHERE ZT0000 = '1' AND BRID00 = :id"),
                                             {{QStringLiteral("id"), visits.front().patientId}})
                                 .toString()
                                 .trimmed();
        if (!card.isEmpty()) {
            out.refusal = rxText("该病人是持卡病人,只能读卡操作!");
            return out;
        }
    }
    // A typed number takes the first row found; only a patient with several valid registrations is
    // asked to choose.
    std::size_t chosen = 0;
    if (byPatient && visits.size() > 1) {
        QStringList lines;
        const QString gap(5, u' ');
        for (const RxVisit& v : visits)
            lines << v.name + gap + v.regNo + gap + v.regDeptName;
        // The index refers to the lines in the order they were built, the same as visits. With
        // three visits 0 to 2 are taken; no callback, no answer, -1 or 3 cancels. The negative
        // test comes before the cast, which would turn -1 into a huge number.
        const std::optional<int> i = pick ? pick(lines) : std::nullopt;
        if (!i || *i < 0 || std::size_t(*i) >= visits.size()) {
            out.cancelled = true;
            return out;
        }
        chosen = std::size_t(*i);
    }
    // Has to come before the two queries below, which search by visit.regNo.
    loadVisitRow(visits[chosen]);
    out.loaded = true;

    // Looks for a prescription that was entered at this kind of desk ('2'), is still open ('0')
    // and reverses no other. The descending order makes the highest number win.
    const QString deskRx = m_db.queryValue(rxText("SELECT CFLSH0 FROM YF_MZCF00 WHERE GHH000 = :no AND CFSRBZ = '2' AND CFZT00 = '0' "
                                                  "AND BCCFH0 IS NULL ORDER BY CFLSH0 DESC"),
                                           {{QStringLiteral("no"), visit.regNo}})
                               .toString()
                               .trimmed();
    // The flag only tells the caller; no number is drawn until newRx() runs.
    if (deskRx.isEmpty())
        out.newRx = true;
    else
        loadRx(deskRx);
    // Doctor-station prescriptions are only reported, not opened: loadRx refuses a source other
    // than '2'.
    out.doctorStationRx = m_db.queryValue(rxText("SELECT COUNT(*) FROM YF_MZCF00 WHERE GHH000 = :no AND CFSRBZ = '0' "
                                                 "AND CFZT00 = '0' AND BCCFH0 IS NULL"),
                                          {{QStringLiteral("no"), visit.regNo}})
                              .toInt() > 0;
    return out;
}

bool RxDesk::loadVisitRow(const RxVisit& v)
{
    visit = v;
    // These are inner joins, so a patient lacking any one of the class records gives no row at all
    // and falls to the defaults below.
    const db::ResultSet classes = m_db.query(
        rxText("SELECT C.FBBH00, C.FBMC00, B.YBZXLB AS YBLB00, A.YBBRLB FROM BM_BRXXB0 A, IC_YBBRLB B, BM_BRFBB0 C "
               "WHERE A.YBLB00 = B.YBLB00 AND A.FBBH00 = C.FBBH00 AND A.FBBH00 = B.FBBH00 AND A.BRID00 = :id"),
        {{QStringLiteral("id"), v.patientId}});
    // Covers a row that exists but has a blank column, so each class falls back on its own.
    const auto orDefault = [](const QString& s, const char* d) { return s.trimmed().isEmpty() ? rxText(d) : s.trimmed(); };
    if (!classes.empty()) {
        const db::Row& c = classes.first();
        feeClassName = c.str(u"FBMC00").trimmed();
        centreClass = orDefault(c.str(u"YBLB00"), "0");
        patientClass = orDefault(c.str(u"YBBRLB"), "0");
        feeClass = orDefault(c.str(u"FBBH00"), "1");
    } else {
        // The defaults must be written, not skipped, or the classes of the previously loaded
        // patient would apply to this one.
        feeClassName.clear();
        centreClass = patientClass = QStringLiteral("0");
        feeClass = QStringLiteral("1");
    }
    // Only a card in state '1' counts as held.
    RxCardNo = m_db.queryValue(rxText("SELECT ICKH00 FROM IC_YHXX00 WHERE ZT0000 = '1' AND BRID00 = :id"),
                               {{QStringLiteral("id"), v.patientId}})
                   .toString()
                   .trimmed();
    return true;
}

// Without automatic numbering both numbers are "0", the same value save() puts in place of an
// empty one when it asks for a free registration.
void RxDesk::readReceiptNumbers()
{
    using tables::ReceiptBooks;
    slipNo = m_policy.autoReceiptNo ? ReceiptBooks::current(m_db, ReceiptBooks::RegistrationSlips, m_policy.operatorId)
                                    : QStringLiteral("0");
    invoiceNo = m_policy.autoReceiptNo ? ReceiptBooks::current(m_db, ReceiptBooks::Invoices, m_policy.operatorId)
                                       : QStringLiteral("0");
}

std::optional<RxInsuranceCard> RxDesk::insuranceCardOf(qint64 patientId)
{
    const db::ResultSet r = m_db.query(rxText("SELECT FBBH00, YBKH00, YBID00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                       {{QStringLiteral("id"), patientId}});
    // Only patients of fee class "3" carry an insurance card; for others, and for an unknown
    // patient, nothing is returned.
    if (r.empty() || r.first().str(u"FBBH00").trimmed() != u"3")
        return std::nullopt;
    return RxInsuranceCard{r.first().str(u"YBKH00").trimmed(), r.first().str(u"YBID00").trimmed()};
}

std::optional<qint64> RxDesk::patientByRecordNo(const QString& recordNo)
{
    const db::Value id = m_db.queryValue(rxText("SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :no"),
                                         {{QStringLiteral("no"), recordNo.trimmed()}});
    // NULL means that no patient has this record number; it is tested before the conversion so
    // that a miss is not taken for an id.
    if (id.isNull())
        return std::nullopt;
    return id.toInt();
}

std::optional<qint64> RxDesk::patientByCard(const QString& cardNo)
{
    // The state is part of the search, so a card that is no longer active finds nobody, as if it
    // were unknown.
    const db::Value id = m_db.queryValue(rxText("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1'"),
                                         {{QStringLiteral("card"), cardNo.trimmed()}});
    if (id.isNull())
        return std::nullopt;
    return id.toInt();
}

// Takes over an open prescription as the working one: first the header, then the visit fields,
// then the rows. EditMode is left alone, so a caller wanting save() to insist on a still-open
// header has to set it to 2.
std::optional<RxRefusal> RxDesk::loadRx(const QString& number)
{
    const QString no = number.trimmed();
    // The conditions exclude each other by BRID00, so a loose desk cannot open a registered
    // prescription and a registered desk cannot open a loose one.
    const QString where = m_policy.loose ? rxText(" AND C.CFXZ00 = '0' AND C.BRID00 IS NULL")
                                         : rxText(" AND C.CFXZ00 IN ('0','1','2','3') AND C.BRID00 IS NOT NULL");
    const db::ResultSet h = m_db.query(
        rxText("SELECT C.YFBMBH, C.CFZJE0, C.YSGZH0, C.SSKS00, C.YSXM00, C.GHKS00, F.BMMC00 AS GHKSMC, C.ZYTS00, C.ZYDJS0, "
               "C.GHID00, C.GHH000, C.BRID00, C.BRXM00, C.XB0000, C.CSRQ00, C.YPDLBH, C.CFSRBZ, H.BMMC00 AS YFBMMC "
               "FROM YF_MZCF00 C JOIN BM_BMBM00 H ON C.YFBMBH = H.BMBH00 LEFT JOIN VW_YF_YPCKFX F ON C.GHKS00 = F.BMBH00 "
               "WHERE C.CFZT00 = '0' AND C.CFLSH0 = :no") + where,
        {{QStringLiteral("no"), no}});
    // A number that is not found also empties the pharmacy and the rows, so the rows of the
    // earlier prescription do not stay on show under a number they don't belong to.
    if (h.empty()) {
        PharmacyId = 0;
        PharmacyName.clear();
        rows.clear();
        m_loadedIds.clear();
        return RxRefusal{rxText("该处方单不存在！"), RxField::RxNo, -1, false};
    }
    const db::Row& r = h.first();
    PharmacyId = r.integer(u"YFBMBH");
    PharmacyName = r.str(u"YFBMMC").trimmed();
    // Only prescriptions entered at the charging desk may be changed here. The test stands before
    // RxNo and the rows are replaced.
    if (r.str(u"CFSRBZ").trimmed() != u"2")
        return RxRefusal{m_policy.loose ? rxText("该处方收费处不能修改,只能由输入者修改.") : rxText("非收费处输入的处方,收费处不能修改."),
                         RxField::RxNo, -1, false};
    RxNo = no;
    // Only the first character is the kind: a stored "21" becomes "2", the form newRx compares
    // with.
    RxKind = r.str(u"YPDLBH").trimmed().left(1);
    headerDoctorName = r.str(u"YSXM00").trimmed();
    headerDoctorId = r.integer(u"YSGZH0");
    headerDoctorDeptId = r.integer(u"SSKS00");
    headerRegDeptId = r.integer(u"GHKS00");
    headerDoses = int(r.integer(u"ZYTS00"));
    headerDecoctions = int(r.integer(u"ZYDJS0"));
    headerTotal = r.money(u"CFZJE0");
    // The visit is refilled from the stored header, which need not match what was loaded before.
    // The record number and account class are not in the header and keep their former values.
    visit.regNo = r.str(u"GHH000").trimmed();
    visit.patientId = r.integer(u"BRID00");
    visit.regDeptId = r.integer(u"GHKS00");
    visit.regId = r.integer(u"GHID00");
    visit.name = r.str(u"BRXM00").trimmed();
    visit.sex = r.str(u"XB0000").trimmed();
    visit.birthDate = r.str(u"CSRQ00").trimmed();
    visit.regDeptName = r.str(u"GHKSMC").trimmed();
    // Comes last because it selects by RxNo, set above.
    reloadRows();
    return std::nullopt;
}

// Rebuilds the rows and m_loadedIds together; save() compares the two to find removed rows, so one
// must not be refilled without the other.
void RxDesk::reloadRows()
{
    rows.clear();
    m_loadedIds.clear();
    const db::ResultSet d = m_db.query(rxText("SELECT CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, JLDW00, GJDJ00, LSDJ00, PFDJ00, CSL000, "
                                              "ZHL000, ZFBL00, YBLB00, YPZSL0, CFDW00 FROM YF_MZCFMX WHERE CFLSH0 = :no ORDER BY CFID00"),
                                       {{QStringLiteral("no"), RxNo}});
    for (const db::Row& r : d) {
        // Rows with an unreadable, zero or negative quantity are left out. As they are missing
        // from m_loadedIds too, a save with rows neither rewrites nor deletes them.
        const auto q = Fixed4::parse(r.str(u"CSL000"));
        if (!q || q->units() <= 0)
            continue;
        RxRow row;
        row.id = r.integer(u"CFID00");
        row.drugId = r.integer(u"YPNM00");
        row.name = r.str(u"YPMC00");
        row.spec = r.str(u"YPGG00");
        row.unit = r.str(u"JLDW00").trimmed();
        row.buyPrice = r.money(u"GJDJ00");
        row.retailPrice = r.money(u"LSDJ00");
        row.otherPrice = r.money(u"PFDJ00");
        row.quantity = *q;
        row.content = rxFixed(r, "ZHL000");
        // A missing ratio means that the patient pays in full. Loose prescriptions are saved with
        // NULL here, so they come back as 1, and as class "7" by the line below.
        row.selfPayRatio = r.isNull(u"ZFBL00") ? Fixed4::whole(1) : rxFixed(r, "ZFBL00");
        row.insClass = r.str(u"YBLB00").trimmed().isEmpty() ? QStringLiteral("7") : r.str(u"YBLB00").trimmed();
        row.totalQuantity = rxFixed(r, "YPZSL0");
        row.rxUnit = r.str(u"CFDW00").trimmed();
        rows.push_back(row);
        m_loadedIds.push_back(row.id);
    }
}

// Draws a number and resets the working state; nothing of the prescription is stored until save().
// A refusal leaves the current prescription untouched.
std::optional<QString> RxDesk::newRx(bool surcharge)
{
    if (!m_policy.loose && visit.patientId == 0)
        return rxText("请输入挂号号.");
    {
        // The draw is a save of its own, closed before the user starts typing, so no transaction
        // stays open during the entry.
        db::SaveScope save(m_db);
        db::StoredProc f(m_db, QStringLiteral("SF_YK_GETLSH"));
        f.set(QStringLiteral("P_LSH"), QStringLiteral("MZYF_MZCFH"));
        f.execProc();
        RxNo = f.str(QStringLiteral("RESULT")).trimmed();
        save.commit();
    }
    // 1 makes save() insert the header instead of updating it.
    EditMode = 1;
    rows.clear();
    m_loadedIds.clear();
    // A doctor change noted for the previous prescription must not move the visit of this one.
    m_doctorChange.clear();
    // The surcharge is added only for a registered prescription of kind "2", and only when a
    // surcharge drug is configured.
    if (surcharge && !m_policy.loose && RxKind == u"2" && m_policy.surchargeDrug != u"0") {
        const db::ResultSet item = m_db.query(rxText("SELECT * FROM BM_YD0000 WHERE YPNM00 = :id"),
                                              {{QStringLiteral("id"), m_policy.surchargeDrug.toLongLong()}});
        RxRow row;
        row.drugId = m_policy.surchargeDrug.toLongLong();
        // If the catalogue lacks the drug, the row still goes in with its id, quantity 1 and full
        // self-payment, but without name and prices.
        if (!item.empty()) {
            const db::Row& r = item.first();
            row.name = r.str(u"YPMC00");
            row.spec = r.str(u"YPGG00");
            row.unit = r.str(u"MZFYDW").trimmed();
            row.content = rxFixed(r, "M2J000");
            row.buyPrice = r.money(u"GJJ000");
            row.retailPrice = r.money(u"LSJ000");
        }
        row.quantity = Fixed4::whole(1);
        row.selfPayRatio = Fixed4::whole(1);
        row.insClass = QStringLiteral("7");
        rows.push_back(row);
    }
    // The empty row to type the next drug into; preChecks takes it away again.
    rows.push_back(RxRow{});
    return std::nullopt;
}

bool RxDesk::deleteRx()
{
    if (RxNo.isEmpty())
        return false;
    // Ties the deletion of the detail rows to a header that is still open: once the prescription
    // is charged the subquery is empty and nothing goes. For the same reason the details must be
    // deleted before the header, as afterwards the subquery would find nothing.
    const QString open = rxText("(SELECT CFLSH0 FROM YF_MZCF00 WHERE CFLSH0 = :no AND CFSRBZ = '2' AND CFZT00 = '0')");
    db::SaveScope save(m_db);
    m_db.exec(rxText("DELETE FROM YF_MZCFMX WHERE CFLSH0 IN ") + open, {{QStringLiteral("no"), RxNo}});
    // The header's count is the answer: 0 means it was no longer open or no longer there. The
    // working state is cleared in both cases.
    const int gone = m_db.exec(rxText("DELETE FROM YF_MZCF00 WHERE CFLSH0 = :no AND CFSRBZ = '2' AND CFZT00 = '0'"),
                               {{QStringLiteral("no"), RxNo}});
    save.commit();
    rows.clear();
    m_loadedIds.clear();
    PharmacyId = 0;
    PharmacyName.clear();
    RxNo.clear();
    return gone > 0;
}

// Moves the row to the drug's next dispensing unit and takes that unit's content and prices. False
// leaves the row as it was.
bool RxDesk::switchUnit(int row)
{
    if (row < 0 || row >= int(rows.size()) || rows[std::size_t(row)].drugId == 0)
        return false;
    RxRow& r = rows[std::size_t(row)];
    // Catalogue prices are for the stock unit, which holds K2J000 basic units; the other prices
    // are scaled from it. With a price of 24, K2J000 12 and M2J000 6, the basic unit costs 24 / 12
    // = 2 and the outpatient unit 2 * 6 = 12, rounded to four decimals.
    static const char* const Choices[] = {
        "SELECT ZYFYDW AS DW, Z2J000 AS ZHL, ROUND(LSJ000 / K2J000 * Z2J000, 4) AS LS, ROUND(GJJ000 / K2J000 * Z2J000, 4) AS GJ",
        "SELECT KCDW00 AS DW, K2J000 AS ZHL, LSJ000 AS LS, GJJ000 AS GJ",
        "SELECT JLDW00 AS DW, 1 AS ZHL, ROUND(LSJ000 / K2J000, 4) AS LS, ROUND(GJJ000 / K2J000, 4) AS GJ",
        "SELECT MZFYDW AS DW, M2J000 AS ZHL, ROUND(LSJ000 / K2J000 * M2J000, 4) AS LS, ROUND(GJJ000 / K2J000 * M2J000, 4) AS GJ"};
    const QString unit = r.unit.trimmed();
    QString chosen = unit;
    db::ResultSet found;
    // UnitCycleIndex lives on between calls, so repeated presses walk through the four choices.
    // Choices with the same unit as the row are passed over, and four tries cover them all, which
    // ends the loop for a drug with a single unit.
    for (int tries = 0; tries < 4 && chosen == unit; ++tries) {
        found = m_db.query(QString::fromLatin1(Choices[UnitCycleIndex]) + rxText(" FROM BM_YD0000 WHERE YPNM00 = :id"),
                           {{QStringLiteral("id"), r.drugId}});
        // A drug missing from the catalogue counts as "no change", so the loop runs out and the
        // method returns false.
        chosen = found.empty() ? unit : found.first().str(u"DW").trimmed();
        UnitCycleIndex = (UnitCycleIndex + 1) % 4;
    }
    if (chosen == unit || found.empty())
        return false;
    const db::Row& f = found.first();
    // Only the unit, content and two prices follow; the quantity is not converted, so a typed 2 is
    // then 2 of the new unit.
    r.unit = chosen;
    r.content = rxFixed(f, "ZHL");
    r.retailPrice = f.money(u"LS");
    r.buyPrice = f.money(u"GJ");
    return true;
}

void RxDesk::setDoctorName(const QString& name)
{
    // Only a visit still booked on the registration desk's own department can be moved to the
    // doctor's. The name is merely remembered here; save() looks it up and writes the change.
    if (visit.regDeptName.trimmed() == u"挂号科" && !name.trimmed().isEmpty())
        m_doctorChange = name.trimmed();
}

// Compares the typed texts with what is loaded: a registration or prescription number edited after
// loading no longer matches and is refused, so rows are not saved under another number.
std::optional<RxRefusal> RxDesk::preChecks(const RxForm& form, QStringList& repeatedNames)
{
    repeatedNames.clear();
    if (form.pharmacyText.trimmed().isEmpty())
        return RxRefusal{rxText("药房名称不对！"), RxField::Pharmacy};
    if (m_policy.loose) {
        // A loose prescription has no registration number to compare, so the department is asked
        // for instead.
        if (form.departmentText.trimmed().isEmpty())
            return RxRefusal{rxText("科室名称不对！"), RxField::Department};
    } else if (form.regNoText.trimmed() != visit.regNo.trimmed()) {
        return RxRefusal{rxText("挂号号不对！"), RxField::RegNo};
    }
    if (form.rxNoText.trimmed() != RxNo.trimmed())
        return RxRefusal{rxText("处方号不对！"), RxField::RxNo};
    // Must precede CheckEntries, which refuses a blank row. Only the last row is dropped; a gap in
    // the middle stays and is refused there.
    if (!rows.empty() && rows.back().blank())
        rows.pop_back();
    // Repeated drugs are no refusal: the names go back through the parameter for the caller to
    // deal with. Three rows of one drug list its name once.
    if (!m_policy.loose && rows.size() >= 2) {
        QString list;
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const QString n = rows[i].name.trimmed();
                if (n == rows[j].name.trimmed() && !list.contains(n)) {
                    repeatedNames << n;
                    list = repeatedNames.join(QStringLiteral(" , "));
                }
            }
    }
    return std::nullopt;
}

// More than a check: it also sets each row's total quantity and prescription unit, which save()
// writes. It has to run again after a change of quantity, unit or doses. The first failing row is
// returned by its index.
std::optional<RxRefusal> RxDesk::CheckEntries(const RxForm& form)
{
    if (form.doctorText.trimmed().isEmpty())
        return RxRefusal{rxText("医生不能为空!"), RxField::Doctor};
    // Not all doses need decocting, but no more than were prescribed: 7 doses with 7 decoctions
    // pass, with 8 they are refused.
    if (form.doses < form.decoctions)
        return RxRefusal{rxText("无效代煎数!"), RxField::Decoctions};
    if (m_policy.loose && form.patientName.trimmed().isEmpty())
        return RxRefusal{rxText("姓名不能为空!"), RxField::PatientName};
    // Doses multiply only herbal prescriptions; for others the factor is 1, whatever the form
    // holds.
    const Fixed4 doses = Fixed4::whole(form.herbal ? form.doses : 1);
    const Fixed4 limit = Fixed4::whole(999999999);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RxRow& row = rows[i];
        const int at = int(i);
        if (row.blank())
            return RxRefusal{rxText("药品名称不能为空!"), RxField::RowName, at};
        if (!row.quantity || row.quantity->isZero())
            return RxRefusal{rxText("数量不能为空!"), RxField::RowQuantity, at};
        if (*row.quantity > limit || row.quantity->units() < 0)
            return RxRefusal{rxText("数量超过有效范围[0..999999999]!"), RxField::RowQuantity, at};
        const his::Money stock = m_db.queryValue(rxText("SELECT YKKCSL FROM YF_YPKCXX WHERE YFBMBH = :yf AND YPNM00 = :yp"),
                                                 {{QStringLiteral("yf"), PharmacyId}, {QStringLiteral("yp"), row.drugId}})
                                     .toMoney();
        // The stock is counted in basic units, so the need is quantity * doses * content. Values
        // carry four decimals as whole units, so each product is divided by 10000: 2 * 7 doses *
        // content 10 is 20000 * 70000 / 10000 = 140000, then * 100000 / 10000 = 1400000, that is
        // 140. The first product needs 128 bits: the largest quantity with 100 doses gives about
        // 10^19, more than 64 signed bits hold.
        const __int128 need = __int128(row.quantity->units()) * doses.units() / 10000 * row.content.units() / 10000;
        if (need > stock.units())
            return RxRefusal{rxText("药品\"") + row.name.trimmed() + rxText("\"库存不足!"), RxField::RowQuantity, at};
        // The content is left out on purpose: the total is counted in the row's own unit, 14 in
        // the example above, and the unit is recorded next to it.
        row.totalQuantity = Fixed4::fromUnits(std::int64_t(__int128(row.quantity->units()) * doses.units() / 10000));
        row.rxUnit = row.unit;
    }
    // All drugs must carry the same three control marks as the first. With "0|0|0" first, a row of
    // "1|0|0" is refused. A drug missing from the catalogue has an empty key and so also differs
    // from one that is listed.
    if (!m_policy.loose && !rows.empty()) {
        QString first;
        for (const RxRow& row : rows) {
            const db::ResultSet g = m_db.query(rxText("SELECT MZDJ00, DPDJ00, SJDJ00 FROM BM_YD0000 WHERE YPNM00 = :id"),
                                               {{QStringLiteral("id"), row.drugId}});
            const QString key = g.empty() ? QString()
                                          : g.first().str(u"MZDJ00").trimmed() + u'|' + g.first().str(u"DPDJ00").trimmed() + u'|' +
                                                g.first().str(u"SJDJ00").trimmed();
            if (&row == &rows.front())
                first = key;
            else if (key != first)
                return RxRefusal{rxText("输入的药品有部分为麻毒药品,是否要开毒麻处方,请确认后再输!"), RxField::None, -1, true};
        }
    }
    return std::nullopt;
}

his::Money RxDesk::total(const RxForm& form) const
{
    // The rows are summed first, with the doses as factor, and the insurance and rounding rules
    // are applied to the sum. save() stores this same figure in the header.
    const his::Money sum = SumRxAmount(rows, Fixed4::whole(form.herbal ? form.doses : 1), m_policy.rounding);
    return rxTotal(sum, insured(), m_policy.rounding);
}

// Writes the header, the rows, a noted doctor change and a free registration in one transaction.
// The object's rows, RxNo and EditMode change only after the commit, so after a failure the user
// can correct the form and save again.
RxSaveResult RxDesk::save(const RxForm& form)
{
    RxSaveResult out;
    // Held apart until the commit, so that a failed save does not move slipNo on.
    QString nextSlipNo;
    const QString no = form.rxNoText.trimmed();
    const bool herbal = form.herbal;
    out.total = total(form);
    // Only a new loose prescription needs a department chosen; a change can fall back on the one
    // in the stored header.
    if (EditMode == 1 && m_policy.loose && !form.departmentId) {
        out.refusal = RxRefusal{rxText("请输入科室名称！"), RxField::Department};
        return out;
    }
    try {
        db::SaveScope save(m_db);
        // The header as it is stored now, under its lock: another desk may have charged or deleted
        // the prescription since it was loaded; then nothing of it is touched.
        const db::ResultSet header = m_db.query(rxText("SELECT CFZT00, CFSRBZ FROM YF_MZCF00 WHERE CFLSH0 = :no")
                                                    + m_db.dialect().forUpdate(),
                                                {{QStringLiteral("no"), no}});
        const bool open = !header.empty() && header.first().str(u"CFZT00").trimmed() == u"0"
                          && header.first().str(u"CFSRBZ").trimmed() == u"2";
        // In mode 2 the header must exist and be open. In the other modes a missing header is
        // accepted, as is normal for a new prescription, but one that exists and is no longer open
        // is refused.
        if (EditMode == 2 ? !open : !header.empty() && !open) {
            save.rollback();
            out.refusal = RxRefusal{rxText("该处方单不存在！"), RxField::None, -1, true};
            return out;
        }
        // Saving without rows means deleting the prescription. The header goes only in mode 2, and
        // the working state is cleared after the commit, since the number no longer stands for
        // anything.
        if (rows.empty()) {
            m_db.exec(rxText("DELETE FROM YF_MZCFMX WHERE CFLSH0 = :no"), {{QStringLiteral("no"), no}});
            if (EditMode == 2)
                m_db.exec(rxText("DELETE FROM YF_MZCF00 WHERE CFLSH0 = :no AND CFSRBZ = '2' AND CFZT00 = '0'"),
                          {{QStringLiteral("no"), no}});
            save.commit();
            out.emptied = true;
            EditMode = 0;
            RxNo.clear();
            PharmacyId = 0;
            PharmacyName.clear();
            m_loadedIds.clear();
            return out;
        }
        // When the form names no doctor, the doctor and department of the loaded header stay.
        const qint64 doctorId = form.doctorId.value_or(headerDoctorId);
        const qint64 doctorDept = form.doctorDeptId.value_or(headerDoctorDeptId);
        // A prescription that is not herbal is stored with 1 dose and 0 decoctions, the same
        // factor CheckEntries and total() use.
        const db::Value doses = herbal ? db::Value(form.doses) : db::Value(1);
        const db::Value decoctions = herbal ? db::Value(form.decoctions) : db::Value(0);
        // The patient's columns bind alike when the header is written first and when it is rewritten.
        const db::Params patientBinds{
            {QStringLiteral("ghid"), m_policy.loose ? db::Value() : db::Value(visit.regId)},
            {QStringLiteral("ghh"), m_policy.loose ? QString() : visit.regNo},
            {QStringLiteral("brid"), m_policy.loose ? db::Value() : db::Value(visit.patientId)},
            {QStringLiteral("xm"), m_policy.loose ? form.patientName.trimmed() : visit.name},
            {QStringLiteral("xb"), m_policy.loose ? QString() : form.sex},
            {QStringLiteral("csrq"), m_policy.loose ? QString() : visit.birthDate}};
        auto withPatient = [&patientBinds](db::Params head, const db::Params& tail) {
            head.insert(head.end(), patientBinds.begin(), patientBinds.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return head;
        };
        if (EditMode == 1) {
            // A name alone is not enough for a registered prescription; the doctor's id is
            // required. The throw is caught below and reported like a database error, with nothing
            // committed.
            if (!m_policy.loose && !form.doctorId)
                throw db::DbError::refusal(rxText("医生不能为空!"), rxText("INSERT INTO YF_MZCF00"));
            const QDateTime now = m_db.serverNow();
            const qint64 regDept = m_policy.loose ? form.departmentId.value_or(0) : visit.regDeptId;
            // The source '2' and state '0' are fixed here because loadRx, deleteRx and the update
            // below recognise an open desk prescription by them. The date and time come from the
            // server.
            m_db.exec(rxText("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, YPDLBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, "
                             "YSXM00, CFSRBZ, ZYDJS0, SSKS00, GHKS00, ZYTS00, CFZT00, CZY000, CFZJE0, CFXZ00, SRRQ00, SRSJ00) VALUES "
                             "(:no, :yf, :kind, :ghid, :ghh, :brid, :xm, :xb, :csrq, :ys, :ysxm, '2', :djs, :ssks, :ghks, :ts, '0', "
                             ":czy, :je, :xz, :rq, :sj)"),
                      withPatient({{QStringLiteral("no"), no},
                                   {QStringLiteral("yf"), PharmacyId},
                                   {QStringLiteral("kind"), RxKind}},
                                  {{QStringLiteral("ys"), form.doctorId ? db::Value(doctorId) : db::Value()},
                                   {QStringLiteral("ysxm"), form.doctorText.trimmed()},
                                   {QStringLiteral("djs"), decoctions},
                                   {QStringLiteral("ssks"), form.doctorDeptId ? db::Value(doctorDept) : db::Value()},
                                   {QStringLiteral("ghks"), regDept},
                                   {QStringLiteral("ts"), doses},
                                   {QStringLiteral("czy"), m_policy.operatorId},
                                   {QStringLiteral("je"), out.total},
                                   {QStringLiteral("xz"), m_policy.loose ? rxText("0") : RxNature},
                                   {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
                                   {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))}}));
        } else {
            const qint64 regDept = m_policy.loose ? form.departmentId.value_or(headerRegDeptId) : visit.regDeptId;
            // The pharmacy, the nature and the entry date are not among the columns, so they stay
            // as first written. The condition repeats that the prescription is open.
            m_db.exec(rxText("UPDATE YF_MZCF00 SET GHID00 = :ghid, GHH000 = :ghh, BRID00 = :brid, YPDLBH = :kind, BRXM00 = :xm, "
                             "XB0000 = :xb, CSRQ00 = :csrq, YSGZH0 = :ys, YSXM00 = :ysxm, SSKS00 = :ssks, GHKS00 = :ghks, "
                             "ZYDJS0 = :djs, ZYTS00 = :ts, CZY000 = :czy, CFZJE0 = :je WHERE CFLSH0 = :no AND CFSRBZ = '2' "
                             "AND CFZT00 = '0'"),
                      withPatient({{QStringLiteral("no"), no}, {QStringLiteral("kind"), RxKind}},
                                  {{QStringLiteral("ys"), doctorId},
                                   {QStringLiteral("ysxm"), form.doctorText.trimmed()},
                                   {QStringLiteral("ssks"), doctorDept},
                                   {QStringLiteral("ghks"), regDept},
                                   {QStringLiteral("djs"), decoctions},
                                   {QStringLiteral("ts"), doses},
                                   {QStringLiteral("czy"), m_policy.operatorId},
                                   {QStringLiteral("je"), out.total}}));
        }
        // The rows: those gone since the load deleted, the others written as they stand.
        for (const qint64 id : m_loadedIds) {
            // With 11, 12 and 13 loaded and rows 11, 13 and a new one left, only 12 is deleted.
            // New rows have id 0 and match no loaded id.
            bool kept = false;
            for (const RxRow& r : rows)
                kept = kept || r.id == id;
            if (!kept)
                m_db.exec(rxText("DELETE FROM YF_MZCFMX WHERE CFID00 = :id AND CFLSH0 = :no"), {{QStringLiteral("id"), id}, {QStringLiteral("no"), no}});
        }
        std::vector<qint64> newIds;
        for (const RxRow& r : rows) {
            // Row ids decide between insert and update, so a newly drawn id is kept in newIds, in
            // row order, and not yet put into the row. Otherwise a second try after a failed save
            // would update a row that was never stored.
            const qint64 id = r.id != 0 ? r.id : m_db.nextValue(QStringLiteral("SQ_YS_CFMX00_CFID00"));
            newIds.push_back(id);
            // One parameter set serves both statements. The quantity is bound as text, the form in
            // which reloadRows parses it back, while the other quantities go out as decimals.
            // Loose prescriptions store no ratio and no insurance class.
            db::Params p{{QStringLiteral("id"), id},
                         {QStringLiteral("no"), no},
                         {QStringLiteral("yp"), r.drugId},
                         {QStringLiteral("mc"), r.name},
                         {QStringLiteral("gg"), r.spec},
                         {QStringLiteral("dw"), r.unit},
                         {QStringLiteral("gj"), r.buyPrice},
                         {QStringLiteral("ls"), r.retailPrice},
                         {QStringLiteral("pf"), r.otherPrice},
                         {QStringLiteral("sl"), r.quantity.value_or(Fixed4()).text()},
                         {QStringLiteral("zhl"), rxQty(r.content)},
                         {QStringLiteral("zfbl"), m_policy.loose ? db::Value() : rxQty(r.selfPayRatio)},
                         {QStringLiteral("yblb"), m_policy.loose ? QString() : r.insClass},
                         {QStringLiteral("zsl"), rxQty(r.totalQuantity)},
                         {QStringLiteral("cfdw"), r.rxUnit},
                         {QStringLiteral("kind"), RxKind}};
            // The prescription number in the condition keeps an update from touching a row that
            // belongs to another prescription.
            if (r.id != 0)
                m_db.exec(rxText("UPDATE YF_MZCFMX SET YPNM00 = :yp, YPMC00 = :mc, YPGG00 = :gg, JLDW00 = :dw, GJDJ00 = :gj, "
                                 "LSDJ00 = :ls, PFDJ00 = :pf, CSL000 = :sl, ZHL000 = :zhl, ZFBL00 = :zfbl, YBLB00 = :yblb, "
                                 "YPZSL0 = :zsl, CFDW00 = :cfdw, YPDLBH = :kind WHERE CFID00 = :id AND CFLSH0 = :no"),
                          p);
            else
                m_db.exec(rxText("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, JLDW00, GJDJ00, LSDJ00, PFDJ00, "
                                 "CSL000, ZHL000, ZFBL00, YBLB00, YPZSL0, CFDW00, YPDLBH) VALUES (:id, :no, :yp, :mc, :gg, :dw, :gj, "
                                 ":ls, :pf, :sl, :zhl, :zfbl, :yblb, :zsl, :cfdw, :kind)"),
                          p);
        }
        // The doctor change moves the visit once, with the save.
        if (!m_policy.loose && !m_doctorChange.isEmpty()) {
            // The doctor's department and default registration class replace those of the visit. A
            // name without a staff record changes nothing and does not stop the save.
            const db::ResultSet e = m_db.query(rxText("SELECT B.BMBH00, A.MRGHLB FROM BM_YGBM00 A, BM_BMBM00 B "
                                                      "WHERE A.BMBH00 = B.BMBH00 AND A.ZWXM00 = :name"),
                                               {{QStringLiteral("name"), m_doctorChange}});
            if (!e.empty())
                m_db.exec(rxText("UPDATE SF_BRXXB0 SET GHKS00 = :ks, GHLB00 = :lb WHERE GHH000 = :no"),
                          {{QStringLiteral("ks"), e.first().integer(u"BMBH00")},
                           {QStringLiteral("lb"), e.first().str(u"MRGHLB").trimmed().toLongLong()},
                           {QStringLiteral("no"), visit.regNo}});
        }
        // A new loose prescription can get a free registration along with it. It runs inside the
        // same save, so the prescription is not kept without its registration.
        if (EditMode == 1 && m_policy.loose && m_policy.freeRegistration) {
            db::StoredProc reg(m_db, QStringLiteral("SP_SF_MZCFHJGMFH"));
            reg.set(QStringLiteral("AS_XM0000"), form.patientName.trimmed());
            reg.set(QStringLiteral("AD_GHY000"), m_policy.operatorId);
            reg.set(QStringLiteral("AS_GHYXM0"), m_policy.operatorName);
            reg.set(QStringLiteral("AD_CZYKS0"), m_policy.operatorDeptId);
            reg.set(QStringLiteral("AD_GHKS00"), form.departmentId.value_or(0));
            reg.set(QStringLiteral("AD_JZYS00"), form.doctorId.value_or(0));
            reg.set(QStringLiteral("AS_JZYSXM"), form.doctorText.trimmed());
            reg.set(QStringLiteral("AD_GHHBID"), 0);
            // The numbers readReceiptNumbers fetched are used here; an empty one is sent as "0".
            reg.set(QStringLiteral("AS_YJJXH0"), slipNo.isEmpty() ? rxText("0") : slipNo);
            reg.set(QStringLiteral("AS_FPXH00"), invoiceNo.isEmpty() ? rxText("0") : invoiceNo);
            reg.set(QStringLiteral("AS_CZBZ00"), QStringLiteral("0"));
            reg.set(QStringLiteral("AS_GHH000"), QString());
            reg.execProc();
            // The procedure refuses by text, not by exception, so the rollback has to be explicit.
            // It takes back the header and rows written above; EditMode is still 1, so the next
            // save inserts them again.
            const QString refusal = reg.str(QStringLiteral("AS_YHMSG0")).trimmed();
            if (!refusal.isEmpty()) {
                save.rollback();
                out.procMessage = QStringList{refusal, reg.str(QStringLiteral("AS_SYSMSG"))};
                return out;
            }
            // Kept for handOver, which passes the new registration number and patient on.
            FreeRegNo = reg.str(QStringLiteral("AS_GHH000")).trimmed();
            m_freeRegPatient = reg.integer(QStringLiteral("AS_BRID00"));
            // The registration used the slip number: the next one starts from the book again.
            if (m_policy.autoReceiptNo)
                nextSlipNo = tables::ReceiptBooks::current(m_db, tables::ReceiptBooks::RegistrationSlips, m_policy.operatorId);
        }
        save.commit();
        if (!nextSlipNo.isEmpty())
            slipNo = nextSlipNo;
        // After the commit the prescription is no longer new: a stopped hand-over cannot write it twice.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].id = newIds[i];
        // From now on these rows count as stored: the next save updates them and deletes those
        // that have gone.
        m_loadedIds = newIds;
        RxNo = no;
        // A further save takes the update branch, as 0 is not 1.
        EditMode = 0;
        out.saved = true;
    } catch (const db::DbError& e) {
        // Reached without a commit. The short text is for the user, the database's own text goes
        // into the detail.
        out.dbError = rxText("保存出错.");
        out.errorDetail = e.text();
    }
    return out;
}

// Turns a registration row into the form the charging step takes; used for typed bills and for the
// desk's own prescriptions.
RxHandOver handOverFromRegistration(const db::Row& r)
{
    RxHandOver h;
    h.registrationId = r.integer(u"GHID00");
    h.patientId = r.integer(u"BRID00");
    h.insuranceRegNo = r.str(u"YBGHH0").trimmed();
    h.regNo = r.str(u"GHH000").trimmed();
    h.name = r.str(u"XM0000").trimmed();
    h.sex = r.str(u"XB0000").trimmed();
    // The flags must be taken before the default sex is filled in. If they came after it, the sex
    // would never be blank and could not be corrected.
    h.editableName = h.name.isEmpty();
    h.editableSex = h.sex.isEmpty();
    if (h.sex.isEmpty())
        h.sex = rxText("男");
    h.feeClassNo = r.str(u"FBBH00").trimmed();
    h.feeClassName = r.str(u"FBMC00").trimmed();
    h.recordNo = r.str(u"BRBLH0").trimmed();
    h.regDeptName = r.str(u"GHKSMC").trimmed();
    h.regKindName = r.str(u"GHLBMC").trimmed();
    h.accountClassName = r.str(u"JFLBMC").trimmed();
    h.visitDeptId = r.str(u"JZKS00").trimmed();
    h.visitDeptName = r.str(u"JZKSMC").trimmed();
    h.visitDoctorId = r.str(u"JZYS00").trimmed();
    h.visitDoctorName = r.str(u"JZYSXM").trimmed();
    h.birthDate = r.str(u"CSRQ00").trimmed();
    h.accountClass = int(r.integer(u"LBBH00"));
    return h;
}

namespace {

// The visit of a bill's row: its registration, or an unregistered self-pay charge; a card holder
// is refused here.
void pickVisit(db::Connection& db, const db::Row& bill, BillNumberPick& out)
{
    // A registration counts only while SFYY00 is 'N'. If none is found, the person is described
    // from the bill itself further down.
    const db::ResultSet reg = db.query(rxText("SELECT * FROM VW_SF_BRGH00 WHERE SFYY00 = 'N' AND GHH000 = :no"),
                                       {{QStringLiteral("no"), bill.str(u"GHH000").trimmed()}});
    if (!reg.empty()) {
        const QString card = db.queryValue(rxText("SELECT ICKH00 FROM IC_YHXX00 WHERE ZT0000 = '1' AND BRID00 = :id"),
                                           {{QStringLiteral("id"), reg.first().integer(u"BRID00")}})
                                 .toString()
                                 .trimmed();
        // Card holders have to be charged through their card. The refusal returns before the
        // hand-over is filled, so the caller has to test it first.
        if (!card.isEmpty()) {
            out.refusal = rxText("该病人是持卡病人,不能在该处操作,程序入口不对!");
            out.caption = rxText("提示");
            return;
        }
        out.handOver = handOverFromRegistration(reg.first());
        return;
    }
    RxHandOver& h = out.handOver;
    h.name = bill.str(u"BRXM00").trimmed();
    h.sex = bill.str(u"XB0000").trimmed();
    // Same order as in handOverFromRegistration: what is editable is decided on the stored values,
    // before the default.
    h.editableName = h.name.isEmpty();
    h.editableSex = h.sex.isEmpty();
    if (h.sex.isEmpty())
        h.sex = rxText("男");
    h.regKindName = rxText("未挂号");
    // Bills come from two sources, prescriptions and slips, so the column is looked for before it
    // is read.
    h.birthDate = bill.has(u"CSRQ00") ? bill.str(u"CSRQ00").trimmed() : QString();
}

} // namespace

// Accepts one number or several separated by commas, and only if they can be charged together: no
// reversal among them, one patient, one registration.
BillNumberPick pickPrescriptions(db::Connection& db, const QString& typed)
{
    BillNumberPick out;
    out.kind = QStringLiteral("0");
    if (typed.trimmed().isEmpty()) {
        out.refusal = rxText("请输入门诊处方单号!");
        return out;
    }
    // Each number of the list is a value of its own.
    const QStringList numbers = typed.split(u',');
    QStringList marks;
    db::Params params;
    for (int i = 0; i < numbers.size(); ++i) {
        // "12, 13" becomes ":n0,:n1" with "12" and "13" bound to them, so the typed text never
        // becomes part of the statement.
        marks << QStringLiteral(":n%1").arg(i);
        params.push_back({QStringLiteral("n%1").arg(i), numbers[i].trimmed()});
    }
    const db::ResultSet rows =
        db.query(rxText("SELECT * FROM YF_MZCF00 WHERE CFZT00 = '0' AND CFLSH0 IN (") + marks.join(u',') + rxText(") ORDER BY CFLSH0"), params);
    if (rows.empty()) {
        out.refusal = rxText("系统查找不到满足条件的处方信息!");
        return out;
    }
    const db::Row& first = rows.first();
    // Comparing with the first row is enough to show that all belong together; the first passes
    // against itself. One failing row refuses the whole list.
    for (const db::Row& r : rows) {
        if (!r.str(u"BCCFH0").trimmed().isEmpty()) {
            out.refusal = rxText("该处方是冲销处方,不能直接记账,入口不对!");
            return out;
        }
        if (r.str(u"BRXM00").trimmed() != first.str(u"BRXM00").trimmed()) {
            out.refusal = rxText("不是同一个病人的处方，不能一起记账！");
            return out;
        }
        if (r.str(u"GHH000").trimmed() != first.str(u"GHH000").trimmed()) {
            out.refusal = rxText("不是同一次挂号的处方，不能一起记帐！");
            return out;
        }
    }
    for (const QString& n : numbers)
        out.docs << n.trimmed();
    // The first row can speak for all, since the loop has shown that they share the name and the
    // registration number.
    pickVisit(db, first, out);
    return out;
}

// Works like pickPrescriptions for a single slip; kind "1" tells the two sorts of bill apart.
BillNumberPick pickSlip(db::Connection& db, const QString& typed)
{
    BillNumberPick out;
    out.kind = QStringLiteral("1");
    if (typed.trimmed().isEmpty()) {
        out.refusal = rxText("请输入要收费的医技单号!");
        return out;
    }
    bool number = false;
    // Text that is no number skips the query and gets the same refusal as an unknown slip.
    const qint64 slip = typed.trimmed().toLongLong(&number);
    const db::ResultSet rows = number ? db.query(rxText("SELECT * FROM VW_SF_YJYW00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}})
                                      : db::ResultSet();
    if (rows.empty()) {
        out.refusal = rxText("系统查找不到满足条件的要收费的医技单信息!");
        return out;
    }
    // The number is taken from the row, not from the typed text, so "007" is passed on as "7".
    out.docs << QString::number(rows.first().integer(u"YJDJH0"));
    pickVisit(db, rows.first(), out);
    return out;
}

// Describes the patient and visit for charging. For a loose prescription with a free registration
// it relies on what save() left behind, so it has to be called after a successful save.
RxHandOver RxDesk::handOver(const RxForm& form, const QString& rxNo)
{
    RxHandOver h;
    h.rxNo = rxNo;
    if (m_policy.loose) {
        h.name = form.patientName.trimmed();
        h.editableName = true;
        // A loose prescription is stored without a birth date, so a fixed one is handed on.
        h.birthDate = rxText("20010101");
        // FreeRegNo is filled by the free registration in save(). Without it the prescription goes
        // on as unregistered, with no patient or registration number.
        if (m_policy.freeRegistration && !FreeRegNo.isEmpty()) {
            h.patientId = m_freeRegPatient;
            h.regNo = FreeRegNo;
            h.regDeptName = form.departmentText.trimmed();
            h.visitDeptName = form.departmentText.trimmed();
            h.visitDeptId = form.departmentId ? QString::number(*form.departmentId) : QString();
            h.visitDoctorName = form.doctorText.trimmed();
            h.visitDoctorId = form.doctorId ? QString::number(*form.doctorId) : QString();
            h.regKindName = rxText("免费号");
            h.looseRxFlag = QStringLiteral("1");
        } else {
            h.regKindName = rxText("未挂号");
        }
        return h;
    }
    // The registration is read again instead of being taken from visit, which save() does not
    // refresh when a doctor change moves it to another department.
    const db::ResultSet v = m_db.query(rxText("SELECT * FROM VW_SF_BRGH00 WHERE SFYY00 = 'N' AND GHH000 = :no"),
                                       {{QStringLiteral("no"), visit.regNo}});
    // If the registration is gone or cancelled, only the prescription number is handed on.
    if (v.empty())
        return h;
    const RxHandOver filled = handOverFromRegistration(v.first());
    h = filled;
    // The assignment above replaced the whole form, so the number has to be set again.
    h.rxNo = rxNo;
    const db::ResultSet ins = m_db.query(rxText("SELECT B.YBID00, B.YBKH00, A.LBBH00 FROM SF_BRXXB0 A, BM_BRXXB0 B WHERE A.BRID00 = B.BRID00 "
                                                "AND A.SFYY00 = 'N' AND A.GHH000 = :no"),
                                         {{QStringLiteral("no"), visit.regNo}});
    if (!ins.empty()) {
        h.insCardNo = ins.first().str(u"YBKH00").trimmed();
        const QString insId = ins.first().str(u"YBID00").trimmed();
        // The card counts as read only with a real insurance id, neither blank nor "0", and an
        // account class of 0.
        h.insCardRead = !insId.isEmpty() && insId != u"0" && ins.first().integer(u"LBBH00") == 0;
    }
    return h;
}

} // namespace his::charge
