/*
 * Merges patients' invoices into public-medical slips, keeps the classes and certificate heads
 * used for them, and fetches the reports. A slip class lists the patient classes whose invoices it
 * accepts. For a merge, LoadOpenSlip finds a slip with room, AvailableInvoices offers what may be
 * added, and SaveSlipGroup writes the slip anew with a group number; MergedSlips and the two line
 * queries read the result. The reports run a procedure through RunStatisticsBatch and then select
 * that batch's rows by its id. Writes sit in a SaveScope and count only once commit is reached.
 */
#include "PublicMedicalSlips.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"
#include "server/tables/InvoiceUsage.h"

#include <stdexcept>

namespace his::accounts {

std::vector<PatientClass> PatientClasses(db::Connection& db)
{
    std::vector<PatientClass> out;
    for (const db::Row& r : db.query(S("SELECT YBLB00, YBMC00, FBBH00 FROM IC_YBBRLB ORDER BY FBBH00, YBLB00")))
        out.push_back({r.str(u"YBLB00").trimmed(), int(r.integer(u"FBBH00")), r.str(u"YBMC00")});
    return out;
}

// The table has a row for each patient class of a slip class, so DISTINCT is what reduces them to
// one row per slip class.
db::ResultSet SlipClassList(db::Connection& db)
{
    return db.query(S("SELECT DISTINCT HZDLB0, HZDMC0, HZDWB0, HZDPY0 FROM BM_GYFPHZ WHERE SFYX00 = 'Y' ORDER BY HZDLB0"));
}

// The codes are trimmed just as in PatientClasses, so the pairs can be compared with that list
// even when the columns are padded. Both parts are needed, because a patient class is identified
// by code and fee class together.
std::vector<std::pair<QString, int>> SlipClassMembers(db::Connection& db, qint64 classId)
{
    std::vector<std::pair<QString, int>> out;
    for (const db::Row& r : db.query(S("SELECT BRLB00, FBBH00 FROM BM_GYFPHZ WHERE HZDLB0 = :id AND SFYX00 = 'Y'"), {{S("id"), classId}}))
        out.emplace_back(r.str(u"BRLB00").trimmed(), int(r.integer(u"FBBH00")));
    return out;
}

// Writes one procedure call per ticked patient class. Mode "1" creates a class under a new number;
// the other modes keep e.id. Check saved for the outcome: id may be filled in although the save
// failed.
SlipClassSave SaveSlipClass(db::Connection& db, const SlipClassEntry& e)
{
    SlipClassSave out;
    // Refused before anything is touched. With mode "2" an empty list would otherwise delete the
    // class's rows and write none back.
    if (e.ticked.empty()) {
        out.box = S("该记帐单所包含的病人类别不能为空,请重新选择！");
        return out;
    }
    db::SaveScope save(db);
    out.id = e.mode == u"1" ? db.nextValue(S("SQ_BM_GYFPHZ_HZDLB0_ID0000")) : e.id;
    // An edit clears the class first, so patient classes no longer ticked disappear; the calls
    // below write the remaining ones again.
    if (e.mode == u"2")
        db.exec(S("DELETE FROM BM_GYFPHZ WHERE HZDLB0 = :id"), {{S("id"), out.id}});
    for (const PatientClass& c : e.ticked) {
        db::StoredProc p(db, S("SP_SF_GYBRJZD_EDIT00"));
        p.set(S("AD_LBBH00"), out.id);
        p.set(S("AS_LBMC00"), e.name.trimmed());
        p.set(S("AS_PY0000"), e.pinyin.trimmed());
        p.set(S("AS_WB0000"), e.wubi.trimmed());
        p.set(S("AS_YBBRLB"), c.code);
        p.set(S("AS_FBBH00"), c.feeClass);
        p.set(S("AS_CZBZ00"), e.mode);
        p.execProc();
        // The procedure reports failure through this text, not by an exception. Blank text means
        // the call succeeded.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            out.message = p.str(S("AS_YHMSG0"));
            out.detail = p.str(S("AS_SYSMSG"));
            return out;   // the save rolls back: no call of this save stays
        }
    }
    save.commit();
    out.saved = true;
    return out;
}

