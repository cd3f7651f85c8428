#pragma once

#include "cards/engine/CardStock.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::cards {

// The card-number edit of the stock windows: keys go through the magnetic card entry, Enter
// takes a card of the state the window works on and notes whether it was swiped.
class StockCardNoEdit;

// "院外卡登记": insurance cards and other hospitals' cards read and registered as blank cards.
class TfrmIC_YWKDJ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIC_YWKDJ(QWidget* parent = nullptr);

    void LoadCardKinds(const QString& cardClass);
    void RadGroupCSHLXClick();
    void btnReadClick();
    void BitBtnDJClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    OutsideCardClass chosenClass() const;

    QRadioButton* rbYBK = nullptr;
    QRadioButton* rbQTYYK = nullptr;
    QComboBox* cbKLDH00 = nullptr;
    QLineEdit* edICKH00 = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* BitBtnDJ = nullptr;
    QPushButton* btnExit = nullptr;
    OutsideCard m_card;
    bool m_shown = false;
};

// "就诊卡取消登记入库": a blank stock card never given out leaves the stock.
class TfrmMZSF_YWKRK0_CANCEL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_YWKRK0_CANCEL(QWidget* parent = nullptr);
    void CheckCardInStock();
    void btnReadClick();
    void btnConfirmClick();

private:
    StockCardNoEdit* edICKH00 = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnExit = nullptr;
};

// "院内卡(磁卡)入库登记": the hospital's magnetic cards into stock by swiping them.
class TfrmMZSF_CKRKDJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_CKRKDJ(QWidget* parent = nullptr);
    void btnAddClick();

private:
    StockCardNoEdit* edICKH00 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnExit = nullptr;
};

// "院内失效卡回收": a void card taken back, its deposit moved to the deposit account.
class TfrmMZSF_CARD00_ZFKHS0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_CARD00_ZFKHS0(QWidget* parent = nullptr);
    void btnReadClick();
    void BtnAddClick();

private:
    StockCardNoEdit* edICKH00 = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* btnExit = nullptr;
};

} // namespace his::cards
