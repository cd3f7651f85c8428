#pragma once

#include "templates/engine/PrintTemplate.h"

#include <QDialog>
#include <vector>

class QFrame;
class QPushButton;
class QWidget;

namespace his::ui {
class TExpandComboBox;
}

namespace his::templates {

// Asks the operator for a template's query parameters: one control per operator parameter by its
// edit kind, and the template's alternative grid queries in a list.
class TFrm_Tpl_ParamValue : public QDialog {
    Q_OBJECT
public:
    TFrm_Tpl_ParamValue(const QString& templateName, std::vector<TSqlParamList>& params, int templateNo,
                        const std::vector<TemplateSqlChoice>& choices, QWidget* parent = nullptr);
    // Writes each operator parameter's display text and value; the chosen alternative query.
    void readValues(QString& chosenSql);

    QFrame* PnlCtrl = nullptr;
    ui::TExpandComboBox* EcmbOtherSQLs = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::vector<TSqlParamList>& m_params;
    std::vector<QWidget*> m_slots;
};

// Shows the window modally; false on cancel (nothing touched).
bool AskTemplateParameters(const QString& templateName, std::vector<TSqlParamList>& params, int templateNo,
                           const std::vector<TemplateSqlChoice>& choices, QString& chosenSql);

} // namespace his::templates
