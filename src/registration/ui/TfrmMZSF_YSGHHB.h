#pragma once

#include "RegistrationUi.h"
#include "registration/engine/NumberTables.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "门诊医师号表管理": the dated number tables of a range of dates, maintained one by one, stopped and
// resumed, their numbers stopped and released, extra numbers and self-service switched, regenerated.
class TfrmMZSF_YSGHHB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSGHHB(QWidget* parent = nullptr);

    QDateEdit* edFromDate;
    QDateEdit* edToDate;
    QLineEdit* edMZKSMC;
    QLineEdit* edYSXM00;
    QPushButton* btnQuery;
    QPushButton* btnExit;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnRegenerate;
    QPushButton* btnStop;
    QPushButton* btnPrint;
    QPushButton* btnExtra;
    QPushButton* btnSelfService;
    QPushButton* btnNumbers;
    QTableView* DBGrid1;
    ListModel* model;

    void RefreshList();
    const db::Row* current() const { return currentRow(*DBGrid1, *model); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    void switchFlag(TableFlag flag, bool on);
    void addClick();
    void editClick();
    void deleteClick();
    void regenerateClick();
    bool m_open = false;
};

} // namespace his::registration
