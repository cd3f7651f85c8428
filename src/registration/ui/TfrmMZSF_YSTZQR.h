#pragma once

#include "RegistrationUi.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::registration {

// "门诊医师停诊确认": a day's number tables stopped or restored and confirmed into the doctors'
// attendance record; the records queried, corrected and summed up as attendance and stop rates.
class TfrmMZSF_YSTZQR : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSTZQR(QWidget* parent = nullptr);

    QRadioButton* rbTables;
    QRadioButton* rbAttendance;
    QRadioButton* rbStatistics;
    QDateEdit* edFromDate;
    QDateEdit* edToDate;
    QLineEdit* edMZKSMC;
    QLineEdit* edYSXM00;
    QLabel* lblList;
    QPushButton* btnQuery;
    QPushButton* btnExit;
    QPushButton* btnDelete;
    QPushButton* btnStop;
    QPushButton* btnPrint;
    QPushButton* btnConfirm;
    QPushButton* btnExport;
    QTableView* DBGrid1;
    ListModel* tables;
    ListModel* attendance;
    ListModel* statistics;

    void Query();
    void ConfirmClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class View { Tables, Attendance, Statistics };
    View view() const;
    ListModel* shown() const;
    void chooseView();
    void updateButtons();
    void stopClick();
    void deleteClick();
    void printClick();
    void exportClick();
};

} // namespace his::registration
