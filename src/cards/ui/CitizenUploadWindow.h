#pragma once

#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::cards {

// "市民卡补提登记": the cards whose citizen data the citizen-card service has not taken yet,
// registrations on the first page and changes on the second, sent again.
class TFrmMZSF_SMKBTDJ : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_SMKBTDJ(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;

    void SearchCitizenCards();
    void btnOKClick();

    QLineEdit *edBRXM00, *edBRBLH0, *edSFZH00, *edKMH000, *edICKH00, *edICKMM0;
    QComboBox* edBRXB00;
    QCheckBox* ChkAll;
    QTabWidget* PageControl1;
    QTableView *DBGrid1, *DBGrid2;
    QPushButton *BitBtn1, *BitBtn3, *btnOK, *BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOk();
    printing::ResultSetModel *m_unregistered, *m_changed;
    bool m_shown = false;
};

} // namespace his::cards
