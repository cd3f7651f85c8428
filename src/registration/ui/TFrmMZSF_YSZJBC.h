#pragma once

#include "registration/engine/CredentialReupload.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::registration {

// "新医保接口医师证件号补传": settled insured bills listed by period or by the insurance centre's
// check list, and their doctors' credentials and diagnoses sent again, per bill or for the list.
class TFrmMZSF_YSZJBC : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_YSZJBC(QWidget* parent = nullptr);

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edCZY000;
    QComboBox* edYBZXMC;
    QLineEdit* edybdjh0;
    QLabel *Label1, *Label6;
    QRadioButton *RBMZLSH, *RBYBDJH, *RBZDXXBC, *RBYSZJBC, *RBYSZJZDXX;
    QCheckBox* CBDRYBDJH;
    QPushButton *BtnQuery, *btdgbc, *btplbc, *BTEXECL, *BitBtn3;
    QTabWidget* PageControl1;
    QTableView *DBGridEh1, *DBGridEh3;

    void LoadSettlements();
    void btdgbcClick();
    void btplbcClick();
    void BTEXECLClick();

private:
    ReuploadFilter filter() const;
    UploadKind kind() const;
    void closeList();
    void uploadRow(int row);
    void showImported();
    printing::ResultSetModel* m_list;
    printing::ResultSetModel* m_sheet;
    bool m_loading = false;
};

} // namespace his::registration
