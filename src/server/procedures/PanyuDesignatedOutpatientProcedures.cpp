/*
 * Handles two special-outpatient procedures that share no data: one stores a line in SF_PYMTMX,
 * the other answers whether a settlement may have its slip printed.
 * registerSpecialOutpatientProcedures binds each procedure name to a parameter list, a handler and
 * an access mode. A handler reads its inputs from the ProcCall by name, so the names in the list
 * and in the handler must stay the same. Input that breaks a rule ends in call.refuse, after which
 * the handler returns without doing more.
 */
#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {

// SP_SF_GDPYMT_CFMX: one charged line of a Panyu special-outpatient settlement, kept for the
// scheme's item returns ('1' charged; a refund adds its '2' row). Never commits.
void recordSpecialLine(db::ProcCall& call)
{
    // The settlement number is what ties a line to its settlement, so a line numbered 0 is refused
    // before anything is inserted.
    if (call.integer(QStringLiteral("AS_JZDH00")) == 0)
        return call.refuse(QStringLiteral("门特项目明细缺少结算单号!"));
    // One call adds one row and updates none. CZBZ00 is stored as the caller passed it, so the
    // caller decides whether the row counts as a charge or a refund. Prices, quantity, amounts and
    // ratio are read with call.money, while the dates stay text.
    call.db().exec(QStringLiteral("INSERT INTO SF_PYMTMX (JZDH00, XMXH00, YYBH00, GMSFHM, ZYH000, RYRQ00, FYRQ00, XMBH00, XMMC00, "
                                  "FLDM00, YPGG00, YPJX00, JG0000, MCYL00, JE0000, KJJE00, ZFBL00, JZJLH0, CZBZ00) VALUES (:jzdh, "
                                  ":xh, :yybh, :sfz, :zyh, :ryrq, :fyrq, :xmbh, :xmmc, :fldm, :gg, :jx, :jg, :sl, :je, :kj, :bl, "
                                  ":jzjlh, :czbz)"),
                   {{QStringLiteral("jzdh"), call.integer(QStringLiteral("AS_JZDH00"))},
                    {QStringLiteral("xh"), call.integer(QStringLiteral("AS_XMXH00"))},
                    {QStringLiteral("yybh"), call.str(QStringLiteral("AS_YYBH00"))},
                    {QStringLiteral("sfz"), call.str(QStringLiteral("AS_GMSFHM"))},
                    {QStringLiteral("zyh"), call.str(QStringLiteral("AS_ZYH000"))},
                    {QStringLiteral("ryrq"), call.str(QStringLiteral("AS_RYRQ00"))},
                    {QStringLiteral("fyrq"), call.str(QStringLiteral("AS_FYRQ00"))},
                    {QStringLiteral("xmbh"), call.str(QStringLiteral("AS_XMBH00"))},
                    {QStringLiteral("xmmc"), call.str(QStringLiteral("AS_XMMC00"))},
                    {QStringLiteral("fldm"), call.str(QStringLiteral("AS_FLDM00"))},
                    {QStringLiteral("gg"), call.str(QStringLiteral("AS_YPGG00"))},
                    {QStringLiteral("jx"), call.str(QStringLiteral("AS_YPJX00"))},
                    {QStringLiteral("jg"), call.money(QStringLiteral("AS_JG0000"))},
                    {QStringLiteral("sl"), call.money(QStringLiteral("AS_MCYL00"))},
                    {QStringLiteral("je"), call.money(QStringLiteral("AS_JE0000"))},
                    {QStringLiteral("kj"), call.money(QStringLiteral("AS_KJJE00"))},
                    {QStringLiteral("bl"), call.money(QStringLiteral("AS_ZFBL00"))},
                    {QStringLiteral("jzjlh"), call.str(QStringLiteral("AS_JZJLH0"))},
                    {QStringLiteral("czbz"), call.str(QStringLiteral("AS_CZBZ00"))}});
}

// SP_SF_PYYBJSD: the slip of a settlement prints only from its valid employee-scheme row.
void prepareEmployeeSlip(db::ProcCall& call)
{
    // COUNT yields a row even when nothing matches, so the result is a plain number. Rows of the
    // settlement with another CXZT00 are not counted.
    const int n = call.db()
                      .queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_PYYBDJ WHERE JZDH00 = :jzdh AND CXZT00 = '1'"),
                                  {{QStringLiteral("jzdh"), call.integer(QStringLiteral("AD_JZDH00"))}})
                      .toInt();
    // Zero means either no row at all or none in state '1', and both get the same message. One or
    // more matching rows let the call end without a refusal, which is the whole answer.
    if (n == 0)
        return call.refuse(QStringLiteral("没有该结算单的番禺医保结算记录,不能打印结算单!"));
}

// Builds the parameter list of SP_SF_GDPYMT_CFMX. Each input here is bound to one column of the
// insert in recordSpecialLine, so a new column needs a change in both places.
std::vector<db::ProcParam> lineParams()
{
    std::vector<db::ProcParam> p;
    for (const char* name : {"AS_YYBH00", "AS_GMSFHM", "AS_ZYH000", "AS_RYRQ00", "AS_FYRQ00", "AS_XMXH00", "AS_XMBH00", "AS_XMMC00",
                             "AS_FLDM00", "AS_YPGG00", "AS_YPJX00", "AS_JG0000", "AS_MCYL00", "AS_JE0000", "AS_KJJE00", "AS_ZFBL00",
                             "AS_JZJLH0", "AS_JZDH00", "AS_CZBZ00"})
        p.push_back({QString::fromLatin1(name), db::ParamDir::In, {}});
    p.push_back({QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}});
    p.push_back({QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}});
    return p;
}

} // namespace

void registerSpecialOutpatientProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_GDPYMT_CFMX"), lineParams(), recordSpecialLine, db::ProcAccess::Writes});
    // Declared as Reads because prepareEmployeeSlip runs a single SELECT and changes no table.
    r.procedure({QStringLiteral("SP_SF_PYYBJSD"),
                 {{QStringLiteral("AD_JZDH00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_PYWLSH"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 prepareEmployeeSlip, db::ProcAccess::Reads});
}

} // namespace his::server