db::ResultSet CertificateHeads(db::Connection& db)
{
    // Joined on code and fee class together; on the code alone, a head would be listed once for
    // each fee class sharing it.
    return db.query(S("SELECT A.YBMC00, B.BRLB00, B.ZTBH00, B.WHR000, B.SFYX00, B.FBBH00 FROM IC_YBBRLB A, BM_GYZTWH B "
                      "WHERE A.YBLB00 = B.BRLB00 AND A.FBBH00 = B.FBBH00 ORDER BY B.BRLB00, B.ZTBH00"));
}

// Refusals return a message with the name of the edit it belongs to, before a save is opened. The
// third value is true only when a row was written.
HeadSave AddCertificateHead(db::Connection& db, const QString& patientClass, int feeClass, const QString& head,
                            qint64 operatorId)
{
    if (patientClass.trimmed().isEmpty() || feeClass < 0)
        return {S("请先选择病人类别!"), S("EditBRLB")};
    if (head.isEmpty())
        return {S("请输入病人的证头号!"), S("EditZT")};
    // Measured after trimming, as the head is stored trimmed: five characters with blanks around
    // them are accepted.
    if (head.trimmed().size() > 5)
        return {S("病人的证头号不能超过5位!请重新输入病人的证头号"), S("EditZT")};
    const db::Params key{{S("lb"), patientClass.trimmed()}, {S("fb"), feeClass}, {S("zt"), head.trimmed()}};
    db::SaveScope save(db);
    // A head already present gives the empty result, with neither a message nor the true of a
    // written row, so the caller can tell it from both other outcomes.
    if (!db.query(S("SELECT 1 FROM BM_GYZTWH WHERE BRLB00 = :lb AND FBBH00 = :fb AND ZTBH00 = :zt"), key).empty())
        return {};
    db::Params p = key;
    p.push_back({S("whr"), operatorId});
    db.exec(S("INSERT INTO BM_GYZTWH (BRLB00, ZTBH00, WHR000, SFYX00, FBBH00) VALUES (:lb, :zt, :whr, 'Y', :fb)"), p);
    save.commit();
    return {QString(), QString(), true};
}

// The class is trimmed but the head is matched exactly as passed, so pass ZTBH00 as
// CertificateHeads lists it. Removing a head that is not there does nothing.
void RemoveCertificateHead(db::Connection& db, const QString& patientClass, int feeClass, const QString& head)
{
    db::SaveScope save(db);
    db.exec(S("DELETE FROM BM_GYZTWH WHERE BRLB00 = :lb AND FBBH00 = :fb AND ZTBH00 = :zt"),
            {{S("lb"), patientClass.trimmed()}, {S("fb"), feeClass}, {S("zt"), head}});
    save.commit();
}

int SlipInvoiceLimit(db::Connection& db)
{
    bool ok = false;
    const int limit = db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_JZDFPS'")).toString().trimmed().toInt(&ok);
    // A setting that is absent, blank or not a number gives 50; any whole number is taken as it
    // is.
    return ok ? limit : 50;
}

QString CheckMergeMonth(const QString& month, const QDate& serverDate)
{
    // The month is expected as "yyyy-MM", so the two characters from index 5 are its number:
    // "2024-13" is refused here.
    if (month.mid(5, 2) > S("12"))
        return S("月份无效");
    // Comparing as text works because year and month have fixed widths. In the server's current
    // month the merge is still allowed; the month after is refused.
    if (month > serverDate.toString(S("yyyy-MM")))
        return S("合并年月不能是未来时间");
    return {};
}

// Leaves out the separator: "2024-05" becomes "202405".
QString MergeMonthDigits(const QString& month) { return month.left(4) + month.mid(5, 2); }

namespace {

GroupInvoice groupInvoiceOf(const db::Row& r)
{
    GroupInvoice g;
    g.serial = r.integer(u"PJH000");
    g.number = r.str(u"FPBH00");
    g.record = r.str(u"BRBLH0");
    g.registration = r.str(u"GHH000");
    g.name = r.str(u"BRXM00");
    g.certificate = r.str(u"BRGFZH");
    g.sex = r.str(u"BRXB00");
    g.date = r.str(u"FPDYRQ");
    g.time = r.str(u"FPDYSJ");
    g.operatorName = r.str(u"CZYXM0");
    g.amount = r.money(u"BRZJE0");
    g.patient = r.integer(u"BRID00");
    return g;
}

// groupInvoiceOf reads its fields by these names, and LoadOpenSlip and ReadGroupInvoice both
// select this list. A field added there needs its column added here.
const char* const GroupInvoiceColumns = "PJH000, FPBH00, BRBLH0, GHH000, BRXM00, BRGFZH, BRXB00, FPDYRQ, FPDYSJ, CZYXM0, BRZJE0, BRID00";

} // namespace

