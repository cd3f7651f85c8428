#pragma once

#include "RegistrationUi.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "门诊病人预约管理": the pending appointments of a date range; the clerk accepts one into the
// registration window, cancels or voids it.
class TfrmMZSF_YYBRGL : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YYBRGL(QWidget* parent = nullptr);

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edICKH00, *edZYH000, *edMRN000;
    QPushButton *btnAccept, *btnCancel, *btnVoid, *btnQuery, *btnReadCard, *btnExit;
    QTableView* DBGrid1;
    ListModel* model;

    void Search();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accept();
    void act(const QString& action);
    void enableButtons();
    bool m_shown = false;
};

} // namespace his::registration
