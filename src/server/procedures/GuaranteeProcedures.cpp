#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"

// The guarantees and allowed arrears of a patient's account: registered, cancelled and expired
// through the account's owner, so the account's arrears allowed is their sum in the same save.
namespace his::server {

namespace {

using db::ProcCall;

// SP_SF_BRDB00_REG000: one guarantee ("1") or allowed debt ("2") approved by a member of staff
// who may approve that kind.
void registerGuarantee(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString kind = call.str(Utf8("AS_SSLB00")).trimmed();
    const qint64 approver = call.integer(Utf8("AD_YGBH00"));
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const Money amount = call.money(Utf8("AD_DBJE00"));
    if (kind != u"1" && kind != u"2")
        return call.refuse(Utf8("担保类别[%1]不正确!").arg(kind), Utf8("AS_SSLB00=%1").arg(kind));
    // A second person approves, as for refunds and reductions: never the operator himself.
    if (approver == call.integer(Utf8("AD_CZY000")))
        return call.refuse(Utf8("审核人不能是当前操作员本人!"), Utf8("AD_YGBH00=%1").arg(approver));
    if (db.query(Utf8("SELECT YGBH00 FROM ZY_DBQXB0 WHERE YGBH00 = :yg AND BZ0000 = :kind"), Binds({{"yg", approver}, {"kind", kind}}))
            .empty())
        return call.refuse(Utf8("该审核人没有审批权限!"), Utf8("YGBH00=%1 BZ0000=%2").arg(approver).arg(kind));
    if (db.query(Utf8("SELECT BRID00 FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", patient}})).empty())
        return call.refuse(Utf8("系统查找不到该病人的详细信息!"), Utf8("BRID00=%1").arg(patient));
    if (amount < Money())
        return call.refuse(Utf8("金额不能为负的,请重新输入金额!"), Utf8("DBJE00=%1").arg(amount.plainText()));
    const qint64 accountClass = call.integer(Utf8("AD_JFLBID"));
    const tables::Accounts::Row account = tables::Accounts::lockOrOpen(db, patient, accountClass, {});
    if (!tables::Accounts::holds(account.arrearsAllowed + amount))
        return call.refuse(Utf8(tables::Accounts::OverflowText), Utf8("BRID00=%1 DBJE00=%2").arg(patient).arg(amount.plainText()));
    tables::Guarantees::Grant g;
    g.approverId = approver;
    g.classId = accountClass;
    g.patientId = patient;
    g.amount = amount;
    g.operatorId = call.integer(Utf8("AD_CZY000"));
    g.operatorName = call.str(Utf8("AS_CZYXM0"));
    g.kind = kind;
    g.remark = call.str(Utf8("AS_DBYY00"));
    g.endDate = call.str(Utf8("AS_DBJSRQ")).trimmed();
    g.endTime = call.str(Utf8("AS_DBJSSJ")).trimmed();
    tables::Accounts::grantArrears(db, g);
}

// SP_SF_BRDB00_CANCEL: a valid row of the list's kind cancelled; a row cancelled or expired
// already (also by another station) is refused.
void cancelGuarantee(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 id = call.integer(Utf8("AD_BRDBID"));
    const auto row = tables::Guarantees::find(db, id);
    if (!row || row->kind != call.str(Utf8("AS_SSLB00")).trimmed())
        return call.refuse(Utf8("系统找不到该担保欠费记录!"), Utf8("BRDBID=%1").arg(id));
    if (!tables::Accounts::withdrawArrears(db, id, call.integer(Utf8("AD_CZY000")), call.str(Utf8("AS_CZYXM0"))))
        return call.refuse(Utf8("该担保欠费记录已失效,不能重复取消!"), Utf8("BRDBID=%1").arg(id));
}

// SP_SF_BRDB00_CIR000: the rows whose end date has passed leave their accounts' arrears.
void expireGuarantees(ProcCall& call)
{
    db::Connection& db = call.db();
    tables::Accounts::expireArrears(db, db.serverNow().toString(Utf8("yyyyMMdd")));
}

} // namespace

void registerGuaranteeProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_BRDB00_REG000"),
                 withMessages({inParam("AD_YGBH00", 0), inParam("AD_JFLBID", 1), inParam("AD_BRID00", 0), inParam("AD_DBJE00", 0),
                               inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AS_SSLB00", Utf8("1")), inParam("AS_DBYY00"),
                               inParam("AS_DBJSRQ"), inParam("AS_DBJSSJ")}),
                 registerGuarantee, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRDB00_CANCEL"),
                 withMessages({inParam("AD_BRDBID", 0), inParam("AD_JFLBID", 1), inParam("AD_BRID00", 0), inParam("AD_DBJE00", 0),
                               inParam("AS_SSLB00", Utf8("1")), inParam("AD_CZY000", 0), inParam("AS_CZYXM0")}),
                 cancelGuarantee, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRDB00_CIR000"), {}, expireGuarantees, db::ProcAccess::Writes});
}

} // namespace his::server
