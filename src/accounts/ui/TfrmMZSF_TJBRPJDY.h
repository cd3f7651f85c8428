#pragma once

#include "accounts/engine/CheckupInvoices.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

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

// "体检单位票据打印" / "体检单位票据补打": a health-check unit's settled invoice paid and printed, or a
// printed invoice printed again by its operator.
class TfrmMZSF_TJBRPJDY : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_TJBRPJDY(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    // The search; `quiet` after a print, when an empty list closes nothing and says nothing.
    void Search(bool quiet = false);
    void btnSelectClick();

    CheckupMode Mode = CheckupMode::Print;
    QTabWidget* PageControl;
    QWidget *TabSheetCard, *TabSheetUnit;
    QLineEdit* edICKH00;
    widgets::TInputEditBDE* edTYDWMC;
    QPushButton *BitBtn1, *btnFindByICKH, *btnFidnByThree, *btnSelect, *BitBtn4;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void printInvoice(const CheckupOutcome& out, qint64 patientId);
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
