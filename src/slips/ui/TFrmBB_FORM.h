#pragma once

#include "widgets/engine/CommandWindow.h"
#include "slips/engine/ReportCentre.h"

#include <QWidget>
#include <optional>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace his::slips {

// The integrated report centre "集成报表": the reports the operator holds in a tree by type, the
// chosen report's parameters as controls, and "确定" runs it into the preview.
class TFrmBB_FORM : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrmBB_FORM(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;

    // The tree of the operator's reports (on showing).
    void BuildTree();
    // A node chosen by a click (byEnter false) or by Enter.
    void ChooseNode(QTreeWidgetItem* node, bool byEnter);
    void BtnOKClick();

    const QString& currentReportId() const { return m_reportId; }
    // A node's state icon: 0 report, 1 closed group, 2 open group, 3 chosen report.
    static int stateIcon(const QTreeWidgetItem* node);

    QTreeWidget* Treereport;
    QGroupBox* GroupBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadReport();
    void ClearParams();
    void Unchoose();
    void FocusNextParam(const ReportParam& from);
    QWidget* controlOf(const ReportParam& p) const;
    ParamValues readValues() const;
    static void setStateIcon(QTreeWidgetItem* node, int state);

    bool m_built = false;
    QString m_reportId = QStringLiteral("0");
    QTreeWidgetItem* m_chosen = nullptr;
    std::optional<ReportDef> m_report;
    std::vector<QWidget*> m_paramWidgets;
};

} // namespace his::slips
