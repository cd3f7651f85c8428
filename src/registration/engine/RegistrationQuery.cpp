/*
 * Searches the registrations and prepares the reprint of one slip. registrationQueryCondition
 * turns the criteria into SQL text plus named parameters, and loadRegistrationResults puts that
 * text into both the list and its total row, so the two cover the same registrations.
 * registrationFeeStatus then sums the fee column of the loaded rows. ReprintRegistrationSlip
 * stands apart: it starts from a registration number, reads its receipt and fills the slip values,
 * and writes through a stored procedure only for slip type "9".
 */
#include "RegistrationQuery.h"

#include "common/engine/DateConversions.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"

namespace his::registration {

namespace {

// The columns of the list, the registration view's and what the visit and its patient add.
const char* const QueryColumns =
    "v.YBMC00, v.GHID00, v.BRBLH0, v.GHH000, v.YBGHH0, v.GHLB00, v.GHLBMC, v.BRID00, v.SFCZMC, v.XM0000, p.BRDH00, p.BRLXDH, "
    "v.XB0000, v.CSRQ00, v.FBBH00, v.FBMC00, v.LBBH00, v.JFLBMC, v.GFZH00, v.GHRQ00, v.GHSJ00, v.GHY000, v.GHYXM0, v.GHKS00, "
    "v.GHKSMC, v.JZYS00, v.JZYSXM, v.THRQ00, v.THSJ00, v.THY000, v.THYXM0, v.SFYY00, v.THBZ00, v.GHYXTS, v.HZLB00, v.HZLBMC, "
    "v.NLYDMC, v.DJH000, p.BRJTDZ, (SELECT r.HZSJD0 FROM SF_BRXXB0 r WHERE r.GHID00 = v.GHID00) AS HZSJD0, "
    "(SELECT s.PJH000 FROM SF_BRFY00 b JOIN SF_JZB000 s ON s.JZDH00 = b.JZDH00 WHERE b.DJH000 = v.DJH000) AS PJH000, "
    "(SELECT COALESCE(SUM(f.HJJE00), 0) FROM SF_BRFY00 f WHERE f.MZH000 = v.GHH000) AS FYHJJE";

// Values are bound as parameters and never joined into the SQL; `name` must be the placeholder
// used in `sql`. A blank value adds nothing, so an empty criterion does not narrow the list. With
// `like`, "张" is bound as "%张%", with `prefix` as "张%"; `like` wins if both are set. The value
// itself is bound untrimmed.
void addCondition(RegistrationCondition& c, const QString& value, const char* sql, const char* name, bool like = false,
                  bool prefix = false)
{
    if (value.trimmed().isEmpty())
        return;
    c.sql += S(sql);
    c.params.push_back({S(name), like ? S("%") + value + S("%") : prefix ? value + S("%") : value});
}

} // namespace

// Each piece begins with " and", so the result can only follow an existing WHERE condition. The
// registration dates are the one filter that is always present, both ends included; as yyyyMMdd
// text they sort in date order. Each placeholder name must stay unique within the condition.
RegistrationCondition registrationQueryCondition(const RegistrationQueryCriteria& q)
{
    RegistrationCondition c;
    c.sql = S(" and v.GHRQ00 >= :from and v.GHRQ00 <= :to");
    c.params = {{S("from"), q.from.toString(S("yyyyMMdd"))}, {S("to"), q.to.toString(S("yyyyMMdd"))}};
    addCondition(c, q.regNo, " and v.GHH000 = :ghh", "ghh");
    addCondition(c, q.className, " and v.GHLBMC like :lbmc", "lbmc", true);
    addCondition(c, q.visitKind, " and v.SFCZMC like :sfcz", "sfcz", true);
    addCondition(c, q.dept, " and v.GHKSMC like :ksmc", "ksmc", true);
    addCondition(c, q.registrar, " and v.GHYXM0 like :ghy", "ghy", true);
    addCondition(c, q.doctor, " and v.JZYSXM like :ys", "ys", true);
    addCondition(c, q.cancelFrom, " and v.THRQ00 >= :thq", "thq");
    addCondition(c, q.cancelTo, " and v.THRQ00 <= :thz", "thz");
    addCondition(c, q.canceller, " and v.THYXM0 = :thy", "thy");
    addCondition(c, q.name, " and v.XM0000 like :xm", "xm", false, true);
    addCondition(c, q.birthDate, " and v.CSRQ00 = :csrq", "csrq");
    addCondition(c, q.sex, " and v.XB0000 = :xb", "xb");
    addCondition(c, q.recordNo, " and v.BRBLH0 = :blh", "blh");
    addCondition(c, q.feeClass, " and v.FBMC00 = :fb", "fb");
    addCondition(c, q.certNo, " and v.GFZH00 = :gfzh", "gfzh");
    // "0" is treated like a blank priority and sets no filter.
    if (!q.priority.trimmed().isEmpty() && q.priority.trimmed() != u"0")
        addCondition(c, q.priority.trimmed(), " and v.HZLB00 = :hzlb", "hzlb");
    // Finds the patient through the card table, and only by a card whose ZT0000 is '1'. The list
    // then holds the patient's registrations in the range, whichever card was used for them.
    addCondition(c, q.cardNo, " and v.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :card and ZT0000 = '1')", "card");
    addCondition(c, q.accountClass, " and v.JFLBMC = :jflb", "jflb");
    // Date and time are joined before comparing, so the time limits only the first day. From 5
    // January at 08:00 to 7 January, a registration at 07:00 on the 6th stays in, while one at
    // 07:00 on the 5th drops out. The comparison is by text, so the typed time must have the same
    // layout as GHSJ00.
    if (!q.fromTime.isEmpty())
        addCondition(c, q.from.toString(S("yyyyMMdd")) + q.fromTime, " and v.GHRQ00 || v.GHSJ00 >= :fromAt", "fromAt");
    if (!q.toTime.isEmpty())
        addCondition(c, q.to.toString(S("yyyyMMdd")) + q.toTime, " and v.GHRQ00 || v.GHSJ00 <= :toAt", "toAt");
    return c;
}

// The total is a second SELECT joined by UNION ALL, so its values must match QueryColumns in
// number and order; a column added there needs a filler here at the same place. ZX is 0 for
// registrations and 1 for the total, which keeps the total last. As COUNT always returns a row,
// the result holds the total row even when no registration matches.
db::ResultSet loadRegistrationResults(db::Connection& db, const RegistrationCondition& c)
{
    const QString rows = S("SELECT ") + S(QueryColumns) +
                         S(", 0 AS ZX FROM VW_SF_BRGH00 v LEFT JOIN BM_BRXXB0 p ON p.BRID00 = v.BRID00 WHERE 1=1") + c.sql;
    // The total row: its 挂号日期 holds the number of registrations, the rest blank or 0.
    const QString total = S("SELECT '', 0, '', '合计数', '', 0, '', 0, '', '', '', '', '', '', 0, '', 0, '', '', "
                            "CAST(COUNT(1) AS TEXT), '', 0, '', 0, '', 0, '', '', '', 0, '', '', '', 0, '', '', '', 0, '', '', 0, "
                            "0, 1 AS ZX FROM VW_SF_BRGH00 v LEFT JOIN BM_BRXXB0 p ON p.BRID00 = v.BRID00 WHERE 1=1") +
                          c.sql;
    return db.query(S("SELECT * FROM (") + rows + S(" UNION ALL ") + total + S(") q ORDER BY ZX, GHRQ00, GHSJ00, GHH000"), c.params);
}

QString registrationFeeStatus(const db::ResultSet& rows)
{
    Money sum;
    // The total row is summed too, but its FYHJJE is 0, so nothing counts twice.
    for (const db::Row& r : rows)
        sum += r.money(u"FYHJJE");
    return S("挂号下所发生的总费用:") + sum.plainText() + S("元");
}

// `ok` is set only at the very end; an unknown registration number or a message from the procedure
// returns earlier with caption and message filled and the slip left empty.
SlipReprint ReprintRegistrationSlip(db::Connection& db, const QString& regNo, const QString& slipType, qint64 operatorId,
                                    const QString& operatorName)
{
    SlipReprint out;
    const db::ResultSet reg = db.query(S(" select  *  from   VW_SF_BRGH00  where   GHH000 = :no"), {{S("no"), regNo.trimmed()}});
    if (reg.empty()) {
        out.caption = S("提示");
        out.message = S("系统未查找该挂号单对应的挂号信息,票据显示失败!");
        return out;
    }
    const db::Row& r = reg.first();
    const db::ResultSet receiptRow =
        db.query(S("SELECT s.PJH000 FROM SF_BRFY00 b JOIN SF_JZB000 s ON s.JZDH00 = b.JZDH00 WHERE b.DJH000 = :djh"),
                 {{S("djh"), r.integer(u"DJH000")}});
    // Without a receipt the number is 0 and the steps below still run; when no usage row is found
    // either, the serial stays empty and both amounts are zero.
    const qint64 receipt = receiptRow.empty() ? 0 : receiptRow.first().integer(u"PJH000");
    const db::ResultSet old = db.query(S(" select  *  from   sf_pjsyqk  where   pjh000 = :pjh"), {{S("pjh"), receipt}});
    QString serial = old.empty() ? QString() : old.first().str(u"PJXH00");
    const Money cash = old.empty() ? Money() : old.first().money(u"XJJE00");
    const Money transfer = old.empty() ? Money() : old.first().money(u"ZZJE00");
    // Type "9" takes its serial number from the procedure, replacing the one read above. The
    // amounts were read before this call and are not read again.
    if (slipType.trimmed() == u"9") {
        db::SaveScope save(db);
        db::StoredProc p(db, S("SP_SF_FPBD00_REG000"));
        p.set(S("AD_PJH000"), receipt);
        p.set(S("AD_CZY000"), operatorId);
        p.set(S("AS_CZYXM0"), operatorName);
        p.set(S("AS_CZBZ00"), S("5"));
        p.execProc();
        // A non-blank AS_YHMSG0 means refusal: the function leaves before commit, so the save is
        // not confirmed.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            out.caption = S("操作失败");
            out.message = p.str(S("AS_YHMSG0"));
            out.detail = p.str(S("AS_SYSMSG"));
            return out;
        }
        serial = p.str(S("AS_PJXH00"));
        save.commit();
    }
    slips::RegistrationSlipValues& v = out.slip;
    // The mark in front of the serial tells a reprint from the first slip.
    v.gRegSlipSerialNo = S("[补]") + serial;
    v.gRegSlipRegNo = r.str(u"GHH000");
    v.gRegSlipRecordNo = r.str(u"BRBLH0");
    v.gRegSlipPatientName = r.str(u"XM0000");
    v.gRegSlipSex = r.str(u"XB0000");
    v.gRegSlipBirthDate = common::YmdToChineseDate(r.str(u"CSRQ00"));
    v.gRegSlipDate = common::YmdToChineseDate(r.str(u"GHRQ00"));
    v.gRegSlipRegTypeName = r.str(u"GHLBMC");
    v.gRegSlipDeptName = r.str(u"GHKSMC");
    v.gRegSlipDoctorName = r.str(u"JZYSXM");
    v.gRegSlipOperator = r.str(u"GHYXM0");
    v.gRegSlipInsuranceNo = r.str(u"YBGHH0");
    // Cash and transfer together are the fee: 3.00 in cash and 2.00 transferred give 5.00 in the
    // three fee fields, while the other amount shows the 3.00 in cash alone.
    v.gRegSlipFeeAmount = (cash + transfer).toString(2);
    v.gRegSlipFeeText = v.gRegSlipFeeAmount;
    v.gRegSlipFeeText2 = v.gRegSlipFeeAmount;
    v.gRegSlipOtherAmount = cash.toString(2);
    out.ok = true;
    return out;
}

} // namespace his::registration
