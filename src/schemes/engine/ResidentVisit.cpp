/*
 * Confirms an insured resident through the bridge and gathers what a visit needs before charging.
 * The check makes the bridge ready, settles the identity number, asks for the person and then for
 * the diseases, and each step returns nothing if it fails. Results go two ways: into the returned
 * record and into the shared session values, which fromSession copies out so that a window can
 * keep its own set.
 */
#include "ResidentVisit.h"

#include "session/ResidentInsurance.h"

namespace his::schemes {

ResidentVisitCopy ResidentVisitCopy::fromSession()
{
    const session::ResidentInsurance& r = session::residentInsurance();
    return {r.gResInsIdCardNo,        r.gResInsRefNo,       r.gResInsPersonCategory,    r.gResInsMedicalCategory,
            r.gResInsDiseaseFlag,     r.gResInsDiseaseCode, r.gResInsDiseaseApprovalNo};
}

QString residentSummary(const interfaces::BridgeRow& person)
{
    // The outer loop walks the record and the inner one the labels, so the text follows the
    // record's order and a field without a label is left out. Names are matched without regard to
    // case.
    static const std::pair<const char*, const char*> labels[] = {
        {"GMSFHM", "身份号码："},   {"XM", ",姓名："},          {"XB", ",性别："},
        {"RYLB", ",人员类别："},    {"ZYYILCBRQ", ",参保日期："}, {"ZYYILCBZT", ",参保状态："},
        {"ZYYLKBJE", ",医疗记帐金额："}, {"JISFS", ",结算方式："}};
    QString text;
    for (const interfaces::BridgeField& f : person)
        for (const auto& [column, label] : labels)
            if (f.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                text += QString::fromUtf8(label) + interfaces::residentFieldText(f.name, f.value);
    return text;
}

std::optional<ResidentPerson> CheckResidentPerson(Ask& ask, db::Connection& db, const QString& idCardNo,
                                                  const QString& today)
{
    session::ResidentInsurance& r = session::residentInsurance();
    if (!interfaces::PrepareHnBridge(ask, db))
        return std::nullopt;
    QString id = idCardNo.trimmed();
    if (id.isEmpty())
        id = ask.input(QStringLiteral("提示"), QStringLiteral("请输入该病人的身份证号")).value_or(QString()).trimmed();
    // Stored before the blank test, so a cancelled prompt also wipes the previous patient's number
    // from the session.
    r.gResInsIdCardNo = id;
    if (id.isEmpty())
        return std::nullopt;

    QStringList values{QStringLiteral("4002"), id};
    // The call is padded with blanks to the length of the loaded parameter list. With five names,
    // the two values here gain three blanks.
    const qsizetype personParams = interfaces::LoadHnBridgeParamNames(ResFnPerson).names.size();
    while (values.size() < personParams)
        values << QString();
    const interfaces::BridgeReply person = interfaces::CallHnBridge(ask, ResFnPerson, values);
    if (!person.ok())
        return std::nullopt;
    ResidentPerson out;
    out.idCardNo = id;
    r.gResInsRefNo.clear();
    r.gResInsPersonCategory.clear();
    // Each row must pass the state test, and one failing row refuses the resident. When several
    // pass, the last one supplies the fields, the summary and the session values.
    for (const interfaces::BridgeRow& row : person.rows) {
        out.fields.clear();
        for (int c = 0; c < person.firstDatasetColumns && size_t(c) < row.size(); ++c)
            out.fields.push_back(row[size_t(c)]);
        const QString state = interfaces::bridgeFieldValue(out.fields, QStringLiteral("ZYYILCBZT")).trimmed();
        if (state != u"1" && state != u"2") {
            ask.tell(QStringLiteral("错误"), QStringLiteral("该病人不是正常的“参保缴费”状态，不能进行医保收费!"), Icon::Critical);
            return std::nullopt;
        }
        out.summary = residentSummary(out.fields);
        r.gResInsRefNo = interfaces::bridgeFieldValue(out.fields, QStringLiteral("ZKBH")).trimmed();
        r.gResInsPersonCategory = interfaces::bridgeFieldValue(out.fields, QStringLiteral("RYLB")).trimmed();
    }
    if (out.fields.empty())
        return std::nullopt;

    QStringList dates{QStringLiteral("1001"), id};
    const qsizetype diseaseParams = interfaces::LoadHnBridgeParamNames(ResFnDiseases).names.size();
    // Here the padding is today's date, not blanks: the parameters after the function number and
    // identity are filled with it.
    while (dates.size() < diseaseParams)
        dates << today;
    const interfaces::BridgeReply diseases = interfaces::CallHnBridge(ask, ResFnDiseases, dates);
    if (!diseases.ok())
        return std::nullopt;
    out.diseases = diseases.rows;
    out.diseaseColumns = diseases.firstDatasetColumns;
    // Reached only after both calls succeeded, so a refusal leaves the session's medical category
    // and disease values as they were.
    r.gResInsMedicalCategory = QStringLiteral("12");
    r.gResInsDiseaseFlag = QStringLiteral("0");
    r.gResInsDiseaseCode.clear();
    r.gResInsDiseaseApprovalNo.clear();
    return out;
}

} // namespace his::schemes
