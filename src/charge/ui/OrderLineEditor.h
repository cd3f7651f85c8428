/*
 * Declares the form that edits a single order line. The caller sets the category, operation, line
 * id and field texts through public members before running it, and the database connection it
 * refers to must outlive it.
 */
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace his::db {
class Connection;
}

namespace his::charge {

// "医技单维护": adds, deletes or changes one priced line of a medical-technology order.
class TfrmZYSF_YJJJ00_EDIT00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_YJJJ00_EDIT00(db::Connection& db, QWidget* parent = nullptr);

    void SetInsuredCategory(const QString& category) { InsuredCategory = category; }
    // "添加", "修改" or "删除".
    void SetOperation(const QString& operation);
    void BtnConfirmClick();

    QLineEdit *edYJDJH0, *edSFXM00, *edSFJE00, *edSFCS00, *edZFBL00, *edGFBL00;
    QLineEdit *edSFXMID, *edYBLB00_YJEDIT, *edYBZXLB_YJEDIT, *edFBBH00_YJEDIT;
    QPushButton *BtnConfirm, *BtnCancel;

    QString InsuredCategory;
    // Empty until SetOperation recognises its text, then "1" for add, "2" for change or "3" for
    // delete.
    QString OperationCode;
    qint64 SlipLineId = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateConfirm();
    void pickItem(const QString& key);
    db::Connection& m_db;
};

} // namespace his::charge
