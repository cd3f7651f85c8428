#pragma once

#include "reports/engine/RegistrationFees.h"
#include "widgets/ui/PeriodPickers.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::reports {

// "门诊病人挂号费用统计": the patients of a period with their registrations' fees (within a count
// range), and the registrations of the patient the upper grid's cursor is on, always over the
// period of the last statistic.
class TfrmMZSF_GHFYQKTJ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHFYQKTJ(QWidget* parent = nullptr);
    void BtnQueryClick();
    void showPatient();

    his::widgets::PeriodPickers period;
    QComboBox* edYBMC00 = nullptr;
    QLineEdit *edtGHCS00 = nullptr, *edtGHCS01 = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnExit = nullptr;
    QTableView *DBGrid1 = nullptr, *DBGrid2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    RegistrationFeeFilter filter() const;
    printing::ResultSetModel *m_patients = nullptr, *m_registrations = nullptr;
    RegistrationFeeFilter m_stored;   // the period and class of the last statistic
    bool m_shown = false;
};

} // namespace his::reports
