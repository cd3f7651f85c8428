#pragma once

#include "closing/engine/CashAudit.h"
#include "printing/ui/GridReport.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::ui {
class TExpandComboBox;
}

namespace his::closing {

class CashAuditModel;

// "收费员现金收入审核表": the cash income of a period, income items against cashiers; opened from
// the menu as a report, or for one hand-in slip with its period and cashier locked.
class TfrmZYSF_XJSRRBB_KJPZ00 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_XJSRRBB_KJPZ00(QWidget* parent = nullptr);
    ~TfrmZYSF_XJSRRBB_KJPZ00() override;
    // "InitMode:报表", and "ShowHandInSlip:<slip number>" for the hand-in slip's report.
    bool applySetup(const widgets::SetupCall& call) override;

    void InitMode(const QString& mode);
    // The hand-in slip's period and cashier, locked; then the statistic. False when the slip has
    // no payments.
    bool ShowHandInSlip(qint64 slip);
    void RunAuditQuery();
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSDYClick();
    printing::TPrintParam listPrintParam() const;
    QString periodText() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    QComboBox* edCZY000;
    ui::TExpandComboBox* edYYJC00;
    QCheckBox *rbYJESFY, *CB_TJXGS;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSDY, *BtnExit;
    QTableView* DBGrid1;
    const CashAuditResult& result() const { return m_result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setDefaults();
    void closeResult();
    QString m_mode;
    CashAuditResult m_result;
    CashAuditModel* m_model;
    bool m_defaultsSet = false;
};

} // namespace his::closing
