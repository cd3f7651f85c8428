#pragma once

#include "platform/sheet/XlsWorkbook.h"
#include "registration/engine/PersonImport.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::registration {

// "人员信息导入管理": a student list read from a workbook into the patient table at the import fee
// class; the imported patients listed and switched between that class and self-pay.
class TfrmMZYS_RYXXDRGL : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZYS_RYXXDRGL(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QPushButton *btnTBtnSearch, *btnDataClose, *btnDRSJ, *btn1;
    QRadioButton *rbUndergraduate, *rbGraduate;   // rgRYXZ "导入人员性质"
    QLabel* pnlFBXX;
    QTableView* dbgrdh1;
    QProgressBar* pb1;
    QLineEdit *edtBLHFrom, *edtBLHEnd;
    QRadioButton *rbAll, *rbImport, *rbSelfPay;   // rgFB
    QCheckBox* chkCZRQ;
    QDateEdit *dtpFrom, *dtpEnd;
    QPushButton *btnCX, *btnXGFB;
    QTableView* dbgrdhBM_BRXXB0;
    QLabel* lblFooter;
    QFrame* rzpnlXGFB;
    QRadioButton *rbToImport, *rbToSelfPay;       // rgXGFB
    QPushButton *btn6, *btn7;

    // Opens the workbook as the data source (what the file dialog chose).
    void OpenSource(const QString& path);
    void btnDRSJClick();
    void btnCXClick();
    void btn6Click();

private:
    PersonKind kind() const;
    void showKind();
    void showSheet();
    ImportFeeClass m_class;
    std::optional<sheet::XlsReadResult> m_source;
    QString m_path;
    printing::ResultSetModel* m_sheetModel;
    printing::ResultSetModel* m_patients;
};

} // namespace his::registration
