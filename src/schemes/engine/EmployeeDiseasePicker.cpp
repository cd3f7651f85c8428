/*
 * Lays out a person's special diseases as fixed-width lines and takes the choice of at most one,
 * without touching a widget: questions and refusals go through Ask, and the boolean results say
 * whether the form may close. ShowInsuredInfo comes first, since it builds the lines and clears an
 * earlier choice; select then leaves the code and approval number in the public fields. Row
 * numbers given to select count the diseases, not the lines, which begin with the header.
 */
#include "EmployeeDiseasePicker.h"

namespace his::schemes {

namespace {

// The last argument of leftJustified cuts longer text, so a width of 10 gives 11 characters, bar
// included, whatever the length of the text.
QString cell(const QString& text, int width)
{
    return QLatin1Char('|') + text.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace

EmployeeDiseasePicker::EmployeeDiseasePicker(interfaces::BridgeRow person, std::vector<interfaces::BridgeRow> diseases,
                                             QString medicalCategory)
    : m_person(std::move(person)), m_diseases(std::move(diseases)), m_category(std::move(medicalCategory))
{
}

QString EmployeeDiseasePicker::headerLine()
{
    return QStringLiteral("|特诊审批号|病种名称                      |西药天数  |中药天数  |开始时间  |终止时间  ");
}

void EmployeeDiseasePicker::ShowInsuredInfo(const QString& text)
{
    ShownInfoText = text;
    DiseaseCode.clear();
    DiseaseApprovalNo.clear();
    m_lines = QStringList{headerLine()};
    for (const interfaces::BridgeRow& row : m_diseases) {
        QString line;
        for (const interfaces::BridgeField& f : row) {
            // Trimming and upper case let the column names differ in blanks and case. Cells follow
            // the order of the fields in the row.
            const QString name = f.name.trimmed().toUpper();
            if (name == u"DXLB" || name == u"DJBZ")
                continue;
            if (name == u"BZDM")
                line += cell(interfaces::GetHnHisBridgeDiseaseName(f.value.trimmed()), 30);
            else
                line += cell(f.value.trimmed(), 10);
        }
        m_lines << line;
    }
}

// Looks the control up in a fixed table and reads the mapped column of the person. An unknown
// control gives an empty string. Only edtXB is translated, and a value other than ba1 or ba2 is
// returned as it came.
QString EmployeeDiseasePicker::edit(const QString& control) const
{
    static const std::pair<const char*, const char*> map[] = {
        {"edtGMSFZH", "GMSFHM"}, {"edtYBKH", "ZKBH"},      {"edtbrxm", "XM"},
        {"edtGZDW", "DWMC"},     {"edtXB", "XB"},          {"edtCSRQ", "CSRQ"},
        {"edtCBRQ", "JBYILCBRQ"}, {"edtSBZFJE", "JBYILKBJE"}, {"edtDBZFJE", "BCYLKBJE"}};
    for (const auto& [name, column] : map) {
        if (control != QLatin1String(name))
            continue;
        const QString value = interfaces::bridgeFieldValue(m_person, QString::fromLatin1(column));
        if (control == u"edtXB") {
            if (value == u"ba1")
                return QStringLiteral("男");
            if (value == u"ba2")
                return QStringLiteral("女");
        }
        return value;
    }
    return {};
}

// Ticking nothing is a valid choice once confirmed and clears both codes. An index outside the
// diseases gives false without a message.
bool EmployeeDiseasePicker::select(const std::vector<int>& ticked, Ask& ask)
{
    if (ticked.size() > 1) {
        ask.tell(QString(), QStringLiteral("只能选择一个特殊病种！"));
        return false;
    }
    if (ticked.empty()) {
        if (!ask.yes(QStringLiteral("确认"), QStringLiteral("您未选择一个特殊病种 ,确认吗?")))
            return false;
        DiseaseCode.clear();
        DiseaseApprovalNo.clear();
        return true;
    }
    const int index = ticked.front();
    if (index < 0 || size_t(index) >= m_diseases.size())
        return false;
    const interfaces::BridgeRow& row = m_diseases[size_t(index)];
    const QString code = interfaces::bridgeFieldValue(row, QStringLiteral("BZDM")).trimmed();
    DiseaseCode = code;
    DiseaseApprovalNo = interfaces::bridgeFieldValue(row, QStringLiteral("TZDXSPH")).trimmed();
    // Category 22 alone sets DiseaseFlag and refuses kind "0", unless the form was shown with
    // exactly the text compared here. Other categories skip the check and leave the flag
    // untouched.
    if (m_category == u"22") {
        DiseaseFlag = interfaces::GetHnHisBridgeDiseaseItemKind(code);
        if (DiseaseFlag == u"0" && ShownInfoText != u"番禺门特") {
            ask.tell(QString(), QStringLiteral("只能选择放化疗或抗排异的病种！"));
            return false;
        }
    }
    return ask.yes(QStringLiteral("确认"), QStringLiteral("您确认所选择的特殊病种为\"") + interfaces::GetHnHisBridgeDiseaseName(code) +
                                               QStringLiteral("\",确认吗?"));
}

bool EmployeeDiseasePicker::cancel(bool anyTicked, Ask& ask)
{
    if (!anyTicked)
        return true;
    return ask.yes(QStringLiteral("确认"), QStringLiteral("您已经有选择了病种！,确定要放弃所选的病种吗？"));
}

} // namespace his::schemes
