/*
 * Declares the windows that work with patient cards: one dialog and four plain widgets, two of
 * which also implement the command-window interface through applySetup. The windows expose their
 * controls as public raw pointers and keep their working state private. ShowCardGrid is the shared
 * way to put a result set into a grid with chosen columns, and the card report windows use it as
 * well.
 */
#pragma once

#include "cards/engine/CardLife.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class GridWheelRows;
class ResultSetModel;
}

namespace his::cards {

// Shows `rows` in the grid: the listed columns in order under their captions, every other hidden.
void ShowCardGrid(QTableView* grid, printing::ResultSetModel* model, db::ResultSet rows,
                  const std::vector<std::pair<const char*, const char*>>& columns);

// "就诊卡换卡" / "就诊卡补卡": a blank stock card for the patient, with the fee from his account.
class TfrmMZSF_ChangeCard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_ChangeCard(QWidget* parent = nullptr);
    void SetMode(const QString& mode);
    void CheckNewCard();
    void btnOKClick();
    void readCard();

    // Public with a zero default, so the code that opens the dialog can fill it in before the
    // dialog is shown.
    qint64 PatientId = 0;
    int HealthCardMode = 0;
    QString HealthCardId;
    QLineEdit *edICKH00, *edBRXM00, *edBRXB00, *edCSRQ00, *edBRBLH0, *edSFZH00, *edGRZHYE, *edOLDICKH;
    QPushButton *BitBtn1, *btnOK, *BitBtn3;
    QCheckBox* ckSQKF;

protected:
    void showEvent(QShowEvent* event) override;
    // Qt calls this only for objects on which the filter was installed, and a true result stops
    // the event from reaching them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held by value between handlers, so what one step stores is still there for the next step in
    // the same dialog.
    CardChangeSettings m_settings;
    CardChangeState m_state;
    Money m_price;
};

// The card desk's operations on an existing card: lost, void, restore, return, change, reissue.
class TfrmMZSF_LostCardInfo : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_LostCardInfo(QWidget* parent = nullptr);
    ~TfrmMZSF_LostCardInfo() override;
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void SearchCards();
    void BitBtn3Click();
    void btnOKClick();

    CardOperationMode Mode;
    int HealthCardChange = 0;
    QGroupBox* gbSearch;
    QLineEdit *edBRXM00, *edBRBLH0, *edSFZH00, *edKMH000, *edICKH00, *edICKMM0;
    QComboBox* edBRXB00;
    QPushButton *BitBtn1, *BitBtn3, *btnOK, *BitBtn2, *btnHK, *BtnXMJKK;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowChanged();
    // The pointer result leaves room for null, so test it before use.
    const db::Row* currentRow() const;
    printing::ResultSetModel* m_model;
    // Qt sends a show event every time a hidden window is shown again; a flag starting at false
    // lets first-time work be told apart.
    bool m_shown = false;
    printing::GridWheelRows* m_hook;
};

// "就诊卡口令修改" / "就诊卡口令删除".
class TfrmMZSF_BackCardInfo : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BackCardInfo(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void ShowCardHolder();
    void btnOKClick();

    QString Mode;
    QLineEdit *edICKH00, *edICKMM0, *edNewPass;
    QLabel* lbNewPass;
    QPushButton *BitBtn1, *BitBtn2, *btnOK, *BitBtn4;
    // Pairs an edit with a narrow string. The vector stores only the pointer, so the text must
    // outlive the window, as a string literal does.
    std::vector<std::pair<QLineEdit*, const char*>> holderFields;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearHolder();
    // Not a flag like the m_shown of TfrmMZSF_LostCardInfo, but a holder lookup kept between
    // calls.
    CardHolderLookup m_shown;
};

// "卡详细信息查询": every card with its state's and kind's names, and its holder below.
class TfrmIC_KXXXXCX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIC_KXXXXCX(QWidget* parent = nullptr);
    void QueryCards();

    QLineEdit* edICKH00;
    QPushButton *BitBtn1, *BtnRefresh, *BtnExit;
    QTableView *DBGrid1, *DBGrid2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowChanged();
    // Two models, so replacing the rows of one leaves the other's untouched.
    printing::ResultSetModel *m_cards, *m_patient;
};

// "就诊卡换卡登记（限制读卡）": the change reached only by reading the patient's card.
class TForm_Jzkhkdj_xzdk : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Jzkhkdj_xzdk(QWidget* parent = nullptr);
    void BitBtn1Click();
    void btnOKClick();

    QLineEdit *edBRBLH0, *edBRXM00, *edICKH00;
    QComboBox* edBRXB00;
    QPushButton *BitBtn1, *btnOK, *BitBtn2;
    QTableView* DBGrid1;

private:
    // The condition is passed apart from its values; a placeholder named in it needs an entry in
    // params.
    void reload(const QString& condition, const db::Params& params);
    printing::ResultSetModel* m_model;
};

} // namespace his::cards
