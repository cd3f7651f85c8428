#pragma once

#include <QDialog>

class QLabel;

namespace his::registration {

// "挂号提示": the registration number to write down when no slip is printed.
class TfrmMZSF_GHXS00_LIST00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHXS00_LIST00(QWidget* parent = nullptr);

    QLabel* lbGHH000;
    QLabel* lbBRXM00;
    QLabel* lbBRGHLB;
    QLabel* lbGHF000;
};

} // namespace his::registration
