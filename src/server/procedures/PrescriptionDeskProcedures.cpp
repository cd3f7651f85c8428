#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <stdexcept>

// The prescription desk's numbers and the free registration of a loose prescription.
namespace his::server {

namespace {

using db::ProcCall;

// SF_YK_GETLSH: the next running number of a key, taken under the key's row lock so that two
// desks never get the same one. Written seven digits wide ("0000012"); wider once it outgrows them.
void nextRunningNumber(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("function SF_YK_GETLSH advances a counter and ran outside a save scope");
    const QString key = call.str(Utf8("P_LSH")).trimmed();
    if (key.isEmpty())
        throw std::invalid_argument("SF_YK_GETLSH needs a key");
    db::ResultSet row = db.query(Utf8("SELECT DQLSH0 FROM XT_LSH000 WHERE LSHLX0 = :key") + db.dialect().forUpdate(),
                                 Binds({{"key", key}}));
    if (row.empty()) {
        // A new key: its row is made once; a desk that lost the race to make it reads it locked.
        db.exec(Utf8("INSERT INTO XT_LSH000 (LSHLX0, DQLSH0) VALUES (:key, 0) ON CONFLICT (LSHLX0) DO NOTHING"),
                Binds({{"key", key}}));
        row = db.query(Utf8("SELECT DQLSH0 FROM XT_LSH000 WHERE LSHLX0 = :key") + db.dialect().forUpdate(),
                       Binds({{"key", key}}));
    }
    const qint64 next = row.first().integer(u"DQLSH0") + 1;
    db.exec(Utf8("UPDATE XT_LSH000 SET DQLSH0 = :next WHERE LSHLX0 = :key"), Binds({{"next", next}, {"key", key}}));
    call.out(Utf8("RESULT"), Utf8("%1").arg(next, 7, 10, QChar(u'0')));
}

QString inText(ProcCall& call, const char* name) { return call.str(Utf8(name)).trimmed(); }

// SP_SF_MZCFHJGMFH: a free registration ("免费号", no fee) of a person who came with a loose
// prescription, made by the registration procedure's own rules as a new self-pay patient with a
// temporary record number. Refusals come back in AS_YHMSG0; the caller rolls back.
void freeRegistration(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_MZCFHJGMFH writes and ran outside a save scope");
    call.out(Utf8("AS_GHH000"), QString());
    call.out(Utf8("AS_BRID00"), 0);
    const QString name = inText(call, "AS_XM0000");
    if (name.isEmpty())
        return call.refuse(Utf8("姓名不能为空!"), Utf8("AS_XM0000"));
    const db::Value freeClass =
        db.queryValue(Utf8("SELECT LBMC00 FROM BM_GHLBB0 WHERE TRIM(LBMC00) = :mc"), Binds({{"mc", Utf8("免费号")}}));
    if (freeClass.isNull())
        return call.refuse(Utf8("挂号类别[免费号]不存在!"), Utf8("LBMC00=免费号"));

    db::StoredProc reg(db, Utf8("SP_SF_BRGHXX"));
    reg.set(Utf8("AS_BRBLH0"), Utf8("HZF") + QString::number(db.nextValue(Utf8("SQ_BM_BRXXB0_BRBLH0"))));
    reg.set(Utf8("AS_GHLBMC"), freeClass.toString().trimmed());
    reg.set(Utf8("AD_BRID00"), 0);
    reg.set(Utf8("AS_XM0000"), name);
    reg.set(Utf8("AS_XB0000"), Utf8("男"));
    reg.set(Utf8("AS_CSRQ00"), Utf8("20010101"));
    reg.set(Utf8("AS_FBMC00"), Utf8("自费"));
    reg.set(Utf8("AD_GHY000"), call.integer(Utf8("AD_GHY000")));
    reg.set(Utf8("AS_GHYXM0"), inText(call, "AS_GHYXM0"));
    reg.set(Utf8("AD_CZYKS0"), call.integer(Utf8("AD_CZYKS0")));
    reg.set(Utf8("AD_GHKS00"), call.integer(Utf8("AD_GHKS00")));
    reg.set(Utf8("AD_JZYS00"), call.integer(Utf8("AD_JZYS00")));
    reg.set(Utf8("AS_JZYSXM"), inText(call, "AS_JZYSXM"));
    reg.set(Utf8("AD_GHHBID"), call.integer(Utf8("AD_GHHBID")));
    reg.set(Utf8("AS_YJJXH0"), inText(call, "AS_YJJXH0"));
    reg.set(Utf8("AS_FPXH00"), inText(call, "AS_FPXH00"));
    reg.set(Utf8("AD_GHF000"), 0);
    reg.set(Utf8("AD_ZFJE00"), 0);
    // "0" would put the visit on the deposit account; a free visit has nothing to pay.
    reg.set(Utf8("AS_CZBZ00"), Utf8("1"));
    reg.execProc();
    const QString refusal = reg.str(Utf8("AS_YHMSG0")).trimmed();
    if (!refusal.isEmpty())
        return call.refuse(refusal, reg.str(Utf8("AS_SYSMSG")));
    const QString regNo = reg.str(Utf8("AS_GHH000")).trimmed();
    const db::Value patient = db.queryValue(Utf8("SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :no"), Binds({{"no", regNo}}));
    call.out(Utf8("AS_GHH000"), regNo);
    call.out(Utf8("AS_BRID00"), patient.toInt());
}

// SP_SF_PJXTSJ: one evaluation row; the program commits it. A row without an operation or an
// operator is refused in PTSXX00.
void evaluationRow(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_PJXTSJ writes and ran outside a save scope");
    call.out(Utf8("PZXCGBZ"), Utf8("N"));
    call.out(Utf8("PTSXX00"), QString());
    call.out(Utf8("PXXXX00"), QString());
    const QString operation = inText(call, "PCZLX00");
    const qint64 op = call.integer(Utf8("PCZY000"));
    if (operation.isEmpty() || op <= 0) {
        call.out(Utf8("PTSXX00"), Utf8("评价数据不完整!"));
        call.out(Utf8("PXXXX00"), Utf8("PCZLX00=%1 PCZY000=%2").arg(operation).arg(op));
        return;
    }
    const Stamp t = stampNow(db);
    db.exec(Utf8("INSERT INTO SF_PJXTSJ (ID0000, IPDZ00, BRID00, CZY000, CZLX00, CZDJH0, CZRQ00, CZSJ00) VALUES "
                 "(:id, :ip, :brid, :czy, :lx, :djh, :rq, :sj)"),
            Binds({{"id", db.nextValue(Utf8("SQ_SF_PJXTSJ_ID0000"))},
                   {"ip", inText(call, "PIPDZ00")},
                   {"brid", call.integer(Utf8("PBRID00"))},
                   {"czy", op},
                   {"lx", operation},
                   {"djh", call.integer(Utf8("PCZDJH0"))},
                   {"rq", t.date},
                   {"sj", t.time}}));
    call.out(Utf8("PZXCGBZ"), Utf8("Y"));
}

} // namespace

void registerPrescriptionDeskProcedures(Registry& r)
{
    r.procedure({Utf8("SF_YK_GETLSH"), {inParam("P_LSH"), outParam("RESULT")}, nextRunningNumber, db::ProcAccess::Writes});
    std::vector<db::ProcParam> p;
    p.push_back(inParam("AS_XM0000"));
    appendVisitStaffParams(p);
    p.push_back(inParam("AS_CZBZ00", Utf8("0")));
    p.push_back({Utf8("AS_GHH000"), db::ParamDir::InOut, QString()});
    p.push_back(outParam("AS_YHMSG0"));
    p.push_back(outParam("AS_SYSMSG"));
    p.push_back(outParam("AS_BRID00"));
    r.procedure({Utf8("SP_SF_MZCFHJGMFH"), std::move(p), freeRegistration, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_PJXTSJ"),
                 {inParam("PIPDZ00"), inParam("PBRID00", 0), inParam("PCZY000", 0), inParam("PCZLX00"), inParam("PCZDJH0", 0),
                  inParam("PCOMMIT", Utf8("N")), outParam("PZXCGBZ"), outParam("PTSXX00"), outParam("PXXXX00")},
                 evaluationRow, db::ProcAccess::Writes});
}

} // namespace his::server
