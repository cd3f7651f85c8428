/*
 * Keeps the voucher lines in SF_KJPZWH and turns them into the voucher of a period. The edit state
 * supplies the mode that decides whether a save inserts or updates. Each write runs inside a
 * SaveScope that is committed last, so an exception on the way leaves the table as it was.
 * Computing a voucher lets a stored procedure fill a temporary table under a batch id, reads that
 * batch and deletes it again; the entries then become the text rows of the export sheet.
 */
#include "Vouchers.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::closing {

// Shared by the whole program run; the state reset set up in registerSubsystem empties it.
QString gUpdateErrorText;

namespace {

// The branch that keeps no books of its own.
constexpr const char* NoVoucherBranch = "970114";

// Reads by field name, so each name here must also stand in the select list of VoucherLines.
VoucherLine voucherLineOf(const db::Row& r)
{
    VoucherLine l;
    l.id = r.integer(u"PZXMID");
    l.item = r.str(u"TJXM00");
    l.subject = r.str(u"KJKM00");
    l.summary = r.str(u"PZZY00");
    l.side = int(r.integer(u"MZZYBZ"));
    l.branch = r.str(u"YYID00");
    l.order = int(r.integer(u"XH0000"));
    l.entry = int(r.integer(u"JDBZ00"));
    l.sql = r.str(u"SQLSL0");
    return l;
}

} // namespace

std::vector<VoucherBranch> VoucherBranches(db::Connection& db)
{
    std::vector<VoucherBranch> out;
    for (const db::Row& r : db.query(S("SELECT YYID00, YYJC00 FROM XT_YYXX00 WHERE YYID00 <> :skip ORDER BY YYID00"),
                                     {{S("skip"), S(NoVoucherBranch)}}))
        out.push_back({r.str(u"YYID00"), r.str(u"YYJC00")});
    return out;
}

// Looks the id up without the exclusion VoucherBranches makes, so a line that carries "970114"
// still finds its branch name.
std::optional<VoucherBranch> VoucherBranchOf(db::Connection& db, const QString& id)
{
    const db::ResultSet rows = db.query(S("SELECT YYID00, YYJC00 FROM XT_YYXX00 WHERE YYID00 = :id"), {{S("id"), id}});
    if (rows.empty())
        return std::nullopt;
    return VoucherBranch{rows.first().str(u"YYID00"), rows.first().str(u"YYJC00")};
}

std::vector<VoucherLine> VoucherLines(db::Connection& db)
{
    // Lines with the same XH0000 are put in order by their id, which keeps the list stable between
    // reads.
    std::vector<VoucherLine> out;
    for (const db::Row& r : db.query(S("SELECT PZXMID, TJXM00, KJKM00, PZZY00, MZZYBZ, YYID00, XH0000, JDBZ00, SQLSL0 FROM SF_KJPZWH "
                                       "ORDER BY XH0000, PZXMID")))
        out.push_back(voucherLineOf(r));
    return out;
}

