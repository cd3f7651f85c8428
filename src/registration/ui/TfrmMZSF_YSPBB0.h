#pragma once

#include "RegistrationUi.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace his::registration {

// "门诊医师排班管理": the weekly doctor schedule by weekday, its rows added, changed, deleted,
// stopped and opened one by one or all listed at once, the self-service switch, the print, the
// generation of number tables and the appointment quotas of the web platform.
class TfrmMZSF_YSPBB0 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSPBB0(QWidget* parent = nullptr);

    QLineEdit* edKSMC;
    QLineEdit* edYS;
    QPushButton* btnQuery;
    QPushButton* btnExit;
    QTabBar* PageControl1;
    QPushButton* btnGetBookings;
    QTableView* DBGrid1;
    ListModel* model;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnStopAll;
    QPushButton* btnOpenAll;
    QPushButton* btnStop;
    QPushButton* btnGenerate;
    QPushButton* btnPrint;
    QPushButton* btnSelfService;

    void RefreshList();
    // 1 Sunday … 7 Saturday for a weekday tab, 0 for "所有 ".
    int activeWeekday() const;
    const db::Row* current() const { return currentRow(*DBGrid1, *model); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    void bulk(bool stop);
    void openEdit(const QString& mode);
    void fetchBookings();
    QString m_sort;
    bool m_open = false;
};

} // namespace his::registration
