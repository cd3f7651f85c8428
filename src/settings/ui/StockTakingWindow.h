#pragma once

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::settings {

// "药品盘点医保发送查询": the stock-taking lines, sent to the insurer or reversed by date.
class TFrmmzsf_YPPDFS : public QWidget {
    Q_OBJECT
public:
    explicit TFrmmzsf_YPPDFS(QWidget* parent = nullptr);
    void QueryClick();
    void Bt_fsClick();

private:
    qint64 pharmacy() const;
    QDateEdit *StartDate, *EndDate;
    QComboBox *edBMMC00, *edybzxmc;
    QPushButton* Bt_fs;
    QTabBar* m_tabs;
    printing::ResultSetModel* m_model;
    QTableView* m_grid;
};

} // namespace his::settings

class QDateTimeEdit;
class QLineEdit;

namespace his::settings {

// "医保接口交换日志查询": the insurance exchange log by period, card, name or registration number.
class TFrmMZSF_YBJKRZ : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_YBJKRZ(QWidget* parent = nullptr);
    void QueryClick();
    void ReadCardClick();
    void PrintClick();

private:
    QString period() const;
    QLineEdit *edICKH00, *edBRXM00, *EDGHH000;
    QDateEdit *edFromDate, *edToDate;
    QDateTimeEdit *edFromTime, *edToTime;
    printing::ResultSetModel* m_model;
    QTableView* m_grid;
};

} // namespace his::settings
