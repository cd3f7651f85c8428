/*
 * Both handlers branch on AS_CZBZ00 and share one way of building SQL: a list of field names gives
 * the columns, the bind names and, with "AS_" in front, the parameters to read. Stopping is
 * handled first and needs only ids; adding and changing go through the same checks and value lists
 * and part only at the statement. A unit is one row of BM_TYDWB0. An account patient is two, the
 * person in BM_BRXXB0 and the account in BM_JZBRB0, and the person is written first because the
 * account needs his id.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Patients.h"

// Contracted units and their account patients, as the unit window and the account-patient
// dialog save them.
namespace his::server {

namespace {

using db::ProcCall;

// Each name is a column of BM_TYDWB0 and, with "AS_" in front, a parameter. Adding one here
// extends the registration, the insert and the update together. The names become part of the SQL
// text, so they must stay fixed constants; the values are bound.
const char* const UnitFields[] = {"DWBH00", "DWMC00", "DWQC00", "PY0000", "WB0000", "DWZH00", "KHYH00", "DWZL00", "DWBXLX",
                                  "DWBXBH", "DWQYRQ", "DWQX00", "DWFR00", "DWDH00", "DWDZ00", "DWYB00", "DWBZ00"};

// SP_SF_TYDWB0_EDIT00: "1" adds a unit, "2" changes it, "3" stops it (kept, marked 'N').
void editUnit(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString flag = call.str(Utf8("AS_CZBZ00")).trimmed();
    qint64 id = call.integer(Utf8("AD_DWID00"));
    const Stamp t = stampNow(db);
    // This comes before the number check and the field list, so a stop needs nothing but the id.
    if (flag == u"3") {
        if (db.exec(Utf8("UPDATE BM_TYDWB0 SET SFYX00 = 'N', DWTZRQ = :rq, CZRQ00 = :rq2 WHERE DWID00 = :id"),
                    Binds({{"rq", t.date}, {"rq2", t.date}, {"id", id}}))
            == 0)
            call.refuse(Utf8("系统找不到该特约单位!"), Utf8("DWID00=%1").arg(id));
        return;
    }
    // The flag defaults to "0" for this procedure, so a call that leaves it out is refused here.
    if (flag != u"1" && flag != u"2")
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(flag), Utf8("AS_CZBZ00=%1").arg(flag));
    const QString number = call.str(Utf8("AS_DWBH00")).trimmed();
    // Stopped units count too, so their numbers stay taken. Excluding the unit's own id lets a
    // change keep its number: unit 12 may save "A01" again, while another unit may not.
    if (!db.query(Utf8("SELECT DWID00 FROM BM_TYDWB0 WHERE TRIM(DWBH00) = :bh AND DWID00 <> :id"), Binds({{"bh", number}, {"id", id}}))
             .empty())
        return call.refuse(Utf8("单位编号[%1]已存在!").arg(number), Utf8("DWBH00=%1").arg(number));
    // The lists for the insert and the update are built in one pass over the same binds, so either
    // statement can use p once the id is added.
    db::Params p = Binds({{"rq", t.date}});
    QStringList sets, names, values;
    for (const char* f : UnitFields) {
        const QString field = Utf8(f);
        p.push_back({field, call.str(Utf8("AS_") + field).trimmed()});
        sets << field + Utf8(" = :") + field;
        names << field;
        values << Utf8(":") + field;
    }
    if (flag == u"1") {
        // The id drawn here replaces whatever was passed in. A new unit starts active, with JZXE00
        // and JZKYJE at 0.
        id = db.nextValue(Utf8("SQ_BM_TYDWB0_DWID00"));
        p.push_back({Utf8("id"), id});
        db.exec(Utf8("INSERT INTO BM_TYDWB0 (DWID00, SFYX00, JZXE00, JZKYJE, CZRQ00, ") + names.join(Utf8(", "))
                    + Utf8(") VALUES (:id, 'Y', 0, 0, :rq, ") + values.join(Utf8(", ")) + Utf8(")"),
                p);
        return;
    }
    p.push_back({Utf8("id"), id});
    // SFYX00 is not in the list, so changing a stopped unit leaves it stopped. No row updated
    // means the id is unknown.
    if (db.exec(Utf8("UPDATE BM_TYDWB0 SET CZRQ00 = :rq, ") + sets.join(Utf8(", ")) + Utf8(" WHERE DWID00 = :id"), p) == 0)
        call.refuse(Utf8("系统找不到该特约单位!"), Utf8("DWID00=%1").arg(id));
}

// Columns of BM_BRXXB0 that are copied straight from a parameter of the same name. Unlike the
// unit's, these parameters are listed by hand in the registration, so a new name must be added
// there as well.
const char* const PatientFields[] = {"BRBLH0", "MRN000", "BRXM00", "BRXB00", "BRCSRQ", "BRHYZK", "BRZY00", "BRMZ00", "BRZJBH",
                                     "BRDH00", "BRJTDZ", "BRYB00", "BRLXGX", "BRLXXM", "BRLXDZ", "BRLXDH", "BRZTQK", "BRLX00"};

// SP_SF_JZBRB0_EDIT00: "1" registers an account patient of the unit (the patient created when
// typed in), "2" changes him, "3" ends his account. A patient belongs to one unit at most.
void editAccountPatient(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString flag = call.str(Utf8("AS_CZBZ00")).trimmed();
    const qint64 unit = call.integer(Utf8("AD_TYDWID"));
    qint64 patient = call.integer(Utf8("AD_BRID00"));
    qint64 account = call.integer(Utf8("AD_JZBRID"));
    const Stamp t = stampNow(db);
    // The account is found by AD_JZBRID but the unit is cleared on the patient in AD_BRID00, so
    // the caller must send both. The patient's BRGFZH is left as it was.
    if (flag == u"3") {
        if (db.exec(Utf8("UPDATE BM_JZBRB0 SET SFYX00 = 'N', CZRQ00 = :rq WHERE JZBRID = :id"), Binds({{"rq", t.date}, {"id", account}})) == 0)
            return call.refuse(Utf8("系统找不到该记账病人!"), Utf8("JZBRID=%1").arg(account));
        db.exec(Utf8("UPDATE BM_BRXXB0 SET TYDWID = NULL, TYDWMC = NULL WHERE BRID00 = :brid"), Binds({{"brid", patient}}));
        return;
    }
    if (flag != u"1" && flag != u"2")
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(flag), Utf8("AS_CZBZ00=%1").arg(flag));
    // The name stored with the patient comes from the unit's row, not from AS_TYDWMC. An unknown
    // unit and one with a blank name are refused alike.
    const QString unitName =
        db.queryValue(Utf8("SELECT DWMC00 FROM BM_TYDWB0 WHERE DWID00 = :id"), Binds({{"id", unit}})).toString().trimmed();
    if (unitName.isEmpty())
        return call.refuse(Utf8("请输入该病人的特约单位的名称!"), Utf8("TYDWID=%1").arg(unit));
    const QString accountNo = call.str(Utf8("AS_BRGFZH")).trimmed();
    // An account number is unique among the active accounts of one unit. With account 40 active in
    // unit 7 under "A12", account 41 of unit 7 is refused that number, while unit 8 may use it,
    // and unit 7 may too once account 40 has ended.
    if (!db.query(Utf8("SELECT JZBRID FROM BM_JZBRB0 WHERE TYDWID = :dw AND TRIM(BRGFZH) = :gf AND JZBRID <> :id AND SFYX00 = 'Y'"),
                  Binds({{"dw", unit}, {"gf", accountNo}, {"id", account}}))
             .empty())
        return call.refuse(Utf8("记账号[%1]已存在!").arg(accountNo), Utf8("BRGFZH=%1").arg(accountNo));
    // An unknown fee class name gives null. A new patient is then stored without a class, while an
    // existing one keeps his.
    const db::Value feeClass =
        db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE FBMC00 = :mc"), Binds({{"mc", call.str(Utf8("AS_FBMC00")).trimmed()}}));
    // These binds serve both the insert and the update of the patient. AS_BEIZHU is what ends up
    // in JG0000.
    db::Params p = Binds({{"fb", feeClass}, {"dw", unit}, {"dwmc", unitName}, {"gf", accountNo}, {"jg", call.str(Utf8("AS_BEIZHU"))}});
    QStringList sets, names, values;
    for (const char* f : PatientFields) {
        const QString field = Utf8(f);
        p.push_back({field, call.str(Utf8("AS_") + field).trimmed()});
        sets << field + Utf8(" = :") + field;
        names << field;
        values << Utf8(":") + field;
    }
    // A patient id of 0 with "1" means a person typed in by hand, who gets his own row before the
    // account is opened.
    if (flag == u"1" && patient == 0) {
        patient = db.nextValue(Utf8("SQ_BM_BRXXB0_BRID00"));
        p.push_back({Utf8("brid"), patient});
        db.exec(Utf8("INSERT INTO BM_BRXXB0 (BRID00, FBBH00, TYDWID, TYDWMC, BRGFZH, JG0000, YBLB00, ") + names.join(Utf8(", "))
                    + Utf8(") VALUES (:brid, :fb, :dw, :dwmc, :gf, :jg, '0', ") + values.join(Utf8(", ")) + Utf8(")"),
                p);
    } else {
        // The owner is checked for a registration only; a change writes the unit it was given.
        if (flag == u"1") {
            const db::ResultSet owner = db.query(Utf8("SELECT TYDWID, TYDWMC FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", patient}}));
            if (owner.empty())
                return call.refuse(Utf8("系统查找不到该病人的信息!"), Utf8("BRID00=%1").arg(patient));
            // No unit, or the same unit, passes. A patient of unit 7 can be registered in unit 7
            // again but not in unit 8.
            if (!owner[0].isNull(u"TYDWID") && owner[0].integer(u"TYDWID") != unit)
                return call.refuse(Utf8("该病人已拥有对应的特约单位!特约单位名称: ") + owner[0].str(u"TYDWMC").trimmed(),
                                   Utf8("BRID00=%1").arg(patient));
        }
        p.push_back({Utf8("brid"), patient});
        // The old class must be read and logged before the update below overwrites it. Without a
        // new class, or without an old one, there is no change to log.
        if (!feeClass.isNull()) {
            const db::Value before = db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", patient}}));
            if (!before.isNull())
                tables::Patients::logFeeClassChange(db, patient, before.toInt(), feeClass.toInt(), call.integer(Utf8("AD_CZY000")),
                                                    call.str(Utf8("AS_CZYXM0")).trimmed());
        }
        // COALESCE keeps the stored fee class when the name was not found; the other columns are
        // overwritten, with blanks too.
        db.exec(Utf8("UPDATE BM_BRXXB0 SET FBBH00 = COALESCE(:fb, FBBH00), TYDWID = :dw, TYDWMC = :dwmc, BRGFZH = :gf, JG0000 = :jg, ")
                    + sets.join(Utf8(", ")) + Utf8(" WHERE BRID00 = :brid"),
                p);
    }
    // This must come after the patient is settled, because the id is bound here and a new patient
    // has only just received his. The insert and the update below use the same values.
    const db::Params accountValues = Binds({{"brid", patient},
                                            {"dw", unit},
                                            {"gf", accountNo},
                                            {"ks", call.str(Utf8("AS_KSRQ00")).trimmed()},
                                            {"js", call.str(Utf8("AS_JSRQ00")).trimmed()},
                                            {"sx", call.money(Utf8("AD_JZSX00"))},
                                            {"dbr", call.in(Utf8("AD_DBRBH0"))},
                                            {"dbrxm", call.str(Utf8("AS_DBRXM0"))},
                                            {"gx", call.str(Utf8("AS_GX0000"))},
                                            {"bz", call.str(Utf8("AS_BZ0000"))},
                                            {"czy", call.integer(Utf8("AD_CZY000"))},
                                            {"czyxm", call.str(Utf8("AS_CZYXM0"))},
                                            {"rq", t.date}});
    if (flag == u"1") {
        // As with units, a new account takes its id from the sequence and not from the caller.
        account = db.nextValue(Utf8("SQ_BM_JZBRB0_JZBRID"));
        db::Params v = accountValues;
        v.push_back({Utf8("id"), account});
        db.exec(Utf8("INSERT INTO BM_JZBRB0 (JZBRID, BRID00, TYDWID, BRGFZH, KSRQ00, JSRQ00, JZSX00, DBRBH0, DBRXM0, GX0000, BZ0000, "
                     "SFYX00, CZY000, CZYXM0, CZRQ00) VALUES (:id, :brid, :dw, :gf, :ks, :js, :sx, :dbr, :dbrxm, :gx, :bz, 'Y', :czy, "
                     ":czyxm, :rq)"),
                v);
        return;
    }
    db::Params v = accountValues;
    v.push_back({Utf8("id"), account});
    // SFYX00 is not set, so a change does not reopen an ended account.
    if (db.exec(Utf8("UPDATE BM_JZBRB0 SET BRID00 = :brid, TYDWID = :dw, BRGFZH = :gf, KSRQ00 = :ks, JSRQ00 = :js, JZSX00 = :sx, "
                     "DBRBH0 = :dbr, DBRXM0 = :dbrxm, GX0000 = :gx, BZ0000 = :bz, CZY000 = :czy, CZYXM0 = :czyxm, CZRQ00 = :rq "
                     "WHERE JZBRID = :id"),
                v)
        == 0)
        call.refuse(Utf8("系统找不到该记账病人!"), Utf8("JZBRID=%1").arg(account));
}

} // namespace

void registerContractUnitProcedures(Registry& r)
{
    // The parameters follow UnitFields, so the handler finds one for each field it reads. The
    // messages are declared by hand because AS_CZBZ00 comes after them.
    std::vector<db::ProcParam> unit{inParam("AD_DWID00", 0)};
    for (const char* f : UnitFields)
        unit.push_back(inParam((std::string("AS_") + f).c_str()));
    unit.push_back(outParam("AS_YHMSG0"));
    unit.push_back(outParam("AS_SYSMSG"));
    unit.push_back(inParam("AS_CZBZ00", Utf8("0")));
    r.procedure({Utf8("SP_SF_TYDWB0_EDIT00"), std::move(unit), editUnit, db::ProcAccess::Writes});

    std::vector<db::ProcParam> patient{inParam("AD_JZBRID", 0), inParam("AD_BRID00", 0)};
    // This list has to cover every name in PatientFields, with "AS_" in front, besides the
    // account's own values.
    for (const char* f : {"AS_BRBLH0", "AS_MRN000", "AS_BRGFZH", "AS_KSRQ00", "AS_JSRQ00"})
        patient.push_back(inParam(f));
    patient.push_back(inParam("AD_JZSX00", 0));
    patient.push_back(inParam("AD_DBRBH0"));
    for (const char* f : {"AS_DBRXM0", "AS_GX0000", "AS_BZ0000", "AS_BRXM00", "AS_BRXB00", "AS_BRCSRQ", "AS_BRHYZK", "AS_BRZY00",
                          "AS_BRMZ00", "AS_BRZJBH", "AS_FBMC00", "AS_BRDH00", "AS_BRJTDZ", "AS_BRYB00"})
        patient.push_back(inParam(f));
    patient.push_back(inParam("AD_TYDWID", 0));
    for (const char* f : {"AS_TYDWMC", "AS_BRLXGX", "AS_BRLXXM", "AS_BRLXDZ", "AS_BRLXDH", "AS_BRZTQK", "AS_BRLX00", "AS_YBZXMC",
                          "AS_BRLBMC", "AS_BEIZHU"})
        patient.push_back(inParam(f));
    patient.push_back(inParam("AD_CZY000", 0));
    patient.push_back(inParam("AS_CZYXM0"));
    // Here a call without the flag registers a patient, whereas the unit procedure refuses one.
    patient.push_back(inParam("AS_CZBZ00", Utf8("1")));
    patient.push_back(outParam("AS_YHMSG0"));
    patient.push_back(outParam("AS_SYSMSG"));
    r.procedure({Utf8("SP_SF_JZBRB0_EDIT00"), std::move(patient), editAccountPatient, db::ProcAccess::Writes});
}

} // namespace his::server
