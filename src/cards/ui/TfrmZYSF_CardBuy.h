#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace his::cards {

// "病人购卡操作": takes a blank card of the stock for a new patient (read or swiped) and an
// optional password; OK hands both back (edICKH00_1 never empty, edKL0000_1).
class TfrmZYSF_CardBuy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_CardBuy(QWidget* parent = nullptr);

    QLineEdit* edICKH00_1;
    QPushButton* BitBtn1;
    QLabel* lbKL0000_1;
    QLineEdit* edKL0000_1;
    QPushButton* btnOK;
    QPushButton* BitBtn3;

    void BitBtn1Click();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_setUp = false;
};

} // namespace his::cards
