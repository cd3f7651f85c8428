/*
 * Both windows work through a chosen row: a row-change handler copies it into the edits and key
 * members, and the save and delete methods act on those. The data is loaded on the first show, not
 * in the constructor, so constructing a window reads nothing from the database.
 */
#pragma once

#include <QWidget>

class QListWidget;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// "公医病人记帐单维护": the slip classes and the patient classes each one gathers.
class TfrmMZSF_GYJZDWH : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GYJZDWH(QWidget* parent = nullptr);
    void btnAddClick();
    void btnSaveClick();
    void btnupdateClick();
    void btnDelClick();
    void btnPrintClick();
    void edFBMC00Exit();

    QLineEdit *edFBMC00, *edPY0000, *edWB0000;
    QListWidget* CheckList_BRLB;
    QPushButton *btnAdd, *btnDel, *btnSave, *SpeedButton4, *SpeedButton5, *btnPrint, *btnupdate;
    QTableView* DBGrid1;
    // Goes along with each write: "1" adds, "2" changes, "3" deletes.
    QString EditMode = QStringLiteral("2");
    // Key of the row last copied into the edits; starting an addition leaves it unchanged.
    qint64 CurrentClassId = 0;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openList(int row);
    void rowChanged();
    bool saveSlipClass();
    // True only if the operator was asked and answered yes.
    bool offerSave();
    printing::ResultSetModel* m_model;
    std::vector<std::pair<QString, int>> m_classes;   // parallel to the check list
    bool m_shown = false;
};

// "公医病人证头维护": the heads of the certificate numbers of each patient class.
class TfrmMZSF_GYBRZTWH : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GYBRZTWH(QWidget* parent = nullptr);
    void LoadCertificateHeads();
    void btnSaveClick();
    void btnDelClick();
    void btnPrintClick();

    widgets::TInputEditBDE* EditBRLB;
    QLineEdit* EditZT;
    QPushButton *btnSave, *SpeedButton4, *SpeedButton5, *btnPrint, *btnDel;
    QTableView* DBGrid1;
    QString ChosenClass;
    // -1 stands for no fee class chosen.
    int ChosenFeeClass = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowChanged();
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

} // namespace his::accounts
