#pragma once

#include "closing/engine/Vouchers.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::ui {
class TExpandComboBox;
}

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}

namespace his::closing {

// "会计凭证项目计算方法维护": the voucher lines of every branch and side, edited one at a time.
class TFrm_KJPZJSWH : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_KJPZJSWH(QWidget* parent = nullptr);
    ~TFrm_KJPZJSWH() override;

    void SetEditState(const QString& word);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnCancelClick();
    void TBtnDelClick();
    void TBtnSaveClick();
    void TBtnRefClick();
    // Shows the grid's current line in the edit panel.
    void ShowCurrentLine();

    QPushButton *TBtnAdd, *TBtnDel, *TBtnEdit, *TBtnSave, *TBtnCancel, *TBtnRef, *TBtnExit;
    QLineEdit *Edt_PZXMID, *Edt_TJXM00, *Edt_KJKM00, *Edt_PZZY00, *Edt_XH0000;
    QComboBox *ComboBox1, *ComboBox2;
    ui::TExpandComboBox* edYYJC00;
    QPlainTextEdit* Memo1;
    QTableView* DBGridEh1;
    printing::TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    const VoucherEditState& state() const { return m_state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openLines();
    int currentLine() const;
    printing::ResultSetModel* m_model;
    std::vector<VoucherLine> m_lines;
    VoucherEditState m_state;
    bool m_shown = false;
};

// "会计凭证导出": the voucher of a period computed for a branch and a side, shown and exported.
class TFrmMZSF_KJPZ00 : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_KJPZ00(QWidget* parent = nullptr);
    ~TFrmMZSF_KJPZ00() override;

    void TBtnQueryClick();
    void BitBtn2Click();
    // Writes the shown entries to a spreadsheet file the operator names; false when it failed.
    bool ExportDBGrid(const QString& title);

    QDateEdit *edFromDate, *edToDate;
    ui::TExpandComboBox* EcmbYY;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *TBtnQuery, *BitBtn2, *BitBtn3;
    QTableView* DBGridEh1;
    const std::vector<VoucherEntry>& entries() const { return m_entries; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    std::vector<VoucherEntry> m_entries;
    bool m_shown = false;
};

} // namespace his::closing
