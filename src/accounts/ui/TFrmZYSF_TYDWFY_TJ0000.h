#pragma once

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::printing {
class ResultSetModel;
class TDBgridEhAgent;
}

namespace his::accounts {

// "特约单位病人统计": the charges of contracted units' patients in a time range, one row per patient
// and registration date with a column per invoice item, for one unit or all.
class TFrmZYSF_TYDWFY_TJ0000 : public QWidget {
    Q_OBJECT
public:
    explicit TFrmZYSF_TYDWFY_TJ0000(QWidget* parent = nullptr);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTSDYClick();

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edTYDWMC;
    QPushButton *BtnQuery, *BtnPrint, *BtnTSDY, *btnshow, *BtnExit;
    QTableView* DBGridEh1;
    printing::TDBgridEhAgent* DBgridEhAgent1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString caption() const;
    QString title() const;
    QString period() const;
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
