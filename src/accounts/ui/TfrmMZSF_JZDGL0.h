#pragma once

#include "accounts/engine/PublicMedicalSlips.h"

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// "门诊记账单管理": public-medical invoices of one slip class and merge month gathered into the
// numbered account slip, saved and printed.
class TfrmMZSF_JZDGL0 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_JZDGL0(QWidget* parent = nullptr);
    void BtnQueryClick();
    void btnAddClick();
    void BtnBatAddClick();
    void btnDelClick();
    void BtnMergeClick();
    void COM_JZDLBChange();
    void BitBtn3Click();

    QDateEdit *edCZRQ00, *edCZRQ00_End;
    widgets::TInputEditBDE* edCZY000;
    QLineEdit *UserMaskEdit1, *EdtGFZH;
    QComboBox* COM_JZDLB;
    QLabel *LblKXFPS, *LBLXZFPS, *L_zb;
    QTableWidget *DBGridEh1, *SGrid;
    QPushButton *BtnQuery, *BitBtn3, *btnAdd, *BtnBatAdd, *btnDel, *BtnMerge;

    qint64 OpenSlipId = -1;
    bool PendingAdditions = false;
    int InvoiceLimit = 50;
    int QueriedClassIndex = 0;
    QString QueriedMonth;
    QDateTime ServerDateAtOpening;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 classIdAt(int index) const;
    QString month6() const;
    bool classChanged();
    void LoadOpenSlip();
    void LoadAvailableInvoices();
    void ShowInvoiceCounts();
    void showGroupLabel();
    void showGroup();
    void appendInvoice(qint64 serial);
    // Saves the group; false after the failure was shown (nothing saved).
    bool SaveSlipGroup(bool print);
    std::vector<GroupInvoice> m_group;
    std::vector<qint64> m_available;   // serials of the available list's rows
    bool m_shown = false;
};

} // namespace his::accounts
