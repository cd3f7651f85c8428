/*
 * Overwrites one patient's row in BM_BRXXB0 after locking it and checking the new values. The
 * order matters: the lock and the old fee class come first, then the checks on record number and
 * fee class, then the update, and last the fee class log, which needs the old value read at the
 * start. A failed check refuses the call before anything is written.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Patients.h"

#include <stdexcept>

// SP_SF_BRXXB0_EDIT00: an outpatient's master record corrected, in the caller's save. The record
// number stays unique; the fee class is taken by its name; every value is bound.
namespace his::server {

namespace {

using db::ProcCall;

// Text of blanks only comes back empty, which the emptiness checks below rely on.
QString editText(ProcCall& call, const char* name) { return call.str(Utf8(name)).trimmed(); }

void editPatient(ProcCall& call)
{
    db::Connection& db = call.db();
    // Running outside a save is a mistake of the calling code, not of the user, so it throws
    // instead of refusing. The row lock and the joint fate of update and log entry depend on the
    // surrounding save.
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_BRXXB0_EDIT00 writes and ran outside a save scope");
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    // Locks the row until the save ends, with the lock clause supplied by the dialect. FBBH00 is
    // read here because the update below replaces it.
    const db::ResultSet own =
        db.query(Utf8("SELECT BRID00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :brid") + db.dialect().forUpdate(), Binds({{"brid", patient}}));
    if (own.empty())
        return call.refuse(Utf8("病人信息不存在,不能修改!"), Utf8("BRID00=%1").arg(patient));
    const QString record = editText(call, "AS_BRBLH0");
    if (record.isEmpty())
        return call.refuse(Utf8("请输入病人的病历号！"), Utf8("AS_BRBLH0"));
    // The patient's own row is left out of the count, so saving again with an unchanged record
    // number passes.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = :blh AND BRID00 <> :brid"),
                      Binds({{"blh", record}, {"brid", patient}}))
            .toInt() > 0)
        return call.refuse(Utf8("病历号[%1]已被其他病人使用,请重新输入!").arg(record), Utf8("BRBLH0=%1").arg(record));
    const QString feeClassName = editText(call, "AS_FBMC00");
    // The user gives the class by name but the row stores its number. A name that matches no class
    // yields null and is refused.
    const db::Value feeClass =
        db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE TRIM(FBMC00) = :mc"), Binds({{"mc", feeClassName}}));
    if (feeClass.isNull())
        return call.refuse(Utf8("您所输入的费别不是有效的费别,请重新输入!"), Utf8("FBMC00=%1").arg(feeClassName));
    const QString unit = editText(call, "AD_TYDWID");
    // Pairs of column and parameter. The names do not always match: YBKH00 is filled from
    // AS_YBICKH. Every column listed is set on each call, so a blank parameter replaces the stored
    // value and the caller must send the whole record, not just the changes.
    const char* columns[][2] = {{"MRN000", "AS_MRN000"}, {"BRGFZH", "AS_BRGFZH"}, {"BRXM00", "AS_BRXM00"}, {"BRXB00", "AS_BRXB00"},
                                {"BRXX00", "AS_BRXX00"}, {"BRCSRQ", "AS_BRCSRQ"}, {"BRHYZK", "AS_BRHYZK"}, {"BRZY00", "AS_BRZY00"},
                                {"BRMZ00", "AS_BRMZ00"}, {"BRGJ00", "AS_BRGJ00"}, {"BRZJLX", "AS_BRZJLX"}, {"BRZJBH", "AS_BRZJBH"},
                                {"BRDYFW", "AS_BRDYFW"}, {"BRDH00", "AS_BRDH00"}, {"BRJTDZ", "AS_BRJTDZ"}, {"BRYB00", "AS_BRYB00"},
                                {"TYDWMC", "AS_TYDWMC"}, {"BRLXGX", "AS_BRLXGX"}, {"BRLXXM", "AS_BRLXXM"}, {"BRLXDZ", "AS_BRLXDZ"},
                                {"BRLXDH", "AS_BRLXDH"}, {"BRZTQK", "AS_BRZTQK"}, {"BRJKQK", "AS_BRJKQK"}, {"BRLX00", "AS_BRLX00"},
                                {"YBKH00", "AS_YBICKH"}, {"YBID00", "AS_YBID00"}, {"YBLB00", "AS_YBLB00"}, {"SFYD00", "AD_SFYD00"},
                                {"SFYXJB", "AS_SFYXJB"}, {"BRSZSF", "AS_BRSZSF"}, {"BRSZS0", "AS_BRSZS0"}, {"BRSZZ0", "AS_BRSZZ0"},
                                {"BRSZC0", "AS_BRSZC0"}, {"TSSXMC", "AS_TSSXMC"}, {"SFSY00", "as_SFSY00"}, {"JG0000", "as_JG0000"}};
    QString sets;
    db::Params params;
    for (const auto& [column, param] : columns) {
        // The pair BRXM00 and AS_BRXM00 adds "BRXM00 = :brxm00, ". The trailing comma is right
        // because the fixed columns are appended after the loop. Their placeholders are all
        // shorter than six characters and so cannot clash with those made here.
        sets += Utf8("%1 = :%2, ").arg(Utf8(column), Utf8(column).toLower());
        params.push_back({Utf8(column).toLower(), call.str(Utf8(param)).trimmed()});
    }
    // The record number is stored as it was typed (untrimmed keys are the caller's to pad).
    sets += Utf8("BRBLH0 = :blh, FBBH00 = :fb, TYDWID = :dwid, CZY000 = :czy, CZYXM0 = :czyxm");
    // This is the text already trimmed by editText, the same that the uniqueness check compared.
    params.push_back({Utf8("blh"), record});
    params.push_back({Utf8("fb"), feeClass});
    // A blank unit is stored as NULL, not as number 0.
    params.push_back({Utf8("dwid"), unit.isEmpty() ? db::Value() : db::Value(unit.toLongLong())});
    params.push_back({Utf8("czy"), call.integer(Utf8("AD_CZY000"))});
    params.push_back({Utf8("czyxm"), editText(call, "AS_CZYXM0")});
    params.push_back({Utf8("brid"), patient});
    db.exec(Utf8("UPDATE BM_BRXXB0 SET ") + sets + Utf8(" WHERE BRID00 = :brid"), params);
    // Called after each successful update with both the old and the new class, whether or not they
    // differ.
    tables::Patients::logFeeClassChange(db, patient, own.first().integer(u"FBBH00"), feeClass.toInt(), call.integer(Utf8("AD_CZY000")),
                                        editText(call, "AS_CZYXM0"));
}

// Must declare each name that editPatient reads, in the same spelling, including the lower-case
// as_ of two inputs. The two message outputs are not last here: three inputs follow them.
std::vector<db::ProcParam> editPatientParams()
{
    std::vector<db::ProcParam> p{inParam("AD_BRID00", 0)};
    for (const char* name : {"AS_MRN000", "AS_BRBLH0", "AS_BRGFZH", "AS_BRXM00", "AS_BRXB00", "AS_BRXX00", "AS_BRCSRQ", "AS_BRHYZK",
                             "AS_BRZY00", "AS_BRMZ00", "AS_BRGJ00", "AS_BRZJLX", "AS_BRZJBH", "AS_FBMC00", "AS_BRDYFW", "AS_BRDH00",
                             "AS_BRJTDZ", "AS_BRYB00", "AS_BRYB01", "AD_TYDWID", "AS_TYDWMC", "AS_BRLXGX", "AS_BRLXXM", "AS_BRLXDZ",
                             "AS_BRLXDH", "AS_BRZTQK", "AS_BRJKQK"})
        p.push_back(inParam(name));
    p.push_back(inParam("AD_CZY000", 0));
    for (const char* name : {"AS_CZYXM0", "AS_BRLX00", "AS_YBICKH", "AS_YBID00", "AS_YBLB00"})
        p.push_back(inParam(name));
    p.push_back(inParam("AS_SFMZ00", Utf8("Y")));
    for (const char* name : {"AD_SFYD00", "AS_SFYXJB", "AS_BRSZSF", "AS_BRSZS0", "AS_BRSZZ0", "AS_BRSZC0"})
        p.push_back(inParam(name));
    p.push_back(outParam("AS_YHMSG0"));
    p.push_back(outParam("AS_SYSMSG"));
    for (const char* name : {"AS_TSSXMC", "as_SFSY00", "as_JG0000"})
        p.push_back(inParam(name));
    return p;
}

} // namespace

void registerPatientEditProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_BRXXB0_EDIT00"), editPatientParams(), editPatient, db::ProcAccess::Writes});
}

} // namespace his::server
