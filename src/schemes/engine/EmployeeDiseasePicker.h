#pragma once

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <vector>

// The employee scheme's disease picker "选择病种": the person as the bridge returned him, his
// approved special diseases as lines, and the choice of at most one.
namespace his::schemes {

class EmployeeDiseasePicker {
public:
    EmployeeDiseasePicker(interfaces::BridgeRow person, std::vector<interfaces::BridgeRow> diseases,
                          QString medicalCategory);

    // ShowInsuredInfo: the text, the person's edits and the lines.
    void ShowInsuredInfo(const QString& text);
    QString ShownInfoText;
    QString DiseaseCode, DiseaseApprovalNo;
    QString DiseaseFlag; // gEmpInsDiseaseFlag after a category "22" choice

    // The edits by control name: edtGMSFZH, edtYBKH, edtbrxm, edtGZDW, edtXB, edtCSRQ, edtCBRQ,
    // edtSBZFJE, edtDBZFJE.
    QString edit(const QString& control) const;
    static QString headerLine();
    // The header first, then one line per disease row.
    const QStringList& lines() const { return m_lines; }

    // btnSelect with the ticked disease rows (0 = the first disease): true when the form closes
    // with OK.
    bool select(const std::vector<int>& ticked, Ask& ask);
    // BtnClock: true when the form closes.
    bool cancel(bool anyTicked, Ask& ask);

private:
    interfaces::BridgeRow m_person;
    std::vector<interfaces::BridgeRow> m_diseases;
    QString m_category;
    QStringList m_lines;
};

} // namespace his::schemes
