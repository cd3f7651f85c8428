#include "ResidentDiseasePicker.h"

#include "platform/core/GbkCut.h"
#include "platform/core/Text.h"

namespace his::schemes {

namespace {

// Only the header is dropped here, so ticks {0, 2} give {2}. A line beyond the list passes
// through, which is why select checks the range itself.
std::vector<int> diseaseLinesTicked(const std::vector<int>& ticked)
{
    std::vector<int> out;
    for (int line : ticked)
        if (line >= 1)
            out.push_back(line);
    return out;
}

} // namespace

// The padding is measured in GBK bytes, not characters: two Chinese characters in a slot of 10 use
// 4 bytes and get 6 blanks. A double-byte character that would cross the limit is left out and
// blanks fill its place, so the columns stay aligned.
QString gbkSlot(const QString& text, int bytes)
{
    QString cut = text::leftGbkBytes(text, bytes);
    const qsizetype used = text::toGbk(cut).size();
    return cut + QString(std::max<qsizetype>(0, bytes - used), QLatin1Char(' '));
}

ResidentDiseasePicker::ResidentDiseasePicker(interfaces::BridgeRow person, std::vector<interfaces::BridgeRow> diseases,
                                             int diseaseColumns)
    : m_person(std::move(person)), m_diseases(std::move(diseases)), m_columns(diseaseColumns)
{
}

QString ResidentDiseasePicker::headerLine()
{
    return QStringLiteral("|特诊审批号|病种名称                      |开始时间  |终止时间  ");
}

void ResidentDiseasePicker::ShowInsuredInfo(const QString& text)
{
    ShownInfoText = text;
    DiseaseCode.clear();
    DiseaseApprovalNo.clear();
    m_lines = QStringList{headerLine()};
    for (const interfaces::BridgeRow& row : m_diseases) {
        QString line;
        // The limit counts dataset positions, including the two columns skipped below, so fewer
        // columns than m_columns may be shown.
        for (int c = 0; c < m_columns && size_t(c) < row.size(); ++c) {
            const interfaces::BridgeField& f = row[size_t(c)];
            const QString name = f.name.trimmed().toUpper();
            if (name == u"DXLB" || name == u"DJBZ")
                continue;
            // The row holds the disease code; its name is shown instead, in the 30-byte slot that
            // headerLine reserves.
            if (name == u"BZDM")
                line += QLatin1Char('|') + gbkSlot(interfaces::GetHnBridgeDiseaseName(f.value.trimmed()), 30);
            else
                line += QLatin1Char('|') + gbkSlot(f.value.trimmed(), 10);
        }
        m_lines << line;
    }
}

QString ResidentDiseasePicker::edit(const QString& control) const
{
    static const std::pair<const char*, const char*> map[] = {
        {"edtbrxm", "XM"},     {"edtXB", "XB"},          {"edtCSRQ", "ZYYILCBZT"},
        {"edtGMSFZH", "GMSFHM"}, {"edtYBKH", "ZKBH"},    {"edtGZDW", "RYLB"},
        {"edtCBRQ", "ZYYILCBRQ"}, {"edtSBZFJE", "ZYYLKBJE"}, {"edtDBZFJE", "JISFS"}};
    for (const auto& [name, column] : map) {
        if (control != QLatin1String(name))
            continue;
        QString shown;
        // The loop runs on after a match, so a later field of the same name replaces an earlier
        // one.
        for (const interfaces::BridgeField& f : m_person)
            if (f.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                shown = interfaces::residentFieldText(f.name, f.value);
        return shown;
    }
    return {};
}

bool ResidentDiseasePicker::select(const std::vector<int>& tickedLines, Ask& ask)
{
    DiseaseCode.clear();
    DiseaseApprovalNo.clear();
    const std::vector<int> ticked = diseaseLinesTicked(tickedLines);
    if (ticked.size() > 1) {
        ask.tell(QString(), QStringLiteral("只能选择一个特殊病种！"));
        return false;
    }
    // No tick is a valid answer once confirmed: the picker closes with OK and both results stay
    // empty.
    if (ticked.empty())
        return ask.yes(QStringLiteral("确认"), QStringLiteral("您未选择一个特殊病种 ,确认吗?"));
    const size_t index = size_t(ticked.front() - 1);
    if (index >= m_diseases.size())
        return false;
    const interfaces::BridgeRow& row = m_diseases[index];
    DiseaseCode = interfaces::bridgeFieldValue(row, QStringLiteral("BZDM"));
    DiseaseApprovalNo = interfaces::bridgeFieldValue(row, QStringLiteral("TZDXSPH"));
    if (ask.yes(QStringLiteral("确认"), QStringLiteral("您确认所选择的特殊病种为\"") +
                                            interfaces::GetHnBridgeDiseaseName(DiseaseCode.trimmed()) +
                                            QStringLiteral("\",确认吗?")))
        return true;
    return false;
}

bool ResidentDiseasePicker::cancel(const std::vector<int>& tickedLines, Ask& ask)
{
    if (diseaseLinesTicked(tickedLines).empty())
        return true;
    return ask.message(QStringLiteral("确认"), QStringLiteral("您已经有选择了病种！,确定要放弃所选的病种吗？"), Icon::None,
                       Buttons::YesNo, Answer::Yes) == Answer::Yes;
}

} // namespace his::schemes
