/*
 * Builds the surcharge list statement and saves a single surcharge. The list is handed back as
 * text and parameters for the caller to run, while saving checks the form and then runs the
 * procedure through runProcedure.
 */
#include "Surcharges.h"

#include "ListFilters.h"
#include "platform/core/Text.h"

#include "platform/db/StoredProc.h"

namespace his::registration {

namespace {
} // namespace

std::pair<QString, db::Params> surchargeListQuery(const SurchargeFilter& filter)
{
    QString sql = S("SELECT * FROM VW_SF_FJGHF0 WHERE 1 = 1");
    db::Params params;
    addNameFilter(sql, params, "BRLBMC", "kind", filter.visitKind);
    addNameFilter(sql, params, "LBMC00", "class", filter.className);
    addNameFilter(sql, params, "BMMC00", "dept", filter.department);
    // A surcharge of every department before those of one, on either database.
    sql += S(" ORDER BY FJBRLB, FJGHLB, COALESCE(FJGHKS, 0)");
    return {sql, params};
}

SurchargeOutcome saveSurcharge(db::Connection& db, const SurchargeForm& form, const QString& flag)
{
    const QString kind = form.visitKind.trimmed();
    // Blanks are tested before the kind, so an empty kind gets the message about incomplete data.
    if (kind.isEmpty() || form.className.trimmed().isEmpty() || form.itemName.trimmed().isEmpty())
        return {Question{S("提示"), S("你所输入的数据不完整,请重新输入!")}, {}};
    if (kind != u"初诊" && kind != u"复诊")
        return {Question{S("提示"), S("病人类别只能输入初诊或复诊类别!")}, {}};
    // A form without an id sends 0.
    const QString id = form.id.trimmed().isEmpty() ? S("0") : form.id.trimmed();
    const QString dept = form.department.trimmed();
    db::StoredProc proc(db, S("SP_SF_FJGHF0_EDIT00"));
    proc.set(S("AD_FJID00"), id.toLongLong());
    // Just two kinds pass the check above, so the other branch means "复诊".
    proc.set(S("AS_FJBRLB"), kind == u"初诊" ? S("0") : S("1"));
    proc.set(S("AS_LBMC00"), form.className);
    // An empty department goes as null, the mark of a surcharge for every department; "12" goes as
    // the number 12.
    proc.set(S("AD_FJGHKS"), dept.isEmpty() ? db::Value() : db::Value(dept.toLongLong()));
    proc.set(S("AD_FJFFBH"), form.item.trimmed().toLongLong());
    proc.set(S("AS_SYBZ00"), form.everyDepartment ? S("Y") : S("N"));
    proc.set(S("AS_CZBZ00"), flag);
    proc.set(S("as_FYID00"), form.hospital);
    return {std::nullopt, runProcedure(db, proc)};
}

} // namespace his::registration
