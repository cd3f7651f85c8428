#pragma once

#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <vector>

// The residents' scheme's disease picker "选择病种": the resident as the bridge returned him, his
// approved special diseases as lines of fixed GBK widths, and the choice of at most one.
namespace his::schemes {

class ResidentDiseasePicker {
public:
    ResidentDiseasePicker(interfaces::BridgeRow person, std::vector<interfaces::BridgeRow> diseases, int diseaseColumns);

    // ShowInsuredInfo: the summary, the person's edits and the lines.
    void ShowInsuredInfo(const QString& text);
    QString ShownInfoText;
    QString DiseaseCode, DiseaseApprovalNo;

    // The edits by control name (edtbrxm, edtXB, edtCSRQ, edtGMSFZH, edtYBKH, edtGZDW, edtCBRQ,
    // edtSBZFJE, edtDBZFJE): the last field of that name, decoded where it is coded.
    QString edit(const QString& control) const;
    static QString headerLine();
    // Line 0 the header, line k the k-th disease row.
    const QStringList& lines() const { return m_lines; }

    // btnSelect with the ticked list lines (a tick on line 0 counts for nothing): true when the
    // form closes with OK.
    bool select(const std::vector<int>& tickedLines, Ask& ask);
    // BtnClock: true when the form closes.
    bool cancel(const std::vector<int>& tickedLines, Ask& ask);

private:
    interfaces::BridgeRow m_person;
    std::vector<interfaces::BridgeRow> m_diseases;
    int m_columns = 0;
    QStringList m_lines;
};

// `text` cut to `bytes` GBK bytes without splitting a character, padded with blanks to them.
QString gbkSlot(const QString& text, int bytes);

} // namespace his::schemes
