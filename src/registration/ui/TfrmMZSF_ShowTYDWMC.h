#pragma once

#include "RegistrationUi.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTableView;

namespace his::registration {

// The active contracted units whose number, pinyin or wubi initials start with the typed code;
// Enter or Space takes the current row (read through current(): DWID00, DWMC00).
class TfrmMZSF_ShowTYDWMC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowTYDWMC(QWidget* parent = nullptr);

    QLineEdit* edSRM;
    QRadioButton* rbPYM;
    QRadioButton* rbBM;
    QRadioButton* rbWBM;
    QTableView* DBGrid1;
    ListModel* model;

    void FilterUnits();
    const db::Row* current() const { return currentRow(*DBGrid1, *model); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace his::registration
