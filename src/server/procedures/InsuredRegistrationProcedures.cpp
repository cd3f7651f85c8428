#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <stdexcept>

// SP_SF_YGBH00_ADD000: the insurer's registration serial of an insured registration, stored in
// the registration's own save. Nothing commits.
namespace his::server {

namespace {

using db::ProcCall;

QString argText(ProcCall& call, const char* name) { return call.str(Utf8(name)).trimmed(); }

// The registration takes the insurer's serial, its insurance kind and the civil-servant balance
// the insurer reported. The self-pay and document amounts are the caller's to book.
void storeInsurerRegistration(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_YGBH00_ADD000 writes and ran outside a save scope");
    const QString regNo = argText(call, "AS_GHH000");
    const QString serial = argText(call, "AS_YBGHH0");
    if (serial.isEmpty() || serial == u"0")
        return call.refuse(Utf8("医保挂号流水号为空,不能保存医保挂号信息!"), Utf8("GHH000=%1").arg(regNo));
    const db::ResultSet regs = db.query(Utf8("SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :ghh") + db.dialect().forUpdate(),
                                        Binds({{"ghh", regNo}}));
    if (regs.empty())
        return call.refuse(Utf8("挂号记录不存在!"), Utf8("GHH000=%1").arg(regNo));
    db.exec(Utf8("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh, BXLB00 = :bxlb, GWZHYE = :gwzhye WHERE GHID00 = :ghid"),
            Binds({{"ybghh", serial},
                   {"bxlb", argText(call, "AS_BXLB00")},
                   {"gwzhye", call.money(Utf8("as_GWZHYE"))},
                   {"ghid", regs.first().integer(u"GHID00")}}));
}

} // namespace

void registerInsuredRegistrationProcedures(Registry& r)
{
    std::vector<db::ProcParam> p{inParam("AS_GHH000"), inParam("AS_YBGHH0"), inParam("AD_ZFDJH0", 0), inParam("AD_ZFJE00", 0),
                                 inParam("AD_TJDJH0", 0), inParam("AD_TJJE00", 0), inParam("AD_GRDJH0", 0),
                                 inParam("AD_GRJE00", 0), inParam("AS_BXLB00"), inParam("as_GWZHYE", 0)};
    r.procedure({Utf8("SP_SF_YGBH00_ADD000"), withMessages(std::move(p)), storeInsurerRegistration, db::ProcAccess::Writes});
}

} // namespace his::server
