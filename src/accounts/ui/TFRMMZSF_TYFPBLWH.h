#pragma once

#include "accounts/engine/InvoiceRatios.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace his::accounts {

// "特约病人发票比例维护": the self-pay ratio of each invoice item for one fee class, centre class
// and patient class, edited in the grid and saved together.
class TFRMMZSF_TYFPBLWH : public QWidget {
    Q_OBJECT
public:
    explicit TFRMMZSF_TYFPBLWH(QWidget* parent = nullptr);
    void LoadRows();
    void AddRow();
    void EditRow();
    void SaveRows();
    void CancelEdits();

    QComboBox *ExCom_FBBH, *ExCom_YBZX, *ExCom_BRLB;
    QPushButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton6, *ToolButton5;
    QTableWidget* DBGridEh1;
    QLabel* StaticText1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Browse, Add, Edit };
    void setState(State s);
    void fillCentres();
    void fillPatientClasses();
    void showRows();
    RatioRow rowAt(int row) const;
    State m_state = State::Browse;
    std::vector<RatioRow> m_rows;     // as loaded
    std::vector<int> m_origin;        // the loaded row each grid row came from; -1 new
    std::vector<CodeName> m_items;
    bool m_shown = false, m_filling = false;
};

} // namespace his::accounts
