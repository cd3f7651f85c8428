#pragma once

#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/RegistrationGroups.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
}
namespace his::ui {
class TExpandComboBox;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// "分组记数": reorders the grouping attributes by dragging within the list and keeps their selection.
class TfrmMZSF_GHGroupSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHGroupSetup(const std::vector<RegistrationGroupItem>& items, QWidget* parent = nullptr);
    // The items in the list's order with the list's selection.
    std::vector<RegistrationGroupItem> items() const;
    // A drop of the current item on the item at `row` (beyond the last: nothing).
    void moveCurrentTo(int row);

    QListWidget* lstGroup;
    QPushButton *btnOK, *btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<RegistrationGroupItem> m_items;
};

// The list print of the registration statistic: 200 x 210 mm, the signature block on a page of
// its own.
class TfrmMZSF_PrintGHDTJ : public printing::TfrmMZSF_PreviewSFRBB {
public:
    TfrmMZSF_PrintGHDTJ();
};

// "门诊挂号情况统计": registrations counted and their fees summed by any grouping of their attributes.
class TfrmMZSF_GHTJ00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHTJ00(QWidget* parent = nullptr);
    ~TfrmMZSF_GHTJ00() override;

    void BtnQueryClick();
    void BitBtn1Click();
    void BtnPrintClick();
    void btnTSPrintClick();

    RegistrationGroupFilter filter() const;
    std::vector<RegistrationGroupItem> groupItems() const;
    const RegistrationGroups& result() const { return m_result; }
    QString branchLabel() const;
    // The list print, filled and counted, not previewed.
    std::unique_ptr<TfrmMZSF_PrintGHDTJ> listPrintForm();
    // The special print's texts: title, subtitle and footer.
    QStringList specialTexts() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edCZY000;
    QComboBox *edGHLB00, *edCZLB00;
    ui::TExpandComboBox* edYYJC00;
    QPushButton *BtnQuery, *BtnExit, *BitBtn1, *BtnPrint, *btnTSPrint;
    QListWidget* lstGroupBy;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeResult();
    void setItems(const std::vector<RegistrationGroupItem>& items);

    printing::ResultSetModel* m_model;
    RegistrationGroups m_result;
    std::vector<RegistrationGroupItem> m_items;
    bool m_shown = false;
};

} // namespace his::reports
