#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace his::cashier {

// "缴款截至时间设置": the outpatient automatic hand-in time of each weekday.
class TFormZYSF_JKJZSJSZ : public QWidget {
    Q_OBJECT
public:
    explicit TFormZYSF_JKJZSJSZ(QWidget* parent = nullptr);

    void BitBtn1Click();

    QTableWidget* StringGrid1;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace his::cashier
