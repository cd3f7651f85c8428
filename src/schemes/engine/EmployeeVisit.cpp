/*
 * Checks, through the employee insurance bridge, that a patient may be charged under this scheme,
 * and supplies the policy values of its fee window. CheckEmployeePerson prepares the bridge,
 * settles the identity number, fetches the person's record, turns it into text with
 * employeeSummary and then fetches the diseases. Results go both into the returned EmployeePerson
 * and into the shared session object. The session is written step by step, so a check that stops
 * midway can leave some of its values changed.
 */
#include "EmployeeVisit.h"

#include "session/EmployeeInsurance.h"

namespace his::schemes {

charge::FeeSchemePolicy employeeFeePolicy()
{
    charge::FeeSchemePolicy p;
    p.schemeName = QStringLiteral("番禺医保");
    p.whollyCashMark = QStringLiteral("番禺医保");
    p.mappingFeeClassName = QStringLiteral("番禺医保");
    p.windowCaption = QStringLiteral("门诊病人费用登记(番禺限额项目登记)");
    p.submitCaption = QStringLiteral("提交番禺医保(&W)");
    p.submitsBeforeSave = true;
    p.plainImport = true;
    p.plainGridWalk = true;
    return p;
}

QString employeeSummary(const interfaces::BridgeRow& person)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"GMSFHM", "身份号码："},       {"ZKBH", ",医疗保险卡号："},     {"XM", ",姓名："},
        {"DWMC", ",单位："},            {"XB", ",性别："},               {"CSRQ", ",出生日期："},
        {"JBYILCBRQ", ",参保日期："},   {"JBYILKBJE", ",基本医疗记帐金额："}, {"BCYLKBJE", ",重大疾病补助可记帐金额："}};
    QString text;
    for (const interfaces::BridgeField& f : person)
        for (const auto& [column, label] : labels)
            if (f.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                text += QString::fromUtf8(label) + f.value;
    return text;
}

std::optional<EmployeePerson> CheckEmployeePerson(Ask& ask, db::Connection& db, const QString& idCardNo,
                                                  const QString& today)
{
    session::EmployeeInsurance& e = session::employeeInsurance();
    if (!interfaces::PrepareHnHisBridge(ask, db))
        return std::nullopt;
    QString id = idCardNo.trimmed();
    if (id.isEmpty())
        id = ask.input(QStringLiteral("提示"), QStringLiteral("请输入该病人的身份证号")).value_or(QString()).trimmed();
    // Stored before the blank test, so a cancelled prompt leaves a blank number in the session and
    // not the previous patient's.
    e.gEmpInsIdCardNo = id;
    if (id.isEmpty())
        return std::nullopt;

    const interfaces::BridgeReply person = interfaces::CallHnHisBridge(ask, EmpFnPerson, {QStringLiteral("4002"), id});
    if (!person.ok())
        return std::nullopt;
    EmployeePerson out;
    out.idCardNo = id;
    // Cleared ahead of the loop so that a refused status does not leave the previous patient's
    // values behind.
    e.gEmpInsRefNo.clear();
    e.gEmpInsPersonCategory.clear();
    // One row with a status other than 3 refuses the person. When several rows pass, the fields
    // and session values of the last one stand.
    for (const interfaces::BridgeRow& row : person.rows) {
        out.fields.clear();
        for (int c = 0; c < person.firstDatasetColumns && size_t(c) < row.size(); ++c)
            out.fields.push_back(row[size_t(c)]);
        const QString state = interfaces::bridgeFieldValue(out.fields, QStringLiteral("JBYILCBZT"));
        if (state != u"3") {
            ask.tell(QStringLiteral("错误"), QStringLiteral("该病人不是正常的“参保缴费”状态，不能进行医保收费!"), Icon::Critical);
            return std::nullopt;
        }
        out.summary = employeeSummary(out.fields);
        e.gEmpInsRefNo = interfaces::bridgeFieldValue(out.fields, QStringLiteral("ZKBH")).trimmed();
        e.gEmpInsPersonCategory = interfaces::bridgeFieldValue(out.fields, QStringLiteral("RYLB")).trimmed();
    }
    if (out.fields.empty())
        return std::nullopt;

    QStringList values{QStringLiteral("1001"), id};
    // The first two parameters are filled above, and each further name the bridge lists gets
    // today's date. With five names `more` is 3 and three dates are added; with two or fewer,
    // none.
    const int more = int(interfaces::LoadHnHisBridgeParamNames(EmpFnDiseases).names.size()) - 2;
    for (int i = 0; i < more; ++i)
        values << today;
    const interfaces::BridgeReply diseases = interfaces::CallHnHisBridge(ask, EmpFnDiseases, values);
    if (!diseases.ok())
        return std::nullopt;
    out.diseases = diseases.rows;
    e.gEmpInsMedicalCategory = QStringLiteral("13");
    e.gEmpInsDiseaseFlag = QStringLiteral("0");
    e.gEmpInsDiseaseCode.clear();
    e.gEmpInsDiseaseApprovalNo.clear();
    return out;
}

} // namespace his::schemes
