/*
 * Registers six patients through the stored procedure SP_SF_BRGHXX and then adds to some of the
 * visits what sets them apart: an insurer's registration number, an order, or a bank card payment.
 * A seventh patient gets a card and an inpatient row but no visit. Patients and the account
 * balance must be in place before the bookings, and the additions come after them, since they find
 * their visit by the number the booking returns. Specialties and a staff registration class close
 * the set.
 */
#include "RegistrationChangeDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace his::registration {

namespace {

// Passing onAccount sends AS_CZBZ00 '0' instead of '1'. The result is the registration number the
// procedure gives; a refusal throws.
QString bookChangeDemoVisit(db::Connection& c, qint64 patient, bool onAccount)
{
    db::StoredProc p(c, S("SP_SF_BRGHXX"));
    p.set(S("AD_BRID00"), patient);
    p.set(S("AS_GHLBMC"), S("普通门诊"));
    p.set(S("AS_FBMC00"), c.queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = 1")).toString());
    p.set(S("AS_XM0000"), S("病人"));
    // The sum without grouping gives one row even when no item matches, so first() has a row, and
    // COALESCE turns its null into 0. The class name must be the one passed in AS_GHLBMC.
    const Money fee = c.query(S("SELECT COALESCE(SUM(SFJE00), 0) AS JE FROM VW_SF_GHF000 WHERE GHLBMC = '普通门诊' AND SFYY00 = 'N'"))
                          .first()
                          .money(u"JE");
    p.set(S("AD_GHF000"), fee);
    p.set(S("AD_ZFJE00"), fee);
    p.set(S("AD_GHKS00"), c.queryValue(S("SELECT MIN(BMBH00) FROM BM_BMBM00")).toInt());
    p.set(S("AD_GHY000"), 1002);
    p.set(S("AS_GHYXM0"), S("李华"));
    p.set(S("AS_CZBZ00"), onAccount ? S("0") : S("1"));
    p.execProc();
    // A message that is not blank means the procedure refused. Nothing here catches the error, so
    // one refused booking ends this seeder.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty())
        throw db::DbError::refusal(p.str(S("AS_YHMSG0")));
    return p.str(S("AS_GHH000"));
}

} // namespace

void seedRegistrationChangeDemoData(db::Connection& c)
{
    const struct { qint64 id; const char* record; const char* name; const char* sex; } patients[] = {
        {932001, "GH932001", "冯现金", "男"}, {932002, "GH932002", "褚账户", "女"}, {932003, "GH932003", "卫复诊", "男"},
        {932004, "GH932004", "蒋医保", "女"}, {932005, "GH932005", "沈医技", "男"}, {932006, "GH932006", "韩住院", "女"},
        {932007, "GH932007", "杨刷卡", "男"}};
    for (const auto& p : patients)
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00) "
                 "VALUES (:id, :blh, :xm, :xb, '19700101', 1, '0', '0', '0', '复诊')"),
               {{S("id"), p.id}, {S("blh"), S(p.record)}, {S("xm"), S(p.name)}, {S("xb"), S(p.sex)}});
    c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('66932002', 932002, '1'), ('66932006', 932006, '1')"));
    // The balance of 200 is written before patient 932002 is booked on account below.
    c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (932002, 1, 200, 200, 0, 0)"));
    bookChangeDemoVisit(c, 932001, false);
    bookChangeDemoVisit(c, 932002, true);
    bookChangeDemoVisit(c, 932003, false);
    const QString insured = bookChangeDemoVisit(c, 932004, false);
    c.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'DEMO-GH-932004' WHERE GHH000 = :no"), {{S("no"), insured}});
    const QString withOrder = bookChangeDemoVisit(c, 932005, false);
    c.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES (932005, 932005, :no, '0', 0, 1, '0')"),
           {{S("no"), withOrder}});
    c.exec(S("INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, RYRQ00) VALUES (932006, 932006, '20261201')"));
    // 杨刷卡 paid his registration by bank card at the terminal: the payment row names the sale's
    // reference, which the journal holds as paid in.
    const QString byCard = bookChangeDemoVisit(c, 932007, false);
    // The booking wrote the payment, so its number and amount are read back: from the visit number
    // to GHID00, to the settlement with that MZID00, to the payment with its JZDH00. Both rows
    // below reuse them and so agree with the booked fee.
    const db::Row paid = c.query(S("SELECT j.DJH000, j.JFJE00 FROM SF_BRJFB0 j JOIN SF_JZB000 z ON z.JZDH00 = j.JZDH00 JOIN SF_BRXXB0 r "
                                   "ON r.GHID00 = z.MZID00 WHERE r.GHH000 = :no"),
                                 {{S("no"), byCard}})
                             .first();
    c.exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSBH, ZFFSMC, ZFJE00, YHKH00, CZY000, CZYXM0) VALUES (:doc, 1, 8, '银行卡', :je, "
             "'DM9320070001', 1002, :czy)"),
           {{S("doc"), paid.value(u"DJH000")}, {S("je"), paid.money(u"JFJE00")}, {S("czy"), S("李华")}});
    // XTCKH0 repeats the DM9320070001 stored as YHKH00 above; the two must match.
    c.exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, BRXM00, CZY000, CZYXM0, JYLX00, SKJE00, JYJE00, MISLSH, JYRQ00, XTCKH0, ZDLSH0, "
             "FKHMC0, ZT0000, DJH000, JFJE00) VALUES (:id, 932007, '杨刷卡', 1002, :czy, '00', :je, :je, '932007', '1216', "
             "'DM9320070001', '932007', :bank, '1', :doc, :je)"),
           {{S("id"), c.nextValue(S("SQ_SF_POSLSZ_XTGZH0"))}, {S("czy"), S("李华")}, {S("je"), paid.money(u"JFJE00")},
            {S("bank"), S("工商银行")}, {S("doc"), paid.value(u"DJH000")}});
    const std::tuple<int, const char*, const char*> specialties[] = {{1, "心血管专科", "XXGZK"}, {2, "消化专科", "XHZK"},
                                                                     {3, "糖尿病专科", "TNBZK"}};
    for (const auto& [id, name, py] : specialties)
        c.exec(S("INSERT INTO BM_ZKMC00 (ZKBM00, ZKMC00, PYSM00, WBSM00) VALUES (:id, :mc, :py, :py)"),
               {{S("id"), id}, {S("mc"), S(name)}, {S("py"), S(py)}});
    const qint64 staffClass = 932;
    c.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (:lb, '职工门诊', 0, 'Y')"), {{S("lb"), staffClass}});
    // The department is copied by its name, so no row results unless 内科门诊 exists. The class number
    // and name repeat the class inserted above.
    c.exec(S("INSERT INTO BM_ZGLBKS (KSGHID, BMBH00, BMMC00, LBBH00, LBMC00, YQBZ00) SELECT :id, BMBH00, BMMC00, :lb, '职工门诊', 1 "
             "FROM BM_BMBM00 WHERE BMMC00 = '内科门诊'"),
           {{S("id"), c.nextValue(S("SQ_BM_KSGHDY_KSGHID"))}, {S("lb"), staffClass}});
}

} // namespace his::registration
