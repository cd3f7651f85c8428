/*
 * Declares two windows that work as a pair: one collects the conditions of a registration query,
 * the other lists the registrations that match. criteria() packs the conditions into a
 * RegistrationQueryCriteria, Query opens the result window on them, and LoadResults takes such an
 * object. That object is the link between the two windows.
 */
#pragma once

#include "RegistrationUi.h"
#include "registration/engine/RegistrationQuery.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class TDbGridEhFilter;
}

namespace his::registration {

// "挂号查询结果": the matching registrations with their total row.
class TfrmMZSF_GuaHaoDetail : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GuaHaoDetail(QWidget* parent = nullptr);
    void LoadResults(const RegistrationQueryCriteria& criteria);

    QDateEdit *edGHRQ00, *edGHRQ00_End;
    QTimeEdit *edFromTime, *edToTime;
    QComboBox* edZHLB;
    QPushButton *btnQuery, *btnDetail, *btnSlipInfo, *btnSpecialPrint, *btnReprint, *btnExit;
    QTableView* DBGrid1;
    printing::TDbGridEhFilter* DBGrid1Filter;
    ListModel* model;
    QLabel* StatusBar1;

private:
    void enableButtons();
    const db::Row* chosen() const;
    void slipInfo();
    void reprint();
    // A value member, so the result window holds conditions of its own and does not depend on the
    // window they came from, which Query may close.
    RegistrationQueryCriteria m_criteria;
};

// "门诊病人挂号查询": the conditions of a registration query.
class TfrmMZSF_GuaHaoCir : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GuaHaoCir(QWidget* parent = nullptr);

    QDateEdit *edGHRQ00, *edGHRQ00_End;
    QLineEdit *edGHH000, *edGHKS00, *edGHY000, *edGHYS00, *edTHRQ00, *edTHRQ00_End, *edTHY000, *edXM0000, *edCSRQ00, *edBRBLH0,
        *edJZZH00, *edICKH00;
    QComboBox *edGHLBMC, *edSFCZ00, *edXB0000, *edBRFBMC, *edSFYY00;
    QPushButton *btnQuery, *btnReadCard, *btnExit;

    // Returned by value, so it is a snapshot: editing a field afterwards does not change criteria
    // already handed out.
    RegistrationQueryCriteria criteria() const;
    // Opens the result window on the conditions; `closeAfter` closes this window.
    void Query(bool copyDates, bool closeAfter);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace his::registration
