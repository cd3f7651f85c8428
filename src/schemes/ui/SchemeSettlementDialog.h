#pragma once

#include "platform/core/Money.h"

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace his::schemes {

// "结算信息": a centre's settlement shown to the cashier, who confirms it ("确认结算(&Q)") or refuses
// it ("取消结算(&X)"). Each scheme gives its rows: the caption, the edit's name and the value.
class SchemeSettlementDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        const char* caption;
        const char* editName;
    };
    SchemeSettlementDialog(const char* objectName, const std::vector<Row>& rows, QWidget* parent);

    QPushButton *btnOK, *btnCancel;
    // The heading over the figures (a pre-estimate says so there).
    QLabel* Label1;

protected:
    // The rows' edits in the order given.
    QLineEdit* edit(size_t row) const { return m_edits[row]; }

private:
    std::vector<QLineEdit*> m_edits;
};

} // namespace his::schemes
