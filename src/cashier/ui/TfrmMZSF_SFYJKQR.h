#pragma once

#include "platform/db/ResultSet.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::cashier {

// "收费员缴款确认": the hand-in sheets of a period, confirmed or not; a sheet confirmed or its
// confirmation cancelled by a holder of the confirmation right, never on his own sheet.
class TfrmMZSF_SFYJKQR : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYJKQR(QWidget* parent = nullptr);

    void BtnQueryClick();
    void Confirm(bool cancel);
    void btnDetailClick();
    void BtnPrintClick();

    QDateEdit *edFromDate, *edToDate;
    QLineEdit *edFromTime, *edToTime;
    widgets::TInputEditBDE* edSFY000;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *BtnQuery, *BitBtn3, *btnOK, *btnDetail, *BtnPrint, *BitBtn1;
    QLabel* Label4;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 currentSheet() const;
    void updateButtons();

    printing::ResultSetModel* m_model;
    db::ResultSet m_rows;
    bool m_shown = false;
};

} // namespace his::cashier
