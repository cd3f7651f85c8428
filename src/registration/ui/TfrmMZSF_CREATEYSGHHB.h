#pragma once

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace his::registration {

// "生成医生挂号号表": generates the number tables of a range of dates from the weekly schedule.
// Accepted when the generation succeeded; the caller then reads the two dates.
class TfrmMZSF_CREATEYSGHHB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_CREATEYSGHHB(QWidget* parent = nullptr);

    QDateEdit* edFromDate;
    QDateEdit* edToDate;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
};

} // namespace his::registration