OpenSlip LoadOpenSlip(db::Connection& db, qint64 classId, const QString& month6, int limit)
{
    OpenSlip out;
    // Looks only at the slip with the highest number of this class and month; an earlier one with
    // room left is not taken up again.
    const db::ResultSet head = db.query(S("SELECT FPZS00, GYJZD0 FROM SF_GYJZDH WHERE GYJZD0 = (SELECT MAX(GYJZD0) FROM SF_GYJZDH "
                                          "WHERE JZDLB0 = :lb AND FPNY00 = :ny)"),
                                        {{S("lb"), classId}, {S("ny"), month6}});
    // With a limit of 50, a slip holding 49 invoices is reopened and one holding 50 is not. A full
    // slip and no slip at all give the same empty result, which makes the next merge start a new
    // slip.
    if (head.empty() || head.first().integer(u"FPZS00") >= limit)
        return out;
    out.id = head.first().integer(u"GYJZD0");
    for (const db::Row& r : db.query(S("SELECT %1 FROM VW_SF_FP0000 WHERE GYJZD0 = :id ORDER BY PJH000").arg(S(GroupInvoiceColumns)),
                                     {{S("id"), out.id}}))
        out.invoices.push_back(groupInvoiceOf(r));
    return out;
}

db::ResultSet AvailableInvoices(db::Connection& db, const AvailableFilter& f)
{
    QString sql = S("SELECT 'N' AS FLAG00, A.PJH000, A.FPBH00, A.BRBLH0, A.GHH000, A.BRXM00, A.BRXB00, A.BRGFZH, A.BRZJE0, A.CZYXM0, "
                    "A.FPDYRQ, A.FPDYSJ, A.GYJZD0, A.JZDH00, A.FZPJH0, A.BRID00, A.MZID00, A.DYBZ00, A.PJZT00 "
                    "FROM VW_SF_FP0000 A, BM_BRXXB0 B, BM_GYFPHZ C WHERE A.PJZT00 = '0'");
    db::Params p{{S("ks"), f.from}, {S("js"), f.to}, {S("lb"), f.classId}};
    // The open slip's own invoices are offered as well as the free ones, because SaveSlipGroup
    // empties that slip and fills it again.
    if (f.openSlip >= 1) {
        sql += S(" AND (A.GYJZD0 = 0 OR A.GYJZD0 = :open)");
        p.push_back({S("open"), f.openSlip});
    } else {
        sql += S(" AND A.GYJZD0 = 0");
    }
    sql += S(" AND A.FPDYRQ >= :ks AND A.FPDYRQ <= :js AND C.HZDLB0 = :lb");
    if (!f.operatorName.trimmed().isEmpty()) {
        sql += S(" AND A.CZYXM0 = :czy");
        p.push_back({S("czy"), f.operatorName.trimmed()});
    }
    if (!f.certificate.trimmed().isEmpty()) {
        // The "*" after the certificate lets "123*" match only "123"; the typed text stays literal.
        sql += S(" AND COALESCE(B.BRGFZH, '') || '*' LIKE :gfzh ESCAPE '\\'");
        p.push_back({S("gfzh"), db::escapeLike(f.certificate.trimmed()) + S("%")});
    }
    // This ties an invoice to the slip class: its patient's code and fee class must both match an
    // active member row of the class chosen by :lb.
    sql += S(" AND A.BRID00 = B.BRID00 AND B.YBLB00 = C.BRLB00 AND B.FBBH00 = C.FBBH00 AND C.SFYX00 = 'Y'");
    // Leaves out the invoices the caller already has in its list. Each gets its own parameter,
    // :l0, :l1 and so on; an empty list adds no condition.
    for (size_t i = 0; i < f.listed.size(); ++i) {
        sql += S(" AND A.PJH000 <> :l%1").arg(i);
        p.push_back({S("l%1").arg(i), f.listed[i]});
    }
    return db.query(sql + S(" ORDER BY A.PJH000"), p);
}

std::optional<GroupInvoice> ReadGroupInvoice(db::Connection& db, qint64 serial)
{
    const db::ResultSet r = db.query(S("SELECT %1 FROM VW_SF_FP0000 WHERE PJH000 = :pj").arg(S(GroupInvoiceColumns)), {{S("pj"), serial}});
    if (r.empty())
        return std::nullopt;
    return groupInvoiceOf(r.first());
}

