#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::registration {

// "门诊医师排班管理" edit dialog of one schedule row: SetMode ("添加", "修改", "删除"), then the
// caller fills ScheduleId and the controls for an edit or a delete. It always ends accepted, so its
// caller re-reads the list after every use.
class TfrmMZSF_YSPBB0_Edit00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSPBB0_Edit00(QWidget* parent = nullptr);

    qint64 ScheduleId = 0;
    QString OpCode;
    bool Saved = false;

    QLineEdit* edKSMC00;
    QLineEdit* edKSMCID;
    QLineEdit* edYS0000;
    QLineEdit* edYGBH00;
    QComboBox* edMZLB00;
    QComboBox* edJZDDMC;
    QLineEdit* edYSZKMC;
    QLineEdit* edYSZKBH;
    QComboBox* edXQ0000;
    QComboBox* edMZSJ00;
    QLineEdit* edXHS000;
    QLineEdit* edYYHS00;
    QLineEdit* edYYXHMX;
    QCheckBox* ckZZGHBZ;
    QPushButton* btnAdd;
    QPushButton* btnNext;
    QPushButton* btnExit;

    void SetMode(const QString& mode);
    // Saves; `next` keeps the dialog open for the next row of the same weekday.
    void save(bool next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadPlaces();
    void updateButtons();
};

} // namespace his::registration