bool VoucherEditState::set(const QString& word)
{
    const auto is = [&](const char* w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (is("Add") || is("Edit")) {
        browsing = false;
        // This is the word SaveVoucherLine tests: "1" leads to the insert, "2" to the update.
        saveMode = is("Add") ? S("1") : S("2");
        return true;
    }
    if (is("Save") || is("Cancel")) {
        browsing = true;
        saveMode = S("0");
        return true;
    }
    return false;
}

VoucherSaveOutcome SaveVoucherLine(db::Connection& db, const QString& saveMode, const VoucherLineInput& in)
{
    // Blanks alone count as empty. The check comes before the save is opened, so an incomplete
    // line never reaches the database.
    for (const QString& field : {in.item, in.subject, in.summary, in.order, in.sql, in.branchText})
        if (field.trimmed().isEmpty())
            return {VoucherSaveOutcome::Incomplete, {}};
    try {
        db::SaveScope save(db);
        bool orderOk = false;
        const int order = in.order.trimmed().toInt(&orderOk);
        // An order such as "12a" is thrown as a database error, so it takes the same way out as a
        // failed statement: no commit, and its text goes to the operator.
        if (!orderOk)
            throw db::DbError(db::ora::InvalidNumber, S("\"%1\" is not a valid integer value").arg(in.order.trimmed()));
        // These eight values serve both statements; only the key is added per mode. The branch
        // goes in by its value, while its text serves just for the check above.
        db::Params p = {{S("TJXM00"), in.item.trimmed()}, {S("KJKM00"), in.subject.trimmed()}, {S("PZZY00"), in.summary.trimmed()},
                        {S("MZZYBZ"), in.inpatient ? 1 : 0},   {S("YYID00"), in.branchValue},        {S("XH0000"), order},
                        {S("JDBZ00"), in.credit ? 1 : 0},      {S("SQLSL0"), in.sql.trimmed()}};
        if (saveMode == u"1") {
            // The sequence is asked only for an insert; an update keeps the line's own id.
            p.push_back({S("PZXMID"), db.nextValue(S("SQ_SF_KJPZWH_PZXMID"))});
            db.exec(S("INSERT INTO SF_KJPZWH (PZXMID, TJXM00, KJKM00, PZZY00, MZZYBZ, YYID00, XH0000, JDBZ00, SQLSL0) "
                      "VALUES (:PZXMID, :TJXM00, :KJKM00, :PZZY00, :MZZYBZ, :YYID00, :XH0000, :JDBZ00, :SQLSL0)"),
                    p);
        } else if (saveMode == u"2") {
            p.push_back({S("pzxmid"), qint64(in.id.trimmed().toLongLong())});
            db.exec(S("UPDATE SF_KJPZWH SET TJXM00 = :TJXM00, KJKM00 = :KJKM00, PZZY00 = :PZZY00, MZZYBZ = :MZZYBZ, YYID00 = :YYID00, "
                      "XH0000 = :XH0000, JDBZ00 = :JDBZ00, SQLSL0 = :SQLSL0 WHERE PZXMID = :pzxmid"),
                    p);
        }
        save.commit();
    } catch (const std::exception& e) {
        return {VoucherSaveOutcome::Failed, gUpdateErrorText + u'\r' + QString::fromUtf8(e.what())};
    }
    // An outcome without values means Saved, the default of its kind.
    return {};
}

bool DeleteVoucherLine(db::Connection& db, const QString& idText)
{
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    // Text that is no whole number, the empty text included, ends here before a save is opened.
    if (!ok)
        return false;
    try {
        db::SaveScope save(db);
        db.exec(S("DELETE FROM SF_KJPZWH WHERE PZXMID = :id"), {{S("id"), id}});
        save.commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::vector<VoucherEntry> ComputeVoucher(db::Connection& db, const QString& branch, const QDate& from, const QDate& to,
                                         bool inpatient)
{
    // One save spans the procedure, the reading and the clearing, so a throw at any step also
    // takes back the rows the procedure wrote.
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_KJPZSJTJ"));
    proc.set(S("AS_TJYY00"), branch);
    // Both ends go in as day text without a time: 5 March 2024 is "20240305".
    proc.set(S("AS_KSRQ00"), from.toString(S("yyyyMMdd")));
    proc.set(S("AS_JSRQ00"), to.toString(S("yyyyMMdd")));
    proc.set(S("AS_MZZYBZ"), inpatient ? S("1") : S("0"));
    proc.execProc();
    // The procedure returns the number of its batch; the select and the delete below both keep to
    // that number.
    const qint64 batch = proc.integer(S("ad_ID0000"));
    std::vector<VoucherEntry> out;
    // An entry stays when either side has an amount. With debit 0 and credit 12.50 it is kept;
    // with both at 0 it is dropped.
    for (const db::Row& r : db.query(S("SELECT PZZY00, KJKM00, JFJE00, DFJE00, BMBH00 FROM SF_KJPZ00_TEMP "
                                       "WHERE (JFJE00 <> 0 OR DFJE00 <> 0) AND ID0000 = :ID0000 ORDER BY XH0000"),
                                     {{S("ID0000"), batch}}))
        out.push_back({r.str(u"PZZY00"), r.str(u"KJKM00"), r.money(u"JFJE00"), r.money(u"DFJE00"), r.str(u"BMBH00")});
    // Runs after the rows are copied out, and without the amount condition, so the batch's zero
    // rows go too.
    db.exec(S("DELETE FROM SF_KJPZ00_TEMP WHERE ID0000 = :ID0000"), {{S("ID0000"), batch}});
    save.commit();
    return out;
}

QString VoucherExportTitle(const QString& branchText, bool inpatient, const QDate& from, const QDate& to)
{
    return branchText.trimmed() + (inpatient ? S("导出住院凭证：") : S("导出门诊凭证：")) + from.toString(S("yyyyMMdd")) + u'-'
           + to.toString(S("yyyyMMdd"));
}

std::vector<QStringList> VoucherSheetRows(const std::vector<VoucherEntry>& entries)
{
    // The field names are there even without entries. The cells below must keep their order, since
    // VoucherTextColumn = 2 points at JFJE00, counted from 0.
    std::vector<QStringList> rows{{S("PZZY00"), S("KJKM00"), S("JFJE00"), S("DFJE00"), S("BMBH00")}};
    for (const VoucherEntry& e : entries)
        rows.push_back({e.summary, e.subject, e.debit.plainText(), e.credit.plainText(), e.department});
    return rows;
}

} // namespace his::closing
