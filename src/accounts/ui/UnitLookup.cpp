/*
 * Builds the unit look-up edit, copies the operator's look-up settings into an edit and reads back
 * the chosen unit's ID. The column order set in unitLookup is a contract with chosenUnitId, which
 * takes DWID00 by position.
 */
#include "UnitLookup.h"

#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "widgets/ui/TInputEditBDE.h"

namespace his::accounts {

widgets::TInputEditBDE* unitLookup(QWidget* parent, const char* name)
{
    auto* e = new widgets::TInputEditBDE(parent);
    e->setObjectName(S(name));
    e->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = e->QueryOption;
    q.TableName = S("VW_BM_TYDWB0");
    const struct {
        const char* field;
        const char* title;
        int width;
        bool shown;
    } fields[] = {{"DWMC00", "单位名称", 160, true}, {"DWBH00", "单位编号", 80, true}, {"PY0000", "拼音编码", 80, true},
                  {"WB0000", "五笔编码", 80, true},  {"DWZH00", "单位账号", 120, true}, {"DWID00", "单位唯一号", 0, false}};
    // Four strings describe one column, so the six columns give 24 entries and FieldNumber becomes
    // 24 / 4 = 6.
    for (const auto& f : fields)
        q.FieldList << S(f.field) << S(f.title) << QString::number(f.width) << (f.shown ? S("是") : S("否"));
    q.FieldNumber = int(q.FieldList.size() / 4);
    q.InputFieldBM = S("DWBH00");
    q.InputFieldMC = S("DWMC00");
    q.InputFieldPYM = S("PY0000");
    q.InputFieldWBM = S("WB0000");
    return e;
}

void applyOperatorLookupSettings(widgets::TInputEditBDE& edit)
{
    // Clamped before the cast: 7 becomes 3 and -1 becomes 0.
    edit.InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edit.QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    edit.PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
}

qint64 chosenUnitId(const widgets::TInputEditBDE& edit)
{
    // Text edited after the choice no longer equals the name in value 0, so the earlier row's ID
    // is not returned.
    if (edit.ResultValues.size() < 6 || edit.ResultValues.value(0).trimmed() != edit.text().trimmed())
        return 0;
    return edit.ResultValues.value(5).trimmed().toLongLong();
}

} // namespace his::accounts
