#pragma once

#include "platform/db/ResultSet.h"
#include "schemes/engine/PanyuIdentity.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace his::schemes {

// The Panyu schemes' insured-person query: the person (4002) in nine fields and his special
// outpatient approvals valid today (1001) as fixed-width lines.
class PanyuInsuredQueryWindow : public QWidget {
    Q_OBJECT
public:
    PanyuInsuredQueryWindow(PanyuScheme scheme, QWidget* parent);

    void btnQueryClick();

    QLineEdit *edtBRZJBH, *edtZKBH;
    // The display edits by the residents' control names (the employee window reuses them).
    QLineEdit *edtbrxm, *edtXB, *edtCSRQ, *edtGMSFZH, *edtYBKH, *edtGZDW, *edtCBRQ, *edtSBZFJE, *edtDBZFJE;
    QListWidget* ckTSBZ00;
    QPushButton *btnQuery, *BtnClock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PanyuScheme m_scheme;
};

// "番禺(居民)医保病人信息查询".
class TfrmMZSF_PYJMYB_BRXXCX : public PanyuInsuredQueryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYJMYB_BRXXCX(QWidget* parent = nullptr);
};

// "番禺医保病人信息查询".
class TfrmMZSF_PYYB_BRXXCX : public PanyuInsuredQueryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYYB_BRXXCX(QWidget* parent = nullptr);
};

// The Panyu schemes' settlement queries: the hospital's recorded settlements of a period or of one
// visit number and, for the chosen one, the scheme's record (4006).
class PanyuSettlementQueryWindow : public QWidget {
    Q_OBJECT
public:
    PanyuSettlementQueryWindow(PanyuScheme scheme, QWidget* parent);

    void btnCXClick();
    void btnQryClick();
    const db::ResultSet& rows() const { return m_rows; }

    QDateEdit *dtpFrom, *dtpTO;
    QLineEdit* edtJZJLH;
    QPushButton *btnCX, *btnExit, *btnQry;
    QTableWidget* dbrgrdPY;
    QTextEdit* redt1;

private:
    PanyuScheme m_scheme;
    db::ResultSet m_rows;
};

// "番禺(居民)医保病人结算信息查询".
class TfrmMZSF_JKXXCX_PYJMYB : public PanyuSettlementQueryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_JKXXCX_PYJMYB(QWidget* parent = nullptr);
};

// "番禺医保病人结算信息查询".
class TfrmMZSF_JKXXCX_PYYB : public PanyuSettlementQueryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_JKXXCX_PYYB(QWidget* parent = nullptr);
};

} // namespace his::schemes
