#pragma once

#include "registration/engine/NumberTables.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace his::registration {

// "门诊医师号表管理" edit dialog: adds, corrects or deletes one number table. The caller sets
// NumberTableId and the controls for an edit or a delete, then SetMode ("添加", "修改", "删除"),
// and re-reads its list when the dialog is accepted.
class TfrmMZSF_YSGHHB_Edit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSGHHB_Edit(QWidget* parent = nullptr);

    qint64 NumberTableId = 0;
    QString OpCode = QStringLiteral("0");

    QDateEdit* edDate;
    QTimeEdit* edFromTime;
    QTimeEdit* edToTime;
    QLineEdit* edGHKSMC;
    QLineEdit* edGHKSBH;
    QComboBox* edJZDDMC;
    QLineEdit* edYSXM00;
    QLineEdit* edGHYSBH;
    QComboBox* edGHLB00;
    QLineEdit* edYSZKMC;
    QLineEdit* edYSZKBH;
    QLineEdit* edYYXHMX;
    QLineEdit* edGHS;
    QLineEdit* edGHYGHS;
    QLineEdit* edYYHS;
    QLineEdit* edGHYYHS;
    QCheckBox* CheckBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void SetMode(const QString& mode);
    // Fills the controls from a row of the list.
    void LoadRow(const db::Row& row, bool withDetail);
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadPlaces();
    void updateOk();
    QString m_mode;
};

} // namespace his::registration
