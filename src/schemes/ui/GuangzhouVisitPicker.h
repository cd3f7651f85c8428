#pragma once

#include "platform/db/ResultSet.h"
#include "schemes/engine/GuangzhouExchange.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::schemes {

// "医保对应---选择就医登记号": the insurer's free registrations of the patient in the date range;
// the cashier picks one or types its number. TfrmMZSF_FYXX00_SelJYH_gdyb (HIS_MZDJ) and
// TfrmMZSF_FYXX00_SelJYH_gdmt (HIS_ZYDJ).
class GuangzhouVisitPicker : public QDialog {
    Q_OBJECT
public:
    GuangzhouVisitPicker(db::Connection& exchange, GuangzhouScheme scheme, const QString& name, const QDate& from, const QDate& to,
                         QWidget* parent = nullptr);

    // AcceptVisitNo: the typed number, when listed, becomes the choice and the picker closes.
    void AcceptVisitNo();
    // The accepted number; empty when none was.
    const QString& pickedVisitNo() const { return m_picked; }

    QLineEdit* ed_JYDJH;
    QPushButton* btnOK;
    QTableWidget* DBGrid1;

    // The picker of the scheme shown over `parent`; its choice (empty for none).
    static QString pick(db::Connection& exchange, GuangzhouScheme scheme, const QString& name, const QDate& from, const QDate& to,
                        QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::ResultSet m_rows;
    QString m_picked;
};

} // namespace his::schemes
