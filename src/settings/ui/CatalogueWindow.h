#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}

namespace his::settings {

// "医保收费项目查询": the insurance mapping of drugs and items by fee class and insurance type.
class TfrmMZSF_YBSFXM : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YBSFXM(QWidget* parent = nullptr);
    ~TfrmMZSF_YBSFXM() override;
    void TBtnCXClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void feeClassChanged();
    QComboBox* cmbFB;
    QComboBox* cmbYBLB;
    QRadioButton* RadioButton1;
    printing::ResultSetModel* m_model;
    QTableView* dbgrideh1;
    std::unique_ptr<printing::TDbGridEhFilter> m_filter;
    bool m_shown = false;
};

} // namespace his::settings