int LastGroupNumber(db::Connection& db, qint64 classId, const QString& month6)
{
    // Numbers run per class and month. Without a slip yet MAX is NULL and becomes 0, so the first
    // group gets number 1.
    return int(db.queryValue(S("SELECT COALESCE(MAX(ZH0000), 0) FROM SF_GYJZDH WHERE JZDLB0 = :lb AND FPNY00 = :ny"),
                             {{S("lb"), classId}, {S("ny"), month6}})
                   .toInt());
}

// Pass the complete set of invoices the slip is to hold, including those LoadOpenSlip returned: an
// open slip is deleted and rebuilt under its old id from this list alone. Values of openSlip below
// 1 create a new slip.
qint64 SaveSlipGroup(db::Connection& db, qint64 openSlip, qint64 classId, const QString& month6, qint64 operatorId,
                     const std::vector<GroupInvoice>& invoices)
{
    db::SaveScope save(db);
    // Merges of one class wait for each other here, so a group number is never made twice.
    db.query(S("SELECT HZDLB0 FROM BM_GYFPHZ WHERE HZDLB0 = :lb") + db.dialect().forUpdate(), {{S("lb"), classId}});
    qint64 slip = openSlip;
    if (openSlip >= 1) {
        const db::Params id{{S("id"), openSlip}};
        db.exec(S("DELETE FROM SF_GYJZDH WHERE GYJZD0 = :id"), id);
        db.exec(S("DELETE FROM SF_GYZDMX WHERE GYJZD0 = :id"), id);
        tables::InvoiceUsage::clearSlip(db, openSlip);
    } else {
        slip = db.nextValue(S("SQ_SF_PJSYQK_GYJZD0"));
    }
    // Read after the delete above, so a reopened slip does not count its own old number. If it
    // held 7 and the next highest is 6, it gets 7 again; if another slip has reached 9, it becomes
    // 10.
    const int group = LastGroupNumber(db, classId, month6) + 1;
    const QDateTime now = db.serverNow();
    // The header starts with FPZS00 at 0, the column LoadOpenSlip compares with its limit.
    db.exec(S("INSERT INTO SF_GYJZDH (GYJZD0, JZDLB0, HBRQ00, HBSJ00, CZR000, DJZT00, DYBZ00, FPNY00, ZH0000, FPZS00) "
              "VALUES (:id, :lb, :rq, :sj, :czr, '0', '0', :ny, :zh, 0)"),
            {{S("id"), slip},
             {S("lb"), classId},
             {S("rq"), now.toString(S("yyyyMMdd"))},
             {S("sj"), now.toString(S("HH:mm:ss"))},
             {S("czr"), operatorId},
             {S("ny"), month6},
             {S("zh"), group}});
    for (const GroupInvoice& g : invoices) {
        db::StoredProc p(db, S("SP_SF_GYJZDHZ"));
        p.set(S("ad_GYJZD0"), slip);
        p.set(S("ad_PJH000"), g.serial);
        p.set(S("ad_JZDLB0"), classId);
        p.set(S("ad_BRID00"), g.patient);
        p.execProc();
        // A refusal throws, which leaves the save without commit: the invoices already added are
        // dropped and the deleted open slip is kept as it was. The invoice number is appended so
        // the user can see which one failed.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty())
            throw std::runtime_error((p.str(S("AS_YHMSG0")) + S(" ") + g.number).toStdString());
    }
    save.commit();
    return slip;
}

db::ResultSet MergedSlips(db::Connection& db, const QString& fromDate, const QString& fromTime, const QString& toDate,
                          const QString& toTime)
{
    // Date and time joined give one continuous span: from 08:00:00 on one day to 12:00:00 on the
    // next includes the night between, not two separate mornings.
    return db.query(S("SELECT JZDMC0, GYJZD0, HBRQ00, HBSJ00, CZR000, FPNY00, ZH0000 FROM VW_SF_JZD000 WHERE HBRQ00 >= :ks "
                      "AND HBRQ00 <= :js AND HBRQ00 || COALESCE(HBSJ00, '') >= :kss AND HBRQ00 || COALESCE(HBSJ00, '') <= :jss "
                      "ORDER BY GYJZD0"),
                    {{S("ks"), fromDate}, {S("js"), toDate}, {S("kss"), fromDate + fromTime}, {S("jss"), toDate + toTime}});
}

