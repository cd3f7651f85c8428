/*
 * Gathers the data and texts for slips printed for a patient and parses a few short texts that
 * control printing. TreatmentSlipCodes finds the codes of a charge, and TakeTreatmentSlip turns
 * one such code into a numbered slip. Both use the same condition for attached charge documents,
 * so they look at the same items. Two functions work inside a save scope: the treatment slip
 * commits its raised counter, while the prescription list rolls back once its rows are read.
 */
#include "PatientSlips.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::slips {

namespace {

// The charge's own items and those of the charge documents attached to its prescriptions; a
// document attached twice (or to itself) counts once.
const QString ChargeWithAttached =
    S("(SFDJH0 = :djh OR SFDJH0 IN (SELECT FJFDJH FROM YF_MZCF00 WHERE DJH000 = :djh AND FJFDJH IS NOT NULL))");

} // namespace

QStringList TreatmentSlipCodes(db::Connection& db, qint64 patientId, qint64 chargeDocNo)
{
    // The highest item id of each code sets the order of the slips. The charge number is bound
    // once although the shared condition names it twice.
    const db::ResultSet rows = db.query(S("SELECT BH0000, MAX(XMID00) AS XMID00 FROM VW_SF_YYHSXM "
                                          "WHERE BRID00 = :brid AND %1 GROUP BY BH0000 ORDER BY MAX(XMID00)").arg(ChargeWithAttached),
                                        {{S("brid"), patientId}, {S("djh"), chargeDocNo}});
    QStringList codes;
    for (const db::Row& r : rows)
        if (!r.str(u"BH0000").trimmed().isEmpty())
            codes << r.str(u"BH0000").trimmed();
    return codes;
}

std::optional<TreatmentSlip> TakeTreatmentSlip(db::Connection& db, qint64 patientId, qint64 chargeDocNo,
                                               const QString& code, const QString& today, const QString& badgeNo)
{
    const db::ResultSet rows = db.query(S("SELECT HXXMMC, BRXM00, GHH000, SUM(JE0000) AS JE0000 FROM VW_SF_YYHSXM "
                                          "WHERE BRID00 = :brid AND %1 AND BH0000 = :code "
                                          "GROUP BY HXXMMC, BRXM00, GHH000").arg(ChargeWithAttached),
                                        {{S("brid"), patientId}, {S("djh"), chargeDocNo}, {S("code"), code}});
    // Leaving before the save scope opens means no serial number is used up when there is nothing
    // to print.
    if (rows.empty())
        return std::nullopt;
    TreatmentSlip slip;
    {
        db::SaveScope save(db);
        // Reading with the dialect's row lock and raising the counter in the same scope keeps two
        // callers from getting the same number. The slip takes the value before the increase: a
        // stored 7 is printed as 7 and leaves 8.
        const db::ResultSet serial = db.query(S("SELECT XMXLH0 FROM BM_YYHSXM WHERE BH0000 = :code") + db.dialect().forUpdate(),
                                              {{S("code"), code}});
        if (serial.empty())
            return std::nullopt;
        slip.serial = serial[0].integer(u"XMXLH0");
        save.exec(S("UPDATE BM_YYHSXM SET XMXLH0 = XMXLH0 + 1 WHERE BH0000 = :code"), {{S("code"), code}});
        save.commit();
    }
    const db::Row& r = rows[0];
    slip.lines = {S("序列号:") + QString::number(slip.serial), S("日期： ") + today, S("挂号号:") + r.str(u"GHH000").trimmed(),
                  S("姓名： ") + r.str(u"BRXM00").trimmed(), S("项目:  ") + r.str(u"HXXMMC").trimmed(),
                  S("金额:  ") + r.money(u"JE0000").toString(2), S("操作员:") + badgeNo};
    return slip;
}

PrescriptionListKey PrescriptionListKeyOf(const QString& registrationNo)
{
    PrescriptionListKey k;
    QString no = registrationNo;
    // Everything up to and including the mark is dropped: "补12345" gives "12345" with reprint set.
    // A blank remainder becomes "0".
    const qsizetype mark = no.indexOf(u'补');
    if (mark >= 0) {
        no = no.mid(mark + 1);
        k.reprint = true;
    }
    k.registrationNo = no.trimmed().isEmpty() ? S("0") : no;
    return k;
}

PrescriptionListLines CollectPrescriptionList(db::Connection& db, const QString& settlementNo, const QString& registrationNo)
{
    PrescriptionListLines out;
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_MZCFQD_TEMPTJ"));
    proc.set(S("AS_GHH000"), registrationNo);
    proc.set(S("AS_JZDH00"), settlementNo);
    proc.execProc();
    out.userMessage = proc.str(S("AS_YHMSG0")).trimmed();
    out.systemMessage = proc.str(S("AS_SYSMSG"));
    // A user message means there is no list to read, so lines stays empty; both messages are
    // returned either way.
    if (out.userMessage.isEmpty())
        out.lines = db.query(S("SELECT a.*, LENGTH(a.BZ0001) AS lenbz1 FROM BM_MZCFQD_TEMP00 a WHERE ID0000 = :id ORDER BY DYID00"),
                             {{S("id"), proc.integer(S("AD_ID0000"))}});
    // The rollback must follow the query, since it discards what the procedure wrote during this
    // scope.
    save.rollback();
    return out;
}

db::ResultSet MedicalRecordFirstPageRows(db::Connection& db, const QString& recordNo)
{
    return db.query(S("SELECT * FROM VW_SF_BLSYXX WHERE BRBLH0 = :blh"), {{S("blh"), recordNo.trimmed()}});
}

// Blank text gives the default of 10 and 10, and "12,8" gives top 12 and left 8. A part that is
// not a number gives nothing rather than the default.
std::optional<std::pair<double, double>> CoverMarginsOf(const QString& setting)
{
    if (setting.trimmed().isEmpty())
        return std::pair{10.0, 10.0};
    const qsizetype comma = setting.indexOf(u',');
    bool okTop = false;
    bool okLeft = false;
    const double top = setting.left(comma < 0 ? setting.size() : comma).trimmed().toDouble(&okTop);
    const double left = comma < 0 ? 0 : setting.mid(comma + 1, 10).trimmed().toDouble(&okLeft);
    if (!okTop || !okLeft)
        return std::nullopt;
    return std::pair{top, left};
}

// The width is ten units per GBK length unit of the text up to and including the first blank: "A12
// x" measures "A12 " as 4 and gives 40. Text without a blank gives 0.
int PrescriptionWindowBarUnits(const QString& windowText)
{
    if (windowText.trimmed().isEmpty())
        return 0;
    const qsizetype space = windowText.indexOf(u' ');
    return space < 0 ? 0 : 10 * text::gbkLength(windowText.left(space + 1));
}

} // namespace his::slips
