/*
 * Reads the choices and rows for maintaining self-pay ratios and writes the edited rows back. The
 * choices narrow step by step: a fee class selects the centre classes, and both together select
 * the patient classes; the three then select the ratio rows. SaveRatioChanges finds a stored row
 * by its six old values, so callers must keep the row as it was read next to its edited form.
 */
#include "InvoiceRatios.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::accounts {

namespace {

std::vector<CodeName> codeNames(const db::ResultSet& rows, const char* code, const char* name)
{
    std::vector<CodeName> out;
    for (const db::Row& r : rows)
        out.push_back({r.str(S(code)).trimmed(), r.str(S(name)).trimmed()});
    return out;
}

// The prefix keeps two rows apart in one statement: "o" gives :ofb to :obz for the old values, "n"
// gives :nfb to :nbz for the new ones. The names must agree with RatioMatch and the statements
// below.
db::Params ratioKey(const RatioRow& r, const QString& prefix)
{
    return {{prefix + S("fb"), r.feeClass}, {prefix + S("zx"), r.centre},   {prefix + S("lb"), r.patientClass},
            {prefix + S("xm"), r.item},     {prefix + S("bl"), r.ratio},    {prefix + S("bz"), r.flag}};
}

// Ratios are compared at four decimals, so 0.33333 and 0.33334 both count as 0.3333 and a
// difference further down does not prevent a match.
const char* const RatioMatch =
    "FBBH00 = :ofb AND YBZXLB = :ozx AND YBBRLB = :olb AND FPXMID = :oxm AND ROUND(ZFBL00, 4) = ROUND(:obl, 4) AND MZZYBZ = :obz";

} // namespace

std::vector<CodeName> RatioFeeClasses(db::Connection& db)
{
    return codeNames(db.query(S("SELECT FBBH00, FBMC00 FROM BM_BRFBB0 WHERE FBBH00 > 1 ORDER BY FBBH00")), "FBBH00", "FBMC00");
}

std::vector<CodeName> RatioCentreClasses(db::Connection& db, const QString& feeClass)
{
    // The fee class arrives as text; toLongLong turns text that is not a number into 0.
    return codeNames(db.query(S("SELECT DISTINCT YBZXLB, YBMC00 FROM IC_YBBRLB WHERE FBBH00 = :fb AND YBLB00 = YBZXLB ORDER BY YBZXLB"),
                              {{S("fb"), feeClass.toLongLong()}}),
                     "YBZXLB", "YBMC00");
}

std::vector<CodeName> RatioPatientClasses(db::Connection& db, const QString& feeClass, const QString& centre)
{
    return codeNames(db.query(S("SELECT YBBRLB, BRLBMC FROM BM_YBBRLB WHERE FBBH00 = :fb AND YBZXLB = :zx ORDER BY YBZXLB, YBBRLB"),
                              {{S("fb"), feeClass.toLongLong()}, {S("zx"), centre}}),
                     "YBBRLB", "BRLBMC");
}

std::vector<CodeName> RatioInvoiceItems(db::Connection& db)
{
    return codeNames(db.query(S("SELECT FPXMID, XMMC00 FROM BM_FPXM00 ORDER BY BH0000")), "FPXMID", "XMMC00");
}

std::vector<RatioRow> RatioRows(db::Connection& db, const QString& feeClass, const QString& centre, const QString& patientClass)
{
    std::vector<RatioRow> out;
    for (const db::Row& r : db.query(S("SELECT * FROM vw_sf_tyfpblwh WHERE FBBH00 = :fb AND YBZXLB = :zx AND YBBRLB = :lb ORDER BY FPXMID"),
                                     {{S("fb"), feeClass.toLongLong()}, {S("zx"), centre}, {S("lb"), patientClass}}))
        out.push_back({r.integer(u"FBBH00"), r.str(u"YBZXLB").trimmed(), r.str(u"YBBRLB").trimmed(), r.integer(u"FPXMID"),
                       r.money(u"ZFBL00"), r.str(u"MZZYBZ").trimmed()});
    return out;
}

void SaveRatioChanges(db::Connection& db, const std::vector<RatioRow>& removed,
                      const std::vector<std::pair<RatioRow, RatioRow>>& changed, const std::vector<RatioRow>& added)
{
    db::SaveScope save(db);
    // Deletes must come first: they match by value, so a row inserted earlier with the same six
    // values would be deleted along with the old one.
    for (const RatioRow& r : removed)
        db.exec(S("DELETE FROM BM_TYJZBL WHERE ") + S(RatioMatch), ratioKey(r, S("o")));
    for (const auto& [old, now] : changed) {
        // The update binds twelve values, the old six for the WHERE and the new six for the SET.
        db::Params p = ratioKey(old, S("o"));
        const db::Params n = ratioKey(now, S("n"));
        p.insert(p.end(), n.begin(), n.end());
        db.exec(S("UPDATE BM_TYJZBL SET FBBH00 = :nfb, YBZXLB = :nzx, YBBRLB = :nlb, FPXMID = :nxm, ZFBL00 = :nbl, MZZYBZ = :nbz WHERE ")
                    + S(RatioMatch),
                p);
    }
    for (const RatioRow& r : added)
        db.exec(S("INSERT INTO BM_TYJZBL (FBBH00, YBZXLB, YBBRLB, FPXMID, ZFBL00, MZZYBZ) VALUES (:nfb, :nzx, :nlb, :nxm, :nbl, :nbz)"),
                ratioKey(r, S("n")));
    save.commit();
}

} // namespace his::accounts