db::ResultSet SlipInvoiceLines(db::Connection& db, qint64 slipId)
{
    // A missing ZFBL00 counts as 1, so the patient pays that item in full. Items of 100 at 0.2 and
    // 50 without a rate give HJJE00 150, XJJE00 70 and ZZJE00 80. ZZJE00 is the difference of the
    // two rounded sums, not rounded by itself, so the printed parts add up to the total.
    return db.query(S("SELECT a.PJXH00, COALESCE(p.BRXM00, a.XM0000) AS XM0000, p.BRXB00 AS XB0000, COALESCE(ROUND(SUM(b.XMJE00), 2), 0) AS HJJE00, "
                      "COALESCE(ROUND(SUM(b.XMJE00 * COALESCE(b.ZFBL00, 1)), 2), 0) AS XJJE00, "
                      "COALESCE(ROUND(SUM(b.XMJE00), 2), 0) - COALESCE(ROUND(SUM(b.XMJE00 * COALESCE(b.ZFBL00, 1)), 2), 0) AS ZZJE00, "
                      "a.GYJZD0 FROM SF_PJSYQK a JOIN SF_PJSYMX b ON a.PJH000 = b.PJH000 LEFT JOIN BM_BRXXB0 p ON p.BRID00 = a.BRID00 "
                      "WHERE a.PJZT00 = '0' AND a.GYJZD0 = :id "
                      "GROUP BY a.PJXH00, COALESCE(p.BRXM00, a.XM0000), p.BRXB00, a.GYJZD0 ORDER BY a.PJXH00"),
                    {{S("id"), slipId}});
}

db::ResultSet SlipItemLines(db::Connection& db, qint64 slipId)
{
    // XMJZJE is worked out here as what remains of the item's amount after XMZFJE.
    return db.query(S("SELECT XMMC00, XMJE00, XMZFJE, XMJE00 - XMZFJE AS XMJZJE FROM SF_GYZDMX WHERE GYJZD0 = :id ORDER BY XMMC00"),
                    {{S("id"), slipId}});
}

} // namespace his::accounts

namespace his::accounts {

std::pair<QString, QString> SearchCodesOf(db::Connection& db, const QString& name)
{
    db::StoredProc proc(db, S("SP_YK_GETPYWB"));
    proc.set(S("P_HZ"), name);
    proc.execProc();
    // The two codes are told apart by position alone: P_PY first, P_WB second.
    return {proc.str(S("P_PY")), proc.str(S("P_WB"))};
}

} // namespace his::accounts

