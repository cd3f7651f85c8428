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
