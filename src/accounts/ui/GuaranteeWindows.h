/*
 * Declares the guarantee notice, the entry dialog and the list windows for guarantees and allowed
 * arrears. The list creates the dialog, sets its kind and reloads when it is accepted; the dialog
 * fills and previews the notice. The Qt widgets are only forward declared, so code that uses the
 * public pointers has to include their headers itself.
 */
#pragma once

#include "accounts/engine/GuaranteeDesk.h"
#include "printing/ui/LayoutForm.h"

#include <QDialog>
#include <QWidget>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

class GrantRowsModel;

// The guarantee notice "担保责任通知单": two copies on one page, "(通知联)" and "(存根联)".
class TfrmZYSF_PrintDanBaoTZS : public printing::LayoutForm {
public:
    TfrmZYSF_PrintDanBaoTZS();
    void fill(const QStringList& lines, const QDate& printed);
};

// "添加新的担保欠费信息": registers one guarantee or allowed debt for the patient of a valid card.
class TfrmZYSF_DanBao_ADD000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_DanBao_ADD000(QWidget* parent = nullptr);
    // Call before the first show; takes the word of the kind, not its code.
    void SetKind(const QString& kind);
    void LookupPatient();
    void BitBtn1Click();

    QLineEdit *edICKH00, *edZYH000, *edZYH000_1, *edMRN000, *edXM0000, *edXB0000, *edFBMC00, *edTYDWMC;
    widgets::TInputEditBDE* edZWXM00;
    QLineEdit *edDBKL00, *edXKH000, *edBMMC00, *edDBJE00, *edBEIZHU;
    QDateEdit* edEndDate;
    QTimeEdit* edEndTime;
    QPushButton *btnDK, *BitBtn1, *BitBtn2;
    QGroupBox* approverGroup;
    QLabel *approverNameLabel, *amountLabel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void approverChosen();
    GrantKind m_kind = GrantKind::Guarantee;
    // Empty until a look-up succeeds, and empty again after one that fails.
    std::optional<GrantPatient> m_patient;
    // Filled on the first show for the kind set by then; chosenApprover accepts only ids found
    // here.
    std::vector<GrantApprover> m_approvers;
    std::optional<GrantApprover> chosenApprover() const;
    bool m_shown = false;
};

// The two lists: "门诊预交金担保管理" and "门诊预交金欠费管理", one window by kind.
class GrantListWindow : public QWidget {
    Q_OBJECT
public:
    GrantListWindow(GrantKind kind, QWidget* parent);
    void RunQuery();
    void AddGrant();
    void CancelCurrent();

    QLineEdit *edICKH00, *edZYH000;
    QPushButton *readButton, *BtnQuery, *refreshButton, *BtnExit, *BtnAdd, *BtnDelete;
    QCheckBox* ckYX;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GrantKind m_kind;
    // Owned by the window through its Qt parent.
    GrantRowsModel* m_model;
    bool m_shown = false;
};

// Fixes the kind to guarantees, so it can be created with just a parent.
class TfrmZYSF_DanBaoCir : public GrantListWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_DanBaoCir(QWidget* parent = nullptr);
};

// The same window fixed to arrears.
class TfrmZYSF_QianFeiGL : public GrantListWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_QianFeiGL(QWidget* parent = nullptr);
};

} // namespace his::accounts
