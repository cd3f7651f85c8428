/*
 * Looks up and edits contracted units and their account patients, and supplies the patient picker
 * and the class lists. Reads are plain queries with bound values. The two edits pass their fields
 * to a stored procedure inside a save and commit only when its outcome is ok, returning the
 * procedure's messages either way.
 */
#include "ContractUnits.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

db::ResultSet QueryUnits(db::Connection& db, const UnitQuery& q)
{
    QString sql = S("SELECT * FROM BM_TYDWB0 WHERE 1 = 1");
    db::Params p;
    // The two flags filter only when they differ: inUse alone gives 'Y', stopped alone gives 'N',
    // and both or neither gives all units.
    if (q.inUse != q.stopped)
        sql += q.inUse ? S(" AND SFYX00 = 'Y'") : S(" AND SFYX00 = 'N'");
    // The column name doubles as the placeholder: DWBH00 becomes "DWBH00 = :DWBH00". It goes into
    // the SQL text itself, so pass only literals here and leave typed input to the bound value.
    const auto exact = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        sql += S(" AND %1 = :%1").arg(S(column));
        p.push_back({S(column), value.trimmed()});
    };
    exact("DWBH00", q.number);
    exact("DWMC00", q.name);
    exact("DWZH00", q.bankAccount);
    return db.query(sql + S(" ORDER BY DWBH00"), p);
}

db::ResultSet UnitPatients(db::Connection& db, qint64 unitId, bool validOnly)
{
    return db.query(S("SELECT * FROM VW_BM_JZBRXX WHERE TYDWID = :lvTYDWID") + (validOnly ? S(" AND SFYX00 = 'Y'") : QString())
                        + S(" ORDER BY JZBRID"),
                    {{S("lvTYDWID"), unitId}});
}

void ReactivateUnit(db::Connection& db, qint64 unitId)
{
    db::SaveScope save(db);
    db.exec(S("UPDATE BM_TYDWB0 SET SFYX00 = 'Y' WHERE DWID00 = :lvDWID00"), {{S("lvDWID00"), unitId}});
    save.commit();
}

std::pair<QString, QString> NameInitials(db::Connection& db, const QString& name)
{
    db::StoredProc p(db, S("SP_YK_GETPYWB"));
    p.set(S("P_HZ"), name);
    p.execProc();
    // P_PY comes first in the pair and P_WB second; both are read after the procedure has run.
    return {p.str(S("P_PY")), p.str(S("P_WB"))};
}

EditOutcome SaveUnit(db::Connection& db, const QString& flag, qint64 unitId, const std::map<QString, QString>& fields)
{
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_TYDWB0_EDIT00"));
    p.set(S("AD_DWID00"), unitId);
    // The map's keys are field names without the prefix: DWMC00 is sent as AS_DWMC00. The flag is
    // set after the loop, so an entry named CZBZ00 does not have the last word.
    for (const auto& [name, value] : fields)
        p.set(S("AS_") + name, value);
    p.set(S("AS_CZBZ00"), flag);
    p.execProc();
    EditOutcome out{p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))};
    // When the outcome is not ok, the scope ends without a commit and the caller gets the
    // messages.
    if (out.ok())
        save.commit();
    return out;
}

EditOutcome SaveAccountPatient(db::Connection& db, const std::map<QString, db::Value>& values)
{
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_JZBRB0_EDIT00"));
    // Unlike in SaveUnit, the names are passed on unchanged, so the keys must be the procedure's
    // full parameter names.
    for (const auto& [name, value] : values)
        p.set(name, value);
    p.execProc();
    EditOutcome out{p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))};
    if (out.ok())
        save.commit();
    return out;
}

namespace {
// Ends in WHERE, so each use must append a condition. A patient whose fee class has no row is not
// returned, while a missing insurance class only leaves YBMC00 NULL.
const char* const AccountPatientSelect =
    "SELECT B.FBMC00, C.YBMC00, A.* FROM BM_BRXXB0 A JOIN BM_BRFBB0 B ON A.FBBH00 = B.FBBH00 "
    "LEFT JOIN IC_YBBRLB C ON B.FBBH00 = C.FBBH00 AND A.YBLB00 = C.YBLB00 WHERE ";
}

db::ResultSet AccountPatientByCard(db::Connection& db, const QString& cardNo)
{
    return db.query(S(AccountPatientSelect) + S("A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')"),
                    {{S("card"), cardNo}});
}

db::ResultSet AccountPatientById(db::Connection& db, qint64 patientId)
{
    return db.query(S(AccountPatientSelect) + S("A.BRID00 = :id"), {{S("id"), patientId}});
}

db::ResultSet PickerPatients(db::Connection& db, bool noUnit, bool insuredOnly, int kind, const QString& typed)
{
    QString sql = S("SELECT * FROM BM_BRXXB0 WHERE 1 = 1");
    db::Params p;
    // COALESCE treats a missing card number like '0', so both are excluded.
    if (insuredOnly)
        sql += S(" AND COALESCE(YBKH00, '0') <> '0'");
    if (noUnit)
        sql += S(" AND TYDWID IS NULL");
    if (!typed.trimmed().isEmpty()) {
        // Any kind other than 1 or 2 searches by BRBLH0. The column comes from these literals
        // because a column name cannot be bound.
        const char* column = kind == 1 ? "BRXM00" : kind == 2 ? "MRN000" : "BRBLH0";
        sql += S(" AND %1 LIKE :prefix").arg(S(column));
        // Matches from the start of the value: "12" is bound as "12%" and finds 12 and 123 but not
        // 312.
        p.push_back({S("prefix"), typed.trimmed() + u'%'});
    }
    return db.query(sql + S(" ORDER BY BRID00"), p);
}

QStringList InsuranceClassesOfFeeClass(db::Connection& db, const QString& feeClassName)
{
    QStringList names;
    // The names come in PXH000 order, then YBLB00; an unknown fee class gives an empty list.
    for (const db::Row& r : db.query(S("SELECT A.YBMC00 FROM IC_YBBRLB A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00 AND B.FBMC00 = :fb "
                                       "ORDER BY A.PXH000, A.YBLB00"),
                                     {{S("fb"), feeClassName}}))
        names << r.str(u"YBMC00").trimmed();
    return names;
}

QStringList AccountPatientClasses(db::Connection& db, const QString& feeClassName, const QString& insuranceClassName,
                                  bool tiedToFeeClass)
{
    // Decides which table is held to the fee class. Tied, it is the patient class A itself;
    // otherwise it is the insurance class B, and A follows only through YBZXLB. Nothing removes
    // duplicates, so a name can appear more than once when several rows match.
    const QString tie = tiedToFeeClass ? S("A.FBBH00 = C.FBBH00") : S("B.FBBH00 = C.FBBH00");
    QStringList names;
    for (const db::Row& r : db.query(S("SELECT A.BRLBMC FROM BM_YBBRLB A, IC_YBBRLB B, BM_BRFBB0 C WHERE ") + tie
                                         + S(" AND A.YBZXLB = B.YBLB00 AND B.YBMC00 = :yb AND C.FBMC00 = :fb ORDER BY A.YBZXLB, A.YBBRLB"),
                                     {{S("yb"), insuranceClassName}, {S("fb"), feeClassName}}))
        names << r.str(u"BRLBMC").trimmed();
    return names;
}

} // namespace his::accounts
