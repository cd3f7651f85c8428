#pragma once

#include "platform/db/ResultSet.h"
#include "schemes/engine/PanyuSettlementSlips.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::schemes {

// The Panyu settlement slips: the settled registrations of a period or of one visit, and the
// insurance settlement slip of the selected one printed through its template.
class PanyuSettlementSlipWindow : public QWidget {
    Q_OBJECT
public:
    PanyuSettlementSlipWindow(PanyuSlipKind kind, QWidget* parent);

    void btnCXClick();
    void btnPrintClick();
    void dsPYYBDJDataChange();
    const db::ResultSet& rows() const { return m_rows; }

    QDateEdit *dtpFrom, *dtpTO;
    QLineEdit* edtJZJLH;
    QPushButton *btnCX, *btnPrint, *btnExit;
    QTableWidget* dbrgrdPY;

private:
    PanyuSlipKind m_kind;
    db::ResultSet m_rows;
};

// "番禺(居民)医保结算单".
class TfrmMZSF_PYJMYBJSD : public PanyuSettlementSlipWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYJMYBJSD(QWidget* parent = nullptr);
};

// "放化疗检查医保结算单查询".
class TfrmMZSF_FHLJCYBJSD : public PanyuSettlementSlipWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FHLJCYBJSD(QWidget* parent = nullptr);
};

} // namespace his::schemes
