/*
 * Declares the audit window, whose query result, grid model and grid filter are shared by all its
 * actions; the controls are public, so code outside the class can set the filter fields and then
 * call QueryUsage.
 */
#pragma once

#include "platform/db/ResultSet.h"
#include "widgets/ui/PeriodPickers.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::receipts {

namespace widgets {
class RowsModel;
}

// "门诊票据使用稽核": every receipt number of a period, coloured by kind, each reopened as issued.
class TfrmMZSF_PJ0000_JH0000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_PJ0000_JH0000(QWidget* parent = nullptr);
    void QueryUsage();
    void ShowReceiptDetail();
    void ShowFeeList();
    void ShowSettlement();
    void SetAudited(bool audited);
    void btnPrintClick();
    void btnSpecialPrintClick();
    // The reference stays valid as long as the window, but its content is replaced by each
    // QueryUsage.
    const db::ResultSet& rows() const { return m_rows; }

    his::widgets::PeriodPickers period;   // edFromDate, edFromTime, edToDate, edToTime
    QComboBox* edPJLXMC;
    his::widgets::TInputEditBDE* edCZY000;
    QLineEdit *edGHH000, *edBRBLH0, *edICKH00;
    QPushButton* BtnReadK;
    ui::TExpandComboBox *edYYJC00, *CBPJZT;
    QPushButton *btnQuery, *btnExit, *btnSpecialPrint, *btnPrint, *btnDetail, *btnFeeList;
    QTableView* DBGridEh1;
    QLabel *lblCount, *lblCash, *lblTransfer, *lblCard, *lblWallet;
    QMenu* pmGrid;
    QAction *N_JZXX, *N_QDMX, *N_GL, *N_SX, *N_SH, *N_QXSH;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Empty when no grid row is current; otherwise a copy taken from m_rows.
    std::optional<db::Row> current() const;
    void rowChanged();
    widgets::RowsModel* m_model;
    printing::TDbGridEhFilter* m_filter;
    // Holds the rows in grid order, because current() indexes it with the grid's row number.
    db::ResultSet m_rows;
    // Keeps the first-show loading from running again.
    bool m_shown = false;
};

} // namespace his::receipts
