#pragma once

#include "ReportWindow.h"

class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace his {
class Timer;
}

namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// A window whose statistic runs again when a filter changes: at once for a click, after a pause
// in the typing for a typed text.
class RerunningReportWindow : public ReportWindow {
    Q_OBJECT
public:
    static constexpr int TypingPauseMs = 600;
    RerunningReportWindow(const ReportDescription& d, QStringList clicked, QWidget* parent = nullptr);

protected:
    void filterChanged(const QString& name) override;

private:
    QStringList m_clicked;
    Timer* m_rerun = nullptr;
};

// "门诊医保特殊病种统计": the statistic runs again when the centre or the group text changes or the
// reversed settlements are shown or hidden; while the operator types it waits for a pause.
class TfrmMZSF_TSBZ00_TJ0000 : public RerunningReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_TSBZ00_TJ0000(const ReportDescription& d, QWidget* parent = nullptr);
};

// "医疗费用申报登记表": the statistic's two rows also fill the outpatient, inpatient and total
// groups, and the family-ward fee; the declaration fields are for the screen only.
class TFrmMZSF_YLFYSBDJB : public ReportWindow {
    Q_OBJECT
public:
    TFrmMZSF_YLFYSBDJB(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnQueryClick() override;

    QLineEdit *EdMZTCZC, *EDMZZHZC, *EDMZXJZC, *EDMZGWYBZ, *EdMZJKZH, *EdMZGJZH, *EdMZYLZF, *EDMZZCXJ;
    QLineEdit *EDZYTCZC, *EDZYZHZC, *EDZYXJZC, *EDZYGWYBZ, *EdZYJKZH, *EdZYGJZH, *EdZYYLZF, *EDZYXJ;
    QLineEdit *EDTCZC, *EDZWZC, *EDXJZC, *EDGWYBZ, *EdJKZH, *EdGJZH, *EdYLZF, *EDYLFYZJ;
    QLineEdit* EDJTBCFY;
    QDateEdit* DateTimePicker1;
    QTimeEdit* DateTimePicker2;
    QLineEdit *Edit17, *Edit20;
    widgets::TInputEditBDE* declarerLookup;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The chosen employee's name into the box, the look-up hidden (and the box focused after Enter).
    void takeDeclarer(bool backToBox);
};

void registerInsuranceReports(Registry& r);

} // namespace his::reports
