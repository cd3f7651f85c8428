/*
 * Declares the item reversal window and two small dialogs that go with it, one for a second
 * person's check and one for a quantity. The window holds its own ItemReversal engine and two row
 * lists, m_pending and m_reversed. Outside code reaches the engine through engine(), which lends a
 * reference and keeps ownership in the window.
 */
#pragma once

#include "charge/ui/TfrmRootModel.h"
#include "refunds/engine/ItemReversal.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::report {
// Only declared here. LostSlipDeclaration returns it by value, so a caller has to include the full
// definition first.
struct Document;
}
namespace his::printing {
class TDbGridEhFilter;
}

namespace his::refunds {

// The second person who checks a reversal or its undo.
class TfrmYJ_YZHDYZ : public QDialog {
public:
    explicit TfrmYJ_YZHDYZ(QWidget* parent = nullptr);
    void btnOKClick();

    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPasswd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnExit = nullptr;
    // Zero from construction on, so zero means that no id has been stored yet.
    qint64 verifiedEmployeeId = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The quantity of an item reversal.
class TfrmYJ_XMCX_cxsl : public QDialog {
public:
    explicit TfrmYJ_XMCX_cxsl(QWidget* parent = nullptr);
    QLineEdit* UserMaskEdit1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BtnExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The default layout of the lost execution-slip declaration: one block per row.
report::Document LostSlipDeclaration(const db::ResultSet& rows);

// Medical-technology and prescription item reversal.
class TfrmYJ_Xmcx : public charge::TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYJ_Xmcx(QWidget* parent = nullptr);
    ~TfrmYJ_Xmcx() override;

    void LoadPendingItems();
    void LoadReversedItems();
    void UpdateToolButtons();
    void TBtnArrangeClick();
    void TlBtnCXClick();
    void btnPrintClick();
    void btzxdbdClick();
    void TBtnReadICKClick();
    void Button1Click();
    // Ctrl+F12: the declaration's template file in the report designer, when the file exists.
    void DesignDeclaration();
    // The reference is valid only while the window lives.
    ItemReversal& engine() { return *m_engine; }

    // These pointers have no initializer, unlike CBCXYD below, so the constructor has to assign
    // them before anything reads them.
    QPushButton *TBtnReadICK, *TBtnArrange, *TlBtnRefresh, *TlBtnCX, *btnPrint, *btzxdbd, *TBtnExit, *Button1;
    QLineEdit *Edtxm, *UMEdtZYHGHH, *EdtKH, *edcfh;
    QDateEdit *DTPFrom, *DTPEnd;
    QComboBox *edkdksmc, *edYYJC00;
    QCheckBox* CBCXYD = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget *DBGridEhYw, *DBEhYcx, *DBGridEhZlmx, *DBGridEhCfmx;
    QLabel *footerYw, *footerYcx;
    printing::TDbGridEhFilter *DbGridEhFilterYw = nullptr, *DbGridEhFilterYCX = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clearGridFilters();
    void takeFilter();
    void pendingRowChanged();
    void reversedRowChanged();
    void pageChanged();
    void cardPatient(qint64 patientId, bool byKey);
    void positionOn(QTableWidget* grid, const std::vector<db::Row>& rows, const QString& number);

    // Declared before m_engine, so it is built first and destroyed last, and stays valid for the
    // engine's whole life.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<ItemReversal> m_engine;
    std::vector<db::Row> m_pending, m_reversed;
    // Qt can send a show event more than once, so a flag that starts false can tell the first one
    // from later ones.
    bool m_shown = false;
};

} // namespace his::refunds
