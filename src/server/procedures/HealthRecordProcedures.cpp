/*
 * Serves SP_JK_MZZYSC through a C++ handler: registration ties the name and its parameter defaults
 * to one function, which reads its inputs by name and picks one of two writes by as_FLAG00. The
 * two writes go to different tables and have only the settlement number in common.
 */
#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

// SP_JK_MZZYSC: the health-record upload choices of a settlement. A line call (as_FLAG00 "0")
// keeps the line's mark on the settlement line; the closing call (as_FLAG00 "1") keeps whether
// the patient's and the settlement's data go, replacing an earlier choice. Never commits.
void recordUploadChoice(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 settlementNo = call.integer(QStringLiteral("ad_JZDH00"));
    // Any flag but "1", blank included, takes the line path and returns, so a line call leaves
    // JK_MZZYSC untouched.
    if (call.str(QStringLiteral("as_FLAG00")) != u"1") {
        // The mark is reduced to two values: "1" stays "1", while "2" or a blank is stored as "0".
        db.exec(QStringLiteral("UPDATE SF_JZMX00 SET JKJKBZ = :mark WHERE JZDH00 = :jzdh AND XMBH00 = :xmbh"),
                {{QStringLiteral("mark"), call.str(QStringLiteral("as_MXSCBZ")) == u"1" ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("jzdh"), settlementNo},
                 {QStringLiteral("xmbh"), call.integer(QStringLiteral("ad_XMBH00"))}});
        return;
    }
    // Read once, so the date and the time saved below belong to the same moment even around
    // midnight.
    const QDateTime now = db.serverNow();
    // Deleting first leaves one row for the settlement when the closing call is repeated.
    db.exec(QStringLiteral("DELETE FROM JK_MZZYSC WHERE JZDH00 = :jzdh"), {{QStringLiteral("jzdh"), settlementNo}});
    // Unlike the line mark, the kind and the two upload flags are stored just as passed.
    db.exec(QStringLiteral("INSERT INTO JK_MZZYSC (JZDH00, MZZYID, BRID00, MZZYBZ, JZSCBZ, BRSCBZ, CZRQ00, CZSJ00) "
                           "VALUES (:jzdh, :visit, :brid, :kind, :settle, :patient, :date, :time)"),
            {{QStringLiteral("jzdh"), settlementNo},
             {QStringLiteral("visit"), call.integer(QStringLiteral("ad_MZZYID"))},
             {QStringLiteral("brid"), call.integer(QStringLiteral("ad_BRID00"))},
             {QStringLiteral("kind"), call.str(QStringLiteral("as_MZZYBZ"))},
             {QStringLiteral("settle"), call.str(QStringLiteral("as_JZSCBZ"))},
             {QStringLiteral("patient"), call.str(QStringLiteral("as_BRSCBZ"))},
             {QStringLiteral("date"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("time"), now.toString(QStringLiteral("HH:mm:ss"))}});
}

} // namespace

void registerHealthRecordProcedures(Registry& r)
{
    // Without as_FLAG00 the call is a line call, and upload marks left out count as "1".
    r.procedure({QStringLiteral("SP_JK_MZZYSC"),
                 {{QStringLiteral("ad_MZZYID"), db::ParamDir::In, 0},
                  {QStringLiteral("ad_BRID00"), db::ParamDir::In, 0},
                  {QStringLiteral("ad_JZDH00"), db::ParamDir::In, 0},
                  {QStringLiteral("ad_XMBH00"), db::ParamDir::In, 0},
                  {QStringLiteral("as_MXSCBZ"), db::ParamDir::In, QStringLiteral("1")},
                  {QStringLiteral("as_MZZYBZ"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("as_JZSCBZ"), db::ParamDir::In, QStringLiteral("1")},
                  {QStringLiteral("as_FLAG00"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("as_BRSCBZ"), db::ParamDir::In, QStringLiteral("1")}},
                 recordUploadChoice,
                 db::ProcAccess::Writes});
}

} // namespace his::server
