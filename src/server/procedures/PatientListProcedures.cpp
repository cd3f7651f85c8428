/*
 * Builds a printable list for one settlement as numbered rows in a work table and hands back the
 * batch id they share. The settlement is checked first, then an id is drawn, the fee lines are
 * read in invoice item order, and one pass over them writes headings and details through a single
 * insert helper. Rows can be read back in order by ID0000 and DYID00.
 */
#include "Procedures.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

// SP_SF_MZCFQD_TEMPTJ: the lines of a settlement's prescription list into BM_MZCFQD_TEMP00 under a
// new batch id: per invoice item a heading line (the item's name in FYCK00), then its fee lines.
// A settlement that does not exist is refused. Never commits: the caller reads
// the batch and rolls it back.
void collectPrescriptionList(db::ProcCall& call)
{
    db::Connection& db = call.db();
    // Empty or non-numeric text converts to 0, so it goes through the same existence check as a
    // real number.
    const qint64 settlementNo = call.str(S("AS_JZDH00")).trimmed().toLongLong();
    const db::ResultSet settlement =
        db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jzdh"), {{S("jzdh"), settlementNo}});
    if (settlement.empty()) {
        call.refuse(S("该结算单不存在!"), S("SF_JZB000 JZDH00=%1").arg(settlementNo));
        return;
    }
    const qint64 id = db.nextValue(S("SQ_BM_MZCFQD_TEMP00_ID0000"));
    // The LEFT JOINs keep fee lines that have no invoice item; their name and code come back as ''
    // and sort together. The loop below depends on this ordering, since it only compares
    // neighbouring rows.
    const db::ResultSet lines = db.query(
        S("SELECT m.XMMC00, m.XMGG00, m.XMSL00, m.XMDJ00, m.HJJE00, m.ZFBL00, m.MXID00, "
          "COALESCE(f.XMMC00, '') AS FPXMMC, COALESCE(f.BH0000, '') AS FPBH00 "
          "FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
          "LEFT JOIN BM_YYSFXM s ON s.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = s.MZFPID "
          "WHERE b.JZDH00 = :jzdh ORDER BY COALESCE(f.BH0000, ''), m.MXID00"),
        {{S("jzdh"), settlementNo}});
    int order = 0;
    QString group;
    const auto insert = [&](const QString& window, const QString& name, const QString& qty, const QString& remark,
                            const QString& price, const QString& amount) {
        // The counter rises before use and is shared by headings and details: a heading with two
        // lines takes DYID00 1, 2 and 3.
        db.exec(S("INSERT INTO BM_MZCFQD_TEMP00 (ID0000, DYID00, FYCK00, BRXX00, MC0000, SL0000, BZ0000, BZ0001, DJ0000, JE0000) "
                  "VALUES (:id, :dyid, :fyck, NULL, :mc, :sl, :bz, NULL, :dj, :je)"),
                {{S("id"), id}, {S("dyid"), ++order}, {S("fyck"), window}, {S("mc"), name}, {S("sl"), qty},
                 {S("bz"), remark}, {S("dj"), price}, {S("je"), amount}});
    };
    for (const db::Row& r : lines) {
        const QString item = r.str(u"FPXMMC").trimmed();
        // The order test matters when the first item's name is empty: it equals the initial group,
        // and without the test no heading would be written.
        if (order == 0 || item != group) {
            group = item;
            insert(item + S(" "), {}, {}, {}, {}, {});
        }
        const QString name = r.str(u"XMGG00").trimmed().isEmpty() ? r.str(u"XMMC00").trimmed()
                                                                    : r.str(u"XMMC00").trimmed() + S(" ") + r.str(u"XMGG00").trimmed();
        // The ratio is stored as a percentage, so a ZFBL00 of 0.2 becomes 20%.
        insert({}, name, r.money(u"XMSL00").plainText(), (r.money(u"ZFBL00") * 100).plainText() + S("%"),
               r.money(u"XMDJ00").toString(4), r.money(u"HJJE00").toString(2));
    }
    call.out(S("AD_ID0000"), id);
}

} // namespace

void registerPatientListProcedures(Registry& r)
{
    r.procedure({S("SP_SF_MZCFQD_TEMPTJ"),
                 {{S("AS_GHH000"), db::ParamDir::In, S("0")},
                  {S("AS_JZDH00"), db::ParamDir::In, QString()},
                  {S("AD_ID0000"), db::ParamDir::Out, 0},
                  {S("AS_YHMSG0"), db::ParamDir::Out, QString()},
                  {S("AS_SYSMSG"), db::ParamDir::Out, QString()}},
                 collectPrescriptionList,
                 db::ProcAccess::Writes});
}

} // namespace his::server