namespace his::accounts {

namespace {

// Builds the tail of a select list: "GHKS", 2 and "SUM(A.%1)" give ", SUM(A.GHKS01),
// SUM(A.GHKS02)". The leading comma means at least one column must stand before it.
QString numberedColumns(const char* prefix, int count, const QString& form)
{
    QString out;
    for (int i = 1; i <= count; ++i)
        out += S(", ") + form.arg(S(prefix) + QString::number(i).rightJustified(2, u'0'));
    return out;
}

db::Params statInputs(const StatPeriod& p)
{
    return {{S("AS_KSRQ00"), p.fromDate}, {S("AS_KSSJ00"), p.fromTime}, {S("AS_JSRQ00"), p.toDate}, {S("AS_JSSJ00"), p.toTime}};
}

// " IN (:k0, :k1, ...)" over the values, bound into `params`.
QString inList(const QString& name, const QVariantList& values, db::Params& params)
{
    // Callers leave the condition out when nothing is chosen, as an empty list would produce " IN
    // ()". Strings are bound as text and other values as whole numbers, so each fits the column it
    // is compared with.
    QStringList marks;
    for (const QVariant& v : values) {
        marks << S(":%1%2").arg(name).arg(marks.size());
        params.push_back({marks.last().mid(1), v.typeId() == QMetaType::QString ? db::Value(v.toString()) : db::Value(v.toLongLong())});
    }
    return S(" IN (") + marks.join(S(", ")) + S(")");
}

} // namespace

slips::BatchRun SlipHeadStatistics(db::Connection& db, const StatPeriod& p, const QStringList& heads)
{
    return slips::RunStatisticsBatch(db, S("SP_SF_GYJZDTJZT"), statInputs(p), [&](qint64 batch) {
        db::Params params{{S("id"), batch}};
        QVariantList values;
        for (const QString& h : heads)
            values << h;
        // Built before the query because inList also adds to params. Both halves of the UNION use
        // the same text and parameters, so the total covers exactly the chosen heads.
        const QString chosen = heads.isEmpty() ? QString() : S(" AND A.GHRQ00") + inList(S("zt"), values, params);
        return db.query(S("SELECT CASE WHEN A.GHRQ00 = '9999' THEN '合  计' ELSE A.GHRQ00 END AS FZHMC0, A.GHKS50, A.XMHJ00, A.GHKS51, "
                          "(A.XMHJ00 - A.GHKS51) AS SJJZ00")
                            + numberedColumns("GHKS", 30, S("A.%1")) + S(" FROM BM_GHKSTJ A WHERE A.ID0000 = :id") + chosen
                            + S(" UNION ALL SELECT '合  计', SUM(A.GHKS50), SUM(A.XMHJ00), SUM(A.GHKS51), (SUM(A.XMHJ00) - SUM(A.GHKS51))")
                            + numberedColumns("GHKS", 30, S("SUM(A.%1)")) + S(" FROM BM_GHKSTJ A WHERE A.ID0000 = :id") + chosen
                            + S(" GROUP BY A.ID0000"),
                        params);
    });
}

slips::BatchRun SlipGroupStatistics(db::Connection& db, const StatPeriod& p, const std::vector<qint64>& classes)
{
    return slips::RunStatisticsBatch(db, S("SP_SF_GYJZDTJZB"), statInputs(p), [&](qint64 batch) {
        db::Params params{{S("id"), batch}};
        QVariantList values;
        for (qint64 c : classes)
            values << c;
        const QString chosen = classes.empty() ? QString() : S(" AND B.JZDLB0") + inList(S("lb"), values, params);
        // Shared by the detail rows and the total so that both see the same selection. Once
        // classes are chosen, rows without a slip header drop out, since their JZDLB0 is NULL.
        const QString from = S(" FROM BM_YYSFTJ A LEFT JOIN SF_GYJZDH B ON A.SFXM51 = B.GYJZD0 WHERE A.ID0000 = :id") + chosen;
        return db.query(S("SELECT CASE WHEN A.BMBH00 = 9999 THEN '合  计' ELSE CAST(B.ZH0000 AS TEXT) END AS FZHMC0, A.SFXM50, A.XMHJ00, "
                          "A.YPHJ00, (A.XMHJ00 - A.YPHJ00) AS SJJZ00")
                            + numberedColumns("SFXM", 30, S("A.%1")) + from
                            + S(" UNION ALL SELECT '合  计', SUM(A.SFXM50), SUM(A.XMHJ00), SUM(A.YPHJ00), (SUM(A.XMHJ00) - SUM(A.YPHJ00))")
                            + numberedColumns("SFXM", 30, S("SUM(A.%1)")) + from + S(" GROUP BY A.ID0000"),
                        params);
    });
}

// Turns the rows of SlipGroupStatistics into cards and relies on its column order: 0 to 4 hold the
// group number, count, total, self-paid and charged amounts, and the items start at 5. The columns
// list must line up with the rows by index.
SlipCards GroupCards(const db::ResultSet& rows, const std::vector<slips::StatColumn>& columns)
{
    SlipCards out;
    if (rows.empty())
        return out;
    // NULL becomes empty text and column 1 a whole number; other numeric values get two decimals,
    // and the rest is shown as it is.
    const auto text = [](const db::Row& r, int c) {
        const db::Value v = r.at(c);
        if (v.isNull())
            return QString();
        if (c == 1)
            return QString::number(v.toInt());   // the count
        const bool number = std::holds_alternative<Money>(v.variant()) || std::holds_alternative<double>(v.variant())
                            || std::holds_alternative<std::int64_t>(v.variant());
        return number ? v.toMoney().toString(2) : v.toString();
    };
    // The last row is taken as the total. An item column counts as used when it is visible and has
    // a value there.
    const db::Row& total = rows[rows.size() - 1];
    for (int c = 5; c < int(columns.size()); ++c)
        if (!columns[size_t(c)].hidden && !total.at(c).isNull())
            ++out.columns;
    // The total row gets a card too. Items that are NULL in a row are left out of its card, so a
    // card can hold fewer items than out.columns.
    for (const db::Row& r : rows) {
        SlipCard card;
        card.heading = S("组号:") + text(r, 0) + S("    记帐单数量：") + text(r, 1) + S("    单位:元");
        for (int c = 5; c < int(columns.size()); ++c)
            if (!columns[size_t(c)].hidden && !r.at(c).isNull())
                card.items.emplace_back(columns[size_t(c)].caption, text(r, c));
        card.totals = S("总金额:") + text(r, 2) + S(" 自付金额：") + text(r, 3) + S(" 实际记帐：") + text(r, 4);
        out.cards.push_back(card);
    }
    return out;
}

slips::BatchRun ReimbursementTable(db::Connection& db, const QString& from, const QString& to, bool provincial)
{
    return slips::RunStatisticsBatch(db, S("SP_SF_GYFYHZ_BXB000"),
                                     {{S("AS_KSRQ00"), from}, {S("AS_JSRQ00"), to}, {S("AS_TJLB00"), provincial ? S("0") : S("1")}},
                                     [&](qint64 batch) {
                                         // The row with BMBH00 9999999999 is labelled as the
                                         // total. The LEFT JOIN keeps it although it needs no
                                         // patient of that number, and XH0000 sets the order of
                                         // the rows.
                                         return db.query(S("SELECT CASE WHEN A.BMBH00 = 9999999999 THEN '合计' "
                                                           "ELSE B.BRXM00 END AS BRXM00, B.BRGFZH AS GFZH00, A.SFXM78, A.YPHJ00, A.SFXM01, A.SFXM02, "
                                                           "A.SFXM03, A.XMHJ00, A.SFXM79, A.SFXM80 FROM BM_YYSFTJ A LEFT JOIN BM_BRXXB0 B "
                                                           "ON A.BMBH00 = B.BRID00 WHERE A.ID0000 = :lvID0000 ORDER BY A.XH0000"),
                                                         {{S("lvID0000"), batch}});
                                     });
}

slips::BatchRun UnitSlipSummary(db::Connection& db, const QString& from, const QString& to, int level)
{
    return slips::RunStatisticsBatch(db, S("SP_SF_TYDWHZ_BB0000"), {{S("AS_KSRQ00"), from}, {S("AS_JSRQ00"), to}, {S("AS_JBMC00"), level}},
                                     [&](qint64 batch) {
                                         // Ordering by BMBH00 puts the total, numbered 9999999999,
                                         // after patients with smaller numbers. Columns SFXM01 to
                                         // SFXM77 follow the named ones; SFXM78 to SFXM80 are
                                         // already selected among those.
                                         return db.query(S("SELECT CASE WHEN A.BMBH00 = 9999999999 THEN '合计' ELSE B.BRXM00 END AS BRXM00, "
                                                           "B.BRZJBH, A.XMHJ00, A.SFXM80, A.SFXM79, A.SFXM78, A.BMBH00, A.YPHJ00")
                                                             + numberedColumns("SFXM", 77, S("A.%1"))
                                                             + S(" FROM BM_YYSFTJ A LEFT JOIN BM_BRXXB0 B ON A.BMBH00 = B.BRID00 "
                                                                 "WHERE A.ID0000 = :lvID0000 ORDER BY A.BMBH00"),
                                                         {{S("lvID0000"), batch}});
                                     });
}

// Finds the heading of a numbered column of UnitSlipSummary; pass the same level, as it decides
// which table gives the name. An unknown number gives an empty text.
QString UnitSummaryCaption(db::Connection& db, const QString& column, int level)
{
    // "SFXM05" gives "05", which is bound as text with its zero. Three or more characters after
    // the first four, as in "SFXM105", give no caption.
    const QString number = column.mid(4, 4);
    if (number.size() >= 3)
        return {};
    const QString sql = level == 1 ? S("SELECT A.HSXMMC AS XMMC00 FROM VW_BM_YJHSXM A WHERE A.YJHSBH = :bh")
        : level == 2             ? S("SELECT A.HSXMMC AS XMMC00 FROM VW_BM_EJHSXM A WHERE A.XSXLH0 = :bh")
                                 : S("SELECT XMMC00 FROM BM_FPXM00 WHERE BH0000 = :bh");
    // Where several names share a number, sorting before LIMIT 1 makes the choice the same on each
    // call.
    const db::ResultSet r = db.query(sql + S(" ORDER BY 1 LIMIT 1"), {{S("bh"), number}});
    return r.empty() ? QString() : r.first().str(u"XMMC00");
}

} // namespace his::accounts
