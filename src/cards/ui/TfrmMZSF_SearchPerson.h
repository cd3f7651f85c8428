#pragma once

#include "widgets/engine/CommandWindow.h"

#include "platform/db/ResultSet.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::cards {

// The patient editor opened as a child of the main window for a row of VW_SF_BRXX00, filled as the
// search fills it; nullptr without a main window.
QWidget* OpenPatientEditor(const db::Row& row);

// "查找病人": finds an outpatient by card or by name and record number, then books an appointment
// for him ("预约挂号") or edits him ("修改病人信息").
class TfrmMZSF_SearchPerson : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SearchPerson(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    void SetPurpose(const QString& purpose);
    void RunSearch();
    void ChoosePatient();

    QString Purpose;
    QTabWidget* PageControl;
    QWidget *TabSheet1, *TabSheet2;
    QLineEdit *edICKH00, *edBRXM00, *edBRBLH0;
    QPushButton *BitBtn1, *btnFindByICKH, *btnFidnByTwo, *btnSelect, *BitBtn4;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableButtons();
    printing::ResultSetModel* m_model;
    db::ResultSet m_rows;
};

} // namespace his::cards
