#pragma once

#include "widgets/engine/CommandWindow.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TfrmMZSF_PreviewSFRBB;
}

namespace his::reports {

// "中医特殊收入报表": the TCM special income per department, ordered and carried out, computed
// into SF_ZYTSLF and shown from there.
class TFrmMZSF_ZYTSSRBB : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_ZYTSSRBB(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall&) override { return false; }

    void FormShow();
    void BtnQueryClick();
    void BtnPrintClick();
    void btnTSPrintClick();
    // The band report "打印(&P)" previews, filled and counted.
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> printForm() const;
    QString branchTitle() const;

    QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
    QComboBox* edYYJC00 = nullptr;
    QRadioButton *rbKD = nullptr, *rbZX = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *btnTSPrint = nullptr, *BtnExit = nullptr;
    QTableView* DBGridEh1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRows();
    void enablePrints(bool on);
    printing::ResultSetModel* m_model = nullptr;
    bool m_shown = false;
};

} // namespace his::reports
