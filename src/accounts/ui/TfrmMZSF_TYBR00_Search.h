#pragma once

#include "accounts/engine/ContractDispatch.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// "查询": a current registration of a contracted unit's account patient, opened in the fee window
// (charged to the deposit account) or the settlement window, by the mode the main window sets.
class TfrmMZSF_TYBR00_Search : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_TYBR00_Search(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void Search();
    // 选定, Enter and double click: a refunded registration is refused on every path.
    void btnSelectClick();

    QString Mode;
    QTabWidget* PageControl;
    QWidget *TabSheetCard, *TabSheetVisit, *TabSheetUnit;
    QLineEdit *edICKH00, *edGHH000, *edBRBLH0, *edGFZH00;
    widgets::TInputEditBDE* edTYDWMC;
    QPushButton *BitBtn1, *btnFindByICKH, *btnFidnByTwo, *btnFidnByThree, *btnSelect, *BitBtn4, *btnCFYJD0, *btnNewDJ;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dispatch(const db::Row& row);
    void updateButtons();
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
