/*
 * Declares two query windows over change records, each listing its rows in a table view through a
 * ResultSetModel. One takes a from and a to date; the other has a table, a type and a content box
 * beside its date and date-time ranges.
 */
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
class TDBgridEhAgent;
}

namespace his::settings {

// "门诊病人费别修改查询": the fee-class changes of a period.
class TfrmMZSF_BRFBXG_CX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRFBXG_CX(QWidget* parent = nullptr);
    // Declared here because the unique_ptr members hold types that are only forward-declared, and
    // destroying them needs the complete types.
    ~TfrmMZSF_BRFBXG_CX() override;
    void BtnQueryClick();

private:
    QString period() const;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *BtnPrint, *BtnSetup, *BtnSpecial;
    printing::ResultSetModel* m_model;
    QTableView* DBGridEh1;
    std::unique_ptr<printing::TDbGridEhFilter> m_filter;
    std::unique_ptr<printing::TDBgridEhAgent> m_agent;
};

// "操作日志查询": the system operation log by table, type, content and time.
class TFrmMzSf_BrXxCzRz : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMzSf_BrXxCzRz(QWidget* parent = nullptr);
    void QueryClick();
    void PrintClick();

private:
    QDateEdit *dtpXmTjRq1, *dtpXmTjRq2;
    QDateTimeEdit *dtpRq1, *dtpRq2;
    QComboBox *cbbTable, *cbbCzLx;
    QLineEdit* edtCzNr;
    printing::ResultSetModel* m_model;
    QTableView* DBGridEhBrCzRz;
};

} // namespace his::settings
